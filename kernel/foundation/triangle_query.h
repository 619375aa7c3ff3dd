#pragma once
// Triangle queries of the kernel's geometry module. A triangle is given by
// its three corners A, B, C (an array of three points); its sense follows
// the corner order. "In XY" means z takes no part. Three thresholds are
// fixed: 1e-14 for zero lengths, areas and sign tests, 1e-6 for the box
// margin of the point test and the parallel and on-plane tests of the
// vertical drop. Nothing here allocates or keeps state.

#include "kernel/foundation/types.h"

// ---- Triangles ----
// 1 and the unit normal of (B - A) x (C - A), or 0 for a degenerate triangle (normal then the raw cross product).
int G3DTriangleNormal(const Point3* a, const Point3* b, const Point3* c, Point3* normal);
// |(B - A) x (C - A)| in XY: twice the triangle's plan area.
double G3DTriangleArea2XY(const Point3* a, const Point3* b, const Point3* c);

// ---- Points in triangles ----
// 0 and *inside 1 when p lies strictly inside the triangle in XY (either orientation); a point on an edge, at a
// corner or in a triangle without plan area is outside.
int G3DPointInTriangle(const Point3* p, const Point3 triangle[3], int* inside);
// 0 and *inside 1 when p lies inside the triangle seen along the unit direction d; KRT_ERR_DEGENERATE with
// *inside 0 for a direction of length 1e-6 or less.
int G3DPointInTriangleAlong(const Point3* p, const Point3 triangle[3], const Point3* d, int* inside);

// ---- Planes ----
// 0; *flag 1 and *x where the vertical line through p meets the plane (q, n); *flag 0 and x->z = -DBL_MAX for a
// vertical plane (x and y written only on a hit).
int G3DVerticalHitPlane(const Point3* p, const Point3* q, const Point3* n, Point3* x, int* flag);
