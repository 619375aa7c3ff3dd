#pragma once
// Triangle queries of the kernel's geometry module. A triangle is given by
// its three corners A, B, C; its sense follows the corner order.

#include "kernel/foundation/types.h"

// ---- Triangles ----
// 1 and the unit normal of (B - A) x (C - A), or 0 for a degenerate triangle (normal then the raw cross product).
int G3DTriangleNormal(const Point3* a, const Point3* b, const Point3* c, Point3* normal);
