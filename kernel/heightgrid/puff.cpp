// The puff builder: region fill, distance pass and profile pass.

#include "kernel/heightgrid/puff.h"

#include <algorithm>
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
#include "kernel/heightgrid/node_distance.h"
#include "kernel/heightgrid/region_fill.h"
#include "kernel/shapes/arc_stroking.h"

namespace {

bool isInside(const GBuff* grid, int n) { return !(grid->flags[n] & GBUFF_OUTSIDE); }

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
int distancePass(GBuff* grid, const Loop* region, TraceNode* details, double* dmax)
{
    *dmax = 0.0;
    std::vector<Trace*> traces;
    try {
        traces = regionTraces(region, details);
    } catch (const std::bad_alloc&) {
        return KRT_ERR_NOMEM;
    }
    const int status = GBUFFNearestDistances(grid, traces.data(), static_cast<int>(traces.size()), dmax);
    if (status != KRT_ERR_ARG) return status;
    for (int i = 0; i < grid->nx; ++i)
        for (int j = 0; j < grid->ny; ++j) {
            const int n = GBUFFNodeOffset(grid, i, j);
            if (!isInside(grid, n)) continue;
            const Point3 p{grid->range[0] + i * grid->dx, grid->range[2] + j * grid->dy, grid->heights[n]};
            const double d = nearestCurve(p, traces);
            if (d > *dmax) *dmax = d;
            grid->heights[n] = static_cast<float>(d);
        }
    return KRT_OK;
}

double profileHeight(int shape, double t, double R, double H, double M)
{
    if (shape == PUFF_ELLIPSOIDAL) return std::sin(std::acos(1.0 - t)) * H / R * M;
    return H * (1.0 - (1.0 - t) * (1.0 - t)) / R * M;
}

int profilePass(GBuff* grid, int shape, double R, double H, double dmax, double M)
{
    if (shape == PUFF_SPHERICAL) return RELIEFApplySphericalProfile(grid, H, R, dmax, M);
    if (shape != PUFF_ELLIPSOIDAL && shape != PUFF_PARABOLOIDAL) return KRT_OK; // no profile: the distances stay
    const int nodes = grid->nx * grid->ny;
#pragma omp parallel for schedule(static)
    for (int n = 0; n < nodes; ++n)
        if (isInside(grid, n))
            grid->heights[n] = static_cast<float>(profileHeight(shape, grid->heights[n] / dmax, R, H, M));
    return KRT_OK;
}

// Sets every inside node to 0: a region whose nodes all lie on its curves has no depth to profile.
void flattenInside(GBuff* grid)
{
    const int nodes = grid->nx * grid->ny;
#pragma omp parallel for schedule(static)
    for (int n = 0; n < nodes; ++n)
        if (isInside(grid, n)) grid->heights[n] = 0.0f;
}

int puffRegion(GBuff* grid, const Loop* region, TraceNode* details, int shape, double R, double H, double M)
{
    KRTStepProgress();
    GBUFFClearFlags(grid);
    int status = GBUFFFillRegion(region, grid);
    if (status != KRT_OK) return status;
    double dmax = 0.0;
    if ((status = distancePass(grid, region, details, &dmax)) != KRT_OK) return status;
    if (!(dmax > 0.0)) {
        flattenInside(grid);
        return KRT_OK;
    }
    return profilePass(grid, shape, R, H, dmax, M);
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

int RELIEFApplySphericalProfile(GBuff* grid, double H, double R, double dmax, double maxHeight)
{
    if (!grid || !grid->heights || !grid->flags || !(R > 0.0) || !(dmax > 0.0)) return KRT_ERR_ARG;
    const double k = H / R;
    const Point3 p0{0.0, 0.0, 0.0}, p1{1.0, k, 0.0}, p2{2.0, 0.0, 0.0};
    Arc arc{};
    if (int status = ARCFrom3Points2D(&p0, &p1, &p2, &arc); status != KRT_OK) return status;
    const double r = arc.radius;
    const int nodes = grid->nx * grid->ny;
#pragma omp parallel for schedule(static)
    for (int n = 0; n < nodes; ++n) {
        if (!isInside(grid, n)) continue;
        const double t = grid->heights[n] / dmax;
        const double v = r - (t + (r - 1.0));
        // With H = R the computed radius can fall a rounding short of 1, which leaves r^2 - v^2 a
        // hair below zero at the border (t = 0): that is the circle's foot, height 0, not NaN.
        grid->heights[n] = static_cast<float>((std::sqrt(std::max(0.0, r * r - v * v)) - (r - k)) * maxHeight);
    }
    return KRT_OK;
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
        status = LSTForEachNodeWhileOk(tree, [&](const Loop* region) {
            return puffRegion(grid, region, preparedDetails, shape, R, H, maxHeight);
        });
        KRTStepProgress();
    }
    TRACEListFree(&preparedBorders);
    TRACEListFree(&preparedDetails);
    LSTFreePartList(&tree);
    return status;
}
