#pragma once
// Meshes from vertex-index triples, and back. The constructors build a
// complete mesh with shared edges and edge-to-triangle links straight from
// the triples, without merging vertices: two vertices at one position stay
// two, and triangles meeting only through such copies share no edge.
//
// In a mesh built here every vertex lists exactly the edges ending at it, in
// order of creation, packed into the pool (edgestride 1, edgepoolsize twice
// the edge count); an edge is shared by every triangle using its two vertex
// indices either way round and keeps the direction its first triangle gave
// it; triangles are the triples with three distinct indices, in input order,
// and edges follow in order of first use. An edge met by a third triangle
// keeps its first two links (MESHValidate reports it).
//
// Point arrays are ElemArrays whose elements begin with x, y, z as doubles
// (wider elements are read for their first 24 bytes); index arrays are
// ElemArrays whose elements begin with an int32 index. Only the first
// (count / 3) x 3 indices are read.

#include <cstdint>

#include "kernel/foundation/array.h"
#include "kernel/mesh/mesh.h"

// ---- Constructors ----
// 0 and *out a mesh over copies of the points; KRT_ERR_ARG for a missing or empty array, an index outside the
// points or no triple of three distinct indices; KRT_ERR_NOMEM; the normals' status (out untouched).
int MESHCreateFromArrays(const wchar_t* name, const ElemArray* points, const ElemArray* indices, Mesh** out);
// As MESHCreateFromArrays over the caller's table of vertexCount vertices (coordinates set), which the mesh
// takes over (*table nulled) once the arguments are checked: on KRT_ERR_ARG the table stays the caller's, on a
// later failure it is freed with the mesh.
int MESHCreateFromVertexTable(const wchar_t* name, const ElemArray* indices, int vertexCount, MeshVertex** table,
                              Mesh** out);

// ---- Steps of the constructors ----
// The edge between a and b either way round, found in a's list, else in b's; null when there is none.
MeshEdge* MESHFindEdge(const MeshVertex* a, const MeshVertex* b);
// 0 with the triangle of vertices a, b, c added: edges (a, b), (b, c), (c, a) found or made and linked; the
// caller guarantees room in the arrays and lists; KRT_ERR_ARG without a mesh or for an index outside it.
int MESHAddIndexedTriangle(int a, int b, int c, Mesh* mesh);

// ---- Exporters ----
// 0 with the arrays cleared, then one point per vertex record (deleted ones included) and the vertex positions
// of every unflagged triangle's corners in order; KRT_ERR_ARG for a missing mesh or array or elements too small
// (arrays untouched); a corner lookup's status (what was appended stays).
int MESHExportToArrays(const Mesh* mesh, ElemArray* points, ElemArray* indices);
// 0 and two new buffers the caller frees: x, y, z of vertex i at 3i.., and per triangle slot the positions of
// its corners (0, 0, 0 for a flagged one); KRT_ERR_ARG for a missing mesh or output; KRT_ERR_NOMEM; a corner
// lookup's status (nothing handed out).
int MESHExportToBuffers(const Mesh* mesh, double** points, int32_t** indices);
