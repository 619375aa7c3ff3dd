#pragma once
// Reading, evaluating, boxing, scaling, classifying and checking NLib curves
// and surfaces. Queries on a null record write nothing. Evaluation and
// classification expect a well-formed record (E_curdef, E_surdef say whether
// one is); on a malformed one they fail without reading outside its arrays.

#include "platform/nlib/nlib_types.h"

// Kinds N_curtyp reports.
enum NlibCurveKind : int16_t {
    NLIB_KIND_FREEFORM = 0, // none of the kinds below within the tolerance
    NLIB_KIND_LINE = 1,     // every sample within the tolerance of the segment from start to end
    NLIB_KIND_ARC = 2,      // a circular arc or circle within the tolerance (degree 2 or more)
    NLIB_KIND_POINT = 3,    // every sample within the tolerance of the start point
};

// ---- Knots, degrees and domains ----
// Highest knot index and the knot array (the curve's own).
void U_curknt(const NlibCurve* curve, int* m, double** U);
// Degree.
void U_curdeg(const NlibCurve* curve, int16_t* p);
// Highest knot indices and knot arrays in u and v (the surface's own).
void U_surknt(const NlibSurface* surface, int* mu, int* mv, double** U, double** V);
// Degrees in u and v.
void U_surdeg(const NlibSurface* surface, int16_t* p, int16_t* q);
// The net and the two knot vectors (the surface's own); the optional counts get the control points per direction.
void U_surpku(const NlibSurface* surface, NlibNet** net, NlibKnots** uKnots, NlibKnots** vKnots, int* uCount,
              int* vCount);
// The parameter rectangle [U[p], U[mu - p]] x [V[q], V[mv - q]].
void U_surpar(const NlibSurface* surface, double* umin, double* umax, double* vmin, double* vmax);
// 1 when the curve ends where it starts (within 1e-10 of its size, at least 1e-10), else 0.
int16_t U_iscurc(const NlibCurve* curve);
// 1 when the surface closes in u (direction 1) or v (direction 2): its two opposite boundaries agree
// at sampled parameters within 1e-10 of its size; else 0.
int16_t U_issurc(const NlibSurface* surface, int direction);

// ---- Boxes and points ----
// Box of the control points {xmin, xmax, ymin, ymax, zmin, zmax}; it holds the curve.
int16_t N_curbox(const NlibCurve* curve, double box[6]);
// Box of the control points {xmin, xmax, ymin, ymax, zmin, zmax}; it holds the surface.
int16_t N_surbox(const NlibSurface* surface, double box[6]);
// Breaks a box {xmin, xmax, ymin, ymax, zmin, zmax} into its six bounds.
void G_boxbre(const double box[6], double* xmin, double* xmax, double* ymin, double* ymax, double* zmin, double* zmax);
// Copies the point's coordinates.
void A_extpoc(NlibPoint point, double* x, double* y, double* z);

// ---- Evaluation ----
// The point at t (option 1: the point); NLIB_FAILED, nothing written, for t outside [U[p], U[m - p]],
// a non-finite t or another option.
int16_t N_curevn(const NlibCurve* curve, double t, int option, NlibPoint* point);
// The point at (u, v) (options 1, 2: the point); NLIB_FAILED, nothing written, outside the parameter
// rectangle, for non-finite input or other options.
int16_t N_surevn(const NlibSurface* surface, double u, double v, int option, int side, NlibPoint* point);

// ---- Scaling ----
// Scales the curve about the centre by the three factors.
int16_t N_cursca(NlibCurve* curve, NlibPoint centre, NlibPoint factors);
// Scales the surface about the centre by the three factors.
int16_t N_sursca(NlibSurface* surface, NlibPoint centre, NlibPoint factors);

// ---- Classification ----
// Writes the curve's kind within the tolerance (always, when kind is given). For NLIB_KIND_ARC it also
// writes the centre, the unit normal (vector), the unit x direction toward the start, the unit
// y direction turning toward the end, the radius and the sweep in degrees, in (0, 360] (360 for a closed
// circle). Degree-1 curves and points are never arcs. NLIB_FAILED (kind free-form) for a malformed curve.
int16_t N_curtyp(const NlibCurve* curve, double tol, NlibPoint* centre, NlibPoint* vector, NlibPoint* xdir,
                 NlibPoint* ydir, double* radius, double* sweep, int16_t* kind);

// ---- Checks ----
// Each returns NLIB_OK for a well-formed record: arrays present, degree 1..32, enough control points,
// knot count n + p + 2, knots finite and non-decreasing with no value more than p + 1 times, a non-empty
// domain, finite control points with positive weights. Otherwise NLIB_FAILED and a report naming the
// routine, which E_report gives back.
int16_t E_curdef(const NlibCurve* curve, const wchar_t* routine);
int16_t E_surdef(const NlibSurface* surface, const wchar_t* routine);
// The same checks, made on input handed to a routine.
int16_t E_curinp(const NlibCurve* curve, const wchar_t* routine);
int16_t E_surinp(const NlibSurface* surface, const wchar_t* routine);
// The last report of a failed check on this thread ("routine: reason"), empty when none failed.
const wchar_t* E_report();
