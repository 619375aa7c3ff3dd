// NLib curves approximated as traces: arc recognition, cusps, adaptive halving.

#include "kernel/shapes/curve_approx.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "kernel/curves/curve_sampling.h"
#include "kernel/curves/segment.h"
#include "kernel/foundation/memory_budget.h"
#include "kernel/foundation/nlib_data.h"
#include "kernel/foundation/point_math.h"
#include "kernel/foundation/run_state.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/tolerance.h"
#include "kernel/foundation/vector.h"
#include "kernel/shapes/arc_traces.h"
#include "platform/nlib/nlib_query.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// Points this close are one point of a trace; shorter normals make no arc.
constexpr double kZero = 1e-14;
// A sweep this close to 360 degrees, or ends this close together, make a full circle.
constexpr double kCircle = 1e-6;
// Halvings of one cusp span before it is kept as it is.
constexpr int kMaxDepth = 60;

// A growable parameter array on the C heap.
struct Params {
    double* values = nullptr;
    int count = 0;
    int capacity = 0;

    Params() = default;
    Params(const Params&) = delete;
    Params& operator=(const Params&) = delete;
    ~Params() { std::free(values); }

    int append(double value)
    {
        if (count == capacity) {
            const int grown = capacity < 16 ? 16 : capacity * 2;
            auto* more = static_cast<double*>(std::realloc(values, sizeof(double) * grown));
            if (!more) return KRT_ERR_NOMEM;
            values = more;
            capacity = grown;
        }
        values[count++] = value;
        return KRT_OK;
    }
};

// The tolerance a call works with: 0 is the arc chord slot; a negative or non-finite one is refused.
int resolveTolerance(double tol, double* resolved)
{
    if (!std::isfinite(tol) || tol < 0.0) return KRT_ERR_ARG;
    if (tol != 0.0) {
        *resolved = tol;
        return KRT_OK;
    }
    return TOLGet(TOL_ARC, resolved);
}

// A coordinate a traced curve may have: finite and within the bound (NaN fails both comparisons).
bool withinBound(double value) { return value >= -NLIB_APPROX_MAX_COORDINATE && value <= NLIB_APPROX_MAX_COORDINATE; }

bool withinBound(const Point3& p) { return withinBound(p.x) && withinBound(p.y) && withinBound(p.z); }

// KRT_ERR_CURVE_TOO_LARGE unless every control point of the curve lies within the bound (the curve lies in
// their hull). A malformed curve, which has no box, is left to the step that finds it.
int checkCurveSize(const NlibCurve* curve)
{
    double box[6] = {};
    if (N_curbox(curve, box) != NLIB_OK) return KRT_OK;
    for (double bound : box)
        if (!withinBound(bound)) return KRT_ERR_CURVE_TOO_LARGE;
    return KRT_OK;
}

// Length of the curve's control polygon, which is at least the curve's own for positive weights; 0 without one.
double controlPolygonLength(const NlibCurve* curve)
{
    const NlibPolygon* polygon = curve->polygon;
    if (!polygon || !polygon->Pw || polygon->n < 1) return 0.0;
    const auto point = [](const NlibHPoint& h) { return Point3{h.x / h.w, h.y / h.w, h.z / h.w}; };
    double length = 0.0;
    for (int i = 1; i <= polygon->n; ++i) length += ptDist(point(polygon->Pw[i - 1]), point(polygon->Pw[i]));
    return length;
}

// The most parameters the curve's polyline may have: by its length over the tolerance and its spans, never
// past NLIB_APPROX_MAX_POINTS; that bound alone on a surface, whose domain lengths say nothing of space. A curve of
// degree 1 makes its corners and nothing more: every span between them is straight, flat at once.
int parameterLimit(const NlibCurve* curve, const NlibSurface* surface, double tol, int cusps)
{
    if (surface) return NLIB_APPROX_MAX_POINTS;
    int16_t degree = 0;
    U_curdeg(curve, &degree);
    if (degree == 1) return std::min(cusps, NLIB_APPROX_MAX_POINTS);
    const double byLength = NLIB_APPROX_POINTS_PER_TOLERANCE * controlPolygonLength(curve) / tol +
                            double(NLIB_APPROX_POINTS_PER_SPAN) * cusps;
    // A NaN length (a weight of 0) leaves only the fixed bound.
    return byLength < double(NLIB_APPROX_MAX_POINTS) ? int(byLength) + cusps : NLIB_APPROX_MAX_POINTS;
}

// The point the flatness test measures at t: the curve's, or on a surface the surface's at the curve's (u, v).
int spanPoint(const NlibCurve* curve, const NlibSurface* surface, double t, Point3* out)
{
    NlibPoint p{};
    if (N_curevn(curve, t, 1, &p) != NLIB_OK) return KRT_ERR_NLIB;
    if (surface) {
        double u = p.x, v = p.y;
        if (N_surevn(surface, u, v, 1, 2, &p) != NLIB_OK) {
            const int status = NLIBSnapToSurfaceDomain(surface, &u, &v);
            if (status != KRT_OK) return status;
            if (N_surevn(surface, u, v, 1, 2, &p) != NLIB_OK) return KRT_ERR_NLIB;
        }
    }
    A_extpoc(p, &out->x, &out->y, &out->z);
    return withinBound(*out) ? KRT_OK : KRT_ERR_CURVE_TOO_LARGE;
}

// The points a flatness test of a span [t0, t1] measures: its ends, then at a quarter, half and three quarters of
// its parameters, each evaluated once when first needed. A halving hands its halves the points they share with it
// (their ends, and their middles, its quarters), so that a half evaluates two new points at most, not five.
struct SpanPoints {
    Point3 end0, end1;
    Point3 inner[3];
    bool have[3] = {false, false, false};
};

// The flatness test on the span's points, evaluating the inner ones it needs and has not: 0 and *flat 1 when the
// chord is shorter than the tolerance or every inner point lies within the tolerance of the chord's line, else 0
// (found at the first point beyond it); a point's failure.
int spanFlatness(const NlibCurve* curve, const NlibSurface* surface, double tol, double t0, double t1,
                 SpanPoints& points, int* flat)
{
    *flat = 1;
    const Point3 chord = pm::sub(points.end1, points.end0);
    if (tol * tol > pm::dot(chord, chord)) return KRT_OK;
    const double step = (t1 - t0) * 0.25;
    for (int k = 0; k < 3; ++k) {
        if (!points.have[k]) {
            const int status = spanPoint(curve, surface, t0 + (k + 1) * step, &points.inner[k]);
            if (status != KRT_OK) return status;
            points.have[k] = true;
        }
        Point3 foot{};
        double along = 0.0, dist = 0.0;
        SEGProjectToLine3D(&points.inner[k], &points.end0, &points.end1, &foot, &along, &dist);
        if (dist > tol) {
            *flat = 0;
            return KRT_OK;
        }
    }
    return KRT_OK;
}

// What one halving works within: the curve, the tolerance, and the most parameters the list may reach.
struct Halving {
    const NlibCurve* curve;
    const NlibSurface* surface;
    double tol;
    int limit;
};

// Halves [t0, t1] until flat, appending each midpoint; `points` holds its ends and the inner points known. A
// midpoint lies strictly inside a span that holds no listed value, so it is new and needs no search of the list.
int refine(const Halving& h, double t0, double t1, SpanPoints& points, int depth, Params& params)
{
    if (depth >= kMaxDepth) return KRT_OK;
    // One atomic read per span, against two evaluations: the abort is seen within a few microseconds.
    if (KRTIsAborted()) return KRT_ERR_ABORTED;
    int flat = 1;
    int status = spanFlatness(h.curve, h.surface, h.tol, t0, t1, points, &flat);
    if (status != KRT_OK || flat) return status;
    const double mid = 0.5 * (t0 + t1);
    // Spans narrower than two representable steps cannot be halved further.
    if (!(mid > t0 && mid < t1)) return KRT_OK;
    if (params.count >= h.limit) return KRT_ERR_CURVE_TOO_LONG;
    if (!points.have[1]) {
        status = spanPoint(h.curve, h.surface, mid, &points.inner[1]);
        if (status != KRT_OK) return status;
    }
    status = params.append(mid);
    if (status != KRT_OK) return status;
    SpanPoints half;
    half.end0 = points.end0;
    half.end1 = points.inner[1];
    half.inner[1] = points.inner[0];
    half.have[1] = points.have[0];
    status = refine(h, t0, mid, half, depth + 1, params);
    if (status != KRT_OK) return status;
    half = SpanPoints{};
    half.end0 = points.inner[1];
    half.end1 = points.end1;
    half.inner[1] = points.inner[2];
    half.have[1] = points.have[2];
    return refine(h, mid, t1, half, depth + 1, params);
}

// Halves the span [t0, t1] from scratch: its ends evaluated first.
int refineSpan(const Halving& h, double t0, double t1, Params& params)
{
    SpanPoints points;
    int status = spanPoint(h.curve, h.surface, t0, &points.end0);
    if (status == KRT_OK) status = spanPoint(h.curve, h.surface, t1, &points.end1);
    if (status == KRT_OK) status = refine(h, t0, t1, points, 0, params);
    return status;
}

// The parameters of the polyline road: cusps, the closed split, halving, sorting.
int halvingParameters(int closed, double tol, const NlibCurve* curve, const NlibSurface* surface, Params& params)
{
    int status = checkCurveSize(curve);
    if (status != KRT_OK) return status;
    double* cusps = nullptr;
    int count = 0;
    status = NLIBCurveCusps(curve, &cusps, &count);
    if (status != KRT_OK) return status;
    // A closed curve with one span would run from a point back to itself: split it at its parameter midpoint.
    if (count == 2 && closed) status = NLIBInsertParameter(0.5 * (cusps[0] + cusps[1]), &cusps, &count);
    if (status == KRT_OK && count < 2) status = KRT_ERR_TOO_FEW;
    // Every cusp is a point of the polyline: a curve of more corners than a curve may have points is refused before
    // any of them is taken.
    if (status == KRT_OK && count > NLIB_APPROX_MAX_POINTS) status = KRT_ERR_CURVE_TOO_LONG;
    if (status == KRT_OK) std::sort(cusps, cusps + count);
    for (int i = 0; status == KRT_OK && i < count; ++i) status = params.append(cusps[i]);
    const Halving halving{curve, surface, tol, parameterLimit(curve, surface, tol, count)};
    // What the points may take counts beside what the projects hold, before the halving makes any of them.
    if (status == KRT_OK && !surface) status = KRTCheckMemory(uint64_t(halving.limit) * NLIB_APPROX_BYTES_PER_POINT);
    for (int i = 0; status == KRT_OK && i + 1 < count; ++i)
        status = refineSpan(halving, cusps[i], cusps[i + 1], params);
    std::free(cusps);
    if (status == KRT_OK) std::sort(params.values, params.values + params.count);
    return status;
}

// The polyline road shared by both approximations: the parameters, then evaluation.
int approximateByHalving(int closed, double tol, const NlibCurve* curve, const NlibSurface* surface, Trace** out)
{
    Params params;
    int status = halvingParameters(closed, tol, curve, surface, params);
    if (status != KRT_OK) return status;
    Trace* trace = nullptr;
    status = LSTCreate(sizeof(TracePt), &trace);
    if (status == KRT_OK) status = NLIBTraceFromParameters(curve, params.values, params.count, trace);
    if (status != KRT_OK) {
        LSTDestroy(&trace);
        return status;
    }
    *out = trace;
    return KRT_OK;
}

int appendPoint(Trace* trace, const Point3& pos, int32_t flags)
{
    TracePt pt;
    std::memset(&pt, 0, sizeof pt);
    pt.flags = flags;
    pt.pos = pos;
    return LSTAppend(trace, &pt);
}

} // namespace

// ---- Curves to traces ----

int NLIBCurveToTrace(double tol, const KdrCurve* curve, Trace** out)
{
    if (!curve || !out) return KRT_ERR_EMPTY;
    Trace* trace = nullptr;
    const int status = NLIBApproximateCurve(curve->closed, tol, curve->curve, &trace);
    if (status == KRT_OK) *out = trace;
    return status;
}

int NLIBApproximateCurve(int closed, double tol, const NlibCurve* curve, Trace** out)
{
    if (!curve || !out) return KRT_ERR_EMPTY;
    int status = resolveTolerance(tol, &tol);
    // An arc of huge coordinates would make no finite trace either.
    if (status == KRT_OK) status = checkCurveSize(curve);
    if (status != KRT_OK) return status;
    NlibPoint centre{}, vector{}, xDir{}, yDir{};
    double radius = 0.0, sweep = 0.0;
    int16_t kind = NLIB_KIND_FREEFORM;
    N_curtyp(curve, tol, &centre, &vector, &xDir, &yDir, &radius, &sweep, &kind);
    if (kind == NLIB_KIND_ARC) {
        // An arc that makes no trace (directions without a frame) is sampled like any other curve.
        Trace* arc = nullptr;
        if (NLIBArcToTrace({centre.x, centre.y, centre.z}, curve, {vector.x, vector.y, vector.z},
                           {xDir.x, xDir.y, xDir.z}, {yDir.x, yDir.y, yDir.z}, radius, sweep, &arc) == KRT_OK) {
            *out = arc;
            return KRT_OK;
        }
    }
    return approximateByHalving(closed, tol, curve, nullptr, out);
}

int NLIBApproximateCurveOnSurface(int closed, double tol, const NlibCurve* curve, const NlibSurface* surface,
                                  Trace** out)
{
    if (!curve || !surface || !out) return KRT_ERR_EMPTY;
    const int status = resolveTolerance(tol, &tol);
    if (status != KRT_OK) return status;
    return approximateByHalving(closed, tol, curve, surface, out);
}

int NLIBApproximationParameters(int closed, double tol, const NlibCurve* curve, double** params, int* count)
{
    if (!curve || !params || !count) return KRT_ERR_EMPTY;
    int status = resolveTolerance(tol, &tol);
    if (status != KRT_OK) return status;
    Params list;
    status = halvingParameters(closed, tol, curve, nullptr, list);
    if (status != KRT_OK) return status;
    *params = list.values;
    *count = list.count;
    list.values = nullptr;
    return KRT_OK;
}

int NLIBArcToTrace(Point3 centre, const NlibCurve* /*curve*/, Point3 /*direction*/, Point3 xDir, Point3 yDir,
                   double radius, double sweep, Trace** out)
{
    if (!out) return KRT_ERR_EMPTY;
    Point3 normal = pm::cross(xDir, yDir);
    const double length = pm::length(normal);
    if (length <= kZero) return KRT_ERR_DEGENERATE;
    normal = pm::scale(normal, 1.0 / length);
    Csys frame{};
    int status = FRAMEFromXZ(&xDir, &normal, &frame.axes);
    if (status != KRT_OK) {
        xDir = {1.0, 0.0, 0.0};
        normal = {0.0, 0.0, 1.0};
        status = FRAMEFromXZ(&xDir, &normal, &frame.axes);
        if (status != KRT_OK) return status;
    }
    frame.origin = centre;
    const double a = sweep * kPi / 180.0;
    const Point3 start{radius, 0.0, 0.0};
    const Point3 end{radius * std::cos(a), radius * std::sin(a), 0.0};
    if (std::fabs(sweep - 360.0) <= kCircle || ptDist(start, end) <= kCircle)
        return SHAPEMakeCircleTrace(&centre, radius, &xDir, &normal, out);
    const Point3 mid{radius * std::cos(a / 2.0), radius * std::sin(a / 2.0), 0.0};
    // Frame coordinates to world: origin + x X + y Y + z Z, the axes being the frame's rows.
    const auto world = [&frame](const Point3& p) {
        Point3 w = frame.origin;
        for (int axis = 0; axis < 3; ++axis) w = pm::addScaled(w, pm::row(frame.axes, axis), p[axis]);
        return w;
    };
    Trace* trace = nullptr;
    status = LSTCreate(sizeof(TracePt), &trace);
    if (status == KRT_OK) status = appendPoint(trace, world(start), 0);
    if (status == KRT_OK) status = appendPoint(trace, world(mid), TRACEPT_ARC_MID);
    if (status == KRT_OK) status = appendPoint(trace, world(end), 0);
    if (status != KRT_OK) {
        LSTDestroy(&trace);
        return status;
    }
    *out = trace;
    return KRT_OK;
}

// ---- Steps ----

int NLIBCurveCusps(const NlibCurve* curve, double** cusps, int* count)
{
    if (!curve || !cusps || !count) return KRT_ERR_EMPTY;
    int m = -1;
    double* U = nullptr;
    int16_t p = 0;
    U_curknt(curve, &m, &U);
    U_curdeg(curve, &p);
    if (p < 1 || m < 3 || !U) return KRT_ERR_TOO_FEW;
    auto* found = static_cast<double*>(std::calloc(static_cast<size_t>(m) + 1, sizeof(double)));
    if (!found) return KRT_ERR_NOMEM;
    int n = 0;
    if (p == 1) {
        for (int i = 1; i <= m - 1; ++i) found[n++] = U[i];
    } else {
        // The first value counts its own occurrence, later values start from 0 on their first one: so the first
        // knot value is a cusp at p occurrences and every later one at p + 1.
        double current = U[0];
        int repeats = 0;
        bool marked = false;
        for (int i = 0; i <= m; ++i) {
            if (U[i] == current) {
                if (++repeats >= p) marked = true;
                continue;
            }
            if (marked) found[n++] = U[i - 1];
            marked = false;
            current = U[i];
            repeats = 0;
        }
        if (marked) found[n++] = U[m];
    }
    *cusps = found;
    *count = n;
    return KRT_OK;
}

int NLIBInsertParameter(double value, double** list, int* count)
{
    if (!list || !count) return KRT_ERR_EMPTY;
    return SEGAddParameter(value, list, count);
}

int NLIBRefineSpan(const NlibCurve* curve, const NlibSurface* surface, double tol, double t0, double t1, double** list,
                   int* count)
{
    if (!curve || !list || !count) return KRT_ERR_EMPTY;
    Params midpoints;
    int status = refineSpan({curve, surface, tol, NLIB_APPROX_MAX_POINTS}, t0, t1, midpoints);
    if (status != KRT_OK || midpoints.count == 0) return status;
    // Values the caller's list holds already are not repeated: look them up in a sorted copy.
    Params held;
    for (int i = 0; status == KRT_OK && i < *count; ++i) status = held.append((*list)[i]);
    if (status != KRT_OK) return status;
    std::sort(held.values, held.values + held.count);
    auto* longer = static_cast<double*>(std::calloc(static_cast<size_t>(*count) + midpoints.count, sizeof(double)));
    if (!longer) return KRT_ERR_NOMEM;
    if (*count > 0) std::memcpy(longer, *list, sizeof(double) * static_cast<size_t>(*count));
    int n = *count;
    for (int i = 0; i < midpoints.count; ++i)
        if (!std::binary_search(held.values, held.values + held.count, midpoints.values[i]))
            longer[n++] = midpoints.values[i];
    std::free(*list);
    *list = longer;
    *count = n;
    return KRT_OK;
}

int NLIBIsSpanFlat(const NlibCurve* curve, const NlibSurface* surface, double tol, double t0, double t1, int* flat)
{
    if (!curve || !flat) return KRT_ERR_EMPTY;
    SpanPoints points;
    int status = spanPoint(curve, surface, t0, &points.end0);
    if (status == KRT_OK) status = spanPoint(curve, surface, t1, &points.end1);
    int result = 1;
    if (status == KRT_OK) status = spanFlatness(curve, surface, tol, t0, t1, points, &result);
    if (status == KRT_OK) *flat = result;
    return status;
}

int NLIBTraceFromParameters(const NlibCurve* curve, const double* params, int count, Trace* trace)
{
    if (!curve || !trace || (count > 0 && !params)) return KRT_ERR_EMPTY;
    Point3 last{};
    bool any = false;
    for (int i = 0; i < count; ++i) {
        NlibPoint p{};
        if (N_curevn(curve, params[i], 1, &p) != NLIB_OK) return KRT_ERR_NLIB;
        const Point3 pos{p.x, p.y, p.z};
        if (any && ptDist(pos, last) <= kZero) continue;
        const int status = appendPoint(trace, pos, 0);
        if (status != KRT_OK) return status;
        last = pos;
        any = true;
    }
    return KRT_OK;
}
