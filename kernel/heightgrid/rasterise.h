#pragma once
// Writes the upper surface of 3-D triangles into the heights of a height
// grid. Each triangle is cut by whole node columns (or node rows, for
// triangles at least as tall as wide); on each scan line the triangle's entry
// and exit decide the span of nodes, whose heights are interpolated between
// the two. A node only ever rises, so many triangles leave their upper
// envelope in the grid.

#include "kernel/foundation/types.h"
#include "kernel/heightgrid/gbuff.h"

// ---- Rasterising ----
// Raises the nodes under triangle p, q, r to its height there; 0, KRT_ERR_ARG (null or non-finite input), or a crossing's status.
int GBUFFRasteriseTriangle(const Point3* p, const Point3* q, const Point3* r, GBuff* grid);
// Crossings of the triangle's edges with the carrier line of start..end: smallest and largest line parameter and points; 0 or the last segment test's status.
int GBUFFScanTriangle(const Point3* const triangle[3], const Point3* start, const Point3* end, double* mint,
                      double* maxt, Point3* minpt, Point3* maxpt);
