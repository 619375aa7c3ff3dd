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
