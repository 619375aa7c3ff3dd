#pragma once
// The kernel's side of NLib data: allocation stacks (created, released,
// merged, walked), NLib curves made from kernel arrays, knot tolerances and
// the snap of a parameter pair onto a surface's domain.
//
// A stack owns every NLib array and record built on it; releasing it frees
// them all at once, and its record is then freed by its owner. A knot
// tolerance is a parameter distance standing for 1e-7 model units: 1e-7
// divided by the largest extent of the control points' box, times the number
// of control points (the mean of both directions for a surface), lowered to a
// tenth of every knot span shorter than it (spans of 1e-12 or less do not
// count) and never below 1e-12.

#include "kernel/foundation/nlib_stack.h"
#include "kernel/foundation/types.h"
#include "platform/nlib/nlib_types.h"

// ---- Constants ----
// 1e-7: the model-space distance knot tolerances stand for.
double NLIBGetBaseTolerance();
// 1e-12: the smallest knot tolerance and the shortest knot span that counts.
double NLIBGetMinKnotTol();
// 0.001: a coarse model-space tolerance.
double NLIBGetCoarseTolerance();

// ---- Stacks ----
// 0 and *out a new empty stack on the heap; -7 (out untouched).
int NLIBCreateStack(NlibStack** out);
// Frees every block on the stack (the record stays for its owner to free); NLib's result; 0 for no stack.
int NLIBReleaseStack(NlibStack* stack);
// When both are given and differ, the destination takes over every block of the source, which is left empty.
void NLIBMergeStacks(NlibStack* source, NlibStack* destination);
// Moves the stack of one owner to another: merged into the destination's stack (the emptied source record
// freed) or, when the destination has none, handed over; *source is nulled either way.
void NLIBTakeStack(NlibStack** source, NlibStack** destination);
// The last block of the last non-empty chain, each chain walked to its end; null for no stack or an empty one.
NlibAllocNode* NLIBWalkStack(NlibStack* stack);
// Prepares the process-wide stack unless it is prepared already.
void NLIBInitGlobalStack();
// Releases the process-wide stack when it is prepared, and marks it unprepared.
void NLIBEndGlobalStack();
// The process-wide stack while it is prepared, else null.
NlibStack* NLIBGetGlobalStack();

// ---- Curves from kernel arrays ----
// 0 and *out a new curve header (heap, the caller frees it) whose data lies on the stack: degree, knots[0..knotCount-1],
// control points[0..pointCount-1] and, when given, their weights (else every weight 1); -2 for missing input or
// counts below 1, -7, -53 when NLib refuses the curve (nothing handed out, the header freed).
int NLIBFormulateNlibCurve(NlibStack* stack, int16_t degree, int32_t knotCount, const double* knots, int32_t pointCount,
                           const Point3* points, const double* weights, NlibCurve** out);

// ---- Knot tolerances and domains ----
// 0 and the curve's knot tolerance; -9 no curve, -1 degree below 1 or highest knot index below 3, -3 a box
// without extent.
int NLIBGetCurveKnotTol(const NlibCurve* curve, double* tol);
// 0 and the surface's knot tolerance; -9 no surface (tol untouched), -3 a box without extent.
int NLIBGetSurfaceKnotTol(const NlibSurface* surface, double* tol);
// Moves u and v onto the domain's edges where they lie beyond them or less than the knot tolerance inside
// (the high edge wins on a domain narrower than two tolerances); the knot tolerance's failure, nothing moved.
int NLIBSnapToSurfaceDomain(const NlibSurface* surface, double* u, double* v);
// 0 and the net, the knot counts (highest index + 1) and orders (degree + 1) in u and v; the two pass-through
// values go to U_surpku as they are (each gets the control-point count of its direction); -9 for no surface.
int NLIBGetSurfaceData(const NlibSurface* surface, int* passU, int* knotCountU, int* passV, int* knotCountV,
                       NlibNet** net, int* orderU, int* orderV);
