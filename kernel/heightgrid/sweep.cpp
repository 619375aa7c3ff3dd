// The sweep builder: extrusion along rail segments, revolution at vertices
// and the plateau fill of closed rails.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#include "kernel/contours/region_prep.h"
#include "kernel/contours/region_tree.h"
#include "kernel/curves/trace_closed.h"
#include "kernel/curves/arc_stroke.h"
#include "kernel/curves/trace_join.h"
#include "kernel/curves/trace_list.h"
#include "kernel/curves/trace_walk.h"
#include "kernel/foundation/array.h"
#include "kernel/foundation/point_math.h"
#include "kernel/curves/contour_utils.h"
#include "kernel/contours/region_lists.h"
#include "kernel/foundation/ring.h"
#include "kernel/foundation/run_state.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/tolerance.h"
#include "kernel/heightgrid/rasterise.h"
#include "kernel/heightgrid/region_fill.h"
#include "kernel/heightgrid/sweep.h"
#include "kernel/shapes/arc_stroking.h"

namespace {

constexpr double kMinStep = 1e-6;  // segments and chords shorter than this are skipped
constexpr double kMinTurn = 1e-9;  // joints turning by less than this (radians) add nothing
constexpr double kMinPerp = 1e-12; // horizontal part of a direction below which no revolution exists
constexpr double kArcChord = 0.01; // chord tolerance for rail arcs, in model units
constexpr int kRevolutionSteps = 10;

Point3 negated(const Point3& a) { return {-a.x, -a.y, -a.z}; }

// Points of a section and two scratch copies for placing it.
struct SectionBuffers {
    SweepPlaced local{nullptr, 0};
    SweepPlaced first{nullptr, 0};
    SweepPlaced second{nullptr, 0};
    ~SectionBuffers()
    {
        delete[] local.pts;
        delete[] first.pts;
        delete[] second.pts;
    }
};

int loadSection(Trace* section, SectionBuffers* buf)
{
    const int n = LSTCount(section);
    buf->local.pts = new (std::nothrow) Point3[n > 0 ? n : 1];
    buf->first.pts = new (std::nothrow) Point3[n > 0 ? n : 1];
    buf->second.pts = new (std::nothrow) Point3[n > 0 ? n : 1];
    if (!buf->local.pts || !buf->first.pts || !buf->second.pts) return KRT_ERR_NOMEM;
    int k = 0;
    TRACEForEachPoint(section, [buf, &k](const TracePt* point) { buf->local.pts[k++] = point->pos; });
    buf->local.count = n;
    return KRT_OK;
}

// Direction d1 turned by t about the vertical; a vertical part of d1 is counted once more.
Point3 turnedDirection(const Point3& d1, const Point3& par, double t)
{
    const Point3 side{-d1.y, d1.x, 0.0}; // Z' x d1
    const double c = std::cos(t);
    const double s = std::sin(t);
    return {c * d1.x + s * side.x + par.x, c * d1.y + s * side.y + par.y, c * d1.z + s * side.z + par.z};
}

// Where the swept triangles go: the tile raster of a whole sweep, else straight into the grid.
struct Sink {
    GBuff* grid;
    GBuffTileRaster* raster; // null: each triangle is written at once
};

int emit(const Sink& sink, const Point3& p, const Point3& q, const Point3& r)
{
    if (sink.raster) return GBUFFTileRasterAdd(sink.raster, &p, &q, &r);
    return GBUFFRasteriseTriangle(&p, &q, &r, sink.grid);
}

int rasteriseBand(const SweepPlaced& c1, const SweepPlaced& c2, const Sink& sink)
{
    const int n = c1.count;
    for (int i = 1; i < n; ++i) {
        const Point3& next = c2.pts[(i + 1) % n];
        int status = emit(sink, c1.pts[i - 1], next, c2.pts[i]);
        if (status == KRT_OK) status = emit(sink, c1.pts[i - 1], c1.pts[i], next);
        if (status != KRT_OK) return status;
    }
    return KRT_OK;
}

// Extrudes the placed section along start..end; negates *direction.
int sweepSegment(const Point3& start, const Point3& end, const SweepPlaced& placed, Point3* direction, const Sink& sink)
{
    *direction = negated(*direction);
    const Point3 shift = pm::scale(*direction, ptDist(start, end));
    const Point3* c = placed.pts;
    for (int k = 1; k < placed.count; ++k) {
        const Point3 a2 = pm::add(c[k - 1], shift);
        const Point3 b2 = pm::add(c[k], shift);
        int status = emit(sink, c[k - 1], c[k], a2);
        if (status == KRT_OK) status = emit(sink, a2, b2, c[k]);
        if (status != KRT_OK) return status;
    }
    return KRT_OK;
}

// Revolves the section about the vertical through V from d1 to d2 in ten steps; `first` and `second` have room for
// the section's points each (every vertex of a rail reuses its walk's).
int sweepAroundVertex(const SweepPlaced& section, const Point3& V, const Point3& d1, const Point3& d2, int type,
                      const Sink& sink, const Point3& zaxis, Point3* first, Point3* second)
{
    const double offset = type == SECTION_LINEAR ? M_PI : 0.0;
    // Rounding can push the dot product of two unit vectors past +-1.
    const double cosine = std::fmax(-1.0, std::fmin(1.0, pm::dot(d1, d2)));
    double theta = M_PI;
    if (std::fabs(cosine + 1.0) > 1e-14) {
        theta = std::acos(cosine);
        if (!(d1.x * d2.y - d1.y * d2.x > 0.0)) theta = -theta;
    }
    if (std::fabs(theta) < kMinTurn) return KRT_OK; // collinear neighbours: the segments already meet
    const Point3 par{0.0, 0.0, d1.z};
    const double perp = std::hypot(d1.x, d1.y);
    if (perp < kMinPerp) return KRT_ERR_DEGENERATE; // a vertical direction has no turn about the vertical
    const int n = section.count;
    int status = KRT_OK;
    for (int j = 0; j < kRevolutionSteps && status == KRT_OK; ++j) {
        const Point3 y1 = turnedDirection(d1, par, j * theta / kRevolutionSteps + offset);
        const Point3 y2 = turnedDirection(d1, par, (j + 1) * theta / kRevolutionSteps);
        SweepPlaced c1{first, n};
        SweepPlaced c2{second, n};
        RELIEFPlaceSection(&section, &V, &y1, &zaxis, &c1);
        RELIEFPlaceSection(&section, &V, &y2, &zaxis, &c2);
        status = rasteriseBand(c1, c2, sink);
    }
    return status;
}

// What the walk over one rail needs besides the rail.
struct RailWalk {
    SectionBuffers* buf;
    Sink sink;
    Point3 z;
    int type;
    Point3 prev;
};

int revolve(RailWalk* w, const Point3& v, const Point3& d1, const Point3& d2)
{
    SectionBuffers* buf = w->buf;
    return sweepAroundVertex(buf->local, v, d1, d2, w->type, w->sink, w->z, buf->first.pts, buf->second.pts);
}

// Extrudes the section along start..end; b is the unit direction end to start and comes back forward.
int extrude(RailWalk* w, const Point3& start, const Point3& end, Point3* b)
{
    RELIEFPlaceSection(&w->buf->local, &start, b, &w->z, &w->buf->first);
    return sweepSegment(start, end, w->buf->first, b, w->sink);
}

// Unit direction from q to p in *b; false when the two are closer than kMinStep.
bool backDirection(const Point3& p, const Point3& q, Point3* b)
{
    const Point3 d = pm::sub(p, q);
    const double len = pm::length(d);
    if (len < kMinStep) return false;
    *b = pm::scale(d, 1.0 / len);
    return true;
}

int walkLine(RailWalk* w, const TraceEle& e, int* state, bool closed)
{
    const Point3 p0 = e.pts[0]->pos;
    const Point3 p1 = e.pts[1]->pos;
    Point3 b;
    if (!backDirection(p0, p1, &b)) return KRT_OK;
    int status = KRT_OK;
    if (*state == 1)
        status = revolve(w, p0, b, negated(b));
    else if (*state == 2)
        status = revolve(w, p0, b, w->prev);
    if (status != KRT_OK) return status;
    w->prev = b;
    if ((status = extrude(w, p0, p1, &b)) != KRT_OK) return status;
    *state = 2;
    if (!closed) status = revolve(w, p1, b, negated(b));
    return status;
}

int walkArc(RailWalk* w, const TraceEle& e, ElemArray* pts, int* state)
{
    *state = 3;
    const Point3* p = &e.pts[0]->pos;
    int status = e.kind == TELE_ARC ? ARCTessellate(kArcChord, p, &e.pts[1]->pos, &e.pts[2]->pos, pts)
                                    : ARCTessellateCircle(kArcChord, p, &e.pts[1]->pos, &e.pts[2]->pos, pts);
    if (status != KRT_OK) return status;
    const Point3* q = static_cast<const Point3*>(pts->data);
    const int n = pts->count;
    for (int k = 0; k + 1 < n; ++k) {
        Point3 b;
        if (!backDirection(q[k], q[k + 1], &b)) continue;
        if (k == 0 || k == n - 2) {
            w->prev = negated(b);
            status = revolve(w, k == 0 ? q[0] : q[n - 1], b, w->prev);
        }
        if (status == KRT_OK && k != 0) status = revolve(w, q[k], b, w->prev);
        if (status != KRT_OK) return status;
        w->prev = b;
        if ((status = extrude(w, q[k], q[k + 1], &b)) != KRT_OK) return status;
    }
    return KRT_OK;
}

int sweepOneTrace(int mode, const Sink& sink, Trace* trace, const Point3& z, const double* A, const double* B, int type,
                  int fill, ElemArray* pts)
{
    int sense = 0;
    if (G3DTraceTurn(trace, &sense) == KRT_OK && sense == 1) LSTReverse(trace);
    Trace* section = nullptr;
    int status = RELIEFBuildSweepSection(mode, A, B, type, fill, TRCQIsClosed3D(trace), &section);
    if (status != KRT_OK) return status;
    SectionBuffers buf;
    status = loadSection(section, &buf);
    LSTDestroy(&section);
    if (status != KRT_OK || buf.local.count == 0) return status;
    RailWalk walk{&buf, sink, z, type, {0, 0, 0}};
    const bool closed = TRCQIsClosed(trace) != 0;
    int state = 1;
    RNode* cursor = nullptr;
    TraceEle e{};
    for (;;) {
        KRTStepProgress();
        if (!TRACENextElement(trace, &cursor, &e)) break;
        if (e.kind == TELE_LINE)
            status = walkLine(&walk, e, &state, closed);
        else if (e.kind == TELE_ARC || e.kind == TELE_CIRCLE)
            status = walkArc(&walk, e, pts, &state);
        if (status != KRT_OK) return status;
    }
    return KRT_OK;
}

Point3 frameZ(const Csys* frame)
{
    if (!frame) return {0.0, 0.0, 1.0};
    return {frame->axes.m[6], frame->axes.m[7], frame->axes.m[8]};
}

// Moves every prepared trace, in order, into the closed or the open list. The prepared list is the sweep's own:
// its traces are handed over as they are rather than copied point by point (thousands of outlines of a traced
// picture would cost a node allocation per point). The moved nodes are left as new ones are made, their stamp
// and user data zero.
int splitByClosure(TraceNode** prepared, TraceNode** closedList, TraceNode** openList)
{
    TraceNode* node = nullptr;
    while (LSTNodePop(prepared, &node) == KRT_OK && node) {
        Trace* trace = node->trace;
        if (!trace) {
            std::free(node);
            return KRT_ERR_ARG;
        }
        *node = TraceNode{};
        node->next = node->prev = node;
        node->trace = trace;
        LSTNodeAppend(node, TRCQIsClosed3D(trace) ? closedList : openList);
        node = nullptr;
    }
    return KRT_OK;
}

int sweepTraces(int mode, const Sink& sink, TraceNode** list, const Csys* frame, const double* A, const double* B,
                int type, int fill)
{
    KRTStepProgress();
    ElemArray* pts = nullptr;
    int status = ARRCreate(sizeof(Point3), 100, 100, &pts);
    if (status != KRT_OK) return status;
    if (*list) status = TRACEJoinEnds(1e-6, list);
    KRTStepProgress();
    if (status == KRT_OK && !*list) status = KRT_ERR_ARG;
    const Point3 z = frameZ(frame);
    if (status == KRT_OK) {
        status = LSTForEachNodeWhileOk(*list, [&](const TraceNode* node) {
            return sweepOneTrace(mode, sink, node->trace, z, A, B, type, fill, pts);
        });
    }
    KRTStepProgress();
    ARRFree(pts);
    KRTStepProgress();
    return status;
}

// Sweeps one boundary trace on its own through a borrowed single node.
int sweepBoundary(const Sink& sink, Trace* trace, const Csys* frame, const double* A, const double* B, int type,
                  int fill)
{
    TraceNode single{};
    single.next = &single;
    single.prev = &single;
    single.trace = trace;
    TraceNode* list = &single;
    return sweepTraces(SWEEP_MODE_BOUNDARY, sink, &list, frame, A, B, type, fill);
}

// Every flag word of the block GBUFF_OUTSIDE alone, as a fill leaves the nodes beyond its region.
void setOutside(GBuff* grid, const GBuffNodeBox& box)
{
    for (int i = box.first; i <= box.last; ++i) {
        uint32_t* column = grid->flags + static_cast<size_t>(i) * grid->ny;
        std::fill(column + box.low, column + box.high + 1, static_cast<uint32_t>(GBUFF_OUTSIDE));
    }
}

// Fills the region's plateau. Between regions every node is outside, so that the fill and the plateau visit only
// the nodes of the region's box (*box on return): a picture of many small shapes costs what they hold.
int fillPlateau(const Loop* loop, const Sink& sink, double height, GBuffNodeBox* box)
{
    KRTStepProgress(); // the region's box
    KRTStepProgress(); // its fill
    const int status = GBUFFFillRegionInBox(loop, sink.grid, box);
    if (status != KRT_OK) return status;
    return GBUFFTileRasterFlattenBlock(sink.raster, static_cast<float>(height), box->first, box->last, box->low,
                                       box->high);
}

int sweepRegions(const Sink& sink, TraceNode* closedList, const Csys* frame, const double* A, const double* B, int type,
                 int fill, Loop** tree)
{
    int status = RGNLoopsFromTraces(closedList, tree);
    if (status == KRT_OK) status = RGNBuildTree(tree);
    if (status == KRT_OK) status = RGNLiftNestedBoundaries(tree);
    if (status == KRT_OK) status = GBUFFAllocFlags(sink.grid);
    if (status != KRT_OK) return status;
    const GBuffNodeBox all{0, sink.grid->nx - 1, 0, sink.grid->ny - 1};
    setOutside(sink.grid, all);
    const int regions = LSTNodeCount(*tree);
    int done = 0;
    return LSTForEachNodeWhileOk(*tree, [&](const Loop* loop) {
        GBuffNodeBox box = all;
        int result = fillPlateau(loop, sink, B[2], &box);
        if (result == KRT_OK) result = sweepBoundary(sink, loop->trace, frame, A, B, type, fill);
        if (result == KRT_OK)
            result = RGNForEachIslandWhileOk(
                loop, [&](const Loop* island) { return sweepBoundary(sink, island->trace, frame, A, B, type, fill); });
        // The last region's fill stays in the flags; the others' boxes go back to outside for the next (the fill
        // writes no node beyond its box but with the value it has).
        if (result == KRT_OK && ++done < regions) setOutside(sink.grid, box);
        return result;
    });
}

// Runs a sweep into a tile raster over the grid, then writes what is left; on any failure (an abort too) the
// grid gets back the heights it had.
template <typename Body>
int throughRaster(GBuff* grid, Body body)
{
    GBuffTileRaster* raster = nullptr;
    int status = GBUFFTileRasterCreate(grid, &raster);
    if (status != KRT_OK) return status;
    status = body(Sink{grid, raster});
    if (status == KRT_OK) status = GBUFFTileRasterFlush(raster);
    if (status != KRT_OK) GBUFFTileRasterRestore(raster);
    GBUFFTileRasterFree(&raster);
    return status;
}

} // namespace

int RELIEFSweepSegment(const Point3* start, const Point3* end, const SweepPlaced* placed, Point3* direction,
                       GBuff* grid)
{
    if (!start || !end || !placed || !direction || !grid) return KRT_ERR_ARG;
    return sweepSegment(*start, *end, *placed, direction, Sink{grid, nullptr});
}

int RELIEFSweepAroundVertex(const SweepPlaced* section, const Point3* V, const Point3* d1, const Point3* d2, int type,
                            GBuff* grid, const Point3* zaxis)
{
    if (!section || !V || !d1 || !d2 || !grid || !zaxis || section->count <= 0) return KRT_ERR_ARG;
    Point3* first = new (std::nothrow) Point3[section->count];
    Point3* second = new (std::nothrow) Point3[section->count];
    const int status = first && second ? sweepAroundVertex(*section, *V, *d1, *d2, type, Sink{grid, nullptr}, *zaxis,
                                                           first, second)
                                       : KRT_ERR_NOMEM;
    delete[] first;
    delete[] second;
    return status;
}

int RELIEFSweepTraces(int mode, GBuff* grid, TraceNode** list, const Csys* frame, const double* A, const double* B,
                      int type, int /*combine*/, int fill)
{
    if (!grid || !list || !A || !B) {
        KRTStepProgress();
        return KRT_ERR_ARG;
    }
    return throughRaster(grid,
                         [&](const Sink& sink) { return sweepTraces(mode, sink, list, frame, A, B, type, fill); });
}

int RELIEFBuildSweep(GBuff* grid, TraceNode* rails, const Csys* frame, const double* A, const double* B, int type,
                     int /*combine*/, int fill)
{
    if (!rails || LSTNodeCount(rails) == 0 || !grid || !A || !B) return KRT_ERR_ARG;
    double tol = 0.0;
    int status = TOLGet(TOL_ARC, &tol);
    TraceNode* prepared = nullptr;
    TraceNode* closedList = nullptr;
    TraceNode* openList = nullptr;
    Loop* tree = nullptr;
    if (status == KRT_OK) status = TRCFIXPrepareRegions(TRCFIX_PREP_ALLOW_OPEN, tol, rails, &prepared);
    if (status == KRT_OK) status = SHAPEStrokeTraceList(tol, &prepared);
    if (status == KRT_OK) status = splitByClosure(&prepared, &closedList, &openList);
    if (status == KRT_OK) {
        status = throughRaster(grid, [&](const Sink& sink) {
            int result = KRT_OK;
            if (openList) result = sweepTraces(SWEEP_MODE_OPEN, sink, &openList, frame, A, B, type, fill);
            if (result == KRT_OK && closedList) result = sweepRegions(sink, closedList, frame, A, B, type, fill, &tree);
            return result;
        });
    }
    LSTFreePartList(&tree);
    TRACEListFree(&closedList);
    TRACEListFree(&openList);
    TRACEListFree(&prepared);
    return status;
}
