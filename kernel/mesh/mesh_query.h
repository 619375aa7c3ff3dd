#pragma once
// Small services on a finished mesh: boxes and centroids of triangles, the
// mesh box, triangle statistics, vertex normals for smooth shading, edges
// classified as convex or as the border of a flat face, the range of the
// vertices under a projection, and the marks grid queries leave on the
// entities of a hit list (an ElemArray of GridHit, spatial_grid.h).
//
// A triangle is flat when the magnitude of its normal's z is at least
// 0.999999. Corners come from MESHGetTriangleVertices (mesh_finalize.h),
// whose failure ends a query with its status and leaves its output as it was.

#include <cstdint>

#include "kernel/foundation/array.h"
#include "kernel/foundation/types.h"
#include "kernel/mesh/mesh.h"

// Gives the (u, v) of a vertex under a caller's projection.
typedef void (*MeshProjectFn)(const MeshVertex* vertex, double* u, double* v);

// ---- Boxes, centroids, statistics ----
// 0 and the box of the triangle's corners; KRT_ERR_ARG without a triangle or box; the corner lookup's status.
int MESHGetTriangleBox(const MeshTriangle* triangle, Box* box);
// 0 and the mean of the three corners; KRT_ERR_ARG without a triangle or output; the corner lookup's status.
int MESHGetTriangleCentroid(const MeshTriangle* triangle, Point3* centroid);
// 0 with the mesh box replaced by the box of the unflagged triangles' corners (empty when none); KRT_ERR_ARG
// without a mesh; the corner lookup's status (box unchanged).
int MESHUpdateBox(Mesh* mesh);
// 0 and the triangle count, the unflagged triangles whose normal points down and the flagged ones (all three
// set to 0 first); KRT_ERR_ARG without a mesh.
int MESHGetTriangleStats(const Mesh* mesh, int32_t* total, int32_t* facingDown, int32_t* flagged);

// ---- Vertex normals ----
// 0 and the triangle's normal averaged with the unflagged triangles around the vertex within a dot product of
// 0.8 of it (once per edge slot that reaches them); the triangle's own normal when the sum vanishes;
// KRT_ERR_EMPTY without a vertex, triangle or output.
int MESHGetVertexNormal(const MeshVertex* vertex, const MeshTriangle* triangle, Point3* normal);
// 0 and the normalised sum of the unflagged normals reached through the vertex's edges (left as summed when it
// vanishes); KRT_ERR_EMPTY without a vertex or output.
int MESHGetVertexAverageNormal(const MeshVertex* vertex, Point3* normal);

// ---- Edge classes ----
// 1 for a convex, boundary or folded edge; 0 for a valley edge (each face's centroid above the other's plane),
// a deleted edge, an edge with only flagged triangles or with coincident centroids.
int MESHIsConvexEdge(const MeshEdge* edge);
// 1 when the edge borders exactly one flat triangle, with side 1 when that triangle lies strictly higher than
// its neighbour or has none, else 2; 0 otherwise and for an edge carrying MESH_MARK.
int MESHGetFlatBorderSide(const MeshEdge* edge, int32_t* side);
// Widens [umin, umax] and [vmin, vmax] by the projection of every vertex record (deleted ones included); the
// caller seeds the four values; nothing without a mesh or projection.
void MESHGetProjectedRange(const Mesh* mesh, MeshProjectFn project, double* umin, double* vmin, double* umax,
                           double* vmax);

// ---- Hit lists ----
// Clears the query mark of every entity of the list: MESH_MARK on vertices, edges and triangles, the offset
// mark on the mesh entity under an offset; other kinds are ignored; nothing for a null list.
void MESHClearHitMarks(ElemArray* hits);
// Writes "Duplicate elements found" to standard output once per pair of records naming the same entity with
// the same kind; 0.
int MESHReportDuplicateHits(ElemArray* hits);
