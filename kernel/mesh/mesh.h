#pragma once
// The kernel's triangle mesh with full edge topology. Every vertex lists the
// edges that meet at it, every edge knows its two end vertices and up to two
// triangles, every triangle knows its three edges and carries a unit normal.
// The three entity kinds live in three contiguous arrays and refer to each
// other by direct pointers into them; the vertices' edge lists are runs of
// one shared pool of edge pointers (a list that outgrows its run moves to a
// block the vertex owns).
//
// A triangle's corners are read only through MESHGetTriangleVertices
// (mesh_finalize.h): edge0 and edge1 share one vertex, and the corners are
// the other end of edge0, the shared vertex, the other end of edge1; edge2
// joins the first and the third. An edge's tri0 is filled before its tri1.
// Records are never removed in place: merged vertices, dropped edges and
// degenerate triangles are only flagged until a compaction (mesh_compact.h).
//
// A mesh built triangle by triangle: MESHCreate with the expected triangle
// count, MESHAddTriangle per triangle (three new vertices and three new edges
// each), then MESHFinalize, which merges the coincident vertices, links the
// shared edges and computes normals and box.

#include <cstdint>

#include "kernel/foundation/mesh_vertex.h"
#include "kernel/foundation/types.h"

struct MeshTriangle;
struct MeshOffsets;    // tool offsets of a mesh (mesh_offsets.h)
struct NlibFace;       // the face a mesh was faceted from (kernel/curves/nlib_records.h)
struct HostMeshSource; // the host-source record the model database attaches

// Flag bits of the three entity records.
enum MeshFlags : uint32_t {
    MESH_VERTEX_DELETED = 0x1,       // vertex: merged into another or dropped; stays until compaction
    MESH_EDGE_DELETED = 0x1,         // edge: collapsed or absorbed by a duplicate
    MESH_TRIANGLE_FLAGGED = 0x1,     // triangle: degenerate or deleted; every traversal skips it
    MESH_MARK = 0x2,                 // any entity: scratch mark of grid queries and chaining
    MESH_VERTEX_HAS_OFFSET = 0x4,    // vertex: received a tool offset
    MESH_VERTEX_OWNS_LIST = 0x8,     // vertex: edgelist is a block of its own, freed with the vertex
    MESH_EDGE_HAS_OFFSET = 0x8,      // edge: received a tool offset
    MESH_TRIANGLE_OFFSET_MARK = 0x4, // triangle: a grid query hit the tool offset built on it
    MESH_OFFSET_MARK = 0x10,         // edge or vertex: a grid query hit the tool offset built on it
    MESH_EDGE_ONE_SIDED = 0x20,      // edge: both its faces lie on the same side of it in plan
};

// Characters a mesh name holds (without the terminator); longer names are cut.
constexpr int MESH_NAME_CHARS = 128;
// Triangles MESHCreate reserves when given no capacity or a capacity of 0.
constexpr int MESH_DEFAULT_CAPACITY = 10000;
// Pool slots MESHCreate reserves per vertex.
constexpr int MESH_CREATE_STRIDE = 8;

// An edge: its two end vertices and up to two triangles.
struct MeshEdge {
    MeshVertex* vert0;   // first end; a record of the mesh's vertex array
    MeshVertex* vert1;   // second end
    MeshTriangle* tri0;  // first adjacent triangle; null when none
    MeshTriangle* tri1;  // second adjacent triangle; null when none (always null while tri0 is)
    uint16_t visitstamp; // visit mark (reset to 1)
    uint32_t flags;      // MESH_EDGE_DELETED, MESH_MARK, MESH_EDGE_HAS_OFFSET, MESH_OFFSET_MARK, MESH_EDGE_ONE_SIDED
};

// A triangle: three edges and a unit normal.
struct MeshTriangle {
    MeshEdge* edge0;     // shares one vertex with edge1
    MeshEdge* edge1;     // shares one vertex with edge0
    MeshEdge* edge2;     // joins the first and the third corner
    Point3 normal;       // unit normal of (p1 - p0) x (p2 - p1), corners in order
    uint16_t visitstamp; // visit mark (reset to 1)
    uint32_t flags;      // MESH_TRIANGLE_FLAGGED, MESH_MARK, MESH_TRIANGLE_OFFSET_MARK
};

// The mesh record, allocated zero-filled. The arrays' capacities are not
// kept: a mesh from MESHCreate has room for the triangle count it was made
// for, every other constructor sizes its arrays exactly to the counts.
struct Mesh {
    int32_t stamp;                     // change stamp from KRTNextId, renewed by every change of geometry
    wchar_t name[MESH_NAME_CHARS + 1]; // zero-terminated name
    int32_t units;                     // UnitCode of the coordinates; 0 when not set
    MeshVertex* vertices;              // owned: the vertex records
    int32_t vertexcount;               // vertex records in use, deleted ones included
    MeshEdge* edges;                   // owned: the edge records
    int32_t edgecount;                 // edge records in use, deleted ones included
    MeshTriangle* triangles;           // owned: the triangle records
    int32_t trianglecount;             // triangle records in use, flagged ones included
    MeshEdge** edgepool;               // owned: the slots vertex edge lists are carved from
    int32_t edgepoolused;              // slots handed out by MESHAddTriangle (other constructors set their own)
    int32_t edgepoolsize;              // slots allocated in edgepool
    int32_t edgestride;                // slots each vertex MESHAddTriangle makes receives (8, or 1 when packed)
    MeshOffsets* offsets;              // owned: tool offsets; null when none
    NlibFace* face;                    // borrowed: the face the mesh was faceted from
    Box box;                           // bounding box
    int32_t visitstamp;                // mesh-level visit mark (reset to 1)
    HostMeshSource* source;            // borrowed: the model database's host-source record
};

// ---- Triangles of an edge ----
// An edge's triangles are counted as 2 when both slots are set, 1 when either is, and visited from tri0 on.
inline int MESHEdgeTriangleCount(const MeshEdge* edge)
{
    return edge->tri0 && edge->tri1 ? 2 : (edge->tri0 || edge->tri1 ? 1 : 0);
}
// Slot k (0: tri0, 1: tri1) of the edge.
inline MeshTriangle* MESHEdgeTriangle(const MeshEdge* edge, int k) { return k == 0 ? edge->tri0 : edge->tri1; }
// 1 when the triangle is set and not flagged.
inline int MESHIsLiveTriangle(const MeshTriangle* triangle)
{
    return triangle && !(triangle->flags & MESH_TRIANGLE_FLAGGED) ? 1 : 0;
}

// ---- Life cycle (mesh.cpp) ----
// 0 and *out a new empty mesh with room for *capacity triangles (10000 for a null pointer or 0), 3 vertices and
// 3 edges per triangle and 32 pool slots per triangle; KRT_ERR_ARG for a negative capacity or a null out;
// KRT_ERR_NOMEM, also for a capacity whose sizes pass int32 (out untouched).
int MESHCreate(const wchar_t* name, const int32_t* capacity, Mesh** out);
// 0: three new vertices at the points rounded through single precision, three new edges and a triangle with
// the given normal; the box widened. The caller guarantees room for one more triangle.
int MESHAddTriangle(const Point3 points[3], const Point3* normal, Mesh* mesh);
// MESHAddTriangle, first doubling *capacity and every array when the mesh is full; KRT_ERR_ARG for a null or
// negative capacity; KRT_ERR_NOMEM with the mesh unchanged.
int MESHAddTriangleGrow(const Point3 points[3], const Point3* normal, int32_t* capacity, Mesh* mesh);
// 0 and *out a copy with arrays sized to the counts and vertex lists packed from slot 0 in vertex order;
// KRT_ERR_ARG for a missing source or one without triangles, edges or vertices; KRT_ERR_NOMEM (out untouched).
int MESHCopy(const Mesh* source, Mesh** out);
// Frees the owned lists, arrays, pool and tool offsets, then the record, and nulls *mesh; 0 (also for a null
// mesh); KRT_ERR_EMPTY for a null address.
int MESHFree(Mesh** mesh);
// Empties the mesh: owned lists freed, records and pool zeroed, counts, edgepoolused and stamp 0; name, units,
// stride, box and allocations stay. Nothing for null.
void MESHReset(Mesh* mesh);
// 0 and the box; KRT_ERR_ARG without a mesh or box.
int MESHGetBox(const Mesh* mesh, Box* box);
// 0, negating the z of every normal (flagged triangles included) whose z is negative; KRT_ERR_EMPTY without a mesh.
int MESHFlipNormalsUp(Mesh* mesh);

// ---- Vertex edge lists, shared by the vertex merges (mesh.cpp) ----
// Entries a list of a vertex's own has room for at a given count: the count rounded up to a power of two, at
// least 16. Every owned list keeps at least this room (a compaction that shortens it keeps its block), so that
// an append needs no record of the block's size and a list grows by doubling.
int MESHOwnedListRoom(int count);
// 1 when every vertex not owning its list holds run k x edgestride of the pool, as MESHAddTriangle hands them
// out: only then may a list grow in place up to edgestride entries.
int MESHHasStrideRuns(const Mesh* mesh);
// 0 and the edge appended to the vertex's list: in place while the list lies in a stride run with room, else
// in a block of the vertex's own (MESH_VERTEX_OWNS_LIST, grown by SGRIDAppendVertexEdge); KRT_ERR_NOMEM with the
// list unchanged.
int MESHAppendVertexEdge(Mesh* mesh, MeshVertex* vertex, MeshEdge* edge, int strideRuns);
// 0 with every edge of `from` re-pointed from it to the keeper and appended to the keeper's list, then `from`
// flagged deleted (it keeps its list); KRT_ERR_NOMEM at once, the edge being moved then naming the keeper
// without being in its list.
int MESHMergeVertexInto(Mesh* mesh, MeshVertex* keeper, MeshVertex* from, int strideRuns);
