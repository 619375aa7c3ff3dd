/*
 * Covers the standing nodes of a height grid with triangles, working in square blocks two block
 * steps wide with eight record slots each. A window of nodes is brought to block boundaries, then
 * each block in it is emptied and rebuilt from nine of its nodes, either across a diagonal or as a
 * fan of its four sides round the centre. The block step fixes both the block size and the
 * numbering of the records, so a change of step drops a store that no longer fits. Records hold
 * node indices, and positions are worked out when a triangle is read.
 */
#include "kernel/heightgrid/grid_blocks.h"

#include <algorithm>
#include <cstdint>

#include "kernel/foundation/status.h"
#include "kernel/heightgrid/contour_trace.h"
#include "kernel/heightgrid/grid_block_store.h"
#include "kernel/heightgrid/grid_window.h"
#include "kernel/heightgrid/mesh_arrays.h"

namespace {

// Node index pairs of an empty record.
constexpr int32_t kEmpty = -1;

// The nine nodes of a block with first node (I, M) and step s; N is +i, E is +j.
struct BlockNodes {
    GBuffNode sw, s, se, w, cc, e, nw, n, ne;
};

BlockNodes blockNodes(int I, int M, int s)
{
    // With I = 4, M = 8 and s = 2, sw is (4, 8), cc is (6, 10) and ne is (8, 12).
    return {{I, M},         {I, M + s},         {I, M + 2 * s},        {I + s, M}, {I + s, M + s}, {I + s, M + 2 * s},
            {I + 2 * s, M}, {I + 2 * s, M + s}, {I + 2 * s, M + 2 * s}};
}

// One side of a block: its corners A and B, its middle node P and its two record slots.
struct BlockSide {
    GBuffNode a, b, p;
    // ra takes the triangle of the whole side or of its A half, rb only that of the B half.
    int ra, rb;
};

// Testing i0 is enough: clearRecord sets it to -1, and a node of the grid has no negative index.
bool isEmpty(const GBuffBlockTri* rec) { return rec->i0 == kEmpty; }

void clearRecord(GBuffBlockTri* rec) { *rec = {kEmpty, kEmpty, kEmpty, kEmpty, kEmpty, kEmpty}; }

// What one block build needs to know.
struct BlockBuild {
    const GBuff* grid;
    int mode;
    double tol; // straightness tolerance
    GBuffBlockTri* recs[GBUFF_BLOCK_RECORDS];

    bool stands(const GBuffNode& a) const { return GBUFFNodesStand(grid, &a, nullptr, nullptr) != 0; }
    bool stands(const GBuffNode& a, const GBuffNode& b) const { return GBUFFNodesStand(grid, &a, &b, nullptr) != 0; }
    bool stands(const GBuffNode& a, const GBuffNode& b, const GBuffNode& c) const
    {
        return GBUFFNodesStand(grid, &a, &b, &c) != 0;
    }
    bool straight(const GBuffNode& a, const GBuffNode& b, const GBuffNode& c) const
    {
        return GBUFFIsStraightRun(grid, a, b, c, tol) != 0;
    }
};

// Two triangles along a straight diagonal, else four round the centre.
void coverDiagonally(const BlockBuild& bb, const BlockNodes& n)
{
    // The two triangles share the diagonal and leave the centre node out, which is acceptable only
    // while the centre lies on it within the tolerance. In all three cases the corners run
    // counterclockwise in the XY plane, with x along i and y along j; new triangles must keep that
    // order.
    if (bb.straight(n.nw, n.cc, n.se)) {
        GBUFFSetBlockTri(n.se, n.nw, n.ne, bb.recs[0]);
        GBUFFSetBlockTri(n.nw, n.se, n.sw, bb.recs[1]);
    } else if (bb.straight(n.ne, n.cc, n.sw)) {
        GBUFFSetBlockTri(n.sw, n.ne, n.se, bb.recs[0]);
        GBUFFSetBlockTri(n.ne, n.sw, n.nw, bb.recs[1]);
    } else {
        GBUFFSetBlockTri(n.ne, n.se, n.cc, bb.recs[0]);
        GBUFFSetBlockTri(n.nw, n.ne, n.cc, bb.recs[1]);
        GBUFFSetBlockTri(n.sw, n.nw, n.cc, bb.recs[2]);
        GBUFFSetBlockTri(n.se, n.sw, n.cc, bb.recs[3]);
    }
}

// The fan triangle of one side towards the centre, split at the side's middle
// node when that side bends (mode 3 and up), or half of it where only half
// the side stands.
void fanSide(const BlockBuild& bb, const BlockSide& side, const GBuffNode& cc)
{
    GBuffBlockTri* ra = bb.recs[side.ra];
    GBuffBlockTri* rb = bb.recs[side.rb];
    if (isEmpty(ra) && bb.stands(side.a, side.p, side.b)) {
        GBUFFSetBlockTri(side.a, side.b, cc, ra);
        // The split turns (a, b, cc) into (cc, a, p) in ra and (b, cc, p) in rb, the same
        // triangles and slots the two half-side cases below use.
        if (bb.mode >= 3 && !bb.straight(side.a, side.p, side.b)) GBUFFSplitBlockTri(ra, side.p, rb);
    } else if (bb.stands(side.a, side.p)) {
        GBUFFSetBlockTri(cc, side.a, side.p, ra);
    } else if (bb.stands(side.p, side.b)) {
        GBUFFSetBlockTri(side.b, cc, side.p, rb);
    }
}

void rebuildBlock(BlockBuild& bb, int I, int M, int s)
{
    // Emptying comes before any return, so a block whose centre no longer stands keeps no
    // triangles from an earlier build.
    for (GBuffBlockTri* rec : bb.recs) clearRecord(rec);
    const BlockNodes n = blockNodes(I, M, s);
    if (!bb.stands(n.cc)) return;
    const bool sidesStraight = bb.straight(n.nw, n.n, n.ne) && bb.straight(n.ne, n.e, n.se) &&
                               bb.straight(n.se, n.s, n.sw) && bb.straight(n.sw, n.w, n.nw);
    const bool allStand = bb.stands(n.sw, n.s, n.se) && bb.stands(n.w, n.cc, n.e) && bb.stands(n.nw, n.n, n.ne);
    // With straight sides the middle nodes add nothing, so the corners and perhaps the centre are
    // enough. Modes up to 1 accept that cover for bent sides too, provided all nine nodes stand.
    const bool diagonal = sidesStraight || (bb.mode <= 1 && allStand);
    if (diagonal) coverDiagonally(bb, n);
    if (diagonal && bb.mode != 1) return;
    // The sides follow one another round the block, each starting at the corner where the last one
    // ended, so all fan triangles turn the same way. Slots go in pairs, 0 and 1 for the side at
    // the upper i up to 6 and 7 for the side at the lower j.
    const BlockSide sides[4] = {
        {n.nw, n.ne, n.n, 0, 1}, {n.ne, n.se, n.e, 2, 3}, {n.se, n.sw, n.s, 4, 5}, {n.sw, n.nw, n.w, 6, 7}};
    for (const BlockSide& side : sides) fanSide(bb, side, n.cc);
}

// Rounds a non-negative index down to a multiple of d.
int roundDown(int v, int d) { return v - v % d; }

// An upper window end moved to the next block boundary that lies in the
// grid; an end already on a boundary moves one block further when there is room.
int widenUpper(int v, int d, int last)
{
    // With d = 4 and last = 10, 5 moves up to 8, while 8 and 9 would need 12 and so end at 8. The
    // 64-bit sum cannot overflow near the top of int.
    const int64_t next = static_cast<int64_t>(v) + d - v % d;
    return next <= last ? static_cast<int>(next) : v - v % d;
}

bool recordInGrid(const GBuff* grid, const GBuffBlockTri* rec)
{
    return GBUFFNodeInGrid(grid, {rec->i0, rec->j0}) && GBUFFNodeInGrid(grid, {rec->i1, rec->j1}) &&
           GBUFFNodeInGrid(grid, {rec->i2, rec->j2});
}

// Without flag words there is no state to read, and the node counts as off the contour.
bool onContour(const GBuff* grid, int i, int j) { return grid->flags && GBUFFCellState(grid, i, j) == GBUFF_TS_PASSED; }

} // namespace

// Widens the window in place to block boundaries. The checks come first, so a refused window is
// left unchanged and roundDown sees only non-negative indices.
int GBUFFBlockWindow(const GBuff* grid, int* i0, int* i1, int* j0, int* j1)
{
    if (!grid || grid->blockstep < 1 || *i1 < *i0 || *j1 < *j0) return KRT_ERR_ARG;
    if (*i0 < 0 || *j0 < 0 || *i1 >= grid->nx || *j1 >= grid->ny) return KRT_ERR_ARG;
    const int d = 2 * grid->blockstep;
    *i0 = roundDown(*i0, d);
    *j0 = roundDown(*j0, d);
    *i1 = widenUpper(*i1, d, grid->nx - 1);
    *j1 = widenUpper(*j1, d, grid->ny - 1);
    return KRT_OK;
}

int GBUFFSetBlockSettings(GBuff* grid, int step, int mode)
{
    if (!grid || step < 0) return KRT_ERR_ARG;
    grid->blockstep = step == 0 ? GBUFF_BLOCK_DEFAULT_STEP : step;
    grid->blockmode = mode == 0 ? GBUFF_BLOCK_DEFAULT_MODE : mode;
    int64_t count = 0;
    const int status = GBUFFBlockRecordCount(grid, &count);
    if (status != KRT_OK) return status;
    // Records of another block size say nothing about the new blocks.
    if (!GBUFFBlockStoreFits(grid)) GBUFFReleaseBlockStore(grid);
    // This is the count for the new step even when no store exists yet; GBUFFBuildBlockTriangles
    // makes the records later.
    grid->nblocktris = static_cast<int32_t>(count);
    return KRT_OK;
}

int GBUFFFreeBlocks(GBuff* grid)
{
    if (!grid) return KRT_ERR_ARG;
    grid->blockstep = GBUFF_BLOCK_DEFAULT_STEP;
    grid->blockmode = GBUFF_BLOCK_DEFAULT_MODE;
    GBUFFReleaseBlockStore(grid);
    grid->nblocktris = 0;
    return KRT_OK;
}

int GBUFFNodesStand(const GBuff* grid, const GBuffNode* a, const GBuffNode* b, const GBuffNode* c)
{
    if (!grid || !grid->heights) return 0;
    for (const GBuffNode* node : {a, b, c}) {
        if (!node) continue;
        if (!GBUFFNodeInGrid(grid, *node)) return 0;
        // A height equal to floorz stands. The negated comparison also turns away a NaN height,
        // which a plain "less than" would let through.
        if (!(grid->heights[GBUFFNodeOffset(grid, node->i, node->j)] >= grid->floorz)) return 0;
    }
    return 1;
}

// Rebuilds the blocks lying wholly inside the window once its ends are clamped to the grid and
// rounded down. With d = 4 and nx = 11, an i1 of 10 becomes 8, so blocks start at 0 and 4 and
// nodes 9 and 10 stay uncovered.
int GBUFFBuildBlockTriangles(GBuff* grid, int i0, int i1, int j0, int j1)
{
    if (!grid || !grid->heights || grid->blockstep < 1) return KRT_ERR_ARG;
    int status = GBUFFEnsureBlockStore(grid);
    if (status != KRT_OK) return status;
    const int s = grid->blockstep;
    const int d = 2 * s;
    i0 = roundDown(std::max(i0, 0), d);
    j0 = roundDown(std::max(j0, 0), d);
    i1 = roundDown(std::min(i1, grid->nx - 1), d);
    j1 = roundDown(std::min(j1, grid->ny - 1), d);
    // Straightness is judged at a tenth of the grid's tolerance: a tol of 0.05 gives 0.005.
    BlockBuild bb{grid, grid->blockmode, grid->tol / 10.0, {}};
    for (int I = i0; I <= i1 - d; I += d)
        for (int M = j0; M <= j1 - d; M += d) {
            if (!GBUFFBlockRecords(grid, I / d, M / d, bb.recs)) continue;
            rebuildBlock(bb, I, M, s);
        }
    return KRT_OK;
}

int GBUFFBuildAllBlockTriangles(GBuff* grid)
{
    if (!grid) return KRT_ERR_ARG;
    // The zeros choose the default step and mode, replacing any settings made earlier.
    const int status = GBUFFSetBlockSettings(grid, 0, 0);
    if (status != KRT_OK) return status;
    return GBUFFBuildBlockTriangles(grid, 0, grid->nx - 1, 0, grid->ny - 1);
}

int GBUFFRebuildBlockTriangles(GBuff* grid, int i0, int i1, int j0, int j1)
{
    // This has to be read before the window is widened, since with d = 4 the single node 5 becomes
    // 4 to 8. A one-node window is only checked, and nothing is built.
    const bool oneNode = i0 == i1 && j0 == j1;
    const int status = GBUFFBlockWindow(grid, &i0, &i1, &j0, &j1);
    if (status != KRT_OK || oneNode) return status;
    return GBUFFBuildBlockTriangles(grid, i0, i1, j0, j1);
}

int GBUFFRebuildBlocksAtNode(GBuff* grid, int i, int j, int /*n*/, int d)
{
    if (!grid || d <= 0) return KRT_ERR_ARG;
    const GBuffNode node{i, j};
    // A node that does not stand, or is not a block corner, is no error; there is just nothing to
    // rebuild.
    if (!GBUFFNodesStand(grid, &node, nullptr, nullptr) || i % d != 0 || j % d != 0) return KRT_OK;
    // The node is the first node of block (i / d, j / d); that block's node
    // window runs from (i, j) one block size on, as far as the grid reaches.
    const int i1 = static_cast<int>(std::min<int64_t>(static_cast<int64_t>(i) + d, grid->nx - 1));
    const int j1 = static_cast<int>(std::min<int64_t>(static_cast<int64_t>(j) + d, grid->ny - 1));
    // GBUFFBlockWindow moves an end already on a boundary one block further. With a block size of
    // 4, i = 4 and nx = 20, the window 4 to 8 grows to 12, so the following block is rebuilt as
    // well.
    return GBUFFRebuildBlockTriangles(grid, i, i1, j, j1);
}

// Entries of out that get no record keep what the caller put there, so the caller should empty
// them first. For the indices to match the store, d must be twice the block step and n / d the
// number of blocks along j.
void GBUFFGetNodeTriangles(const GBuff* grid, int i, int j, int n, int d, GBuffBlockTri* const* store,
                           GBuffBlockTri out[GBUFF_BLOCK_RECORDS])
{
    // Only the grid's own store has a known size to read within.
    if (!grid || !out || !store || store != grid->blocktris || d <= 0 || n < d) return;
    const GBuffNode node{i, j};
    if (!GBUFFNodesStand(grid, &node, nullptr, nullptr)) return;
    const int64_t perRow = n / d;
    const int64_t size = GBUFFBlockStoreSize(grid);
    auto copy = [&](int bi, int bj, int slot, int to) {
        // The callers below may ask for bj + 1 beyond the last block of a row, which would
        // otherwise read the first block of the next row. A bi + 1 beyond the grid is caught by
        // the size check.
        if (bj >= perRow) return;
        const int64_t index = (bi * perRow + bj) * GBUFF_BLOCK_RECORDS + slot;
        if (index >= size || !store[index] || isEmpty(store[index])) return;
        out[to] = *store[index];
    };
    const int bi = i / d, bj = j / d;
    const bool onRowLine = i % d == 0, onColumnLine = j % d == 0;
    if (onRowLine && onColumnLine) {
        for (int k = 0; k < GBUFF_BLOCK_RECORDS; ++k) copy(bi, bj, k, k);
    } else if (onRowLine) {
        copy(bi, bj, 0, 0), copy(bi, bj, 1, 1), copy(bi, bj + 1, 4, 2), copy(bi, bj + 1, 5, 3);
    } else if (onColumnLine) {
        copy(bi, bj, 2, 0), copy(bi, bj, 3, 1), copy(bi + 1, bj, 6, 2), copy(bi + 1, bj, 7, 3);
    } else {
        copy(bi, bj, 1, 0), copy(bi, bj, 2, 1), copy(bi, bj + 1, 3, 2), copy(bi, bj + 1, 4, 3);
        copy(bi + 1, bj + 1, 5, 4), copy(bi + 1, bj + 1, 6, 5), copy(bi + 1, bj, 7, 6), copy(bi + 1, bj, 0, 7);
    }
}

int GBUFFGetBlockTriangle(const GBuff* grid, int index, Point3 corners[3], int* onContourOut)
{
    if (!grid || !grid->heights || !corners) return 0;
    const GBuffBlockTri* rec = GBUFFBlockRecordAt(grid, index);
    // The stored indices are checked against the grid before any position is computed from them.
    if (!rec || isEmpty(rec) || !recordInGrid(grid, rec)) return 0;
    corners[0] = GBUFFNodePosition(grid, {rec->i0, rec->j0});
    corners[1] = GBUFFNodePosition(grid, {rec->i1, rec->j1});
    corners[2] = GBUFFNodePosition(grid, {rec->i2, rec->j2});
    // The result is 1 only when all three corners are in the passed state; it is left unwritten
    // when no triangle is returned.
    if (onContourOut)
        *onContourOut =
            onContour(grid, rec->i0, rec->j0) && onContour(grid, rec->i1, rec->j1) && onContour(grid, rec->i2, rec->j2);
    return 1;
}

void GBUFFSetBlockTri(GBuffNode a, GBuffNode b, GBuffNode c, GBuffBlockTri* rec)
{
    if (rec) *rec = {a.i, a.j, b.i, b.j, c.i, c.j};
}

void GBUFFSetAdjacentBlockTri(const GBuffBlockTri* src, GBuffNode p, GBuffBlockTri* rec)
{
    // The shared edge is taken in the opposite direction, so the neighbour turns the same way as
    // src.
    if (src && rec) *rec = {src->i1, src->j1, src->i0, src->j0, p.i, p.j};
}

void GBUFFSplitBlockTri(GBuffBlockTri* rec, GBuffNode p, GBuffBlockTri* out)
{
    if (!rec || !out) return;
    // For corners (a, b, c) and p on the edge from a to b, out gets (b, c, p) and rec gets (c, a,
    // p), both turning as before. The copy keeps the old corners available while the records are
    // overwritten.
    const GBuffBlockTri whole = *rec;
    *out = {whole.i1, whole.j1, whole.i2, whole.j2, p.i, p.j};
    *rec = {whole.i2, whole.j2, whole.i0, whole.j0, p.i, p.j};
}

void GBUFFCopyBlockTri(GBuffBlockTri* dst, const GBuffBlockTri* src)
{
    if (dst && src) *dst = *src;
}
