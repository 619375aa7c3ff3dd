#pragma once
// The kernel's spatial index record. As an entity grid it lays square cells
// over a part's box, each cell listing the mesh entities that touch it; as a
// point hash it holds N buckets whose first list collects pointers to points
// that coincide within 1e-6 per axis. Lists hold pointers and own nothing
// they point to.

#include <cstdint>

#include "kernel/foundation/chunk_array.h"
#include "kernel/foundation/types.h"
#include "kernel/foundation/mesh_vertex.h"

struct PartGeom;

// Kind bits of the entity lists a grid's cells carry.
enum GridKind : int32_t {
    GRID_VERTICES = 0x1,            // mesh vertices (a point hash: the bucket's points)
    GRID_EDGES = 0x10,              // mesh edges
    GRID_TRIANGLES = 0x100,         // mesh triangles
    GRID_TRI_OFFSETS = 0x1000,      // triangle offsets of the tool offsets
    GRID_EDGE_OFFSETS = 0x10000,    // edge offsets of the tool offsets
    GRID_VERTEX_OFFSETS = 0x100000, // vertex offsets of the tool offsets
};

// Number of entity lists of a cell.
constexpr int GRID_LIST_COUNT = 6;

// One cell (or bucket): one list per GridKind, in the order of the kind bits; null until used.
struct GridCell {
    ChunkPtrArray* lists[GRID_LIST_COUNT]; // owned by the grid; the entities listed are not
};

// An entity grid over a part, or a point hash (kinds 0, part null, nx = ny = 0).
struct SpatialGrid {
    int32_t stamp;     // change stamp from KRTNextId
    int32_t kinds;     // GridKind bits the cells carry; 0 for a point hash
    PartGeom* part;    // the indexed part (not owned); null for a point hash
    double cell;       // edge length of a square cell
    double xmin, xmax; // x range covered by the cells
    double ymin, ymax; // y range covered by the cells
    double zmin, zmax; // z range of the accepted entities
    int32_t nx;        // cells along x; 0 for a point hash
    int32_t ny;        // cells along y; 0 for a point hash
    GridCell* cells;   // owned: nx x ny cells, cell (i, j) at i x ny + j; for a point hash its buckets
    int32_t ncells;    // cells in the cell array (nx x ny, or the bucket count); the free walks this many
};

// One entity a grid query met, as a hit list (an ElemArray of GridHit) records it. A vertex, edge or triangle
// is the mesh record; an offset is the tool-offset record, which begins with a pointer to the mesh record it
// was built on.
struct GridHit {
    double reserved0; // 0 as the segment query writes it
    int32_t kind;     // GridKind bit of the entity
    void* entity;     // borrowed: the entity
    double reserved1; // 0 as the segment query writes it
};

// Bucket count both users of the point hash pass.
constexpr int SGRID_HASH_BUCKETS = 81397;

// ---- Point hash ----
// 0 and a new empty point hash of `buckets` buckets in *out (set only on success); KRT_ERR_ARG for buckets < 1; KRT_ERR_NOMEM.
int SGRIDCreateHash(int buckets, SpatialGrid** out);
// 0 and *found = the entry of the point's bucket within 1e-6 per axis, or a new entry table[*count] (count raised); KRT_ERR_ARG for a missing argument or a bucket count the hash was not made with; a list failure's status.
int SGRIDFindOrAddPoint(SpatialGrid* hash, int buckets, MeshVertex* table, int* count, const Point3* point,
                        MeshVertex** found);
// 0 and *found the first entry of the list within 1e-6 of the point per axis, else a new entry table[*count]
// holding the point, appended to the list (made with blockSize when null) and counted; a list failure's status.
int SGRIDFindOrAddInList(ChunkPtrArray** list, int blockSize, MeshVertex* table, int* count, const Point3* point,
                         MeshVertex** found);
// Bucket index 0..buckets-1 of the point from its single-precision bit patterns (-0 and +0 alike); 0 for no buckets.
unsigned SGRIDHashPoint(unsigned buckets, const Point3* point);

// ---- Freeing ----
// Frees every cell list, the cell array and the record, and nulls *grid; nothing for a null address or record.
void SGRIDFree(SpatialGrid** grid);
