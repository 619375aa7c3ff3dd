#pragma once
// Where a vertical section plane crosses a three-point arc or the full circle
// through three points. The plane is given by a point q on it and its normal
// n and is taken as vertical: the crossings are found in XY along the whole
// horizontal line of the plane, however far from q they lie, and carry the
// mean z of the three points.

#include "kernel/foundation/types.h"

// ---- Sections ----
// Status of the line-arc crossing (0) and up to two crossings with their arc parameters (0 at a0, 1 at a2); a horizontal plane gives 0 with count 0.
int G3DArcSection(const Point3* a0, const Point3* a1, const Point3* a2, const Point3* q, const Point3* n, Point3* x1,
                  double* t1, Point3* x2, double* t2, int* count);
// The same on the full circle through the three points (one turn = 1 from the circle's start, reversed when clockwise).
int G3DCircleSection(const Point3* a0, const Point3* a1, const Point3* a2, const Point3* q, const Point3* n, Point3* x1,
                     double* t1, Point3* x2, double* t2, int* count);
