#pragma once
// Further queries of a trace along a line: its crossing with a vertical
// section plane nearest to a point, and a point halfway between the trace
// and its next crossing along a ray cast from a point of the trace.

#include "kernel/curves/intersections.h"
#include "kernel/curves/trace.h"
#include "kernel/foundation/types.h"

// ---- Ray and section queries ----
// 0 and *found 1 with the crossing of the trace and the plane (point, normal) nearest the point in XY; 0 with found 0 for no trace; a section's failure.
int TRCQNearestSectionCrossing(Trace* trace, const Point3* point, const Point3* normal, TraceLoc* out, int* found);
// 0 and *found 1 with the point halfway between a point of the trace and the next crossing along a ray, farther than tol from it; KRT_ERR_EMPTY for no trace; a crossing's failure.
int TRCQSpanMidpoint(double tol, Trace* trace, Point3* out, int* found);
