#pragma once
// The vertex record of a triangle mesh. The point hash and the spatial grid
// keep pointers to vertices of a caller's table; the mesh module owns them.

#include <cstdint>

struct MeshEdge;

// One vertex of a mesh: its position, the edges meeting at it, a visit mark and flags.
struct MeshVertex {
    double x, y, z;        // position
    MeshEdge** edgelist;   // edges meeting here (the mesh owns them); the array: pool slots or a block of its own
    int32_t edgelistcount; // entries in edgelist
    uint16_t visitstamp;   // visit mark of traversals (reset to 1); a grid merge keeps a list position here
    uint32_t flags;        // vertex flag bits
};
