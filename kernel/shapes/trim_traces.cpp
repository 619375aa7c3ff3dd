/*
 * Lifts trim curves from a surface's parameter domain to polylines in space and runs NLib's input
 * checks over loops and surfaces. NLIBTrimCurveTo3DTrace gets a list of curve parameters, and
 * liftTrace turns them into (u, v) points, clamps these and evaluates the surface at each. Between
 * neighbouring points NLIBRefine3DSegment goes back to the curve and the surface, halving until
 * the chord fits. A status is carried through every step, and the curve record is changed only
 * once the whole trace exists.
 */
#include "kernel/shapes/trim_traces.h"

#include <cmath>
#include <cstdlib>

#include "kernel/curves/trace_walk.h"
#include "kernel/foundation/nlib_data.h"
#include "kernel/foundation/point_math.h"
#include "kernel/foundation/status.h"
#include "kernel/shapes/curve_approx.h"
#include "kernel/shapes/face_loops.h"
#include "platform/nlib/nlib_query.h"

namespace {

constexpr const wchar_t* kCheckRoutine = L"ResolveFaceLoopTopology";

// Distances stay squared and are compared with the squared tolerance, which spares a square root
// per test.
double squared(const Point3& a, const Point3& b)
{
    const Point3 d = pm::sub(a, b);
    return pm::dot(d, d);
}

int appendPoint(const Point3& p, Trace* trace)
{
    // The record starts zeroed, so a trace point carries its position and nothing else.
    TracePt point{};
    point.pos = p;
    return LSTAppend(trace, &point);
}

// The curve's point at t.
int curvePoint(const NlibCurve* curve, double t, Point3* out)
{
    NlibPoint p{};
    if (N_curevn(curve, t, 1, &p) != NLIB_OK) return KRT_ERR_NLIB;
    *out = {p.x, p.y, p.z};
    return KRT_OK;
}

// The lifted and refined trace of the curve's points at the parameters, clamped into the domain as a trim's
// trace is; nothing handed out on failure.
int liftTrace(double tolerance, const NlibSurface* surface, const NlibCurve* curve, const double* params, int count,
              Trace** out)
{
    Trace* uv = nullptr;
    int status = LSTCreate(sizeof(TracePt), &uv);
    // The status in the loop condition ends the loop at the first failure, and each later step is
    // skipped by its own test.
    for (int k = 0; status == KRT_OK && k < count; ++k) {
        Point3 p{};
        status = curvePoint(curve, params[k], &p);
        if (status == KRT_OK) status = appendPoint(p, uv);
    }
    // Clamping comes before lifting so that the surface is evaluated inside its domain. Below,
    // params[k] is matched to the k-th point by position, so this step must keep the number and
    // order of the points.
    if (status == KRT_OK) status = NLIBClampTraceToDomain(surface, curve, uv);
    Trace* trace = nullptr;
    if (status == KRT_OK) status = LSTCreate(sizeof(TracePt), &trace);
    Point3 prev{};
    int k = 0;
    // The callback has no way to stop the walk, so after a failure the remaining points are
    // visited with every step guarded by the status.
    TRACEForEachPoint(uv, [&](TracePt* point) {
        Point3 p{};
        if (status == KRT_OK) status = NLIBEvaluateSurfaceSnapped(surface, point->pos.x, point->pos.y, &p);
        if (status == KRT_OK && k == 0) status = appendPoint(p, trace);
        // Each refinement appends its end point but not its start, so only the first point is
        // appended directly and no joint is doubled. A repeated parameter adds nothing: 0, 0.5,
        // 0.5, 1 gives the segments 0 to 0.5 and 0.5 to 1.
        if (status == KRT_OK && k > 0 && params[k] > params[k - 1])
            status = NLIBRefine3DSegment(tolerance, surface, curve, params[k - 1], &prev, params[k], &p, 0, trace);
        prev = p;
        ++k;
    });
    // The (u, v) trace is only scaffolding and goes on success and failure alike.
    LSTDestroy(&uv);
    if (status != KRT_OK) {
        LSTDestroy(&trace);
        return status;
    }
    *out = trace;
    return KRT_OK;
}

} // namespace

int NLIBCheckLoopCurves(Ring* loops)
{
    if (!loops) return KRT_ERR_EMPTY;
    int status = KRT_OK;
    NLIBForEachSlot<NlibLoop>(loops, [&](NlibLoop*& loop) {
        // A null loop is passed over, whereas a null trim below reaches the check as a null curve.
        // Once a status is set the remaining slots return at once, so the first failure is the one
        // reported.
        if (status != KRT_OK || !loop) return;
        NLIBForEachSlot<NlibTrim>(loop->trims, [&](NlibTrim*& trim) {
            if (status != KRT_OK) return;
            const NlibCurve* curve = trim && trim->paramCurve ? trim->paramCurve->curve : nullptr;
            status = E_curinp(curve, kCheckRoutine);
        });
    });
    return status;
}

int NLIBCheckFaceSurface(const KdrSurface* surface)
{
    if (!surface) return KRT_ERR_EMPTY;
    return E_surinp(surface->surface, kCheckRoutine);
}

int NLIBEvaluateSurfaceSnapped(const NlibSurface* surface, double u, double v, Point3* out)
{
    if (!surface || !out) return KRT_ERR_EMPTY;
    NlibPoint p{};
    // The point is tried as given first, so the snap is paid for only when that fails. u and v are
    // copies, and the caller's values do not move.
    if (N_surevn(surface, u, v, 1, 2, &p) != NLIB_OK) {
        if (NLIBSnapToSurfaceDomain(surface, &u, &v) != KRT_OK || N_surevn(surface, u, v, 1, 2, &p) != NLIB_OK)
            return KRT_ERR_NLIB;
    }
    *out = {p.x, p.y, p.z};
    return KRT_OK;
}

int NLIBRefine3DSegment(double tolerance, const NlibSurface* surface, const NlibCurve* curve, double t0,
                        const Point3* a, double t1, const Point3* b, int depth, Trace* trace)
{
    const double tol2 = tolerance * tolerance;
    // Ends already within the tolerance of each other finish the segment without another
    // evaluation.
    if (squared(*a, *b) > tol2) {
        const double mid = 0.5 * (t0 + t1);
        Point3 uv{}, s{};
        int status = curvePoint(curve, mid, &uv);
        if (status == KRT_OK) status = NLIBEvaluateSurfaceSnapped(surface, uv.x, uv.y, &s);
        if (status != KRT_OK) return status;
        // With tolerance 0.01, a = (0, 0, 0), b = (2, 0, 0) and s = (1, 0, 0.1), the squared gap
        // 0.01 exceeds 0.0001, so the segment is split. A gap of exactly the tolerance splits too.
        if (squared(s, ptMid(*a, *b)) >= tol2) {
            if (depth >= NLIB_TRACE_MAX_DEPTH) return KRT_ERR_REBUILD;
            status = NLIBRefine3DSegment(tolerance, surface, curve, t0, a, mid, &s, depth + 1, trace);
            if (status != KRT_OK) return status;
            // The first half has already appended s as its end point, so the second half continues
            // from there and the points stay in curve order.
            return NLIBRefine3DSegment(tolerance, surface, curve, mid, &s, t1, b, depth + 1, trace);
        }
    }
    return appendPoint(*b, trace);
}

int NLIBTrimCurveTo3DTrace(double tolerance, const KdrSurface* surface, KdrCurve* curve)
{
    if (!surface || !surface->surface || !curve || !curve->curve) return KRT_ERR_EMPTY;
    // Written as a negated comparison so that a NaN tolerance is refused as well.
    if (!(tolerance > 0) || !std::isfinite(tolerance)) return KRT_ERR_ARG;
    double knotTol = 0;
    int status = NLIBGetSurfaceKnotTol(surface->surface, &knotTol);
    if (status != KRT_OK) return status;
    // The knot tolerance is 1e-7 model units in parameter units: the same ratio turns the model tolerance into a
    // domain one, never coarser than the model tolerance itself.
    double uvTol = tolerance * knotTol / 1e-7;
    // For tolerance 0.001, a knot tolerance of 1e-8 gives 0.0001, while 1e-6 would give 0.01 and
    // is cut back to 0.001.
    if (uvTol > tolerance) uvTol = tolerance;
    double* params = nullptr;
    int count = 0;
    status = NLIBApproximationParameters(U_iscurc(curve->curve) == 1 ? 1 : 0, uvTol, curve->curve, &params, &count);
    if (status != KRT_OK) return status;
    Trace* xyz = nullptr;
    status = liftTrace(tolerance, surface->surface, curve->curve, params, count, &xyz);
    // Freed before the status is looked at, so both outcomes release the parameters.
    std::free(params);
    if (status != KRT_OK) return status;
    // The old trace is given up only now that its replacement is complete.
    LSTDestroy(&curve->xyzTrace);
    curve->xyzTrace = xyz;
    return KRT_OK;
}
