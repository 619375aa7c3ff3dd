#pragma once
// A mesh's tool offsets for one cutter: for every triangle an offset vector,
// for every convex edge the plan rectangle the cutter sweeps along it, for
// every vertex the plan disc of the cutter around it. The records sit inside
// chunk arrays, whose element addresses stay fixed, so that grid lists can
// point into them; rebuilding or freeing the offsets invalidates such lists.
// Each offset record begins with a pointer to the mesh entity it was built on.
//
// What the offsets mean for a standard cutter (tool_geometry.h):
// - a triangle's offset vector takes its first corner to the cutter's tip
//   while the cutter touches the face (the contact point for the upward
//   normal), so the moved triangle is the plane the tip runs on;
// - an edge's rectangle holds every tip position of the cutter touching the
//   edge, for normals swept from one face to the other (or to the side, for
//   an edge with one face) in steps whose chord error is the build's
//   tolerance; edges that get one carry MESH_EDGE_HAS_OFFSET;
// - a vertex's disc, centred on it with the cutter's cutting radius, holds
//   every tip position of the cutter touching the vertex; a live vertex with a
//   live edge gets one and carries MESH_VERTEX_HAS_OFFSET.
// The offsets record no cutter: the caller rebuilds them when it changes.

#include <cstdint>

#include "kernel/foundation/chunk_array.h"
#include "kernel/foundation/types.h"
#include "kernel/mesh/mesh.h"

struct MTool;    // kernel/shapes/tool.h
struct PartGeom; // part.h

// The offset of one triangle: the offset triangle is the triangle moved by `offset`.
struct TriangleOffset {
    MeshTriangle* triangle; // borrowed: the triangle of the mesh
    Point3 offset;          // the offset vector
};

// The plan rectangle swept along one edge. With p the edge's first vertex, d the unit plan direction to the
// second and n = (-d.y, d.x, 0), its corners are p + along * d + across * n for the four pairs
// (start, start), (start, end), (end, start), (end, end) of along and across, all at p's z.
struct EdgeOffset {
    MeshEdge* edge;    // borrowed: the edge of the mesh
    float alongStart;  // along d from p, first
    float alongEnd;    // along d from p, last
    float acrossStart; // across, along n, first
    float acrossEnd;   // across, along n, last
};

// The plan disc around one vertex.
struct VertexOffset {
    MeshVertex* vertex; // borrowed: the vertex of the mesh
    float centreX;      // disc centre x
    float centreY;      // disc centre y
    float radius;       // disc radius
};

// The tool offsets of a mesh, owned by the mesh (its `offsets`).
struct MeshOffsets {
    ChunkArray* triangleOffsets; // owned: TriangleOffset per triangle, in triangle order
    ChunkArray* edgeOffsets;     // owned: EdgeOffset per edge that has one, in edge order; null when none
    ChunkArray* vertexOffsets;   // owned: VertexOffset per vertex that has one, in vertex order; null when none
    int32_t stamp;               // from KRTNextId when last built completely
};

// Entities handled between two polls of the abort flag and steps of the progress control.
constexpr int MOFF_POLL_BLOCK = 50000;
// Most normals one edge's sweep takes, whatever the tolerance.
constexpr int MOFF_MAX_SWEEP = 10000;

// ---- Building ----
// 0 with every triangle, edge and vertex offset of the mesh (re)computed into *offsets (made on first use, its
// arrays cleared and refilled on later builds), the offsets and the mesh given new stamps;
// KRT_ERR_EMPTY for a null cutter or mesh; KRT_ERR_ARG for a null address, a cutter of a non-standard type, a
// cutting radius not above 0 or a tolerance outside (0, 2 x radius), nothing changed; KRT_ERR_ARG for a mesh
// without triangles (a record made by this call is freed again); KRT_ERR_ABORTED when an abort was requested,
// the offsets left as far as they got and unstamped; KRT_ERR_NOMEM; a contact computation's status.
int MOFFBuild(double tolerance, const MTool* tool, Mesh* mesh, MeshOffsets** offsets);

// ---- One entity ----
// 0 and the offset vector of the triangle: the cutter's contact point at its first corner for its upward normal,
// minus that corner; 0 and nothing for a flagged triangle or one without a normal; KRT_ERR_ARG for a missing
// argument; the corner lookup's or contact computation's status.
int MOFFComputeTriangleOffset(const MTool* tool, const MeshTriangle* triangle, Point3* offset);
// 4 and the rectangle's extents in *out (no margin of the build) when the live, convex edge gets one, sweeping
// normals in steps of `step` radians; MESH_EDGE_ONE_SIDED set on an edge whose faces lie on one side of it; 0
// otherwise (null arguments, a deleted, valley or plan-degenerate edge, no live face, a sweep of no width).
int MOFFComputeEdgeOffset(double step, const MTool* tool, MeshEdge* edge, EdgeOffset* out);
// 1 and the disc (centre the vertex's x and y, radius the cutter's cutting radius) for a live vertex with a live
// edge; 0 and nothing otherwise.
int MOFFComputeVertexOffset(const MTool* tool, const MeshVertex* vertex, double* centreX, double* centreY,
                            double* radius);
// The cutting radius: the radius, or the top radius when the taper angle is above 0; 0 for no cutter.
double MOFFCuttingRadius(const MTool* tool);

// ---- Reading ----
// The status of MESHGetTriangleVertices: on success corners[] the triangle's corners in order and moved[] the same
// plus the offset vector; KRT_ERR_ARG for a missing argument or a record without a triangle.
int MOFFGetOffsetTriangle(const TriangleOffset* offset, Point3 corners[3], Point3 moved[3]);
// 0 and the rectangle's four corners in the order of EdgeOffset; KRT_ERR_ARG for a missing argument, a record
// without an edge or an edge without plan length.
int MOFFGetEdgeOffsetCorners(const EdgeOffset* offset, Point3 corners[4]);
// Writes the memory of the part's meshes' offsets, by kind and in total, to the kernel log; nothing for null.
void MOFFLogStatistics(const PartGeom* part);

// ---- Freeing ----
// Frees the three arrays and the record and nulls *offsets; nothing for a null address or record.
void MOFFFree(MeshOffsets** offsets);
