#pragma once
// NLib curves and surfaces built from kernel traces and points: ruled,
// revolved, tabulated and bilinear surfaces, Coons patches from four
// traces, interpolating fits with end tangents, polyline curves from traces,
// the re-smoothing of a trace through a quadratic interpolant, and the
// diagonal of a surface's parameter domain.
//
// The NLib geometry goes on the stack the caller passes and lives as long as
// it; stroked copies of traces are freed before a call returns. The surface
// and curve constructors return NLib's own status (0 done, 1 not done) unless
// their comment names a kernel status.

#include "kernel/curves/nlib_records.h"
#include "kernel/curves/trace.h"
#include "kernel/foundation/ring.h"
#include "kernel/foundation/types.h"
#include "platform/nlib/nlib_types.h"

// ---- Curves from traces ----
// 0 at once for no trace. Otherwise the trace is stroked at tol and a degree-1 NLib curve through its points is
// put into record->curve on the stack; the stroking's or the curve's failure; KRT_ERR_ARG for no record or stack.
int NLIBCurveFromTrace(Trace* trace, double tol, KdrCurve* record, NlibStack* stack);
// KRT_ERR_EMPTY for no list. *out is nulled, then a new list of new KdrCurve records (each filled by
// NLIBCurveFromTrace at the stroking tolerance) in list order; the first failure frees the list and is returned.
int NLIBCurvesFromTraceList(TraceNode* list, Ring** out, NlibStack* stack);

// ---- Surfaces ----
// Tabulated cylinder: the directrix swept along the generator from its start to the point.
int NLIBMakeTabulatedCylinder(KdrCurve* directrix, const Point3* end, KdrSurface* surface, NlibStack* stack);
// The generatrix turned from startAngle to endAngle (radians) about the axis through the two points.
int NLIBMakeRevolvedSurface(KdrCurve* generatrix, double startAngle, double endAngle, const Point3* axisStart,
                            const Point3* axisEnd, KdrSurface* surface, NlibStack* stack);
// The bilinear surface through four corners: S(0, 0) = p00, S(1, 0) = p10, S(1, 1) = p11, S(0, 1) = p01.
int NLIBMakeBilinearSurface(const Point3* p00, const Point3* p10, const Point3* p11, const Point3* p01,
                            KdrSurface* surface, NlibStack* stack);
// The ruled surface between the two traces, each stroked at the stroking tolerance: S(u, 0) on the first,
// S(u, 1) on the second. KRT_ERR_EMPTY when either trace is missing; a stroking failure.
int NLIBMakeRuledSurface(Trace* first, Trace* second, KdrSurface* surface, NlibStack* stack);
// The Coons patch of four traces in any order and direction, chained at their nearest ends: the first trace and
// the one opposite it bound v = 0 and v = 1, the two others u = 0 and u = 1. KRT_ERR_EMPTY for no list,
// KRT_ERR_ARG unless it holds four traces; a copy's, end query's or stroking's failure.
int NLIBMakeCoonsSurface(TraceNode* list, KdrSurface* surface, NlibStack* stack);

// ---- Fits ----
// *out a new curve on the stack of the degree through points[0..n-1] with the end directions (scaled to the chord
// polygon's length). KRT_ERR_ARG for no stack or out; KRT_ERR_NLIB when the fit fails (nothing kept).
int NLIBFitCurveWithTangents(NlibStack* stack, int16_t degree, int n, const Point3* points, const Point3* startTangent,
                             const Point3* endTangent, NlibCurve** out);
// *out a new trace within tol of the quadratic interpolant through the trace's points, each inner point first
// moved half way back to its predecessor. KRT_ERR_ARG for no or an empty trace or no out, KRT_ERR_NLIB when the
// curves cannot be made, the approximation's failure.
int NLIBResmoothTrace(double tol, Trace* trace, Trace** out);

// ---- Domains ----
// 0 and the length of the diagonal of the surface's parameter rectangle; KRT_ERR_EMPTY for no surface.
int NLIBSurfaceDomainDiagonal(const NlibSurface* surface, double* out);
