#pragma once
// Height grid to mesh arrays: every node becomes a vertex (node (i, j) is
// vertex i * ny + j) and the cells are covered by triangles given as three
// int vertex numbers each, counter-clockwise seen from +z. The plain form
// makes two triangles per cell; the adaptive form covers the grid with
// blocks of 2 x 2 cells and spends fewer triangles on blocks whose heights
// are planar. The block rule is shared with the other block walkers of the
// grid.

#include "kernel/foundation/array.h"
#include "kernel/heightgrid/gbuff.h"

// Receives one triangle of the block rule, corners in the rule's order; 0 to go on, else a status that ends the walk.
typedef int (*GBuffTriangleSink)(void* context, const GBuff* grid, GBuffNode a, GBuffNode b, GBuffNode c);

// ---- Mesh arrays ----
// Vertex array (Point3) of every node and index array (int32) of two triangles per cell; 0, KRT_ERR_ARG, KRT_ERR_NOMEM,
// KRT_ERR_ABORTED once the running operation is aborted (checked once per column).
int GBUFFBuildMeshArrays(const GBuff* grid, ElemArray** vertices, ElemArray** indices);
// As GBUFFBuildMeshArrays with planar 2 x 2 blocks merged within tol / 1000; outputs null on failure; 0, KRT_ERR_ARG,
// KRT_ERR_NOMEM, KRT_ERR_ABORTED.
int GBUFFBuildAdaptiveMeshArrays(const GBuff* grid, ElemArray** vertices, ElemArray** indices);

// ---- Plain mesh into the caller's arrays ----
// The number of indices of the plain form's triangles: six per cell (0 for a grid without cells or heights).
int64_t GBUFFMeshIndexCount(const GBuff* grid);
// Writes x, y and height of every node, node k at entries 3k .. 3k + 2, into `xyz` (3 * nx * ny doubles); 0,
// KRT_ERR_ARG.
int GBUFFWriteMeshVertices(const GBuff* grid, double* xyz);
// Writes the plain form's triangles, in GBUFFBuildMeshArrays's order, into `indices` (GBUFFMeshIndexCount
// entries); 0, KRT_ERR_ARG.
int GBUFFWriteMeshIndices(const GBuff* grid, int32_t* indices);

// ---- Block rule, shared with the other block walkers ----
// Hands the triangles covering the 2 x 2 block centred on node (i, j) to the sink; 0 or the sink's status.
int GBUFFApplyBlockRule(const GBuff* grid, int i, int j, double tol, GBuffTriangleSink sink, void* context);
// 1 when the second difference of the heights of the three nodes is below tol (strictly), else 0.
int GBUFFIsStraightRun(const GBuff* grid, GBuffNode n1, GBuffNode n2, GBuffNode n3, double tol);
// Appends the vertex numbers of a, b, c in this order; 0, KRT_ERR_ARG, KRT_ERR_NOMEM.
int lAddTriIndices(const GBuff* grid, GBuffNode a, GBuffNode b, GBuffNode c, ElemArray* indices);
