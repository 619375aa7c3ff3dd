#pragma once
// Binary records of meshes and parts, written and read through the kernel
// stream switch (fio.h), so that a record stands in a plain file or inside a
// host archive; and four small file checks.
//
// A record carries no version mark: the caller passes the version of the
// enclosing file, which picks the mesh form. Layouts (little-endian, packed;
// int32, float32, float64; names as 129 UTF-16 units, at most 128 of text
// then zeros):
//
//   Mesh, full forms 2.5 and 2.54: name, int32 units, V, E, T; V vertex
//   entries (2.5: x, y, z float64; 2.54: float32; then int32 edge-list count
//   and uint32 flags); int32 S, the sum of the edge-list counts; S int32 edge
//   positions, vertex by vertex; E edge entries (int32 vert0, vert1, number of
//   set triangle links, tri0, tri1 with -1 for none, uint32 flags); T triangle
//   entries (int32 edge0, edge1, edge2, float64 normal, uint32 flags). Every
//   record is stored, deleted and flagged ones included.
//   Mesh, current form (file versions 3, 4 and 5 on): name, int32 units, V, T;
//   V vertices as float32 x, y, z (the whole table); T triples of int32 vertex
//   positions, one per unflagged triangle, corners in MESHGetTriangleVertices
//   order. The reader rebuilds edges and normals with MESHCreateFromVertexTable.
//   Part: int32 mesh count N, name, int32 units, int32 type, then N mesh
//   records in the form the version picks. The versioned form ends after N
//   when N is 0; the 2.5 form always carries name, units and type.
//
// Versions, compared exactly: 3, 4 and 5 on the current form; 2.54 and 2.5
// their own forms; below 2.5 the 2.5 form for reading and none for writing;
// any other none. Where the form is none no mesh record is written or read;
// a part writer refuses such a version (KRT_ERR_ARG, nothing written) while
// the part has meshes, as no reader could read its records back.
//
// Readers trust nothing: a count that is negative or more than the rest of
// the stream can hold, a position outside its table, an edge-list total below
// what the vertices' counts need, or a current-form vertex position outside
// V give KRT_ERR_READ before anything is allocated for them; edge positions
// of a vertex list that lie outside the edge table are dropped and the list
// shortened. A reader hands out its record only on success and frees
// everything it made on failure. A short read gives KRT_ERR_READ, a short
// write or failed seek KRT_ERR_WRITE.
//
// Sources: mesh_io.cpp (mesh records, element entries, file checks),
// part_io.cpp (part records).

#include <cstdint>

#include "kernel/foundation/array.h"
#include "kernel/foundation/fio.h"
#include "kernel/mesh/mesh.h"
#include "kernel/mesh/part.h"

// UTF-16 units of a stored name, the terminator included.
constexpr int MESHIO_NAME_UNITS = 129;
// Bytes of a part record's header: count, name, units, type.
constexpr int PARTIO_HEADER_BYTES = 270;

// Mesh forms the file versions pick.
enum MeshRecordForm : int {
    MESH_FORM_NONE = 0,    // no record
    MESH_FORM_V25 = 1,     // full topology, float64 vertices
    MESH_FORM_V254 = 2,    // full topology, float32 vertices
    MESH_FORM_CURRENT = 3, // vertices and index triples
};

// The form a file version picks for writing (reading 0) or reading (non-zero).
int MESHIOFormOf(double version, int reading);

// ---- Mesh records (mesh_io.cpp) ----
// 0; KRT_ERR_ARG without a mesh; KRT_ERR_WRITE; a corner lookup's status (the placeholder counts stay).
int MESHIOWriteMesh(FioHandle handle, const Mesh* mesh);
// 0 and *out a new mesh; 0 and *out null for a record without triangles; KRT_ERR_READ; KRT_ERR_NOMEM;
// MESHCreateFromVertexTable's status (KRT_ERR_ARG for triangles over no vertices).
int MESHIOReadMesh(FioHandle handle, Mesh** out);
// 0; KRT_ERR_ARG without a mesh; KRT_ERR_WRITE.
int MESHIOWriteMeshV25(FioHandle handle, const Mesh* mesh);
int MESHIOWriteMeshV254(FioHandle handle, const Mesh* mesh);
// 0 and *out a new mesh with tables of exactly V, E, T records and a pool of S slots (edgepoolused,
// edgepoolsize and edgestride S), the stored normals, the box of the live vertices, a new stamp and visit
// stamps 0; KRT_ERR_ARG for a count of 0; KRT_ERR_READ; KRT_ERR_NOMEM.
int MESHIOReadMeshV25(FioHandle handle, Mesh** out);
int MESHIOReadMeshV254(FioHandle handle, Mesh** out);

// ---- Entries of the mesh records (mesh_io.cpp) ----
// One entry each, positions taken against the mesh's tables (-1 for a missing link); 0 or KRT_ERR_WRITE.
int MESHIOWriteVertexV25(FioHandle handle, const Mesh* mesh, const MeshVertex* vertex);
int MESHIOWriteVertexV254(FioHandle handle, const Mesh* mesh, const MeshVertex* vertex);
int MESHIOWriteEdge(FioHandle handle, const Mesh* mesh, const MeshEdge* edge);
int MESHIOWriteTriangle(FioHandle handle, const Mesh* mesh, const MeshTriangle* triangle);
// The triangle's three vertex positions in corner order; 0, KRT_ERR_WRITE or the corner lookup's status.
int MESHIOWriteIndexTriple(FioHandle handle, const Mesh* mesh, const MeshTriangle* triangle);
// One entry each into the record to fill; positions become links into the mesh's tables (vertex entries: the
// edge-list count, a negative one refused; edges and triangles: KRT_ERR_READ for a position outside its
// table). 0 or KRT_ERR_READ.
int MESHIOReadVertexV25(FioHandle handle, Mesh* mesh, MeshVertex* vertex);
int MESHIOReadVertexV254(FioHandle handle, Mesh* mesh, MeshVertex* vertex);
int MESHIOReadEdge(FioHandle handle, Mesh* mesh, MeshEdge* edge);
int MESHIOReadTriangle(FioHandle handle, Mesh* mesh, MeshTriangle* triangle);
// Three int32 values appended to the array of int32; 0, KRT_ERR_READ or the append's status.
int MESHIOReadIndexTriple(FioHandle handle, ElemArray* indices);

// ---- Part records (part_io.cpp) ----
// The versioned record: N, then (N > 0) name, units, type and the meshes. A null part or one without a mesh
// ring writes N = 0. 0; KRT_ERR_ARG for a version without a mesh form while the part has meshes (nothing
// written); a mesh writer's status.
int PARTWriteGeomFile(double version, FioHandle handle, const PartGeom* part);
// 0 and *out a new part with the stored name, units and type, the meshes read and a new stamp; 0 and *out
// untouched for N = 0; KRT_ERR_READ; a mesh reader's, PARTCreate's or PARTAddMesh's status (nothing handed out).
int PARTReadGeomFile(double version, FioHandle handle, PartGeom** out);
// The 2.5 record: N, name, units, type always (a null part: N = 0 only), meshes in the 2.5 form.
int PARTWriteGeomFileV25(FioHandle handle, const PartGeom* part);
int PARTReadGeomFileV25(FioHandle handle, PartGeom** out);
// The first PARTIO_HEADER_BYTES only; KRT_ERR_ARG without a part; KRT_ERR_WRITE.
int PARTWriteGeomHeader(FioHandle handle, const PartGeom* part);
// Overwrites the int32 at stream offset 0 and returns to the position before; 0; KRT_ERR_WRITE for a short
// write or a failed seek or position.
int PARTPatchMeshCount(FioHandle handle, int32_t value);

// ---- Files (mesh_io.cpp) ----
// 1 when the name is not empty and the file opens for reading, else 0; an empty name is not looked up.
int MESHIOFileExists(const wchar_t* fileName);
// 1 when the file opens for reading (closed at once), else 0.
int MESHIOFileReadable(const wchar_t* fileName);
// 1 when the file exists and opens for update without being truncated or changed, else 0.
int MESHIOFileWritable(const wchar_t* fileName);
// Deletes an existing file: 0, KRT_ERR_FAIL when the deletion fails; 0 when there is no such file.
int MESHIODeleteFile(const wchar_t* fileName);
