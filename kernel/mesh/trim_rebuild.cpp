/*
 * Turns the 3-D curve of a trim's edge into a (u, v) trace on its surface, and makes and walks the
 * 3-D traces of a part's trims. Two roads, the parameter grid and the quadtree leaves, differ in
 * how they find the nearest flat triangle; trimFromEdge, traceToUV and refineThrough hold the
 * steps they share and take the road's own project and refine calls as lambdas. An edge becomes a
 * polyline, its points are projected one after another, and the span between two projections is
 * split at its midpoint until flat. While triangles are measured, one running best distance and
 * one SurfaceProjection carry the winner, from which the (u, v) is interpolated at the end.
 */
#include "kernel/mesh/trim_rebuild.h"

#include <cfloat>
#include <cmath>
#include <vector>

#include "kernel/curves/seg_intersect.h"
#include "kernel/curves/segment.h"
#include "kernel/curves/trace_walk.h"
#include "kernel/curves/triangle_distance.h"
#include "kernel/foundation/nlib_data.h"
#include "kernel/foundation/point_math.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/vector.h"
#include "kernel/mesh/surface_grid.h"
#include "kernel/shapes/arc_stroking.h"
#include "kernel/shapes/curve_approx.h"
#include "kernel/shapes/trace_build.h"
#include "kernel/shapes/trim_traces.h"
#include "platform/nlib/nlib_query.h"

namespace {

double squared(const Point3& a, const Point3& b)
{
    const Point3 d = pm::sub(a, b);
    return pm::dot(d, d);
}

// The list is made on the first append, so a trace pointer still null after a refinement means
// that nothing was added; traceToUV relies on this. If the append fails, the list stays with the
// caller to destroy.
int appendPoint(const Point3& p, Trace** trace)
{
    if (!*trace) {
        const int status = LSTCreate(sizeof(TracePt), trace);
        if (status != KRT_OK) return status;
    }
    TracePt point{};
    point.pos = p;
    return LSTAppend(*trace, &point);
}

// A missing array counts as empty, so a zeroed grid has no nodes and no cells and the searches
// report that instead of reading through null.
int valueCount(const ElemArray* values) { return values ? values->count : 0; }

double valueAt(const ElemArray* values, int k) { return static_cast<const double*>(values->data)[k]; }

// Sorts the values and drops each within the knot tolerance of the one kept before it; the largest value stays.
void sortWithoutRepeats(double knotTol, ElemArray* values)
{
    ARRSort(values, FACETCompareDoubles);
    auto* data = static_cast<double*>(values->data);
    const int count = values->count;
    if (count == 0) return;
    const double highest = data[count - 1];
    int kept = 1;
    // Each value is compared with the last one kept, not with its direct neighbour, so a chain of
    // tiny steps cannot vanish as a whole. Compacting in place works because the write position
    // never passes the read position.
    for (int k = 1; k < count; ++k)
        if (data[k] - data[kept - 1] > knotTol) data[kept++] = data[k];
    // The last kept value gives way to the largest, so the end of the domain survives exactly.
    // With a knot tolerance of 0.001, the values 0, 0.9995, 1 first keep 0 and 0.9995, since 1 is
    // only 0.0005 further on; then 0.9995 is overwritten and 0, 1 remain.
    data[kept - 1] = highest;
    ARRTruncate(values, kept);
}

// The step every refinement shares once the chord's midpoint is projected to p (squared distance gap2 from
// it): the span test, then either the halves through p or b's (u, v).
template <typename Refine>
int refineThrough(double tolerance, const Point3* a, const Point3* uvA, const Point3* b, const Point3* uvB,
                  const Point3* first, const Point3* last, const Point3& p, const Point3& uvP, double gap2,
                  Refine refine, Trace** out)
{
    Point3 foot{};
    double t = 0, fromSpan = 0;
    SEGClosestPoint3D(&p, first, last, &foot, &t, &fromSpan);
    // The distance is taken to the original 3-D span, not to the shrinking chord, so repeated
    // halving cannot drift away step by step. With a tolerance of 0.01, a projection 0.15 from the
    // span ends the refinement.
    if (fromSpan > 10 * tolerance) return KRT_ERR_REBUILD;
    // Only b's end is written, because a's (u, v) is already in the trace, either from the
    // previous span or from the half before this one.
    if (gap2 < tolerance * tolerance) return appendPoint(*uvB, out);
    // The half towards a must run first: points are appended as they are found, so this order
    // keeps them running from a to b. If the second half fails, points of the first are already in
    // the list, and traceToUV throws them away with it.
    const int status = refine(a, uvA, &p, &uvP);
    if (status != KRT_OK) return status;
    return refine(&p, &uvP, b, uvB);
}

// The (u, v) trace of a 3-D trace through a road: project(point, out, uv) and refine(a, uvA, b, uvB, first,
// last, calls, out) as the grid's and the leaves' calls.
template <typename Project, typename Refine>
int traceToUV(Trace* trace, Project project, Refine refine, Trace** out)
{
    if (!trace || !trace->head || !out) return KRT_ERR_EMPTY;
    Trace* result = nullptr;
    int status = LSTCreate(sizeof(TracePt), &result);
    Point3 prevPoint{}, prev{}, prevUV{};
    bool first = true;
    // The walk cannot be left from inside the callback, so after a failure the status check turns
    // the remaining points into no-ops.
    TRACEForEachPoint(trace, [&](TracePt* point) {
        if (status != KRT_OK) return;
        Point3 p{}, uv{};
        status = project(&point->pos, &p, &uv);
        if (status != KRT_OK) return;
        if (first) {
            status = appendPoint(uv, &result);
        } else {
            // The call counter starts again at zero for every span, so one difficult span does not
            // use up the budget of the next. The points gather in a list of their own, which can
            // be dropped without touching the result.
            int calls = 0;
            Trace* added = nullptr;
            const int refined = refine(&prev, &prevUV, &p, &uv, &prevPoint, &point->pos, &calls, &added);
            // Running out of memory is the one refinement failure that ends the trace. After the
            // others the span falls back to the plain projection of its end point.
            if (refined == KRT_ERR_NOMEM) status = refined;
            // A refinement can succeed and add nothing, when both projections lie within the
            // tolerance of each other; the point's own (u, v) is then appended below, so the trace
            // still advances.
            if (refined == KRT_OK && added && added->head)
                status = LSTMergeInto(&added, &result);
            else if (status == KRT_OK)
                status = appendPoint(uv, &result);
            LSTDestroy(&added);
        }
        first = false;
        // Both forms of the point are carried on: the original one bounds the span test, the
        // projected one is the end of the next chord to be halved.
        prevPoint = point->pos;
        prev = p;
        prevUV = uv;
    });
    if (status != KRT_OK) {
        LSTDestroy(&result);
        return status;
    }
    *out = result;
    return KRT_OK;
}

// The trim's edge approximated and mapped by toUV(trace, out), the result appended to the ring in a new node.
template <typename ToUV>
int trimFromEdge(double tolerance, const NlibTrim* trim, TraceNode** ring, ToUV toUV)
{
    if (!trim || !trim->edge || !trim->edge->curve || !trim->edge->curve->curve || !ring) return KRT_ERR_EMPTY;
    const NlibCurve* curve = trim->edge->curve->curve;
    Trace* xyz = nullptr;
    int status = NLIBApproximateCurve(U_iscurc(curve) == 1 ? 1 : 0, tolerance, curve, &xyz);
    // An arc's middle point is no chord end: the refinement runs between points of a polyline.
    if (status == KRT_OK) status = SHAPEStrokeArcsInPlace(tolerance, xyz);
    Trace* uv = nullptr;
    if (status == KRT_OK) status = toUV(xyz, &uv);
    LSTDestroy(&xyz);
    // Reversal comes after the mapping, so projection and refinement run in the edge's own
    // direction whichever way the trim uses it.
    if (status == KRT_OK && trim->reversed == 1) status = LSTReverse(uv);
    TraceNode* node = nullptr;
    if (status == KRT_OK) status = SHAPEMakeTraceNode(uv, &node);
    // Up to the point where the node is made, the (u, v) trace belongs to this function, so a
    // failure in any step above has to destroy it here.
    if (status != KRT_OK) {
        LSTDestroy(&uv);
        return status;
    }
    return LSTNodeAppend(node, ring);
}

// The comparison is false for NaN, so NaN is refused along with zero, negative and infinite
// tolerances.
int checkTolerance(double tolerance) { return tolerance > 0 && std::isfinite(tolerance) ? KRT_OK : KRT_ERR_ARG; }

// ---- Grid road ----

int gridProject(double tolerance, const Point3* p, const NlibSurface* surface, const ParamGrid* grid, Point3* out,
                Point3* uv, double* nodeDist)
{
    int i = -1, j = -1;
    double dist = 0;
    const int status = NLIBNearestGridNode(p, surface, grid, &i, &j, &dist);
    if (status != KRT_OK) return status;
    // NLIBNearestGridNode returns success even if no node could be evaluated, leaving both indices
    // at -1; that case has to be caught before the indices are used to pick cells.
    if (i < 0 && j < 0) return KRT_ERR_ARG;
    if (nodeDist) *nodeDist = dist;
    return NLIBProjectToSurfaceLocal(tolerance, p, i, j, surface, grid, out, uv);
}

// ---- Quadtree road ----

int cellTriangles(const QuadNode* cell, const NlibSurface* surface, Point3 triangles[2][3], Point3 uvs[2][3])
{
    // Both triangles use the diagonal between corners 0 and 2, so they cover the leaf without gap
    // or overlap. The four corners are evaluated once and then shared, which gives both triangles
    // identical points along that diagonal.
    static constexpr int kCorners[2][3] = {{0, 1, 2}, {2, 3, 0}};
    Point3 corners[4]{}, points[4]{};
    for (int c = 0; c < 4; ++c) {
        int status = FACETQuadCorner(c, cell, &corners[c]);
        if (status == KRT_OK) status = NLIBEvaluateSurfaceSnapped(surface, corners[c].x, corners[c].y, &points[c]);
        if (status != KRT_OK) return status;
    }
    for (int t = 0; t < 2; ++t)
        for (int k = 0; k < 3; ++k) {
            triangles[t][k] = points[kCorners[t][k]];
            uvs[t][k] = corners[kCorners[t][k]];
        }
    return KRT_OK;
}

} // namespace

// ---- The parameter grid ----

int NLIBSurfaceParameterLines(double tolerance, const KdrSurface* surface, ElemArray** uValues, ElemArray** vValues)
{
    if (!surface || !surface->surface || !uValues || !vValues) return KRT_ERR_EMPTY;
    if (checkTolerance(tolerance) != KRT_OK) return KRT_ERR_ARG;
    const NlibSurface* s = surface->surface;
    double knotTol = 0;
    int status = NLIBGetSurfaceKnotTol(s, &knotTol);
    if (status != KRT_OK) return status;
    int mu = 0, mv = 0;
    double *U = nullptr, *V = nullptr;
    // Only the two counts are used further on, for creating the arrays.
    U_surknt(s, &mu, &mv, &U, &V);
    ElemArray *uCusps = nullptr, *vCusps = nullptr;
    status = FACETSurfaceSplitValues(0, s, &uCusps, &vCusps);
    if (status != KRT_OK) return status;
    double umin = 0, umax = 0, vmin = 0, vmax = 0;
    U_surpar(s, &umin, &umax, &vmin, &vmax);
    ElemArray *u = nullptr, *v = nullptr;
    status = ARRCreate(sizeof(double), mu + 1, mu + 1, &u);
    if (status == KRT_OK) status = ARRCreate(sizeof(double), mv + 1, mv + 1, &v);
    // The domain's ends go in before the cuts, so a surface that needs no cut still gets two lines
    // in each direction and thus one cell.
    if (status == KRT_OK) status = ARRAppend(&umin, u);
    if (status == KRT_OK) status = ARRAppend(&umax, u);
    if (status == KRT_OK) status = ARRAppend(&vmin, v);
    if (status == KRT_OK) status = ARRAppend(&vmax, v);
    if (status == KRT_OK) status = FACETCollectSplitValues(tolerance, s, umin, umax, vmin, vmax, uCusps, vCusps, u, v);
    ARRFree(uCusps);
    ARRFree(vCusps);
    if (status != KRT_OK) {
        ARRFree(u);
        ARRFree(v);
        return status;
    }
    // Collected cuts repeat where several rectangles cut at one value; a repeated line would make cells of no
    // width.
    sortWithoutRepeats(knotTol, u);
    sortWithoutRepeats(knotTol, v);
    *uValues = u;
    *vValues = v;
    return KRT_OK;
}

// The grid is overwritten without freeing what it held, so a filled grid must go through
// NLIBFreeParamGrid before it is built again. Four u values and three v values give a node count
// of 12.
int NLIBBuildParamGrid(double tolerance, const KdrSurface* surface, ParamGrid* grid)
{
    if (!grid) return KRT_ERR_EMPTY;
    *grid = ParamGrid{};
    const int status = NLIBSurfaceParameterLines(tolerance, surface, &grid->uValues, &grid->vValues);
    if (status != KRT_OK) return status;
    grid->nodeCount = grid->uValues->count * grid->vValues->count;
    return KRT_OK;
}

void NLIBFreeParamGrid(ParamGrid* grid)
{
    if (!grid) return;
    ARRFree(grid->uValues);
    ARRFree(grid->vValues);
    *grid = ParamGrid{};
}

// ---- Steps of the grid road ----

int NLIBNearestGridNode(const Point3* p, const NlibSurface* surface, const ParamGrid* grid, int* i, int* j,
                        double* dist)
{
    if (!p || !surface || !grid || !i || !j || !dist) return KRT_ERR_EMPTY;
    *i = -1;
    *j = -1;
    double best = DBL_MAX;
    const int nu = valueCount(grid->uValues), nv = valueCount(grid->vValues);
    for (int a = 0; a < nu; ++a)
        for (int b = 0; b < nv; ++b) {
            Point3 node{};
            if (NLIBEvaluateSurfaceSnapped(surface, valueAt(grid->uValues, a), valueAt(grid->vValues, b), &node) !=
                KRT_OK)
                continue;
            const double d2 = squared(node, *p);
            if (d2 < best) {
                best = d2;
                *i = a;
                *j = b;
            }
        }
    *dist = *i < 0 ? DBL_MAX : std::sqrt(best);
    return KRT_OK;
}

int NLIBGridCellTriangle(const NlibSurface* surface, const ParamGrid* grid, int i, int j, int which, Point3 triangle[3],
                         Point3 uv[3])
{
    if (which != 1 && which != 2) return KRT_ERR_ARG;
    // The status for a cell off the grid is also a signal: NLIBProjectToSurfaceLocal skips such
    // cells and treats other failures as real. With four u values the valid i are 0 to 2, as cell
    // 3 would need a fifth line.
    if (!grid || i < 0 || j < 0 || i + 1 >= valueCount(grid->uValues) || j + 1 >= valueCount(grid->vValues))
        return KRT_ERR_REBUILD;
    // Node offsets (di, dj) of the triangle's corners.
    static constexpr int kNodes[2][3][2] = {{{0, 0}, {1, 0}, {1, 1}}, {{0, 0}, {1, 1}, {0, 1}}};
    // Triangle 2 of cell (1, 2), for example, takes the nodes (1, 2), (2, 3) and (1, 3).
    for (int k = 0; k < 3; ++k) {
        const double u = valueAt(grid->uValues, i + kNodes[which - 1][k][0]);
        const double v = valueAt(grid->vValues, j + kNodes[which - 1][k][1]);
        const int status = NLIBEvaluateSurfaceSnapped(surface, u, v, &triangle[k]);
        if (status != KRT_OK) return status;
        uv[k] = {u, v, 0};
    }
    return KRT_OK;
}

int NLIBTriangleBoxReach(const Point3 triangle[3], const Point3* p, double reach)
{
    for (int axis = 0; axis < 3; ++axis) {
        double lo = triangle[0][axis], hi = lo;
        for (int k = 1; k < 3; ++k) {
            lo = std::fmin(lo, triangle[k][axis]);
            hi = std::fmax(hi, triangle[k][axis]);
        }
        // Being outside on a single axis is enough to reject. For a box from 0 to 1 in x and a
        // reach of 0.2, x = 1.1 passes and x = 1.3 does not.
        if ((*p)[axis] < lo - reach || (*p)[axis] > hi + reach) return 0;
    }
    return 1;
}

int NLIBTrianglePointToUV(const Point3 triangle[3], const Point3 uv[3], const Point3* p, Point3* out)
{
    Point3 normal{};
    VECPlaneNormal(&triangle[0], &triangle[1], &triangle[2], &normal);
    Matrix3 axes{};
    // A triangle collapsed to a line or a point has no plane to interpolate in, so its first
    // vertex answers for the whole of it.
    if (pm::length(normal) < 1e-14 || FRAMEFromZ(&normal, &axes) != KRT_OK) {
        *out = uv[0];
        return KRT_OK;
    }
    // In the triangle's plane with P0 at the origin, the line through the point along P1 - P2 meets the line
    // P0 P1 at a along it: the point is P0 + a (P1 - P0) + b (P2 - P1), and its (u, v) the same blend.
    const Point3 p1 = pm::apply(axes, pm::sub(triangle[1], triangle[0]));
    const Point3 p2 = pm::apply(axes, pm::sub(triangle[2], triangle[0]));
    const Point3 q = pm::apply(axes, pm::sub(*p, triangle[0]));
    const Point3 origin{0, 0, 0};
    const Point3 along = pm::add(q, pm::sub(p1, p2));
    Point3 hit{}, hit2{};
    double a = 0, b = 0, a2 = 0, b2 = 0;
    int kind = ISECT_NONE;
    ISECTSegmentSegment(&origin, &p1, &q, &along, &hit, &a, &b, &hit2, &a2, &b2, &kind);
    if (kind != ISECT_CROSS && kind != ISECT_LINES_CROSS) {
        *out = uv[0];
        return KRT_OK;
    }
    // For P0 (0, 0), P1 (1, 0), P2 (1, 1) and the point (0.75, 0.25), the helper line meets P0 P1
    // at a = 0.75 and b is 0.25. With (u, v) of (0, 0), (2, 0) and (2, 4) at the vertices, the
    // blend is (1.5, 0) plus (0, 1), giving (1.5, 1).
    const Point3 blend = pm::add(pm::addScaled(uv[0], pm::sub(uv[1], uv[0]), a), pm::scale(pm::sub(uv[2], uv[1]), b));
    *out = {blend.x, blend.y, 0};
    return KRT_OK;
}

void NLIBKeepNearestTriangle(const SurfaceProjection* from, SurfaceProjection* to) { *to = *from; }

int NLIBMeasureTriangle(const Point3* p, const Point3 triangle[3], const Point3 uv[3], double* best,
                        SurfaceProjection* nearest)
{
    Point3 normal{}, foot{};
    VECPlaneNormal(&triangle[0], &triangle[1], &triangle[2], &normal);
    double dist = DBL_MAX;
    // The callers here ignore this status on purpose of the search: a collapsed triangle just
    // drops out. If none can be measured, the best distance stays at DBL_MAX, which they test for.
    if (G3DRayTriangleDistance(triangle, &normal, p, &dist, &foot) != KRT_OK) return KRT_ERR_DEGENERATE;
    // The comparison is strict, so where a point is equally near to two triangles, as on a shared
    // edge, the one measured first supplies the (u, v). The order of the loops therefore affects
    // the result.
    if (dist < *best) {
        *best = dist;
        SurfaceProjection found{foot, {triangle[0], triangle[1], triangle[2]}, {uv[0], uv[1], uv[2]}};
        NLIBKeepNearestTriangle(&found, nearest);
    }
    return KRT_OK;
}

// ---- Edges to (u, v) traces on the grid ----

int NLIBProjectToSurfaceLocal(double tolerance, const Point3* p, int i, int j, const NlibSurface* surface,
                              const ParamGrid* grid, Point3* out, Point3* uv)
{
    if (!p || !surface || !grid || !out || !uv) return KRT_ERR_EMPTY;
    // Offsets of the cells that have node (i, j) as a corner. At node (0, 0) three of the four lie
    // off the grid and only cell (0, 0) is measured.
    static constexpr int kCells[4][2] = {{-1, -1}, {0, -1}, {-1, 0}, {0, 0}};
    double best = DBL_MAX;
    SurfaceProjection nearest{};
    for (const auto& cell : kCells)
        for (int which = 1; which <= 2; ++which) {
            Point3 triangle[3]{}, uvs[3]{};
            const int status = NLIBGridCellTriangle(surface, grid, i + cell[0], j + cell[1], which, triangle, uvs);
            if (status == KRT_ERR_REBUILD) continue;
            if (status != KRT_OK) return status;
            NLIBMeasureTriangle(p, triangle, uvs, &best, &nearest);
        }
    // The nearest node need not belong to the nearest triangle, for instance in long narrow cells,
    // so a distant hit is not accepted without a search of the whole grid. The DBL_MAX test comes
    // first because nearest.point is still the zero point when nothing was measured.
    if (best == DBL_MAX || squared(*p, nearest.point) > tolerance * tolerance) {
        double dist = 0;
        return NLIBProjectToSurfaceAll(p, surface, grid, &dist, out, uv);
    }
    *out = nearest.point;
    return NLIBTrianglePointToUV(nearest.triangle, nearest.uv, &nearest.point, uv);
}

int NLIBProjectToSurfaceAll(const Point3* p, const NlibSurface* surface, const ParamGrid* grid, double* dist,
                            Point3* out, Point3* uv)
{
    if (!p || !surface || !grid || !dist || !out || !uv) return KRT_ERR_EMPTY;
    const int nu = valueCount(grid->uValues), nv = valueCount(grid->vValues);
    if (nu < 2 || nv < 2) return KRT_ERR_EMPTY;
    double best = DBL_MAX;
    SurfaceProjection nearest{};
    for (int j = 0; j + 1 < nv; ++j)
        for (int i = 0; i + 1 < nu; ++i)
            for (int which = 1; which <= 2; ++which) {
                Point3 triangle[3]{}, uvs[3]{};
                const int status = NLIBGridCellTriangle(surface, grid, i, j, which, triangle, uvs);
                // Here a node that fails to evaluate ends the search, unlike in
                // NLIBNearestGridNode.
                if (status != KRT_OK) return status;
                // The first triangle is measured without the box test to obtain a distance to
                // prune with. If it was degenerate, twice DBL_MAX becomes infinite and the box
                // test lets triangles through until one has been measured.
                if ((i || j || which == 2) && !NLIBTriangleBoxReach(triangle, p, 2 * best)) continue;
                NLIBMeasureTriangle(p, triangle, uvs, &best, &nearest);
            }
    if (best == DBL_MAX) return KRT_ERR_EMPTY;
    *dist = best;
    *out = nearest.point;
    return NLIBTrianglePointToUV(nearest.triangle, nearest.uv, &nearest.point, uv);
}

int NLIBRefineUVSegment(double tolerance, const Point3* a, const Point3* uvA, const Point3* b, const Point3* uvB,
                        const Point3* first, const Point3* last, const NlibSurface* surface, const ParamGrid* grid,
                        int* calls, Trace** out)
{
    // The counter is shared by both halves at every depth, so it bounds the whole tree of calls
    // for a span, not its depth. A call that finds 50 still runs; one that finds 51 gives up.
    if (*calls > NLIB_REFINE_MAX_CALLS) return KRT_ERR_REBUILD;
    ++*calls;
    if (squared(*a, *b) < tolerance * tolerance) return KRT_OK;
    const Point3 mid = ptMid(*a, *b);
    Point3 p{}, uvP{};
    double nodeDist = 0;
    int status = gridProject(tolerance, &mid, surface, grid, &p, &uvP, &nodeDist);
    if (status != KRT_OK) return status;
    double gap2 = squared(mid, p);
    // The nearest node is itself a corner of the surrounding triangles, so a sound projection
    // cannot be farther away than that node. A midpoint 0.5 from its node but 0.6 from its
    // projection ends the refinement.
    if (gap2 > nodeDist * nodeDist) return KRT_ERR_REBUILD;
    // The bound is three tolerances, squared: at 0.01, a gap above 0.03. The gap must be
    // recomputed along with p, since refineThrough decides from it whether the chord is flat.
    if (gap2 > 9 * tolerance * tolerance) {
        double dist = 0;
        status = NLIBProjectToSurfaceAll(&mid, surface, grid, &dist, &p, &uvP);
        if (status != KRT_OK) return status;
        gap2 = dist * dist;
    }
    // Each half gets new chord ends, while the original span, the call counter and the output list
    // stay the same ones throughout the recursion.
    auto refine = [&](const Point3* from, const Point3* uvFrom, const Point3* to, const Point3* uvTo) {
        return NLIBRefineUVSegment(tolerance, from, uvFrom, to, uvTo, first, last, surface, grid, calls, out);
    };
    return refineThrough(tolerance, a, uvA, b, uvB, first, last, p, uvP, gap2, refine, out);
}

int NLIBTraceToUVTrace(double tolerance, Trace* trace, const KdrSurface* surface, const ParamGrid* grid, Trace** out)
{
    if (!surface || !surface->surface || !grid) return KRT_ERR_EMPTY;
    const NlibSurface* s = surface->surface;
    auto project = [&](const Point3* p, Point3* on, Point3* uv) {
        return gridProject(tolerance, p, s, grid, on, uv, nullptr);
    };
    auto refine = [&](const Point3* a, const Point3* uvA, const Point3* b, const Point3* uvB, const Point3* first,
                      const Point3* last, int* calls, Trace** added) {
        return NLIBRefineUVSegment(tolerance, a, uvA, b, uvB, first, last, s, grid, calls, added);
    };
    return traceToUV(trace, project, refine, out);
}

int NLIBTrimUVTraceFromEdge(double tolerance, const KdrSurface* surface, const ParamGrid* grid, const NlibTrim* trim,
                            TraceNode** ring)
{
    if (!surface || !surface->surface || !grid) return KRT_ERR_EMPTY;
    return trimFromEdge(tolerance, trim, ring,
                        [&](Trace* xyz, Trace** uv) { return NLIBTraceToUVTrace(tolerance, xyz, surface, grid, uv); });
}

// ---- Edges to (u, v) traces on quadtree leaves ----

int NLIBCellTrianglesNearest(const Point3* p, const QuadNode* cell, const NlibSurface* surface, double* best,
                             SurfaceProjection* nearest)
{
    Point3 triangles[2][3]{}, uvs[2][3]{};
    const int status = cellTriangles(cell, surface, triangles, uvs);
    if (status != KRT_OK) return status;
    for (int t = 0; t < 2; ++t) NLIBMeasureTriangle(p, triangles[t], uvs[t], best, nearest);
    return KRT_OK;
}

int NLIBProjectToSurfaceCells(double tolerance, const Point3* p, const NlibSurface* surface, QuadRingNode* cells,
                              Point3* out, Point3* uv)
{
    if (!p || !surface || !cells || !out || !uv) return KRT_ERR_EMPTY;
    // The leaves are found near the point by their centres on the surface: the point lives in space, the
    // centres in (u, v).
    std::vector<double> centreDist;
    double nearestCentre = DBL_MAX;
    int status = KRT_OK;
    // The distances are stored in ring order and read back by position in the next pass, so both
    // passes must walk the same unchanged ring.
    LSTForEachNode(cells, [&](QuadRingNode* node) {
        Point3 centre{};
        if (status == KRT_OK)
            status = NLIBEvaluateSurfaceSnapped(surface, node->cell->centreU, node->cell->centreV, &centre);
        const double d = status == KRT_OK ? std::sqrt(squared(centre, *p)) : DBL_MAX;
        centreDist.push_back(d);
        nearestCentre = std::fmin(nearestCentre, d);
    });
    if (status != KRT_OK) return status;
    double best = DBL_MAX;
    SurfaceProjection nearest{};
    size_t k = 0;
    LSTForEachNode(cells, [&](QuadRingNode* node) {
        // With a tolerance of 0.01 and centre distances of 0.30, 0.305 and 0.42, the limit is
        // 0.31: the first two leaves are measured, the third only if it lies across a side of one
        // of them.
        if (status != KRT_OK || centreDist[k++] > nearestCentre + tolerance) return;
        status = NLIBCellTrianglesNearest(p, node->cell, surface, &best, &nearest);
        // The nearest triangle can belong to a neighbour, since a large leaf has its centre far
        // from its border; hence the leaves across all four sides are measured too.
        for (int side = 0; side < 4 && status == KRT_OK; ++side) {
            QuadRingNode* across = nullptr;
            status = FACETQuadSideLeaves(side, node->cell, &across);
            LSTForEachNode(across, [&](QuadRingNode* leaf) {
                if (status == KRT_OK) status = NLIBCellTrianglesNearest(p, leaf->cell, surface, &best, &nearest);
            });
            LSTNodeFreeAll(&across);
        }
    });
    // The full pass starts from the best found so far, so it can only improve the result or leave
    // it as it is.
    if (status == KRT_OK && best > tolerance)
        LSTForEachNode(cells, [&](QuadRingNode* node) {
            if (status == KRT_OK) status = NLIBCellTrianglesNearest(p, node->cell, surface, &best, &nearest);
        });
    if (status != KRT_OK) return status;
    if (best == DBL_MAX) return KRT_ERR_EMPTY;
    *out = nearest.point;
    return NLIBTrianglePointToUV(nearest.triangle, nearest.uv, &nearest.point, uv);
}

int NLIBRefineUVSegmentCells(double tolerance, const Point3* a, const Point3* uvA, const Point3* b, const Point3* uvB,
                             const Point3* first, const Point3* last, const NlibSurface* surface, QuadRingNode* cells,
                             int* calls, Trace** out)
{
    // The budget works as on the grid road: one counter per span, shared by both halves.
    if (*calls > NLIB_REFINE_MAX_CALLS) return KRT_ERR_REBUILD;
    ++*calls;
    if (squared(*a, *b) < tolerance * tolerance) return KRT_OK;
    const Point3 mid = ptMid(*a, *b);
    Point3 p{}, uvP{};
    const int status = NLIBProjectToSurfaceCells(tolerance, &mid, surface, cells, &p, &uvP);
    if (status != KRT_OK) return status;
    auto refine = [&](const Point3* from, const Point3* uvFrom, const Point3* to, const Point3* uvTo) {
        return NLIBRefineUVSegmentCells(tolerance, from, uvFrom, to, uvTo, first, last, surface, cells, calls, out);
    };
    return refineThrough(tolerance, a, uvA, b, uvB, first, last, p, uvP, squared(mid, p), refine, out);
}

int NLIBTraceToUVTraceCells(double tolerance, Trace* trace, const KdrSurface* surface, QuadRingNode* cells, Trace** out)
{
    if (!surface || !surface->surface || !cells) return KRT_ERR_EMPTY;
    const NlibSurface* s = surface->surface;
    auto project = [&](const Point3* p, Point3* on, Point3* uv) {
        return NLIBProjectToSurfaceCells(tolerance, p, s, cells, on, uv);
    };
    auto refine = [&](const Point3* a, const Point3* uvA, const Point3* b, const Point3* uvB, const Point3* first,
                      const Point3* last, int* calls, Trace** added) {
        return NLIBRefineUVSegmentCells(tolerance, a, uvA, b, uvB, first, last, s, cells, calls, added);
    };
    return traceToUV(trace, project, refine, out);
}

int NLIBTrimUVTraceFromEdgeCells(double tolerance, const KdrSurface* surface, QuadRingNode* cells, const NlibTrim* trim,
                                 TraceNode** ring)
{
    if (!surface || !surface->surface || !cells) return KRT_ERR_EMPTY;
    return trimFromEdge(tolerance, trim, ring, [&](Trace* xyz, Trace** uv) {
        return NLIBTraceToUVTraceCells(tolerance, xyz, surface, cells, uv);
    });
}

// ---- A part's 3-D trim traces ----

int NLIBPartTrimTraces(double tolerance, PartGeom* part)
{
    if (!part || !part->faces) return KRT_ERR_EMPTY;
    int status = KRT_OK;
    NLIBForEachSlot<NlibFace>(part->faces, [&](NlibFace*& face) {
        if (status != KRT_OK) return;
        // A null face stops the run as an error, whereas a null loop is skipped, and a null trim
        // is passed on as a null curve for NLIBTrimCurveTo3DTrace to judge.
        if (!face) {
            status = KRT_ERR_EMPTY;
            return;
        }
        NLIBForEachSlot<NlibLoop>(face->loops, [&](NlibLoop*& loop) {
            if (status != KRT_OK || !loop) return;
            NLIBForEachSlot<NlibTrim>(loop->trims, [&](NlibTrim*& trim) {
                if (status == KRT_OK)
                    status = NLIBTrimCurveTo3DTrace(tolerance, face->surface, trim ? trim->paramCurve : nullptr);
            });
        });
    });
    return status;
}

int NLIBWalkTrimTraces(const PartGeom* part, NlibTraceSegmentFn fn, void* context)
{
    if (!part || !part->faces || !fn) return KRT_ERR_EMPTY;
    NLIBForEachSlot<NlibFace>(part->faces, [&](NlibFace*& face) {
        if (!face) return;
        NLIBForEachSlot<NlibLoop>(face->loops, [&](NlibLoop*& loop) {
            if (!loop) return;
            NLIBForEachSlot<NlibTrim>(loop->trims, [&](NlibTrim*& trim) {
                if (!trim || !trim->paramCurve) return;
                // The previous point is reset for every trim, so no segment joins the end of one
                // trace to the start of the next; four points give three calls. It points into the
                // trace itself, so the callback must not change the list while it is being walked.
                const Point3* prev = nullptr;
                TRACEForEachPoint(trim->paramCurve->xyzTrace, [&](TracePt* point) {
                    if (prev) fn(1, prev, &point->pos, context);
                    prev = &point->pos;
                });
            });
        });
    });
    return KRT_OK;
}
