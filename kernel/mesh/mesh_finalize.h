#pragma once
// Finalising a mesh built triangle by triangle: coincident vertices merged
// (absorbed vertices flagged deleted, their edges re-pointed and appended to
// the keeper's list), collapsed edges dropped with their triangles flagged,
// duplicate edges between the same two vertices joined so that one edge
// carries both its triangles, normals recomputed and the box rebuilt. Also
// the functions every mesh module reads a triangle's corners with, the normal
// and box computation, the visit-stamp reset and the vertex lookup of the
// host-mesh conversion.
//
// The two merges tell coincidence differently: the all-pairs merge (1000
// vertices or fewer) joins vertices at most 1e-14 apart; the grid merge
// (grid_merge.h) joins vertices within 1e-6 per axis and in distance that
// share a grid cell. Neither makes a vertex with edgestride - 1 edges a
// keeper.

#include <cstdint>

#include "kernel/foundation/types.h"
#include "kernel/mesh/mesh.h"

// Vertex count above which MESHFinalize merges through the grid.
constexpr int MESH_BRUTE_MERGE_LIMIT = 1000;

// ---- Finalisation ----
// 0 after merge, collapsed edges, edge links, normals and visit stamps; KRT_ERR_ARG without a mesh; the first
// failing step's status (the mesh stays as far as it got).
int MESHFinalize(Mesh* mesh);

// ---- Steps of MESHFinalize ----
// 0 with every later vertex within 1e-14 of an earlier keeper merged into it; KRT_ERR_EMPTY without a mesh;
// KRT_ERR_NOMEM (merges done so far stay).
int MESHMergeVerticesBrute(Mesh* mesh);
// 0 with every live edge whose ends are one vertex deleted and its triangles flagged; KRT_ERR_EMPTY.
int MESHFlagCollapsedEdges(Mesh* mesh);
// 0 with each group of live edges between the same two vertices joined onto its lowest edge that can take
// triangles; KRT_ERR_EMPTY.
int MESHLinkEdges(Mesh* mesh);
// 0 with every unflagged triangle's unit normal and the box of the triangles reached; degenerate triangles
// flagged (normal (0, 0, 0) without three distinct vertices, else (0, 0, 1)); KRT_ERR_EMPTY without a mesh or
// triangles; a corner lookup's status (box not stored).
int MESHComputeNormals(Mesh* mesh);
// Sets the visit stamp of the mesh and of every vertex, edge and triangle to 1; nothing for null.
void MESHResetVisitStamps(Mesh* mesh);

// ---- Corners of a triangle ----
// 0 and the distinct vertices of edge0, edge1, edge2 (vert0 then vert1 of each) in order, at most six; count 0
// for a flagged triangle; KRT_ERR_EMPTY without a triangle or outputs.
int MESHListTriangleVertices(const MeshTriangle* triangle, MeshVertex* out[6], int32_t* count);
// 0 and the three corners in order: the other end of edge0, the shared vertex, the other end of edge1;
// KRT_ERR_ARG when edge0 and edge1 share no vertex (or one is missing); KRT_ERR_EMPTY without a triangle.
int MESHGetTriangleVertices(const MeshTriangle* triangle, MeshVertex* out[3]);

// ---- Vertex tables ----
// 0 and *found the first of *count entries within 1e-6 of the point per axis, else entry *count filled with the
// point (count raised); the caller provides the room; KRT_ERR_EMPTY without a table or count.
int MESHFindOrAddVertex(MeshVertex* table, int32_t* count, const Point3* point, MeshVertex** found);
