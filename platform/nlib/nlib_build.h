#pragma once
// Setting up, copying and building NLib curves and surfaces. Builders and
// copies put every array they make on the stack they are given; a builder
// copies its input arrays, so the caller's arrays may live anywhere. A failing
// builder returns NLIB_FAILED and leaves the record as it was.

#include "platform/nlib/nlib_types.h"

// ---- Set-up ----
// Makes the curve empty: no polygon, no knots, degree 0 (nothing is freed).
void U_inicur(NlibCurve* curve);
// Makes the surface empty: no net, no knots, degrees 0 (nothing is freed).
void U_inisur(NlibSurface* surface);
// Frees the blocks of the curve's data found on the stack, then makes the curve empty.
void U_kilcur(NlibCurve* curve, NlibStack* stack);
// Frees the blocks of the surface's data found on the stack, then makes the surface empty.
void U_kilsur(NlibSurface* surface, NlibStack* stack);
// Attaches a point array Pw[0..n] and a knot array U[0..m] to a curve made by S_getcur.
void U_curspu(NlibCurve* curve, NlibHPoint* Pw, double* U);
// Makes the curve planar: every control point's z becomes 0.
void U_cur3t2(NlibCurve* curve);

// ---- Copies ----
// Deep copy of a well-formed curve onto the stack into `to`; NLIB_FAILED (to unchanged) otherwise.
int16_t U_curcop(const NlibCurve* from, NlibCurve* to, NlibStack* stack);
// Deep copy of a well-formed surface onto the stack into `to`; NLIB_FAILED (to unchanged) otherwise.
int16_t U_surcop(const NlibSurface* from, NlibSurface* to, NlibStack* stack);

// ---- Builders from NLib arrays ----
// Curve from homogeneous points Pw[0..n], degree p and knots U[0..m].
int16_t U_makcu2(NlibCurve* curve, const NlibHPoint* Pw, int n, int16_t p, const double* U, int m, NlibStack* stack);
// Curve from weighted coordinates wx, wy, wz and weights w (each 0..n), degree p and knots U[0..m].
int16_t U_makcu3(NlibCurve* curve, const double* wx, const double* wy, const double* wz, const double* w, int n,
                 int16_t p, const double* U, int m, NlibStack* stack);
// Surface from a homogeneous net [0..hu][0..hv], degrees p and q, knots U[0..mu] and V[0..mv].
int16_t U_maksu2(NlibSurface* surface, NlibHPoint* const* net, int hu, int hv, int16_t p, int16_t q, const double* U,
                 const double* V, int mu, int mv, NlibStack* stack);

// ---- Builders from IGES-style data ----
// Copious data (entity 106): form 6 is the polyline through points[0..h] (h >= 1), degree 1, parameters
// proportional to the chord lengths over [0, 1] (uniform when all points coincide); other forms fail.
int16_t N_igs106(int h, const NlibPoint* points, int form, NlibCurve* curve, NlibStack* stack);
// Rational B-spline curve (entity 126): control points and weights 0..h, degree p, knots T[0..h + p + 1],
// parameter range {a, b} with T[p] <= a < b <= T[h + 1]. The result is clamped to [a, b] by knot insertion
// (an unclamped or periodic sequence included), the geometry unchanged.
int16_t N_igs126(int h, int16_t p, const double* T, const double* weights, const NlibPoint* points, const double* range,
                 NlibCurve* curve, NlibStack* stack);
// Rational B-spline surface (entity 128): weights[i][j] and points[i][j] for i 0..hu, j 0..hv, degrees p and q,
// knots S[0..hu + p + 1] and T[0..hv + q + 1], ranges in u and v; clamped to the ranges as N_igs126 does.
int16_t N_igs128(int hu, int hv, int16_t p, int16_t q, const double* S, const double* T, const double* const* weights,
                 const NlibPoint* const* points, const double* urange, const double* vrange, NlibSurface* surface,
                 NlibStack* stack);
// A degenerate curve at the point: control points 0..h all at it, degree p (1 <= p <= h), clamped knots
// evenly spread over [0, 1]; (2, 2) gives three points and knots 0, 0, 0, 1, 1, 1.
int16_t N_curpoi(NlibPoint point, int h, int16_t p, NlibCurve* curve, NlibStack* stack);

// ---- Surfaces and curves built from curves ----
// Curves handed to these are made compatible first: clamped to their domains, mapped onto [0, 1] (the directrix of
// a tabulated cylinder and the generatrix of a revolution keep their own parameters), raised to the highest degree
// among them and refined to the union of their knots; the geometry of each stays exactly as it was.
//
// Ruled surface (entity 118): S(u, 0) is the first curve, S(u, 1) the second, straight lines between them, u over
// [0, 1]. The curve stack is for the library's own scratch; the surface goes on the surface stack.
int16_t N_igs118(const NlibCurve* first, const NlibCurve* second, NlibSurface* surface, NlibStack* curveStack,
                 NlibStack* surfaceStack);
// Surface of revolution (entity 120): the generatrix turned about the axis from axisStart to axisEnd, right-handed,
// from startAngle to endAngle (radians, 0 < sweep <= 2 pi). u is the generatrix's parameter, v the angle; each
// revolved control point becomes rational quadratic arcs of at most a quarter turn per span.
int16_t N_igs120(NlibPoint axisStart, NlibPoint axisEnd, const NlibCurve* generatrix, double startAngle,
                 double endAngle, NlibSurface* surface, NlibStack* stack);
// Tabulated cylinder (entity 122): the directrix swept along the generator from its start point to (x, y, z);
// S(u, v) = C(u) + v (L - C(start)), v over [0, 1].
int16_t N_igs122(const NlibCurve* directrix, double x, double y, double z, NlibSurface* surface, NlibStack* stack);
// Bilinear surface of degree (1, 1) over [0, 1]^2 with S(0, 0) = p00, S(1, 0) = p10, S(0, 1) = p01, S(1, 1) = p11.
int16_t N_cmsbil(NlibPoint p00, NlibPoint p10, NlibPoint p01, NlibPoint p11, NlibSurface* surface, NlibStack* stack);
// Bilinearly blended Coons surface over [0, 1]^2 of two pairs of opposite polynomial curves: S(u, 0) = uCurves[0],
// S(u, 1) = uCurves[1], S(0, v) = vCurves[0], S(1, v) = vCurves[1]. NLIB_FAILED for rational curves or corners that
// do not meet (within 1e-9 of the size).
int16_t N_ascblc(const NlibCurve* const uCurves[2], const NlibCurve* const vCurves[2], NlibSurface* surface,
                 NlibStack* stack);
// Interpolating curve of degree p (2 <= p <= n + 2) through points[0..n], n >= 1, over [0, 1] with chord-length
// parameters and averaged knots, with the given derivatives at its ends: as given (option 1) or as directions
// scaled to the length of the chord polygon (option 2; a zero direction fails).
int16_t N_fitgcd(const NlibPoint* points, int n, int16_t p, NlibPoint startTangent, NlibPoint endTangent, int option,
                 NlibCurve* curve, NlibStack* stack);
// The copious-data (degree-1) curve turned into a curve of degree p (at most the number of distinct points less one)
// interpolating its points, chord-length parameters over [0, 1]; repeated points count once. The scratch stack is
// the library's own; the curve goes on the second.
int16_t N_toocde(const NlibCurve* copious, int16_t p, NlibCurve* curve, NlibStack* scratch, NlibStack* stack);
