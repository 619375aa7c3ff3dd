#pragma once
// Cells of an entity grid (kernel/foundation/spatial_grid.h) near plan
// shapes. Cell (i, j) of a grid with cell size c and minima gx, gy is the
// square from (gx + i c, gy + j c) with its centre half a cell further on.
// A cell counts as near a shape when its centre lies within the cell's
// reach of it, a little more than half the cell's diagonal, so that every
// cell the shape meets is near it.
//
// Cell ranges are inclusive index ranges (i0..i1, j0..j1). Two rules make
// them: the plain range truncates the box's coordinates into cells and
// clamps each index into the grid, so it is never empty and a box outside
// the grid gets the border cells nearest it; the widened range reaches
// 1e-6 of a cell further each way and clamps only where the box lies in the
// grid, so a box wholly beyond the grid gets an empty range (i0 > i1 or
// j0 > j1). Indices truncate toward zero: a box less than one cell below a
// minimum still reaches index 0.

#include "kernel/foundation/ring.h"
#include "kernel/foundation/spatial_grid.h"
#include "kernel/foundation/types.h"

// ---- Cell geometry ----
// Reach of the grid's cells: sqrt(2.1) x cell / 2 + 1e-6.
double SGRIDCellReach(const SpatialGrid* grid);
// Plan centre of cell (i, j), z 0.
Point3 SGRIDCellCentre(const SpatialGrid* grid, int i, int j);
// The plain range of the plan box x0..x1, y0..y1 (x0 <= x1, y0 <= y1); a NaN coordinate gives index 0.
void SGRIDGetCellRange(const SpatialGrid* grid, double x0, double x1, double y0, double y1, int* i0, int* i1, int* j0,
                       int* j1);
// The widened range of the plan box; empty when the box lies beyond the grid (or holds a NaN).
void SGRIDGetBoxCellRange(const SpatialGrid* grid, double x0, double x1, double y0, double y1, int* i0, int* i1,
                          int* j0, int* j1);

// ---- Cells near a segment or a line ----
// 0 with a pointer to every cell of the plain range of the segment's plan box whose centre lies within the reach
// plus `distance` of segment ab in plan appended to `cells` (a ring of GridCell*), i outer and j inner;
// KRT_ERR_ARG for a missing argument or a grid without cells; the first failing append's status (the cells
// appended so far stay).
int SGRIDListSegmentCells(const Point3* a, const Point3* b, double distance, SpatialGrid* grid, Ring* cells);
// As SGRIDListSegmentCells over every cell of the grid, near the infinite line through p along v in plan (near p
// for a direction of plan length below 1e-6).
int SGRIDListLineCells(const Point3* p, const Point3* v, double distance, SpatialGrid* grid, Ring* cells);
