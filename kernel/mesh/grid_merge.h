#pragma once
// Merging the coincident vertices of a large mesh through an entity grid.
// Every live vertex goes into the cell under it (a temporary part holds the
// mesh while a grid of vertex lists is built over its box); each cell's list
// is sorted by z; then, in vertex array order, each keeper takes in the
// vertices of its own cell within 1e-6 per axis and 1e-6 in distance, found
// by walking its cell's sorted list away from it in both directions until z
// differs by more than 1e-6. An absorbed vertex is flagged deleted and its
// edges move to the keeper. Copies that fall into different cells stay
// apart; a point less than 1e-6 of a cell above a boundary counts into the
// lower cell, together with copies just below it.

#include <cstdint>

#include "kernel/foundation/array.h"
#include "kernel/foundation/spatial_grid.h"
#include "kernel/mesh/mesh.h"

// ---- Entry ----
// 0 with the mesh's coincident vertices merged (cells of about a 25th to a 100th of the box's larger side;
// starting from 10 units with a unit code, else 0.5, kept for a box without x and y extent); the part's, the
// grid's or the merge's status (merges done stay; the mesh is never freed).
int SGRIDMergeMeshVertices(Mesh* mesh);

// ---- Steps ----
// 0 with the mesh's vertices merged through a grid of vertex lists filled with them (other meshes' entries
// are left alone) and every visit stamp of the mesh reset to 1; KRT_ERR_EMPTY without a mesh; KRT_ERR_ARG
// without a grid or when no vertex lies in it; KRT_ERR_NOMEM.
int SGRIDMergeGridVertices(Mesh* mesh, SpatialGrid* grid);
// 0 with the cell's list sorted by ascending z through the scratch array, which then holds the same order;
// KRT_ERR_ARG for a missing array or list; KRT_ERR_NOMEM.
int SGRIDSortCellVertices(PtrArray* scratch, ChunkPtrArray* list);
// 1, -1 or 0 as the z of the first vertex is greater than, smaller than or equal to the second's; takes the
// addresses of two vertex pointers.
int SGRIDCompareVertexZ(const void* first, const void* second);
// 0 with the edge stored at index *count of a list of the vertex's own (a null list is made), the block regrown
// to MESHOwnedListRoom(*count + 1) entries when full (the old block freed); KRT_ERR_EMPTY for a null list
// address, count or edge; KRT_ERR_NOMEM with the list unchanged.
int SGRIDAppendVertexEdge(MeshEdge* edge, MeshEdge*** list, int32_t* count);
