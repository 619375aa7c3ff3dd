#pragma once
// Crack-free meshes of quadtree leaves: the tree is balanced so that no side
// of a leaf touches more than two leaves, every distinct cell corner gets one
// vertex id, and each leaf becomes one of sixteen triangle fans that take in
// the middle vertex of every side bordering two smaller leaves. Triangles are
// counter-clockwise in (u, v).
//
// (u, v) arrays hold doubles, vertex k at elements 2k and 2k + 1; index arrays
// hold ints, three per triangle. Both are the caller's to free (ARRFree).

#include "kernel/curves/quadtree.h"
#include "kernel/foundation/array.h"
#include "kernel/mesh/mesh.h"

// ---- Balance and numbering ----
// 0 once no side of a leaf touches more than two leaves (a leaf with too many along south or north is split in u,
// along east or west in v, both: four ways, until a pass splits nothing); KRT_ERR_ARG without a root,
// KRT_ERR_NOMEM.
int FACETQuadBalance(QuadNode* root);
// 1 when the leaf's south and north sides each touch fewer than three leaves.
int FACETQuadLeafOkSouthNorth(const QuadNode* leaf);
// 1 when the leaf's east and west sides each touch fewer than three leaves.
int FACETQuadLeafOkEastWest(const QuadNode* leaf);
// 0, *count and *uv: every leaf's corner ids set so that cells meeting at a corner share its id, ids from 0 in
// order of first appearance with their rounded (u, v); KRT_ERR_ARG without a root, KRT_ERR_NOMEM (nothing
// handed out).
int FACETQuadNumberVertices(QuadNode* root, int* count, ElemArray** uv);

// ---- Cells ----
// 0, *type the mask of sides touching exactly two leaves (bit 0 south .. bit 3 west) and middle[d] the vertex id
// at the middle of each such side (-1 elsewhere); KRT_ERR_ARG for a null or non-leaf cell or a side touching
// more than two leaves, KRT_ERR_NOMEM.
int FACETQuadCellType(const QuadNode* leaf, int* type, int middle[4]);
// 0 and the rounded (u, v, 0) of the middle vertex of a side touching exactly two leaves; KRT_ERR_ARG otherwise.
int FACETQuadSideMidPoint(int side, const QuadNode* leaf, Point3* out);
// 0 with the leaf's fan appended to the index array and *count its triangles; the cell type's failure.
int FACETQuadCellTriangles(const QuadNode* leaf, int* count, ElemArray* indices);
// 0, *count and *indices the triangles of every leaf in leaf order; KRT_ERR_ARG without a root, KRT_ERR_NOMEM.
int FACETQuadTriangles(const QuadNode* root, int* count, ElemArray** indices);

// ---- Meshes ----
// 0 and *out the balanced, numbered tree's mesh, each vertex the surface at its (u, v) (snapped onto the domain
// and evaluated again when the first evaluation fails); KRT_ERR_ARG without the NLib surface or the tree, the
// snap's or the mesh layer's failure, KRT_ERR_NOMEM. The tree stays the caller's, balanced and numbered.
int FACETMeshUntrimmedQuadtree(const wchar_t* name, const KdrSurface* surface, QuadNode* root, Mesh** out);
// 0 and *out the mesh of the triangles (three vertex ids each) over the vertexCount (u, v) pairs, each vertex the
// surface at its pair, evaluated as FACETMeshUntrimmedQuadtree does; KRT_ERR_ARG without the NLib surface, the snap's
// or the mesh layer's failure, KRT_ERR_NOMEM.
int FACETMeshFromUv(const wchar_t* name, const KdrSurface* surface, const ElemArray* uv, int vertexCount,
                    const ElemArray* indices, Mesh** out);
// 0 and *out "BFMesh": two triangles per leaf through its SW, SE, NE and NE, NW, SW corners, finalised, without
// crack stitching; 0 and nothing for no tree; KRT_ERR_ARG without the NLib surface; the mesh layer's failure.
int FACETBruteForceMesh(const KdrSurface* surface, const QuadNode* root, Mesh** out);
