#pragma once
// A mesh's tool offsets for one cutter: for every triangle an offset vector,
// for every convex edge the plan rectangle the cutter sweeps along it, for
// every vertex the plan disc of the cutter around it. The records sit inside
// chunk arrays, whose element addresses stay fixed, so that grid lists can
// point into them; freeing the offsets invalidates such lists. Each offset
// record begins with a pointer to the mesh entity it was built on.

#include <cstdint>

#include "kernel/foundation/chunk_array.h"
#include "kernel/foundation/types.h"
#include "kernel/mesh/mesh.h"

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

// ---- Freeing ----
// Frees the three arrays and the record and nulls *offsets; nothing for a null address or record.
void MOFFFree(MeshOffsets** offsets);
