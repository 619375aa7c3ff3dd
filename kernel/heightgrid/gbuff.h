#pragma once
// The height grid: a regular lattice of nodes in the XY plane with one
// single-precision height and one flag word per node (and, for grids sampled
// from parts, one normal per node). Node (i, j) lies at
// (xmin + i * dx, ymin + j * dy) and is entry i * ny + j of every per-node
// array: all nodes of one x column are consecutive, y varies fastest. Cell
// (i, j) is the square between nodes (i, j) and (i + 1, j + 1); a per-cell
// mark lives in the flag word of its node (i, j).

#include <cstdint>

#include "kernel/foundation/types.h"

struct MTool;         // cutter a grid was made with (machining side); never owned
struct GBuffBlockTri; // triangle record of the block triangulation

// Flag bits of the per-node flag word (all other bits are 0).
enum GBuffCellFlags : uint32_t {
    GBUFF_MARK = 0x2,          // node marked: the foreground contour tracing outlines
    GBUFF_CELLMARK = 0x4,      // the cell whose first node this is was accepted by a cell predicate
    GBUFF_OUTSIDE = 0x8,       // node outside the region being filled
    GBUFF_TOUCHED = 0x10,      // the part or the cutter reaches this node
    GBUFF_TRACESTATE = 0x1FE0, // 8-bit trace state of contour tracing, bits 5 to 12
};

// Shift of the trace state inside the flag word.
constexpr int GBUFF_TRACESTATE_SHIFT = 5;

// How a grid was made (`kind`).
enum GBuffKind : int32_t {
    GBUFF_KIND_PART_CUTTER = 0,  // a part seen through a cutter
    GBUFF_KIND_CUTTER_IMAGE = 1, // the cutter image of another grid
    GBUFF_KIND_RASTERISED = 2,   // the triangles of a part rasterised
    GBUFF_KIND_BOX = 3,          // built over a box
    GBUFF_KIND_NONE = 4,         // nothing to compute
};

// Content flags (`content`).
enum GBuffContent : int32_t {
    GBUFF_CONTENT_HEIGHTS = 0x1,      // heights present
    GBUFF_CONTENT_NORMALS = 0x10,     // normals present
    GBUFF_CONTENT_DIMENSIONS = 0x100, // dimensions only, no arrays
};

// A grid node by its indices.
struct GBuffNode {
    int i; // node index along x
    int j; // node index along y
};

// The height grid record.
struct GBuff {
    int32_t id;                // unique id from KRTNextId; also the change stamp
    int32_t kind;              // GBuffKind
    int32_t content;           // GBuffContent flags; -1 after a failed rebuild
    MTool* tool;               // cutter of kinds 0 and 1; not owned
    float* heights;            // nnodes heights; owned
    Point3* normals;           // nnodes normals when content has 0x10; owned
    double range[6];           // xmin, xmax, ymin, ymax, zmin, zmax (not Box order)
    double cell;               // cell size the grid was built with
    double dx;                 // node spacing along x
    double dy;                 // node spacing along y
    int32_t nx;                // nodes along x
    int32_t ny;                // nodes along y
    int32_t nnodes;            // nodes allocated, at least nx * ny
    double tol;                // creation tolerance
    void* origin;              // part-side record sampled from; not owned
    GBuffBlockTri** blocktris; // block triangles; owned (the array)
    void* blockaux;            // second array of the block triangulation; owned
    uint32_t* flags;           // nnodes GBuffCellFlags words; owned
    int32_t blockstep;         // block step of the block triangulation
    int32_t blockmode;         // mode of the block triangulation
    int32_t nblocktris;        // number of block-triangle slots
    double basez;              // base height: minimum z of the box built over
    double floorz;             // height of nodes nothing covers
    GBuff* source;             // grid this one was derived from; not owned
    void* scanstack;           // NodeStack of TracePt of the machining set-up; owned, released by GBUFFFree
    void* scanpoints;          // ElemArray of Point3 of the machining set-up; owned, released by GBUFFFree
    void* scanrecords;         // ElemArray of TracePt of the machining set-up; owned, released by GBUFFFree
    void* scantracepts;        // ElemArray of TracePt of the machining set-up; owned, released by GBUFFFree
    void* columnlists;         // PtrArray of Trace, one per node column; owned with the traces, released by GBUFFFree
    void* rowlists;            // PtrArray of Trace, one per node row; owned with the traces, released by GBUFFFree
};

// ---- Building, resetting and freeing ----
// New grid over the widened box with node counts from xlen and ylen; 0, KRT_ERR_ARG (bad cell or lengths), KRT_ERR_NOMEM,
// KRT_ERR_MEMORY_SHARE (heights and flags past the memory budget, memory_budget.h).
int GBUFFBuildExactRangeBuff(const Box* box, Point3 margin, double tol, double cell, double xlen, double ylen,
                             GBuff** out);
// The node counts GBUFFBuildExactRangeBuff gives for the cell and lengths, without building; 0, KRT_ERR_ARG (no lattice).
int GBUFFExactRangeNodeCounts(double cell, double xlen, double ylen, int32_t* nx, int32_t* ny);
// New grid starting one cell below the widened box and covering it, top height inside; 0, KRT_ERR_ARG, KRT_ERR_NOMEM,
// KRT_ERR_MEMORY_SHARE.
int GBUFFBuildBoxBuff(const Box* box, Point3 margin, double tol, double cell, GBuff** out);
// Frees the grid and all it owns and nulls the caller's pointer; 0.
int GBUFFFree(GBuff** grid);
// Resets the fields of a zero-filled record (keeps id, kind, source); returns the same pointer.
GBuff* GBUFFInit(GBuff* grid);
// Zeroes heights, normals and flags where present and takes a new id; 0, KRT_ERR_ARG.
int GBUFFReset(GBuff* grid);

// ---- Flag words ----
// Allocates nnodes zeroed flag words when there are none; 0, KRT_ERR_ARG (null grid), KRT_ERR_NOMEM.
int GBUFFAllocFlags(GBuff* grid);
// Sets every flag word to 0 when flags exist; 0, KRT_ERR_ARG (null grid).
int GBUFFClearFlags(GBuff* grid);
// Clears the trace state bits of every word; 0 (also without flags), KRT_ERR_ARG (null grid).
int GBUFFClearTraceState(GBuff* grid);
// Clears GBUFF_MARK of every word; 0 (also without flags), KRT_ERR_ARG.
int GBUFFClearMarks(GBuff* grid);
// Sets GBUFF_OUTSIDE of every word to the lowest bit of value; 0 (also without flags), KRT_ERR_ARG.
int GBUFFSetOutside(int value, GBuff* grid);
// Sets GBUFF_MARK of every word; 0, KRT_ERR_ARG (null grid or no flags).
int GBUFFMarkAll(GBuff* grid);
// Clears GBUFF_CELLMARK of every word; 0, KRT_ERR_ARG (null grid or no flags).
int GBUFFClearCellMarks(GBuff* grid);

// ---- Whole-grid operations ----
// Moves the grid by a vector: range, basez and heights; nothing for a null grid.
void GBUFFTranslate(GBuff* grid, Point3 vector);
// out = (a + b) / 2 node by node over a's nodes; 0, KRT_ERR_FAIL (null grid), KRT_ERR_ARG (b or out too small, no heights).
int GBUFFAverage(const GBuff* a, const GBuff* b, GBuff* out);

// ---- Lattice geometry ----
// Node indices lo..hi of the grid along axis (0 x, 1 y) lying within [p[axis], q[axis]]; lo > hi when none.
void GBUFFIndexRange(int axis, const GBuff* grid, const double* p, const double* q, int* lo, int* hi);
// range = (xmin, xmax, ymin, ymax, zmin, zmax) from the box's two corners, each pair ordered.
void GBUFFRangeFromBox(const Box* box, double range[6]);
// box = (xmin, ymin, zmin, xmax, ymax, zmax) from the range as it stands.
void GBUFFBoxFromRange(const double range[6], Box* box);
// Position of node (i, j) in the XY plane (z = 0).
Point3 GBUFFNodePoint(const GBuff* grid, int i, int j);
// Entry of node (i, j) in the per-node arrays (the nearest node of a coordinate is GBUFFNodeIndex, region_fill.h).
inline int GBUFFNodeOffset(const GBuff* grid, int i, int j) { return i * grid->ny + j; }
