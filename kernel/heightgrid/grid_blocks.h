#pragma once
// Block triangulation of a height grid. The lattice is cut into square
// blocks of d = 2 * blockstep cells; block (bi, bj) spans nodes bi * d ..
// bi * d + d along i and bj * d .. bj * d + d along j, and owns the eight
// triangle records (bi * R + bj) * 8 + k, k = 0 .. 7, of the grid's block
// store, R = (ny - 1) / d blocks per row. A block is covered by at most eight
// triangles whose corners are grid nodes: fewer where its heights are planar,
// none over nodes below the grid's floor height. Records keep the corners'
// node index pairs, so a part of the grid can be retriangulated after a
// local change, the triangles round a node looked up, and the triangulation
// drawn with the traced contour highlighted.
//
// Within a block with first node (I, M) and s = blockstep, N runs along +i
// and E along +j: SW (I, M), S (I, M+s), SE (I, M+2s), W (I+s, M),
// CC (I+s, M+s), E (I+s, M+2s), NW (I+2s, M), N (I+2s, M+s), NE (I+2s, M+2s).
// Records 0, 1 belong to side N, 2, 3 to side E, 4, 5 to side S, 6, 7 to W.
//
// The grid owns the store: `blocktris` holds nblocktris record pointers and
// `blockaux` the records themselves, so GBUFFFree releases both. The block
// operations work on the grid they are given and keep no state between
// calls; two of them must still not change one grid at the same time.

#include <cstdint>

#include "kernel/heightgrid/gbuff.h"

// One block triangle: the node index pairs of its three corners; i0 == -1 marks an empty record.
struct GBuffBlockTri {
    int32_t i0, j0, i1, j1, i2, j2; // corner k is node (ik, jk)
};

// Block step and mode a grid starts with and that a setting of 0 selects.
inline constexpr int GBUFF_BLOCK_DEFAULT_STEP = 1; // blocks of 2 x 2 cells
inline constexpr int GBUFF_BLOCK_DEFAULT_MODE = 3; // the mode a grid starts with
// Triangle records per block.
inline constexpr int GBUFF_BLOCK_RECORDS = 8;

// ---- Building (grid_blocks.cpp) ----
// Default settings, then every block of the grid; 0, KRT_ERR_ARG, KRT_ERR_NOMEM.
int GBUFFBuildAllBlockTriangles(GBuff* grid);
// When node (i, j) stands and i, j are multiples of d, rebuilds the window (i, i + d, j, j + d); n is unused; 0, KRT_ERR_ARG, KRT_ERR_NOMEM.
int GBUFFRebuildBlocksAtNode(GBuff* grid, int i, int j, int n, int d);
// Rebuilds the window widened to whole blocks; 0 (also for a one-node window), KRT_ERR_ARG (bad window), KRT_ERR_NOMEM.
int GBUFFRebuildBlockTriangles(GBuff* grid, int i0, int i1, int j0, int j1);
// Rebuilds the blocks lying in the node window (clipped to the grid), creating the store when needed; 0, KRT_ERR_ARG, KRT_ERR_NOMEM.
int GBUFFBuildBlockTriangles(GBuff* grid, int i0, int i1, int j0, int j1);
// Sets blockstep (1 for 0), blockmode (3 for 0) and nblocktris; a store of another size is released; 0, KRT_ERR_ARG.
int GBUFFSetBlockSettings(GBuff* grid, int step, int mode);
// Resets step and mode to the defaults and releases the block store; 0, KRT_ERR_ARG (null grid).
int GBUFFFreeBlocks(GBuff* grid);

// ---- Queries (grid_blocks.cpp) ----
// Copies the non-empty records of the blocks round a standing node into out[0..7]; store must be the grid's own.
void GBUFFGetNodeTriangles(const GBuff* grid, int i, int j, int n, int d, GBuffBlockTri* const* store,
                           GBuffBlockTri out[GBUFF_BLOCK_RECORDS]);
// 1 with the corner positions and *onContour (all three corners passed by a contour) for a filled record, else 0.
int GBUFFGetBlockTriangle(const GBuff* grid, int index, Point3 corners[3], int* onContour);

// ---- Drawing (grid_blocks_draw.cpp) ----
// Draws every record of the store; 0, KRT_ERR_ARG (null grid).
int GBUFFDrawBlockTriangles(const GBuff* grid);
// Draws the records of every block of the window widened as by the rebuild; 0, KRT_ERR_ARG.
int GBUFFDrawBlockTrianglesIn(const GBuff* grid, int i0, int i1, int j0, int j1);
// Draws one record inside an open GL_TRIANGLES bracket, coloured by its contour corners.
void GBUFFDrawBlockTriangle(const GBuff* grid, const GBuffBlockTri* tri);

// ---- Steps (grid_blocks.cpp) ----
// Checks a node window and widens it to whole blocks; 0, KRT_ERR_ARG when it is reversed or outside the grid.
int GBUFFBlockWindow(const GBuff* grid, int* i0, int* i1, int* j0, int* j1);
// 1 when every given node (null pointers skipped) lies in the grid with a height at or above floorz, else 0.
int GBUFFNodesStand(const GBuff* grid, const GBuffNode* a, const GBuffNode* b, const GBuffNode* c);
// rec = (a, b, c).
void GBUFFSetBlockTri(GBuffNode a, GBuffNode b, GBuffNode c, GBuffBlockTri* rec);
// rec = (src corner 1, src corner 0, p): the triangle across src's first edge.
void GBUFFSetAdjacentBlockTri(const GBuffBlockTri* src, GBuffNode p, GBuffBlockTri* rec);
// Splits rec = (c0, c1, c2) at a point p of its first edge: out = (c1, c2, p), rec = (c2, c0, p).
void GBUFFSplitBlockTri(GBuffBlockTri* rec, GBuffNode p, GBuffBlockTri* out);
// Copies the six values of src into dst.
void GBUFFCopyBlockTri(GBuffBlockTri* dst, const GBuffBlockTri* src);
