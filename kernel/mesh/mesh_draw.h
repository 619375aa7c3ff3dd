#pragma once
// Display of a mesh without knowledge of its layout: traversals that hand
// the live entities of a mesh to a caller's function, direct drawing of
// sharp edges, silhouette edges seen from above and hit-list vertices
// through the view primitives, picks of the feature vertex or edge nearest
// to a window point, and two diagnostics.
//
// A live edge is one not deleted, a live triangle one not flagged; arrays are
// walked from index 0 and what is not live is skipped. A triangle whose
// corners cannot be found is skipped by the triangle traversals. Callbacks
// receive pointers into the mesh's own records, valid during the call only;
// a vertex record begins with x, y, z and may be read as a Point3.
//
// Picks compare window coordinates, integers given by a projection of a mesh
// point; the named entry points project through VIEWProjectPoint, the ...With
// forms through the caller's projection of the view being picked in.

#include "kernel/foundation/array.h"
#include "kernel/foundation/types.h"
#include "kernel/mesh/mesh.h"

// An edge's vert0 and vert1 records.
typedef void (*MeshEdgeCallback)(const MeshVertex* first, const MeshVertex* second);
// A vertex record.
typedef void (*MeshVertexCallback)(const MeshVertex* vertex);
// A triangle's corners in order and its normal.
typedef void (*MeshTriangleCallback)(const MeshVertex* a, const MeshVertex* b, const MeshVertex* c,
                                     const Point3* normal);
// A triangle's corners in order, each followed by its shading normal.
typedef void (*MeshShadedTriangleCallback)(const MeshVertex* a, const Point3* na, const MeshVertex* b, const Point3* nb,
                                           const MeshVertex* c, const Point3* nc);
// Window coordinates of a point.
typedef void (*MeshWindowProjectFn)(const Point3* point, int* windowX, int* windowY);

// Window distance from which no vertex is picked.
constexpr int MESHDRAW_PICK_LIMIT = 10000;
// Sharp edges are those whose triangle normals meet at a dot product below this.
constexpr double MESHDRAW_SHARP_DOT = 0.85;

// ---- Traversals (nothing for a missing mesh or callback) ----
// The callback once per live feature edge (MESHIsFeatureEdge), in array order.
void MESHDRAWForEachFeatureEdge(const Mesh* mesh, MeshEdgeCallback callback);
// The callback once per live edge.
void MESHDRAWForEachEdge(const Mesh* mesh, MeshEdgeCallback callback);
// The callback once per feature vertex (MESHIsFeatureVertex).
void MESHDRAWForEachFeatureVertex(const Mesh* mesh, MeshVertexCallback callback);
// The callback once per live triangle with its stored normal.
void MESHDRAWForEachTriangle(const Mesh* mesh, MeshTriangleCallback callback);
// The callback once per live triangle with each corner's shading normal (MESHGetVertexNormal), which keeps a
// crease sharper than its limit visible.
void MESHDRAWForEachShadedTriangle(const Mesh* mesh, MeshShadedTriangleCallback callback);

// ---- Direct drawing (VIEWDrawLine, VIEWDrawPoint in the current colour) ----
// 0 with every live edge drawn that has a single triangle or whose triangle normals meet at a dot product below
// MESHDRAW_SHARP_DOT; KRT_ERR_EMPTY without a mesh or edges.
int MESHDRAWSharpEdges(const Mesh* mesh);
// 0 with every live edge drawn that has a single triangle, or joins a triangle facing down or sideways to one
// facing up across a convex fold (MESHIsConvexEdge); KRT_ERR_EMPTY without a mesh or edges.
int MESHDRAWSilhouetteEdges(const Mesh* mesh);
// 0 with the vertex of every vertex entry (GridHit kind GRID_VERTICES) of the grid hit list drawn as a point;
// nothing for a missing list.
int MESHDRAWHitVertices(const ElemArray* hits);

// ---- Picks ----
// The feature vertex nearest to (x, y) by the larger of the window distances along x and y, the first of
// equals; *out its position, untouched when none lies nearer than MESHDRAW_PICK_LIMIT.
void MESHDRAWPickFeatureVertex(const Mesh* mesh, int x, int y, Point3* out);
void MESHDRAWPickFeatureVertexWith(MeshWindowProjectFn project, const Mesh* mesh, int x, int y, Point3* out);
// The feature edge with the end nearest to (x, y) in the window, and that end; the earlier on ties (lower edge,
// vert0 before vert1); both null without feature edges.
void MESHDRAWPickFeatureEdgeEnd(const Mesh* mesh, int x, int y, MeshEdge** edge, MeshVertex** vertex);
void MESHDRAWPickFeatureEdgeEndWith(MeshWindowProjectFn project, const Mesh* mesh, int x, int y, MeshEdge** edge,
                                    MeshVertex** vertex);
// The feature edge whose window segment passes nearest to (x, y), the earlier on ties; *edge untouched when no
// edge lies nearer than 1e11.
void MESHDRAWPickFeatureEdge(int x, int y, const Mesh* mesh, MeshEdge** edge);
void MESHDRAWPickFeatureEdgeWith(MeshWindowProjectFn project, int x, int y, const Mesh* mesh, MeshEdge** edge);

// ---- Pick steps: the nearest candidate of one mesh strictly nearer than the running best, which then takes its
// distance, so that a search over several meshes carries its best from mesh to mesh; null when none is nearer ----
// Feature vertex by the larger of the window distances along x and y; *limit a window distance.
const MeshVertex* MESHDRAWNearestFeatureVertex(MeshWindowProjectFn project, const Mesh* mesh, int x, int y,
                                               long long* limit);
// Feature edge with the end nearest to (x, y) (vert0 tried before vert1), that end in *end when not null; *best a
// squared window distance.
MeshEdge* MESHDRAWNearestFeatureEdgeEnd(MeshWindowProjectFn project, const Mesh* mesh, int x, int y, double* best,
                                        MeshVertex** end);
// Feature edge whose window segment passes nearest to (x, y); *best a window distance.
MeshEdge* MESHDRAWNearestFeatureEdge(MeshWindowProjectFn project, const Mesh* mesh, int x, int y, double* best);
// ---- Diagnostics ----
// 0 with the three edges of every live triangle handed to DBGDRAWEdge; KRT_ERR_EMPTY without a mesh or triangles.
int MESHDRAWDebugTriangles(const Mesh* mesh);
// For every edge between two triangles whose normals meet at a feature angle: "Ha" on standard output for each
// of its triangles whose normal is not of unit length (within 1e-6), and the edge to DBGDRAWEdge once for each
// triangle that does not list it.
void MESHDRAWCheckNormals(const Mesh* mesh);
