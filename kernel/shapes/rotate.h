#pragma once
// Rotations of a point about an axis through the origin and of a whole trace
// about the z axis.

#include "kernel/curves/trace.h"

// ---- Rotations ----
// Turns *point in place by angle (radians, right-handed) about the axis through the origin; nothing for a zero or full turn, a null axis or a point on it.
void SHAPERotatePointAboutAxis(Point3* point, const Point3* axis, double angle);
// Turns every position and direction vector of the trace clockwise (seen from +z) by angle about the z axis; z stays; 0, KRT_ERR_EMPTY for no trace.
int SHAPERotateTraceAboutZ(double angle, Trace* trace);
