#pragma once
// Topology from an edge table: the triangles of an indexed face list are
// collected into a table keyed by vertex pair, and the mesh is then built in
// one pass from the vertex records, the table and the triangle count, every
// edge shared exactly as the table says.
//
// Numbering: the table functions take 1-based vertex numbers whose sign is
// ignored (-3 stands for vertex 3) and store 0-based indices; triangle numbers
// are 1-based (triangle t is record t - 1 of the mesh), and a `second` of 0
// means the edge has one triangle. Entries are appended in the order their
// edges are first met and never removed; a third triangle on an edge replaces
// the second. The caller owns the table and gives its capacity: the add
// functions never write past it.
//
// Calling order: MESHEdgeTableAddTriangle per triangle (1, 2, ...),
// optionally MESHEdgeTableCheck, then MESHBuildFromEdgeTable. A built mesh is
// packed (edgestride 1, each vertex's list its own run of the pool); its
// normals take their sign from the edge numbering (edge0 from `lo` to `hi`),
// not from the winding of the input faces.

#include <cstdint>

#include "kernel/foundation/mesh_vertex.h"
#include "kernel/foundation/types.h"
#include "kernel/mesh/part.h"

// One edge of the table (four int32 in this order).
struct MeshEdgeEntry {
    int32_t lo;     // the smaller vertex index (0-based)
    int32_t hi;     // the larger vertex index (0-based)
    int32_t first;  // number of the first triangle on the edge (1-based)
    int32_t second; // number of the second triangle (1-based); 0 when the edge has one
};

// ---- Degenerate triangles ----
// 1 when two of the three points coincide within 1e-14 per coordinate (p0 p1, p1 p2, p2 p0).
int MESHIsDegenerateTriangle(const Point3* p0, const Point3* p1, const Point3* p2);
// MESHIsDegenerateTriangle on copies of the points.
int MESHIsDegenerateTrianglePts(Point3 p0, Point3 p1, Point3 p2);

// ---- Collecting the table ----
// 0 and the edges (a, b), (b, c), (c, a) added for triangle t; nothing when two numbers are equal (signs
// compared); KRT_ERR_ARG for a null table or count; KRT_ERR_NOMEM when the new entries do not fit the capacity
// (the table then unchanged).
int MESHEdgeTableAddTriangle(int a, int b, int c, int t, MeshEdgeEntry* table, int capacity, int* count);
// 0 and the edge (a, b) entered for triangle t: a found entry gets `second` = t, a new one is appended;
// KRT_ERR_ARG for a null table or count; KRT_ERR_NOMEM when a new entry does not fit the capacity.
int MESHEdgeTableAdd(int a, int b, int t, MeshEdgeEntry* table, int capacity, int* count);

// ---- Building ----
// 0 and a new mesh of n vertices, m edges and k triangles handed to the part; the mesh takes the caller's vertex
// array (allocated with malloc, its lists rewritten). KRT_ERR_ARG for null arguments, counts not positive, a vertex
// index outside 0..n-1 or a triangle number outside 1..k; KRT_ERR_EDGE_COUNT when a triangle has other than three
// edges; KRT_ERR_NOMEM; PARTAddMesh's status. On every failure nothing of the new mesh survives and the vertex
// array stays the caller's (untouched by the checks and allocations; lists cleared after a failed hand-over).
int MESHBuildFromEdgeTable(int n, int m, int k, MeshVertex* vertices, const MeshEdgeEntry* table, PartGeom* part);

// ---- Checks ----
// 0 when every triangle number up to the largest in the table counts exactly three edges; KRT_ERR_EDGE_COUNT
// otherwise; KRT_ERR_EMPTY without a table; KRT_ERR_ARG for a negative count or triangle number; KRT_ERR_NOMEM.
int MESHEdgeTableCheck(int m, const MeshEdgeEntry* table);
// 0 and the table with its triangle edge counts written as text to the file; KRT_ERR_EMPTY without a name or
// table; KRT_ERR_ARG for an empty name, a negative count or triangle number; KRT_ERR_OPEN when the file cannot be
// opened; KRT_ERR_NOMEM; KRT_ERR_WRITE_TEXT when a write fails. Written as KRTWriteFile writes: a failure leaves
// a file as it was.
int MESHEdgeTableDump(const wchar_t* fileName, int m, const MeshEdgeEntry* table);
