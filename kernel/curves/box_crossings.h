#pragma once
// Where a line crosses the outline of a box seen from above (XY).

#include "kernel/foundation/types.h"

// ---- Box outline ----
// Up to two crossings (*count 0..2) of the unbounded line through a and b with the XY outline of the box, with their parameters on that line (0 at a, 1 at b).
void BOXIntersectLineXY(const Box* box, const Point3* a, const Point3* b, Point3* point1, double* par1, Point3* point2,
                        double* par2, int* count);
