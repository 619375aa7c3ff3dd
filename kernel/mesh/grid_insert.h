#pragma once
// Filing edges, triangles and tool offsets into an entity grid
// (entity_grid.h): the part-level fillers SGRIDFill runs for the kinds other
// than vertices, and the insertion of one entity. Each insertion finds the
// cells its plan shape can concern (grid_cells.h: the widened cell range of
// its plan box, then the cells whose centre lies within the reach of the
// shape) and appends a pointer to the entity to each such cell's list of its
// kind; an entity wholly beyond the grid gets an empty range and is not
// filed.
//
// - An edge (kind GRID_EDGES) is filed only when it has a tool offset
//   (MESH_EDGE_HAS_OFFSET), in the cells near the segment.
// - A triangle (GRID_TRIANGLES) goes into every cell of its plan box.
// - A triangle offset (GRID_TRI_OFFSETS) goes into the cells near the moved
//   triangle: within reach of a side, or inside it.
// - An edge offset (GRID_EDGE_OFFSETS) goes into the cells near its
//   rectangle, a vertex offset (GRID_VERTEX_OFFSETS) into the cells near its
//   disc; neither is tested against the grid's z range.
// Edges, triangles and triangle offsets whose z span misses the grid's z
// range (1e-14 slack, bounds inclusive) are not filed. The offset lists
// point into the meshes' MeshOffsets storage: rebuilding or freeing the
// offsets invalidates them.
//
// A failed append (KRT_ERR_ARG when the grid does not carry the kind,
// KRT_ERR_NOMEM) ends an insertion with its status; cells already filled keep
// the entity.

#include "kernel/foundation/spatial_grid.h"
#include "kernel/mesh/mesh_offsets.h"
#include "kernel/mesh/part.h"

// ---- Part-level fillers ----
// Each walks the part's meshes from the ring's head (null entries skipped) and each mesh's records in order,
// handing every one to its insertion; 0, or the first failing status; 0 for a null part or grid. The offset
// fillers skip a mesh without offsets and an offset array that was never made.
int SGRIDAddMeshEdges(PartGeom* part, SpatialGrid* grid);
int SGRIDAddMeshTriangles(PartGeom* part, SpatialGrid* grid);
int SGRIDAddMeshTriangleOffsets(PartGeom* part, SpatialGrid* grid);
int SGRIDAddMeshEdgeOffsets(PartGeom* part, SpatialGrid* grid);
int SGRIDAddMeshVertexOffsets(PartGeom* part, SpatialGrid* grid);

// ---- One entity ----
// 0 with the edge filed; 0 and nothing for a null grid or edge, a deleted edge or one without an edge offset.
int SGRIDAddEdge(SpatialGrid* grid, MeshEdge* edge);
// 0 with the triangle filed; 0 and nothing for a null grid or triangle or a flagged triangle; the box's status.
int SGRIDAddTriangle(SpatialGrid* grid, MeshTriangle* triangle);
// 0 with the record filed; 0 and nothing for a null grid, record or triangle or a flagged triangle; the corner
// lookup's status.
int SGRIDAddTriangleOffset(SpatialGrid* grid, TriangleOffset* offset);
// 0 with the record filed; KRT_ERR_ARG for a null grid, record or edge; 0 and nothing for a deleted edge; the
// corners' status.
int SGRIDAddEdgeOffset(SpatialGrid* grid, EdgeOffset* offset);
// 0 with the record filed; KRT_ERR_ARG for a null grid, record or vertex; 0 and nothing for a deleted vertex.
int SGRIDAddVertexOffset(SpatialGrid* grid, VertexOffset* offset);
