#pragma once
// The entity grid: a SpatialGrid (kernel/foundation/spatial_grid.h) laid
// over the box of a part, each cell listing the mesh entities and tool
// offsets of the part's meshes that touch it, for the kinds its GridKind bits
// select. Cells are squares of edge `cell`; the x and y ranges are the box
// widened by one cell on each side, and at most about 100 cells lie across
// the box (a larger requested cell is kept, a smaller one is raised). Every
// cell has a list for each kind the grid carries, made with the grid.
//
// A grid is prepared for a part, kinds and a cell size, and can be reused:
// a later preparation for the same part and kinds with a cell no larger than
// the grid's empties and refills its lists; any other request, or a change of
// the part since (a greater part stamp), builds a new one. SGRIDFree
// (spatial_grid.h) ends it. The lists point at the part's entities and own
// nothing.

#include <cstdint>

#include "kernel/foundation/spatial_grid.h"
#include "kernel/foundation/types.h"
#include "kernel/mesh/part.h"

// Most cells across the box along x, and along y.
constexpr int SGRID_MAX_CELLS_ACROSS = 100;
// Smallest and largest block size of the cell lists.
constexpr int SGRID_MIN_BLOCK = 20;
constexpr int SGRID_MAX_BLOCK = 100;

// Fills one kind's lists from every mesh of a part: 0 or the first failing insertion's status.
typedef int (*SGridFiller)(PartGeom* part, SpatialGrid* grid);

// ---- Entry ----
// 0 and *grid ready for the kinds over the part: made new, or reset when the grid can be reused, then filled;
// 0 and nothing for a null box; KRT_ERR_ARG for a null grid address; a creation's or fill's status (a grid
// that could not be reused is freed first, so *grid is then null).
int SGRIDPrepare(int kinds, PartGeom* part, const Box* box, double cell, SpatialGrid** grid);

// ---- Making, reuse, reset ----
// 0 and *out a new grid with empty lists of the kinds over the box widened by one cell, z range zrange[0..1]
// or the box's widened by two cells; 0 and nothing for a null box; KRT_ERR_ARG for a missing part or out, a cell
// not positive and finite, or a box not finite; KRT_ERR_NOMEM (out untouched).
int SGRIDCreate(int kinds, PartGeom* part, const Box* box, double cell, const double* zrange, SpatialGrid** out);
// As SGRIDCreate over the box's x and y only: no part, no kinds, no lists, z range 0 to 0.
int SGRIDCreateForBox(const Box* box, double cell, SpatialGrid** out);
// 1 when the grid cannot serve the request: no grid, another part, other kinds, a larger cell, or a part
// changed since the grid was filled; else 0. The box is not compared.
int SGRIDNeedsRebuild(int kinds, const PartGeom* part, const Box* box, double cell, const SpatialGrid* grid);
// 0 with every list of the kinds emptied (blocks kept) and a new stamp; nothing for a null grid.
int SGRIDReset(int kinds, SpatialGrid* grid);

// ---- Filling ----
// 0 with each kind's filler (grid_insert.h for all but vertices) run in the order of the kind bits; the first
// failing status (KRT_ERR_ARG for a kind the grid does not carry, once an entity reaches it); 0 for a null grid.
int SGRIDFill(int kinds, PartGeom* part, SpatialGrid* grid);
// 0 with every vertex of every mesh of the part handed to SGRIDAddVertex, in ring and array order; the first
// failing status; 0 for a null part or grid.
int SGRIDAddMeshVertices(PartGeom* part, SpatialGrid* grid);
// 0 with the vertex appended to its cell's list; 0 and nothing for a null grid or vertex, a deleted vertex or a
// z outside the grid's z range (bounds inclusive, 1e-14 slack); KRT_ERR_ARG when the grid has no vertex lists.
int SGRIDAddVertex(SpatialGrid* grid, MeshVertex* vertex);

// ---- Cells ----
// The cell (i, j) of the point's x and y (xy[0], xy[1]); a point on a cell boundary belongs to the lower cell
// (1e-6 of a cell); indices clamped to the grid.
void SGRIDCellOfVertex(const SpatialGrid* grid, const double* xy, int* i, int* j);
// The list of `kind` of cell (i, j); null when the grid does not carry the kind.
ChunkPtrArray* SGRIDCellList(const SpatialGrid* grid, int i, int j, int kind);
// As SGRIDFindOrAddPoint with the cell under the point in place of a bucket (no boundary bias); the cell's
// vertex list is made with the block size when missing; KRT_ERR_ARG for a missing argument or a point hash.
int SGRIDFindOrAddCellPoint(SpatialGrid* grid, int blockSize, MeshVertex* table, int* count, const Point3* point,
                            MeshVertex** found);

// ---- Statistics ----
// Writes the grid size, the largest and smallest offset-list counts and the cells' memory to the kernel log.
void SGRIDLogStatistics(const SpatialGrid* grid);
