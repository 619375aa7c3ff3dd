#pragma once
// Crossings (XY) of the infinite line through two points with an ellipse
// whose local x axis is rotated by phi from the world x axis.

#include "kernel/foundation/types.h"

// ---- Line and ellipse ----
// 0 and up to two crossings (line t: 0 at a0, 1 at a1; ellipse parameter e over 0..2 pi), *count written; KRT_ERR_DEGENERATE for a0 = a1 or a radius not above 0.
int ISECTLineEllipse(const Point3* a0, const Point3* a1, const Point3* centre, double ry, double rx, double phi,
                     Point3* p1, double* t1, double* e1, Point3* p2, double* t2, double* e2, int* count);
