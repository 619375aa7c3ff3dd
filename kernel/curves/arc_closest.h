#pragma once
// Closest points of arcs and full circles: the point of an arc's sweep
// nearest to a point in XY, and the closest point of the arc or circle
// through three points in XY and in space. Parameters follow the arc
// parameter (0 at the first defining point, 1 at the last).

#include "kernel/curves/arc.h"
#include "kernel/foundation/types.h"

// ---- Closest points ----
// 0 and the closest point in XY of the arc (kind 1) or circle (kind 0) through three points; the segment p0-p2 when they make no arc.
int ARCClosestPoint2D(int kind, const Point3* p, const Point3* p0, const Point3* p1, const Point3* p2, Point3* point,
                      double* t, double* dist);
// 0 and the closest point in space (worked in the arc's own plane), with the 3-D distance; the segment p0-p2 when no arc.
int ARCClosestPoint3D(int kind, const Point3* p, const Point3* p0, const Point3* p1, const Point3* p2, Point3* point,
                      double* t, double* dist);
// ARCClosestPointInSpan with the record's own radius, angles and clockwise flag; its status.
int ARCClosestPoint(const Point3* p, const Arc* arc, Point3* point, double* t, double* dist);
// 0 (or a tolerance read's failure) and the XY point of the sweep a0..a1 nearest to p (the nearer end when p's angle is off the sweep), its parameter and XY distance (0 within the squared distance tolerance; dist may be null); only x and y of *point are written.
int ARCClosestPointInSpan(const Point3* p, const Arc* arc, double radius, double a0, double a1, int clockwise,
                          Point3* point, double* t, double* dist);
