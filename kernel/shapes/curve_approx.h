#pragma once
// NLib curves approximated as traces within a chord tolerance.
//
// A curve NLib recognises as a circular arc within the tolerance becomes one
// three-point arc (start, middle flagged TRACEPT_ARC_MID, end) or a full
// circle. Any other curve is cut at its cusps and each span halved until it is
// flat, giving a polyline whose points all lie on the curve (flags 0). A span
// is flat when its chord is shorter than the tolerance, or when the curve's
// points at a quarter, half and three quarters of its parameters lie within
// the tolerance of the chord's line (beyond an end on that line counts as on
// it). Those three points are all the test sees: a span whose curve loops or
// bends sharply between them (clustered knots) can stay beyond the tolerance.
// Halving stops where the midpoint no longer differs from an end, or 60
// halvings deep, keeping the span.
//
// Bounds: a curve whose control points are not finite or reach beyond
// NLIB_APPROX_MAX_COORDINATE, or whose points evaluate so, is refused
// (KRT_ERR_CURVE_TOO_LARGE) before any halving; squared chords of such a curve
// would overflow and no span would ever test flat. The parameters made for one
// curve are bounded by NLIB_APPROX_MAX_POINTS and by its control polygon's
// length over the tolerance (NLIB_APPROX_POINTS_PER_TOLERANCE for each
// tolerance of that length, NLIB_APPROX_POINTS_PER_SPAN for each cusp span);
// a curve of degree 1 (a polyline) makes its corners and no more. A curve that
// needs more is refused (KRT_ERR_CURVE_TOO_LONG): one with more cusps than
// NLIB_APPROX_MAX_POINTS before any parameter is taken. The points a curve may
// make count against the memory share (memory_budget.h): a curve whose bound,
// at NLIB_APPROX_BYTES_PER_POINT, does not fit beside what the projects hold
// is refused before any halving (KRT_ERR_MEMORY_SHARE). The halving stops
// with KRT_ERR_ABORTED once the running operation is aborted.
//
// The surface variant judges flatness on a surface in space, with the curve's
// points taken as (u, v), but returns the curve's own points.
//
// Tolerances are model units; 0 stands for the tolerance table's arc chord
// slot (TOL_ARC); a negative or non-finite tolerance is KRT_ERR_ARG. Parameter
// lists and cusp arrays are C heap arrays the caller frees. On failure nothing
// is handed out and everything the call made is freed.

#include <cstdint>

#include "kernel/curves/nlib_records.h"
#include "kernel/curves/trace.h"
#include "platform/nlib/nlib_types.h"

// Largest coordinate, in model units, of a curve that is traced: far beyond any workspace, and far enough below
// the square root of the largest double that squared chords stay finite.
constexpr double NLIB_APPROX_MAX_COORDINATE = 1e12;
// Most parameters one curve's polyline may have, whatever its length: a circle of 35 km at the usual 0.01 mm, a
// polyline of as many corners; puffed, some 330 MB of traces and their copies (NLIB_APPROX_BYTES_PER_POINT).
constexpr int NLIB_APPROX_MAX_POINTS = 1 << 17;
// Bytes one traced point takes in the builds that use the trace: its ring node (room for two points), the copies
// the work curves and a puff's region preparation make, the self-intersection test's records (measured through a
// puff of a curve near NLIB_APPROX_MAX_POINTS).
constexpr uint64_t NLIB_APPROX_BYTES_PER_POINT = 2560;
// Parameters a curve may have for each tolerance of its control polygon's length: a span halved until its chord
// is below the tolerance leaves a chord of at least half of it, a few times over for uneven parameter speed.
constexpr double NLIB_APPROX_POINTS_PER_TOLERANCE = 8.0;
// Parameters a curve may have for each span between cusps, beyond those of its length (ends and short spans).
constexpr int NLIB_APPROX_POINTS_PER_SPAN = 64;

// ---- Curves to traces ----
// NLIBApproximateCurve with the record's closed flag and NLib curve; KRT_ERR_EMPTY for no record.
int NLIBCurveToTrace(double tol, const KdrCurve* curve, Trace** out);
// 0 and *out a new trace of the curve: an arc or circle when NLib classifies the curve as one, else the
// refined polyline (a closed curve with only its two end cusps is first split at its parameter midpoint);
// KRT_ERR_EMPTY for no curve or out, KRT_ERR_ARG for a bad tolerance, KRT_ERR_TOO_FEW for a degree below 1,
// fewer than four knots or fewer than two cusps, KRT_ERR_NOMEM, KRT_ERR_NLIB when an evaluation fails,
// KRT_ERR_CURVE_TOO_LARGE, KRT_ERR_CURVE_TOO_LONG, KRT_ERR_MEMORY_SHARE, KRT_ERR_ABORTED (the bounds above).
int NLIBApproximateCurve(int closed, double tol, const NlibCurve* curve, Trace** out);
// The same for a curve in the surface's (u, v) domain without arc recognition, flatness judged on the surface
// (a pair outside the domain snapped onto it); the trace holds the curve's own points. Its parameters are bounded
// by NLIB_APPROX_MAX_POINTS alone, without the memory share: the domain's lengths say nothing of the lengths in
// space.
int NLIBApproximateCurveOnSurface(int closed, double tol, const NlibCurve* curve, const NlibSurface* surface,
                                  Trace** out);
// 0 and *params a new ascending array of the *count parameters whose points make the refined polyline of the
// curve (no arc recognition; repeats possible where cusps meet); failures as NLIBApproximateCurve.
int NLIBApproximationParameters(int closed, double tol, const NlibCurve* curve, double** params, int* count);
// 0 and *out the arc about the centre from the x direction turning by `sweep` degrees about x cross y (the y
// axis of its frame is normal x x): three points, or a full circle when the sweep is 360 within 1e-6 or the ends
// lie within 1e-6; directions that make no frame fall back to the world x and z. KRT_ERR_EMPTY for no out,
// KRT_ERR_DEGENERATE when x cross y is 1e-14 long or shorter, or the frame's or circle's failure. The curve and
// the direction are not read.
int NLIBArcToTrace(Point3 centre, const NlibCurve* curve, Point3 direction, Point3 xDir, Point3 yDir, double radius,
                   double sweep, Trace** out);

// ---- Steps ----
// 0 and a new array of the curve's cusp parameters in knot order: degree 1 the knots U[1..m-1]; otherwise the
// first knot value when it occurs at least p times and every later value occurring at least p + 1 times.
// KRT_ERR_EMPTY for missing arguments, KRT_ERR_TOO_FEW for a degree below 1 or m below 3, KRT_ERR_NOMEM.
int NLIBCurveCusps(const NlibCurve* curve, double** cusps, int* count);
// Appends the value to the list unless the list holds it exactly; 0, KRT_ERR_EMPTY, KRT_ERR_NOMEM (list unchanged).
int NLIBInsertParameter(double value, double** list, int* count);
// Appends every midpoint the halving of [t0, t1] makes to the list (values it holds already are not repeated);
// 0, NLIBIsSpanFlat's failure, KRT_ERR_NOMEM, KRT_ERR_CURVE_TOO_LONG past NLIB_APPROX_MAX_POINTS midpoints or
// KRT_ERR_ABORTED (list unchanged).
int NLIBRefineSpan(const NlibCurve* curve, const NlibSurface* surface, double tol, double t0, double t1, double** list,
                   int* count);
// 0 and *flat 1 when the span [t0, t1] is flat, else 0; KRT_ERR_NLIB when a curve point cannot be evaluated or
// a surface point cannot even after the snap, or the snap's failure; KRT_ERR_CURVE_TOO_LARGE for a point that is
// not finite or lies beyond NLIB_APPROX_MAX_COORDINATE; KRT_ERR_EMPTY for missing arguments.
int NLIBIsSpanFlat(const NlibCurve* curve, const NlibSurface* surface, double tol, double t0, double t1, int* flat);
// Appends the curve's point at each parameter in order (flags 0), skipping a point 1e-14 or less from the last one
// appended; 0, KRT_ERR_EMPTY for missing arguments, KRT_ERR_NLIB when an evaluation fails, KRT_ERR_NOMEM.
int NLIBTraceFromParameters(const NlibCurve* curve, const double* params, int count, Trace* trace);
