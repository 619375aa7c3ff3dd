#pragma once
// The 3-D traces of trim curves, and the input checks of a face's loops and
// surface.
//
// A trim's (u, v) curve is approximated as a polyline in the domain, each
// point is lifted onto the surface, and every segment is halved through the
// surface point of the curve's middle parameter until the chord's midpoint
// lies within the tolerance of the surface there. On a polyline trim the
// curve's middle is the (u, v) middle of the segment; on a curved one it keeps
// the halving on S(C(t)), so that the trace stays within the tolerance of the
// curve's image rather than of its chords'. The trace is kept in the curve
// record's xyzTrace, replacing (and freeing) the one before; on failure the
// record keeps what it had.
//
// Halving stops NLIB_TRACE_MAX_DEPTH levels deep: a segment that still needs
// splitting there fails with KRT_ERR_REBUILD, so that a tolerance the surface
// cannot meet (one below the rounding of its points) ends instead of
// recursing without bound.
//
// The checks hand a face's records to NLib's input checks under the routine
// name "ResolveFaceLoopTopology"; a failed check's report is read back with
// E_report.

#include "kernel/curves/nlib_records.h"
#include "kernel/curves/trace.h"
#include "platform/nlib/nlib_types.h"

// Deepest nesting of segment halvings.
constexpr int NLIB_TRACE_MAX_DEPTH = 50;

// ---- Checks ----
// KRT_ERR_EMPTY for no list; else NLib's first failing status (NLIB_FAILED) of E_curinp over the NLib curve of
// every trim's parameter curve of every loop (a trim without a plain parameter curve fails it), else 0.
int NLIBCheckLoopCurves(Ring* loops);
// KRT_ERR_EMPTY for no record; else E_surinp's status on its NLib surface.
int NLIBCheckFaceSurface(const KdrSurface* surface);

// ---- 3-D traces ----
// 0 with the curve's 3-D trace on the surface stored in curve->xyzTrace (the one before freed): the curve's
// polyline at min(tolerance, tolerance x knot tolerance / 1e-7) (NLIBApproximationParameters), its points clamped
// into the domain, lifted and refined. KRT_ERR_EMPTY for no surface or NLib surface, no curve or NLib curve;
// KRT_ERR_ARG for a tolerance not positive and finite; the knot tolerance's, approximation's or refinement's
// failure (curve->xyzTrace untouched).
int NLIBTrimCurveTo3DTrace(double tolerance, const KdrSurface* surface, KdrCurve* curve);
// Appends to the trace the points that follow a = S(C(t0)) up to b = S(C(t1)) (b last): when a and b lie more than
// the tolerance apart and s = S(C((t0 + t1) / 2)) lies at least the tolerance from their midpoint, (a, s) and then
// (s, b) are refined one level deeper; else b alone. `depth` is the nesting of the call (0 at the top).
// KRT_ERR_REBUILD when a call deeper than NLIB_TRACE_MAX_DEPTH is needed, KRT_ERR_NLIB when the curve or the
// surface (after the domain snap) cannot be evaluated, KRT_ERR_NOMEM; the points appended before a failure stay.
int NLIBRefine3DSegment(double tolerance, const NlibSurface* surface, const NlibCurve* curve, double t0,
                        const Point3* a, double t1, const Point3* b, int depth, Trace* trace);

// ---- Steps ----
// 0 and *out the surface point at (u, v), snapped onto the domain and tried again when the first evaluation
// fails; KRT_ERR_EMPTY for no surface or out, KRT_ERR_NLIB when the retry fails too.
int NLIBEvaluateSurfaceSnapped(const NlibSurface* surface, double u, double v, Point3* out);
