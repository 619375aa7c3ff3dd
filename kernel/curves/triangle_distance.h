#pragma once
// The distance from a point to a triangle given its unit normal: the
// distance to the triangle's plane when the foot of the point on that plane
// lies inside the triangle, else the distance to the nearest edge.

#include "kernel/foundation/types.h"

// ---- Distances ----
// 0, *dist and *nearest: along the unit direction n onto the plane through A when the foot lies inside the
// triangle seen along n, else the nearest point of the edges AB, BC, CA (the earlier edge wins a tie);
// KRT_ERR_DEGENERATE with *dist = DBL_MAX for a direction of length 1e-6 or less.
int G3DRayTriangleDistance(const Point3 triangle[3], const Point3* n, const Point3* p, double* dist, Point3* nearest);
