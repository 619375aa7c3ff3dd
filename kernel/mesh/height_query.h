#pragma once
// The highest point of a part's surface straight above or below a plan
// position: the vertical line through the point is cut with every triangle
// an entity grid (entity_grid.h, filled by grid_insert.h with the triangle
// kind) lists in the cells under the point, and the hit with the greatest z
// wins. Triangles without plan area (vertical ones) are never hit, and a
// point on a triangle's edge in plan is outside it.
//
// Each query takes a new stamp from the part's query counter (2 to 65537;
// the counter is reset through PARTResetVisitStamps when it is 0 or above
// 65536) and writes it into the visit stamp of every triangle it examines,
// so that a triangle listed in several cells is cut once. Queries over one
// part must not run at once: they write the triangles' visit stamps.

#include <cstdint>

#include "kernel/foundation/spatial_grid.h"
#include "kernel/foundation/types.h"

// ---- Query ----
// 0 with *found 1 and *hit the highest point of the grid's triangles on the vertical line through the point's x
// and y, or *found 0 and *hit untouched when none lies there (also for a grid that does not carry triangles);
// KRT_ERR_ARG for a missing argument or a grid with triangle lists but no part; the status of a triangle's corner
// lookup or of the point and plane tests.
int SGRIDGetMaxZAtPoint(const Point3* point, SpatialGrid* grid, Point3* hit, int* found);

// ---- Steps ----
// The cells i0..i1, j0..j1 under the plan box x0..x1, y0..y1: see SGRIDGetCellRange (kernel/curves/grid_cells.h).
// 0 with every triangle of cells i0..i1 x j0..j1 whose visit stamp is not `stamp` stamped and, when its plan box
// meets the query box (x0, x1, y0, y1), it has plan area and holds the point in plan, its plane's height under
// the point taken into *hit and *bestZ when it reaches *bestZ; triangles whose top lies more than 1e-6 below
// *bestZ are passed over; a failing corner lookup, point or plane test's status.
int SGRIDGetMaxZInCells(const SpatialGrid* grid, int i0, int i1, int j0, int j1, const Point3* point,
                        const double box[4], int32_t stamp, Point3* hit, double* bestZ);
