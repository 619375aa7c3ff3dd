#pragma once
// Adaptive sampling of any parametric curve the caller can evaluate: the
// sample parameters start from the curve's cusps (always kept) and every
// piece between two neighbours is bisected until it passes a chord-deviation
// test. The curve is reached only through the two callbacks, so one routine
// serves every curve type. Arrays are malloc'ed; the caller frees the output.

#include "kernel/foundation/types.h"

// Point of the curve at parameter t; a non-zero status ends the sampling with it.
typedef int (*SEGCurveEvalFn)(void* curve, double t, Point3* point);
// Newly malloc'ed array of the cusp parameters from t0 to t1 inclusive, and its count.
typedef int (*SEGCurveCuspsFn)(void* curve, double t0, double t1, double** cusps, int* count);

// The request of SEGTessellateCurve, passed by value.
struct CurveTessArgs {
    void* curve;             // the caller's curve, borrowed and handed unchanged to both callbacks; not null
    double tolerance;        // chord tolerance; 0 selects TOL_ARC
    double t0;               // first parameter of the range
    double t1;               // last parameter of the range, greater than t0
    double** params;         // out: new array of sorted parameters, the caller's to free; one held on entry is freed
    int* count;              // out: number of parameters (the caller's int)
    SEGCurveEvalFn evaluate; // point of the curve at t; not null
    SEGCurveCuspsFn cusps;   // cusp parameters; null selects SEGDefaultCusps
};

// Deepest bisection of one piece: a curve that never tests flat (a jump wider than the tolerance) stops here.
constexpr int SEG_MAX_SUBDIVISION_DEPTH = 40;

// ---- Sampling ----
// 0 and the sorted sample parameters through params and count; KRT_ERR_EMPTY no curve or evaluator, KRT_ERR_ARG bad range or cusps, KRT_ERR_NOMEM no memory.
int SEGTessellateCurve(CurveTessArgs args);
// 0 and a new array {t0, t1} with count 2; KRT_ERR_NOMEM when it cannot be allocated.
int SEGDefaultCusps(void* curve, double t0, double t1, double** array, int* count);

// ---- Steps of the sampling ----
// 0 and the midpoints that make every piece of ta..tb flat appended depth first (at most SEG_MAX_SUBDIVISION_DEPTH levels).
int SEGSubdivideUntilFlat(void* curve, SEGCurveEvalFn evaluate, double tol, double ta, double tb, double** array,
                          int* count);
// 0 and flat = 1 when the chord ta..tb is shorter than tol or its three quarter points lie within tol of its line.
int SEGIsPieceFlat(void* curve, SEGCurveEvalFn evaluate, double tol, double ta, double tb, int* flat);
// 0 and value appended unless an equal value is present; KRT_ERR_NOMEM (array unchanged) when the array cannot grow.
int SEGAddParameter(double value, double** array, int* count);
// -1, 0 or 1 as the double at a is below, equal to or above the one at b (ascending order for qsort).
int SEGCompareParameters(const void* a, const void* b);
