#pragma once
// What a cutter moving along a plan segment may meet: the entities and tool
// offsets an entity grid (entity_grid.h, filled by grid_insert.h) lists in
// the cells near the segment, each recorded once in a hit list (an
// ElemArray of GridHit, spatial_grid.h, made by the caller), and the grid
// over a segment's plan box that such a query runs on.
//
// The cells examined are those of the plain cell range of the segment's
// plan box (grid_cells.h: no widening, clamped into the grid) whose centre
// lies within the cell reach of the segment. A query marks what it records
// (MESH_MARK on vertices, edges and triangles, MESH_TRIANGLE_OFFSET_MARK on
// the triangle under a triangle offset, MESH_OFFSET_MARK on the edge or
// vertex under an edge or vertex offset) so that an entity met in several
// cells is recorded once, and clears those marks before it returns, on every
// path. The marks live in the meshes: queries over one part must not run at
// once.

#include "kernel/foundation/array.h"
#include "kernel/foundation/spatial_grid.h"
#include "kernel/foundation/types.h"
#include "kernel/mesh/part.h"

// ---- Queries ----
// 0 with a GridHit appended to `hits` for every entity of the kinds asked (GridKind bits) listed in the cells
// near segment ab, in cell order (i outer, j inner) and kind order, each once:
// - vertices with a vertex offset; live edges with an edge offset; live triangles;
// - triangle and edge offsets unless their moved triangle or rectangle lies strictly on one side of the line
//   through a and b (a corner on the line counts as touching);
// - vertex offsets whose disc, widened by 1e-6, reaches the segment.
// Kinds the grid does not carry are passed over. KRT_ERR_ARG for a missing argument or a grid without cells; the
// first failing append's status, the hits recorded so far kept. No mark remains on any path.
int SGRIDCollectSegmentHits(int kinds, const Point3* a, const Point3* b, SpatialGrid* grid, ElemArray* hits);

// ---- Preparation ----
// SGRIDPrepare (entity_grid.h) of *grid for the kinds and part over the plan box of a and b with z range 0..0
// (so the grid accepts z from -2 to +2 cells) and the cell size; its status.
int SGRIDPrepareForSegment(int kinds, PartGeom* part, const Point3* a, const Point3* b, double cell,
                           SpatialGrid** grid);
