#pragma once
// Measures of one arc or full-circle element of a trace given by its three
// defining trace points: start, middle (TRACEPT_ARC_MID) and the next point.
// When the next point is flagged too, the three points define a full circle.

#include "kernel/curves/trace.h"

// ---- Arc element measures ----
// 0 and the point at parameter 0.5 of the element; KRT_ERR_EMPTY for a null point; KRT_ERR_FAIL when p1 is no arc middle point; an evaluation failure is returned with *point untouched.
int SHAPEArcMidPoint(const TracePt* p0, const TracePt* p1, const TracePt* p2, Point3* point);
// 0 and the element's points at the angles 0, 90, 180, 270 degrees of its own frame that lie on it; KRT_ERR_EMPTY null point; KRT_ERR_FAIL unflagged middle; collinear points give 0 and none.
int SHAPEArcExtremePoints(const TracePt* a, const TracePt* b, const TracePt* c, Point3 points[4], int* count);
