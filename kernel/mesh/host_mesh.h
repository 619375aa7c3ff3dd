#pragma once
// Host meshes (geometry-library ON_Mesh) turned into kernel meshes with
// shared vertices.
//
// Every host face becomes one triangle, a quad two: it is split along its
// shorter diagonal (A-C on a tie). Corners within 1e-6 per axis are welded
// into one vertex; a triangle that loses a corner to the weld is dropped when
// the mesh is built. Meshes of more than 2500 triangles weld through a point
// hash, smaller ones by a linear search.
//
// A face index outside the host's vertex list makes the whole mesh unreadable
// (KRT_ERR_ARG): a mesh read from a file may carry one, and reading past the
// list would invent geometry.

#include <cstdint>

#include "kernel/foundation/mesh_vertex.h"
#include "kernel/mesh/mesh.h"

class ON_Mesh;

// Triangles the host mesh unfolds into: its triangles plus two per quad.
int ONCONVMeshTriangleCount(const ON_Mesh& hostMesh);

// 0 with three vertices per triangle written into table (coordinates only, in face order) and *count the number
// written; the caller provides room for 3 x ONCONVMeshTriangleCount records. KRT_ERR_EMPTY for a missing host
// mesh, KRT_ERR_ARG for a missing table or count, or a face index outside the vertex list (nothing counted).
int ONCONVMeshToVertexTriples(const ON_Mesh* hostMesh, MeshVertex* table, int32_t* count);

// 0 and *out a new mesh named `name` from the host mesh, its vertices welded and a fresh stamp;
// KRT_ERR_EMPTY for a missing host mesh, KRT_ERR_ARG for a missing out or a face index outside the vertex list,
// KRT_ERR_NOMEM, or a kernel call's status (out untouched on failure).
int ONCONVMeshFromONMesh(const wchar_t* name, const ON_Mesh* hostMesh, Mesh** out);
