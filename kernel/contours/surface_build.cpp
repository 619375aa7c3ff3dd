// NLib curves and surfaces from kernel traces and points.

#include "kernel/contours/surface_build.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include "kernel/contours/region_faces.h"
#include "kernel/curves/trace_convert.h"
#include "kernel/curves/trace_measure.h"
#include "kernel/foundation/nlib_data.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/tolerance.h"
#include "kernel/shapes/curve_approx.h"
#include "platform/nlib/nlib.h"

namespace {

// Kernel and NLib points are separate types, so coordinates are copied across one by one.
NlibPoint nlibPoint(const Point3& p) { return {p.x, p.y, p.z}; }

double strokeTolerance()
{
    double tol = 0.0;
    TOLGet(TOL_ARC, &tol);
    return tol;
}

// The stroked copy of the trace as a degree-1 curve on the stack; the copy is freed.
int degree1Curve(Trace* trace, double tol, NlibCurve** out, NlibStack* stack)
{
    Trace* stroked = nullptr;
    int status = TRACEStroke(tol, trace, &stroked);
    if (status == KRT_OK) status = NLIBDegree1CurveFromTrace(stroked, out, stack);
    // Reached after a failed stroking too, so no path skips the free.
    LSTDestroy(&stroked);
    return status;
}

// The list holds pointers, so the records are freed first; destroying the list alone would leak
// them.
void freeCurveList(Ring** list)
{
    NLIBForEachSlot<KdrCurve>(*list, [](KdrCurve*& c) { NLIBFreeCurve(c); });
    LSTDestroy(list);
}

double gap(const Point3& a, const Point3& b) { return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z); }

// A stroked side of a Coons patch with its two ends.
struct Side {
    // Holds the caller's trace only until the stroking loop of the Coons patch puts a copy in its
    // place.
    Trace* trace = nullptr;
    Point3 start{}, end{};
};

int readEnds(Side* side)
{
    Point3 tangent{};
    // Parameters 0 and 1 are the two ends of the trace; the tangent is asked for only because the
    // call returns it as well.
    int status = TRACEGetPointTangent(0, side->trace, &side->start, &tangent);
    if (status == KRT_OK) status = TRACEGetPointTangent(1, side->trace, &side->end, &tangent);
    return status;
}

// Takes from the pool the side with an end nearest the point, turned to start there.
int takeNearest(const Point3& point, std::vector<Side>* pool, Side* out)
{
    // The pool must not be empty, since the side at index 0 is taken even if no gap was compared.
    std::size_t best = 0;
    double bestGap = INFINITY;
    for (std::size_t i = 0; i < pool->size(); ++i) {
        const double g = std::min(gap(point, (*pool)[i].start), gap(point, (*pool)[i].end));
        if (g < bestGap) {
            bestGap = g;
            best = i;
        }
    }
    *out = (*pool)[best];
    pool->erase(pool->begin() + static_cast<long>(best));
    // On equal gaps the side keeps its direction. After a reversal the stored ends are swapped
    // too, because the next search starts from them.
    if (gap(point, out->end) < gap(point, out->start)) {
        const int status = LSTReverse(out->trace);
        if (status != KRT_OK) return status;
        std::swap(out->start, out->end);
    }
    return KRT_OK;
}

} // namespace

int NLIBCurveFromTrace(Trace* trace, double tol, KdrCurve* record, NlibStack* stack)
{
    // The record is left untouched here, so in a list built below a node without a trace yields a
    // record whose curve is null.
    if (!trace) return KRT_OK;
    if (!record || !stack) return KRT_ERR_ARG;
    NlibCurve* curve = nullptr;
    const int status = degree1Curve(trace, tol, &curve, stack);
    if (status == KRT_OK) record->curve = curve;
    return status;
}

int NLIBCurvesFromTraceList(TraceNode* list, Ring** out, NlibStack* stack)
{
    if (!list) return KRT_ERR_EMPTY;
    if (!out) return KRT_ERR_ARG;
    *out = nullptr;
    Ring* curves = nullptr;
    int status = LSTCreate(sizeof(KdrCurve*), &curves);
    if (status != KRT_OK) return status;
    const double tol = strokeTolerance();
    TraceNode* node = list;
    do {
        auto* record = static_cast<KdrCurve*>(std::calloc(1, sizeof(KdrCurve)));
        status = record ? NLIBCurveFromTrace(node->trace, tol, record, stack) : KRT_ERR_NOMEM;
        // The list stores the pointer value, hence the address of the local variable.
        if (status == KRT_OK) status = LSTAppend(curves, &record);
        if (status != KRT_OK) {
            // The failing record is not in the list, so it is freed apart from those already
            // appended.
            NLIBFreeCurve(record);
            freeCurveList(&curves);
            return status;
        }
        node = node->next;
    } while (node && node != list);
    *out = curves;
    return KRT_OK;
}

int NLIBMakeTabulatedCylinder(KdrCurve* directrix, const Point3* end, KdrSurface* surface, NlibStack* stack)
{
    if (!directrix || !end || !surface) return NLIB_FAILED;
    NlibSurface* s = S_getsus(stack);
    if (!s) return NLIB_FAILED;
    // The record is filled before the constructor runs, so it points at a surface even when the
    // status reports failure; only the status tells whether the geometry was made.
    surface->surface = s;
    return N_igs122(directrix->curve, end->x, end->y, end->z, s, stack);
}

int NLIBMakeRevolvedSurface(KdrCurve* generatrix, double startAngle, double endAngle, const Point3* axisStart,
                            const Point3* axisEnd, KdrSurface* surface, NlibStack* stack)
{
    if (!generatrix || !axisStart || !axisEnd || !surface) return NLIB_FAILED;
    NlibSurface* s = S_getsus(stack);
    if (!s) return NLIB_FAILED;
    surface->surface = s;
    return N_igs120(nlibPoint(*axisStart), nlibPoint(*axisEnd), generatrix->curve, startAngle, endAngle, s, stack);
}

int NLIBMakeBilinearSurface(const Point3* p00, const Point3* p10, const Point3* p11, const Point3* p01,
                            KdrSurface* surface, NlibStack* stack)
{
    if (!p00 || !p10 || !p11 || !p01 || !surface) return NLIB_FAILED;
    NlibSurface* s = S_getsus(stack);
    if (!s) return NLIB_FAILED;
    surface->surface = s;
    // The parameters go round the rim, but NLib takes the corners row by row, so p01 and p11
    // change places here.
    return N_cmsbil(nlibPoint(*p00), nlibPoint(*p10), nlibPoint(*p01), nlibPoint(*p11), s, stack);
}

int NLIBMakeRuledSurface(Trace* first, Trace* second, KdrSurface* surface, NlibStack* stack)
{
    if (!first || !second) return KRT_ERR_EMPTY;
    if (!surface || !stack) return KRT_ERR_ARG;
    const double tol = strokeTolerance();
    NlibCurve *a = nullptr, *b = nullptr;
    int status = degree1Curve(first, tol, &a, stack);
    // Both curves must exist before a surface is requested, so a stroking failure leaves the
    // surface record unchanged.
    if (status == KRT_OK) status = degree1Curve(second, tol, &b, stack);
    if (status != KRT_OK) return status;
    NlibSurface* s = S_getsus(stack);
    if (!s) return NLIB_FAILED;
    surface->surface = s;
    return N_igs118(a, b, s, stack, stack);
}

int NLIBMakeCoonsSurface(TraceNode* list, KdrSurface* surface, NlibStack* stack)
{
    if (!list) return KRT_ERR_EMPTY;
    if (!surface || !stack) return KRT_ERR_ARG;
    std::vector<Side> pool;
    TraceNode* node = list;
    do {
        // The walk stops once a fifth trace is in the pool, which is enough to reject a longer
        // list without reading the rest.
        pool.push_back({node->trace});
        node = node->next;
    } while (node && node != list && pool.size() <= 4);
    if (pool.size() != 4) return KRT_ERR_ARG;
    // Stroked copies: the chaining turns them, never the caller's traces.
    const double tol = strokeTolerance();
    int status = KRT_OK;
    // The loop visits all four sides even after a failure: each pointer to a caller's trace has to
    // be nulled, or the cleanup below would destroy it.
    for (Side& side : pool) {
        Trace* source = side.trace;
        side.trace = nullptr;
        if (status == KRT_OK && !source) status = KRT_ERR_EMPTY;
        if (status == KRT_OK) status = TRACEStroke(tol, source, &side.trace);
        if (status == KRT_OK) status = readEnds(&side);
    }
    // The pool shrinks as sides are taken, so this second list keeps every copy within reach of
    // the cleanup.
    std::vector<Side> sides(pool);
    Side t1 = pool.front(), t2, t3, t4;
    pool.erase(pool.begin());
    // Opposite sides end up running the same way. For a unit square with t1 from (0,0) to (1,0),
    // t2 runs from (1,0) to (1,1), t3 from (0,0) to (0,1) and t4 from (0,1) to (1,1).
    if (status == KRT_OK) status = takeNearest(t1.end, &pool, &t2);
    if (status == KRT_OK) status = takeNearest(t1.start, &pool, &t3);
    // One side is left by now, so this call serves to turn it rather than to choose it.
    if (status == KRT_OK) status = takeNearest(t3.end, &pool, &t4);
    NlibCurve* curves[4] = {};
    // Opposite sides sit next to each other here, so the first two entries form one boundary pair
    // and the last two the other.
    const Side* chain[4] = {&t1, &t4, &t3, &t2};
    for (int i = 0; i < 4 && status == KRT_OK; ++i)
        status = NLIBDegree1CurveFromTrace(chain[i]->trace, &curves[i], stack);
    // Runs on success and failure alike, and a reversed copy is still found because reversing
    // keeps the same trace pointer.
    for (Side& side : sides) LSTDestroy(&side.trace);
    if (status != KRT_OK) return status;
    NlibSurface* s = S_getsus(stack);
    if (!s) return NLIB_FAILED;
    surface->surface = s;
    const NlibCurve* uPair[2] = {curves[0], curves[1]};
    const NlibCurve* vPair[2] = {curves[2], curves[3]};
    return N_ascblc(uPair, vPair, s, stack);
}

int NLIBFitCurveWithTangents(NlibStack* stack, int16_t degree, int n, const Point3* points, const Point3* startTangent,
                             const Point3* endTangent, NlibCurve** out)
{
    if (!stack || !out || !points || !startTangent || !endTangent) return KRT_ERR_ARG;
    // NLib array calls take the highest index, not the count, so n points are requested as n - 1.
    // With n below 1 nothing is requested and the call ends in KRT_ERR_NLIB.
    NlibPoint* copy = n >= 1 ? S_getp1d(n - 1, stack) : nullptr;
    NlibCurve* curve = S_getcus(stack);
    if (!copy || !curve) return KRT_ERR_NLIB;
    for (int i = 0; i < n; ++i) copy[i] = nlibPoint(points[i]);
    U_inicur(curve);
    if (N_fitgcd(copy, n - 1, degree, nlibPoint(*startTangent), nlibPoint(*endTangent), 2, curve, stack) != NLIB_OK) {
        // The unfinished curve is given back, and *out stays unwritten.
        U_kilcur(curve, stack);
        return KRT_ERR_NLIB;
    }
    *out = curve;
    return KRT_OK;
}

int NLIBResmoothTrace(double tol, Trace* trace, Trace** out)
{
    if (!trace || !trace->head || !out) return KRT_ERR_ARG;
    NlibStack* stack = nullptr;
    if (NLIBCreateStack(&stack) != KRT_OK) return KRT_ERR_NLIB;
    std::vector<NlibPoint> points;
    // Copes with a ring that leads back to the head as well as with a chain that ends in null, and
    // takes each point once.
    for (RNode* p = trace->head; p; p = p->next == trace->head ? nullptr : p->next)
        points.push_back(nlibPoint(TRACEPointOf(p)->pos));
    // Each inner point moves half way back to the point before it, which damps a zigzag before the fit.
    std::vector<NlibPoint> moved(points);
    // Reads the untouched points and writes to the copy, so shifts do not build up: x values 0, 2,
    // 4, 6 become 0, 1, 3, 6, whereas working in place would give 2.5 for the third. The end
    // points stay where they are.
    for (std::size_t i = 1; i + 1 < points.size(); ++i) {
        moved[i] = {(points[i].x + points[i - 1].x) / 2, (points[i].y + points[i - 1].y) / 2,
                    (points[i].z + points[i - 1].z) / 2};
    }
    int status = KRT_OK;
    NlibCurve* copious = S_getcus(stack);
    NlibCurve* smooth = S_getcus(stack);
    if (!copious || !smooth ||
        N_igs106(static_cast<int>(moved.size()) - 1, moved.data(), 6, copious, stack) != NLIB_OK ||
        N_toocde(copious, 2, smooth, stack, stack) != NLIB_OK)
        status = KRT_ERR_NLIB;
    if (status == KRT_OK) status = NLIBApproximateCurve(U_iscurc(smooth) == 1 ? 1 : 0, tol, smooth, out);
    // Failures after the stack was created only set the status, so every path comes through here.
    // The release comes first because it needs the stack record that is freed next.
    NLIBReleaseStack(stack);
    std::free(stack);
    return status;
}

int NLIBSurfaceDomainDiagonal(const NlibSurface* surface, double* out)
{
    if (!surface) return KRT_ERR_EMPTY;
    if (!out) return KRT_ERR_ARG;
    double u0 = 0, u1 = 0, v0 = 0, v1 = 0;
    // The result is measured in parameter units, not model length: u from 0 to 3 and v from 0 to 4
    // give 5.
    U_surpar(surface, &u0, &u1, &v0, &v1);
    *out = std::sqrt((u1 - u0) * (u1 - u0) + (v1 - v0) * (v1 - v0));
    return KRT_OK;
}
