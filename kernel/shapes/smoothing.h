#pragma once
// Smoothing of traced contours: points of each trace move, in place and one
// at a time, towards positions interpolated from their neighbours until the
// largest move of a pass falls below a tolerance. Plan mode moves x and y,
// height mode moves z; points are never added, removed or re-flagged. Every
// trace is treated as a ring: its first point's neighbours are its last ones.
// A tolerance of 0 or less means no smoothing; each relaxation ends after at
// most FIT_LINEAR_PASS_LIMIT (linear) or FIT_CUBIC_PASS_LIMIT (cubic) passes,
// and at the next pass once the running operation is aborted (the caller
// reports the abort).

#include "kernel/curves/trace.h"

// Relaxation modes.
enum FitSmoothMode : int {
    FIT_MODE_PLAN = 0,   // x and y move; deviations measured in plan
    FIT_MODE_HEIGHT = 1, // z moves; deviations measured in z
};

// Most passes one linear relaxation runs.
constexpr int FIT_LINEAR_PASS_LIMIT = 200;
// Most passes one cubic relaxation runs.
constexpr int FIT_CUBIC_PASS_LIMIT = 20;

// A distance between two points.
typedef double (*FitDistanceFn)(const Point3* a, const Point3* b);

// ---- Smoothing ----
// FITSmoothTrace on every trace of the list in order, stepping the progress once per trace; the first nonzero status; 0 for no list.
int FITSmoothTraceList(int linearPlan, int cubicPlan, int linearHeight, int cubicHeight, double planFactor,
                       double heightFactor, double planStep, double heightStep, double planTol, double heightTol,
                       TraceNode* first);
// FITSmoothTraceXY with the plan values, then (on 0) FITSmoothTraceZ with the height values; 0 for a null address.
int FITSmoothTrace(int linearPlan, int cubicPlan, int linearHeight, int cubicHeight, double planFactor,
                   double heightFactor, double planStep, double heightStep, double planTol, double heightTol,
                   Trace** trace);

// ---- Steps: plan and height passes, relaxations, distances ----
// Plan smoothing: linear relaxation with factor f, then cubic with 2 f, each when switched on; 0 or the first failure.
int FITSmoothTraceXY(int linear, int cubic, double factor, double maxStep, double tol, Trace** trace);
// Height smoothing: linear, then cubic relaxation with factor f, each when switched on; 0 or the first failure.
int FITSmoothTraceZ(int linear, int cubic, double factor, double maxStep, double tol, Trace** trace);
// Relaxation towards the two-neighbour interpolation; KRT_ERR_ARG for a null address, 0 otherwise.
int FITRelaxLinear(int mode, double factor, double maxStep, double tol, FitDistanceFn lengthDist,
                   FitDistanceFn deviationDist, Trace** trace);
// Relaxation towards the four-neighbour cubic interpolation; KRT_ERR_ARG for a null address, 0 otherwise.
int FITRelaxCubic(int mode, double factor, double maxStep, double tol, FitDistanceFn lengthDist,
                  FitDistanceFn deviationDist, Trace** trace);
// Distance of two points in plan (x and y only).
double FITDistanceXY(const Point3* a, const Point3* b);
// |a.z - b.z|.
double FITDistanceZ(const Point3* a, const Point3* b);
