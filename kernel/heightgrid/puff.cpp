// The puff builder: region fill, distance pass and profile pass.

#include "kernel/heightgrid/puff.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <new>
#include <vector>

#include "kernel/contours/region_prep.h"
#include "kernel/contours/region_tree.h"
#include "kernel/curves/arc.h"
#include "kernel/curves/trace_closest.h"
#include "kernel/curves/trace_list.h"
#include "kernel/curves/trace_walk.h"
#include "kernel/contours/region_lists.h"
#include "kernel/foundation/ring.h"
#include "kernel/foundation/run_state.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/tolerance.h"
#include "kernel/foundation/work_crew.h"
#include "kernel/heightgrid/node_distance.h"
#include "kernel/heightgrid/region_fill.h"
#include "kernel/shapes/arc_stroking.h"

namespace {

bool isInside(const GBuff* grid, int n) { return !(grid->flags[n] & GBUFF_OUTSIDE); }

// The nodes a region's passes visit (columns first..last, rows low..high): every node beyond them is outside.
using Columns = GBuffNodeBox;

Columns allColumns(const GBuff* grid) { return {0, grid->nx - 1, 0, grid->ny - 1}; }

// f(n) for every node n of the box, on crew threads only when they are many enough to repay waking them. The
// abort flag is read once per column, as the relief's passes read it; KRT_ERR_ABORTED leaves the columns not begun.
template <typename F>
int forEachNode(const GBuff* grid, Columns cols, F&& f)
{
    constexpr long kNodesPerThread = 65536; // a profile pass over this many nodes takes about as long as a wake-up
    constexpr long kColumnsPerChunk = 16;
    const long rows = cols.high - cols.low + 1;
    const long columns = cols.last - cols.first + 1;
    std::atomic<bool> aborted{false};
    CREWForEach(columns, CREWHelpersFor(columns * rows, kNodesPerThread), kColumnsPerChunk, [&](long c) {
        if (aborted.load(std::memory_order_relaxed)) return;
        if (KRTIsAborted()) {
            aborted.store(true, std::memory_order_relaxed);
            return;
        }
        const int start = GBUFFNodeOffset(grid, cols.first + static_cast<int>(c), cols.low);
        for (int n = start; n < start + rows; ++n) f(n);
    });
    return aborted.load() ? KRT_ERR_ABORTED : KRT_OK;
}

// Smaller of d and the distance from p to the trace.
void nearerTrace(const Point3& p, Trace* trace, double* d)
{
    Point3 closest;
    double dist = DBL_MAX;
    double param;
    TracePt* a;
    TracePt* b;
    RNode* s;
    RNode* e;
    TRACEClosestPoint3D(&p, trace, &closest, &dist, &param, &a, &b, &s, &e);
    if (dist < *d) *d = dist;
}

// Distance from p to the nearest of the traces.
double nearestCurve(const Point3& p, const std::vector<Trace*>& traces)
{
    double d = DBL_MAX;
    for (Trace* trace : traces) nearerTrace(p, trace, &d);
    return d;
}

// The traces a region's nodes are measured against: its own, its islands', every detail.
std::vector<Trace*> regionTraces(const Loop* region, TraceNode* details)
{
    std::vector<Trace*> traces{region->trace};
    RGNForEachIsland(region, [&traces](const Loop* island) { traces.push_back(island->trace); });
    TRACEForEachTrace(details, [&traces](Trace* trace) { traces.push_back(trace); });
    return traces;
}

// Stores every inside node's distance to the nearest curve in its height; returns the largest. The curves are
// stroked, so the nodes are measured against their straight elements; traces that still hold arcs are walked.
int distancePass(GBuff* grid, Columns cols, const Loop* region, TraceNode* details, double* dmax)
{
    *dmax = 0.0;
    std::vector<Trace*> traces;
    try {
        traces = regionTraces(region, details);
    } catch (const std::bad_alloc&) {
        return KRT_ERR_NOMEM;
    }
    const int status = GBUFFNearestDistancesInBox(grid, cols.first, cols.last, cols.low, cols.high, traces.data(),
                                                  static_cast<int>(traces.size()), dmax);
    if (status != KRT_ERR_ARG) return status;
    for (int i = cols.first; i <= cols.last; ++i) {
        if (KRTIsAborted()) return KRT_ERR_ABORTED;
        for (int j = cols.low; j <= cols.high; ++j) {
            const int n = GBUFFNodeOffset(grid, i, j);
            if (!isInside(grid, n)) continue;
            const Point3 p{grid->range[0] + i * grid->dx, grid->range[2] + j * grid->dy, grid->heights[n]};
            const double d = nearestCurve(p, traces);
            if (d > *dmax) *dmax = d;
            grid->heights[n] = static_cast<float>(d);
        }
    }
    return KRT_OK;
}

double profileHeight(int shape, double t, double R, double H, double M)
{
    if (shape == PUFF_ELLIPSOIDAL) return std::sin(std::acos(1.0 - t)) * H / R * M;
    return H * (1.0 - (1.0 - t) * (1.0 - t)) / R * M;
}

int sphericalProfile(GBuff* grid, Columns cols, double H, double R, double dmax, double maxHeight);

int profilePass(GBuff* grid, Columns cols, int shape, double R, double H, double dmax, double M)
{
    if (shape == PUFF_SPHERICAL) return sphericalProfile(grid, cols, H, R, dmax, M);
    if (shape != PUFF_ELLIPSOIDAL && shape != PUFF_PARABOLOIDAL) return KRT_OK; // no profile: the distances stay
    return forEachNode(grid, cols, [&](int n) {
        if (isInside(grid, n))
            grid->heights[n] = static_cast<float>(profileHeight(shape, grid->heights[n] / dmax, R, H, M));
    });
}

// Sets every inside node to 0: a region whose nodes all lie on its curves has no depth to profile.
int flattenInside(GBuff* grid, Columns cols)
{
    return forEachNode(grid, cols, [&](int n) {
        if (isInside(grid, n)) grid->heights[n] = 0.0f;
    });
}

// Every flag word of the box GBUFF_OUTSIDE alone, as a fill leaves the nodes beyond its region.
void setOutside(GBuff* grid, Columns cols)
{
    for (int i = cols.first; i <= cols.last; ++i)
        std::fill_n(grid->flags + GBUFFNodeOffset(grid, i, cols.low), cols.high - cols.low + 1,
                    static_cast<uint32_t>(GBUFF_OUTSIDE));
}

// Puffs one region. Between regions every node is outside (flags GBUFF_OUTSIDE alone), so that a region's fill,
// distance and profile passes visit only the nodes of the box its boundary spans, and a picture of many small
// shapes costs what the shapes hold rather than a pass over the grid each. The region's box is put back to outside
// afterwards unless it is the last, whose fill the flags keep. (The fill writes whole words of 64 rows, beyond the
// box only where they were outside and stay so.)
int puffRegion(GBuff* grid, const Loop* region, TraceNode* details, int shape, double R, double H, double M, bool last)
{
    if (KRTStepProgress()) return KRT_ERR_ABORTED;
    Columns cols{};
    int status = GBUFFFillRegionInBox(region, grid, &cols);
    double dmax = 0.0;
    if (status == KRT_OK) status = distancePass(grid, cols, region, details, &dmax);
    if (status == KRT_OK) {
        if (!(dmax > 0.0))
            status = flattenInside(grid, cols);
        else
            status = profilePass(grid, cols, shape, R, H, dmax, M);
    }
    if (status == KRT_OK && !last) setOutside(grid, cols);
    return status;
}

int prepareCurves(double tol, TraceNode* borders, TraceNode* details, TraceNode** preparedBorders,
                  TraceNode** preparedDetails)
{
    int status = TRCFIXPrepareRegions(TRCFIX_PREP_KEEP_Z, tol / 2.0, borders, preparedBorders);
    if (status == KRT_OK) status = SHAPEStrokeTraceList(tol, preparedBorders);
    if (status == KRT_OK && details) {
        status = TRCFIXPrepareRegions(TRCFIX_PREP_ALLOW_OPEN, tol, details, preparedDetails);
        if (status == KRT_OK) status = SHAPEStrokeTraceList(tol / 2.0, preparedDetails);
    }
    return status;
}

int buildTree(TraceNode* borders, Loop** tree)
{
    KRTStepProgress();
    int status = RGNLoopsFromTraces(borders, tree);
    KRTStepProgress();
    if (status == KRT_OK) status = RGNBuildTree(tree);
    if (status == KRT_OK) status = RGNLiftNestedBoundaries(tree);
    return status;
}

} // namespace

namespace {

int sphericalProfile(GBuff* grid, Columns cols, double H, double R, double dmax, double maxHeight)
{
    if (!grid || !grid->heights || !grid->flags || !(R > 0.0) || !(dmax > 0.0)) return KRT_ERR_ARG;
    const double k = H / R;
    const Point3 p0{0.0, 0.0, 0.0}, p1{1.0, k, 0.0}, p2{2.0, 0.0, 0.0};
    Arc arc{};
    if (int status = ARCFrom3Points2D(&p0, &p1, &p2, &arc); status != KRT_OK) return status;
    const double r = arc.radius;
    return forEachNode(grid, cols, [&](int n) {
        if (!isInside(grid, n)) return;
        const double t = grid->heights[n] / dmax;
        const double v = r - (t + (r - 1.0));
        // With H = R the computed radius can fall a rounding short of 1, which leaves r^2 - v^2 a
        // hair below zero at the border (t = 0): that is the circle's foot, height 0, not NaN.
        grid->heights[n] = static_cast<float>((std::sqrt(std::max(0.0, r * r - v * v)) - (r - k)) * maxHeight);
    });
}

} // namespace

int RELIEFApplySphericalProfile(GBuff* grid, double H, double R, double dmax, double maxHeight)
{
    if (!grid) return KRT_ERR_ARG;
    return sphericalProfile(grid, allColumns(grid), H, R, dmax, maxHeight);
}

int RELIEFBuildPuff(GBuff* grid, TraceNode* borders, TraceNode* details, int shape, int /*combine*/, double R, double H,
                    const Csys* /*frame*/, double maxHeight)
{
    if (!borders || LSTNodeCount(borders) == 0 || !grid || !grid->heights) return KRT_ERR_ARG;
    // The profile divides by R: a half-width of zero or less has no profile.
    if (!(R > 0.0) || !std::isfinite(R) || !std::isfinite(H) || !std::isfinite(maxHeight)) return KRT_ERR_ARG;
    double tol = 0.0;
    int status = TOLGet(TOL_ARC, &tol);
    TraceNode* preparedBorders = nullptr;
    TraceNode* preparedDetails = nullptr;
    Loop* tree = nullptr;
    if (status == KRT_OK) status = prepareCurves(tol, borders, details, &preparedBorders, &preparedDetails);
    if (status == KRT_OK) status = buildTree(preparedBorders, &tree);
    if (status == KRT_OK) status = GBUFFAllocFlags(grid);
    if (status == KRT_OK && tree) {
        setOutside(grid, allColumns(grid));
        const int regions = LSTNodeCount(tree);
        int done = 0;
        status = LSTForEachNodeWhileOk(tree, [&](const Loop* region) {
            return puffRegion(grid, region, preparedDetails, shape, R, H, maxHeight, ++done == regions);
        });
        KRTStepProgress();
    }
    TRACEListFree(&preparedBorders);
    TRACEListFree(&preparedDetails);
    LSTFreePartList(&tree);
    return status;
}
