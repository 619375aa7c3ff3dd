/*
 * Checks the triangles laid over a height grid block by block, stored as eight records of three
 * node indices per block. A typical test makes a grid from a height function, sets block step and
 * mode, builds a window of nodes, then reads the records back and compares them with a table or
 * measures what they cover. Settings and records live on the grid, so the order of calls matters:
 * a new step drops the store, and reads find nothing until a build has made it again.
 */
#include "kernel/heightgrid/grid_blocks.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <vector>

#include "tests/kernel/kernel_test_support.h"
#include "kernel/heightgrid/contour_trace.h"
#include "kernel/heightgrid/grid_block_store.h"

using namespace kestrova_test;

// Records compare and print by their six values (found by gtest through the record's namespace).
static bool operator==(const GBuffBlockTri& a, const GBuffBlockTri& b)
{
    return a.i0 == b.i0 && a.j0 == b.j0 && a.i1 == b.i1 && a.j1 == b.j1 && a.i2 == b.i2 && a.j2 == b.j2;
}

static std::ostream& operator<<(std::ostream& os, const GBuffBlockTri& t)
{
    return os << "(" << t.i0 << "," << t.j0 << ")(" << t.i1 << "," << t.j1 << ")(" << t.i2 << "," << t.j2 << ")";
}

namespace {

// All six values are -1, which is no node index; this marks a slot the build left without a
// triangle.
constexpr GBuffBlockTri kEmpty{-1, -1, -1, -1, -1, -1};

// Block node names of the block with first node (0, 0) and step 1.
constexpr GBuffNode SW{0, 0}, S{0, 1}, SE{0, 2}, W{1, 0}, CC{1, 1}, E{1, 2}, NW{2, 0}, N{2, 1}, NE{2, 2};

GBuffBlockTri tri(GBuffNode a, GBuffNode b, GBuffNode c) { return {a.i, a.j, b.i, b.j, c.i, c.j}; }

// The eight records of block (bi, bj).
std::vector<GBuffBlockTri> blockRecords(const GBuff* grid, int bi, int bj)
{
    GBuffBlockTri* recs[GBUFF_BLOCK_RECORDS];
    EXPECT_EQ(GBUFFBlockRecords(grid, bi, bj, recs), 1);
    std::vector<GBuffBlockTri> out;
    for (GBuffBlockTri* r : recs) out.push_back(*r);
    return out;
}

bool blockIsEmpty(const GBuff* grid, int bi, int bj)
{
    for (const GBuffBlockTri& r : blockRecords(grid, bi, bj))
        if (!(r == kEmpty)) return false;
    return true;
}

// One block of 3 x 3 nodes, heights h, built in the given mode.
std::vector<GBuffBlockTri> buildOneBlock(int mode, const std::function<double(int, int)>& h)
{
    OwnedGrid grid(makeGrid(3, 3, 1.0, 0, 0, 0, h));
    EXPECT_EQ(GBUFFSetBlockSettings(grid, 1, mode), KRT_OK);
    EXPECT_EQ(GBUFFBuildBlockTriangles(grid, 0, 2, 0, 2), KRT_OK);
    return blockRecords(grid, 0, 0);
}

// Zero for step or mode picks the default, step 1 and mode 3. The record count is whole blocks
// times eight: 11 x 7 nodes are 10 x 6 cells, and blocks of 2 x 2 cells give 5 x 3 x 8 = 120.
TEST(BlockSettings, DefaultsRecordCountAndRefusals)
{
    OwnedGrid grid(makeGrid(11, 7));
    EXPECT_EQ(GBUFFSetBlockSettings(grid, 0, 0), KRT_OK);
    EXPECT_EQ(grid->blockstep, 1);
    EXPECT_EQ(grid->blockmode, 3);
    EXPECT_EQ(grid->nblocktris, 5 * 3 * 8);
    EXPECT_EQ(GBUFFSetBlockSettings(grid, 2, 1), KRT_OK);
    EXPECT_EQ(grid->blockmode, 1);
    EXPECT_EQ(grid->nblocktris, 2 * 1 * 8); // blocks of 4 cells: 10 / 4 by 6 / 4
    EXPECT_EQ(GBUFFSetBlockSettings(nullptr, 0, 0), KRT_ERR_ARG);
    EXPECT_EQ(GBUFFSetBlockSettings(grid, -1, 0), KRT_ERR_ARG);
    EXPECT_EQ(GBUFFFreeBlocks(nullptr), KRT_ERR_ARG);
}

TEST(BlockSettings, ChangingTheStepDropsTheStoreAndFreeingResetsEverything)
{
    OwnedGrid grid(makeGrid(9, 9, 1.0, 0, 0, 0, [](int, int) { return 1.0; }));
    ASSERT_EQ(GBUFFBuildAllBlockTriangles(grid), KRT_OK);
    ASSERT_NE(grid->blocktris, nullptr);
    EXPECT_EQ(GBUFFBlockStoreSize(grid), 4 * 4 * 8);
    // Same settings: the records stay.
    EXPECT_EQ(GBUFFSetBlockSettings(grid, 1, 2), KRT_OK);
    // A flat block has the same first record in modes 2 and 3, so this checks that the store
    // survived, not which mode filled it.
    EXPECT_EQ(blockRecords(grid, 0, 0)[0], tri({0, 2}, {2, 0}, {2, 2}));
    // Another step: records of other blocks are gone, reads find nothing.
    EXPECT_EQ(GBUFFSetBlockSettings(grid, 2, 3), KRT_OK);
    EXPECT_EQ(grid->blocktris, nullptr);
    EXPECT_EQ(GBUFFBlockStoreSize(grid), 0);
    EXPECT_EQ(GBUFFBuildBlockTriangles(grid, 0, 8, 0, 8), KRT_OK);
    EXPECT_EQ(GBUFFBlockStoreSize(grid), 2 * 2 * 8);
    // Block (1, 1) at step 2 starts at node (4, 4) and spans 4 cells, which puts SE, NW and NE at
    // these nodes.
    EXPECT_EQ(blockRecords(grid, 1, 1)[0], tri({4, 8}, {8, 4}, {8, 8}));
    EXPECT_EQ(GBUFFFreeBlocks(grid), KRT_OK);
    EXPECT_EQ(grid->blockstep, 1);
    EXPECT_EQ(grid->blockmode, 3);
    EXPECT_EQ(grid->nblocktris, 0);
    EXPECT_EQ(grid->blocktris, nullptr);
    EXPECT_EQ(grid->blockaux, nullptr);
}

TEST(BlockStore, GridFreeReleasesTheRecords)
{
    // The leak checker fails this test if freeing the grid leaves records behind.
    OwnedGrid grid(makeGrid(5, 5));
    ASSERT_EQ(GBUFFBuildAllBlockTriangles(grid), KRT_OK);
    EXPECT_EQ(GBUFFFree(&grid.grid), KRT_OK);
    EXPECT_EQ(grid.grid, nullptr);
}

TEST(BlockStore, ReadsStayInsideTheStore)
{
    OwnedGrid grid(makeGrid(5, 5));
    EXPECT_EQ(GBUFFBlockRecordAt(grid, 0), nullptr); // no store yet
    ASSERT_EQ(GBUFFBuildAllBlockTriangles(grid), KRT_OK);
    EXPECT_NE(GBUFFBlockRecordAt(grid, 31), nullptr);
    EXPECT_EQ(GBUFFBlockRecordAt(grid, 32), nullptr);
    EXPECT_EQ(GBUFFBlockRecordAt(grid, -1), nullptr);
    GBuffBlockTri* recs[8];
    EXPECT_EQ(GBUFFBlockRecords(grid, 1, 1, recs), 1);
    EXPECT_EQ(GBUFFBlockRecords(grid, 2, 0, recs), 0);
    // Counted flat, with two blocks to a row, column 2 of row 0 is position 2, which is block (1,
    // 0); row and column must each be checked on their own.
    EXPECT_EQ(GBUFFBlockRecords(grid, 0, 2, recs), 0); // would wrap into the next row
    // A count raised by hand does not widen what is read.
    grid->nblocktris = 1000;
    // 40 is below the raised count of 1000 but beyond the 32 stored records, so the bound has to
    // come from the store itself.
    EXPECT_EQ(GBUFFBlockRecordAt(grid, 40), nullptr);
    Point3 corners[3];
    EXPECT_EQ(GBUFFGetBlockTriangle(grid, 999, corners, nullptr), 0);
}

TEST(NodesStand, NullsSkippedAndNodesOutsideOrBelowTheFloorFail)
{
    // Row 2 lies at -1, under the floor of 0, while (1, 1) lies exactly on it: a height equal to
    // the floor still stands.
    OwnedGrid grid(makeGrid(3, 3, 1.0, 0, 0, 0, [](int i, int) { return i == 2 ? -1.0 : 0.0; }));
    const GBuffNode in{1, 1}, low{2, 0}, outside{3, 0}, negative{0, -1};
    EXPECT_EQ(GBUFFNodesStand(grid, &in, nullptr, nullptr), 1);
    EXPECT_EQ(GBUFFNodesStand(grid, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(GBUFFNodesStand(grid, &in, &low, nullptr), 0);
    EXPECT_EQ(GBUFFNodesStand(grid, &in, nullptr, &outside), 0);
    EXPECT_EQ(GBUFFNodesStand(grid, &negative, nullptr, nullptr), 0);
    EXPECT_EQ(GBUFFNodesStand(nullptr, &in, nullptr, nullptr), 0);
}

// Pins down which triangles a block gets and in which slot. A side or diagonal is straight when
// its middle node lies on the line between its ends, and bent otherwise. In mode 3, straight sides
// give two triangles along a straight diagonal, or four round the centre if both diagonals are
// bent; a bent side gives fans instead, each running from a side to CC.
TEST(BlockBuild, BlockRulesByModeAndShape)
{
    auto flat = [](int, int) { return 1.0; };
    auto northBent = [](int i, int j) { return i == 2 && j == 1 ? 2.0 : 1.0; };
    // NE below the floor (0): side N and side E only stand in part.
    auto cornerLow = [](int i, int j) { return i == 2 && j == 2 ? -1.0 : i == 2 && j == 1 ? 2.0 : 1.0; };
    auto centreLow = [](int i, int j) { return i == 1 && j == 1 ? -1.0 : 1.0; };
    // Sides straight, both diagonals bent: four triangles round the centre.
    auto centreBump = [](int i, int j) { return i == 1 && j == 1 ? 3.0 : 1.0; };
    // Sides straight and the SW-NE diagonal straight, NW-SE bent.
    auto saddle = [](int i, int j) {
        // Indexed [i][j], so the first row is the south side. NW-SE reads 1, 2, 1 and is bent;
        // SW-NE reads 1, 2, 3 and is straight, as are the four sides.
        const double h[3][3] = {{1, 1, 1}, {1, 2, 2}, {1, 2, 3}};
        return h[i][j];
    };
    const GBuffBlockTri e = kEmpty;
    struct Row {
        const char* what;
        int mode;
        std::function<double(int, int)> h;
        std::vector<GBuffBlockTri> want;
    };
    // In modes 2 and 3, once a side is bent, slots go in pairs by side: 0 and 1 for N, then E, S
    // and W. A whole fan takes the first slot of its pair. Split at N, the fan (NW, NE, CC)
    // becomes (CC, NW, N) and (NE, CC, N), the order GBUFFSplitBlockTri gives. A half that stands
    // alone keeps its own slot: (SE, CC, E) sits in 3 while 2 stays empty.
    const std::vector<Row> rows = {
        {"planar, mode 3: split along NW-SE", 3, flat, {tri(SE, NW, NE), tri(NW, SE, SW), e, e, e, e, e, e}},
        {"planar, mode 2", 2, flat, {tri(SE, NW, NE), tri(NW, SE, SW), e, e, e, e, e, e}},
        {"planar, mode 1: side fans replace and add",
         1,
         flat,
         {tri(CC, NW, N), tri(NW, SE, SW), tri(NE, SE, CC), e, tri(SE, SW, CC), e, tri(SW, NW, CC), e}},
        {"side N bent, mode 3: its fan split at N",
         3,
         northBent,
         {tri(CC, NW, N), tri(NE, CC, N), tri(NE, SE, CC), e, tri(SE, SW, CC), e, tri(SW, NW, CC), e}},
        {"side N bent, mode 2: one fan per side",
         2,
         northBent,
         {tri(NW, NE, CC), e, tri(NE, SE, CC), e, tri(SE, SW, CC), e, tri(SW, NW, CC), e}},
        {"NE below the floor: half fans where half a side stands",
         3,
         cornerLow,
         {tri(CC, NW, N), e, e, tri(SE, CC, E), tri(SE, SW, CC), e, tri(SW, NW, CC), e}},
        {"centre below the floor: empty", 3, centreLow, {e, e, e, e, e, e, e, e}},
        {"centre bump, sides straight: four round the centre",
         3,
         centreBump,
         {tri(NE, SE, CC), tri(NW, NE, CC), tri(SW, NW, CC), tri(SE, SW, CC), e, e, e, e}},
        {"NW-SE bent, SW-NE straight: split along SW-NE",
         3,
         saddle,
         {tri(SW, NE, SE), tri(NE, SW, NW), e, e, e, e, e, e}},
    };
    for (const Row& r : rows) {
        const std::vector<GBuffBlockTri> got = buildOneBlock(r.mode, r.h);
        for (int k = 0; k < 8; ++k) EXPECT_EQ(got[k], r.want[k]) << r.what << ", record " << k;
    }
}

// Twice the signed plan area of a record (positive counter-clockwise from +z).
double blockTriTurn(const GBuffBlockTri& t)
{
    // Cross product of the edges from the first node to the other two, with i as x and j as y. For
    // (SE, NW, NE) it is 2 * 0 - (-2) * 2 = 4, twice the area of 2.
    return double(t.i1 - t.i0) * (t.j2 - t.j0) - double(t.j1 - t.j0) * (t.i2 - t.i0);
}

// True when the point lies left of all three edges, which works for counter-clockwise records
// only. A point on an edge counts as outside, so both triangles sharing that edge would miss it.
bool strictlyInside(const GBuffBlockTri& t, double x, double y)
{
    auto side = [&](double ax, double ay, double bx, double by) { return (bx - ax) * (y - ay) - (by - ay) * (x - ax); };
    return side(t.i0, t.j0, t.i1, t.j1) > 0 && side(t.i1, t.j1, t.i2, t.j2) > 0 && side(t.i2, t.j2, t.i0, t.j0) > 0;
}

// How many non-empty records cover points inside every cell of the grid.
void countCover(const GBuff* grid, std::vector<int>& counts, double& area)
{
    // ASSERT_NE returns from the function it stands in, so this helper is void and hands its
    // results back through references. It adds to both, so callers start with an empty list and an
    // area of 0.
    std::vector<GBuffBlockTri> tris;
    for (int k = 0; k < grid->nblocktris; ++k) {
        const GBuffBlockTri* r = GBUFFBlockRecordAt(grid, k);
        ASSERT_NE(r, nullptr);
        if (r->i0 == -1) continue;
        EXPECT_GT(blockTriTurn(*r), 0) << "record " << k << " runs clockwise";
        area += blockTriTurn(*r) / 2;
        tris.push_back(*r);
    }
    // Two points per cell, one on either side of each cell diagonal.
    const double offsets[4][2] = {{0.3, 0.1}, {0.9, 0.6}, {0.1, 0.3}, {0.6, 0.9}};
    // Adds four counts per cell, in order of i and then j. The offsets put one point in each
    // quarter that the two diagonals cut from a cell: (0.3, 0.1) has x > y and x + y < 1. No point
    // falls on a grid line or diagonal, where strictlyInside would miss it.
    for (int i = 0; i + 1 < grid->nx; ++i)
        for (int j = 0; j + 1 < grid->ny; ++j)
            for (const auto& o : offsets) {
                int n = 0;
                for (const GBuffBlockTri& t : tris) n += strictlyInside(t, i + o[0], j + o[1]);
                counts.push_back(n);
            }
}

TEST(BlockBuild, EveryCellIsCoveredExactlyOnce)
{
    struct Row {
        int step, mode;
    };
    // Mode 1 is not in this list: its flat row above keeps (NW, SE, SW) together with (SE, SW,
    // CC), which lies inside it, so samples there would count twice.
    for (const Row r : {Row{1, 3}, Row{1, 2}, Row{2, 3}, Row{2, 2}}) {
        // 8 x 12 cells divide evenly into blocks of 2 and of 4 cells, so neither step leaves a
        // margin and the area must be the full 96.
        OwnedGrid grid(makeGrid(9, 13, 1.0, 0, 0, 0, bumpyHeight));
        ASSERT_EQ(GBUFFSetBlockSettings(grid, r.step, r.mode), KRT_OK);
        ASSERT_EQ(GBUFFBuildBlockTriangles(grid, 0, 8, 0, 12), KRT_OK);
        std::vector<int> counts;
        double area = 0;
        countCover(grid, counts, area);
        EXPECT_DOUBLE_EQ(area, 8.0 * 12.0) << "step " << r.step << " mode " << r.mode;
        for (size_t k = 0; k < counts.size(); ++k) ASSERT_EQ(counts[k], 1) << "sample " << k << " step " << r.step;
    }
}

TEST(BlockBuild, NodesBelowTheFloorLeaveHolesButNeverOverlaps)
{
    OwnedGrid grid(
        makeGrid(9, 9, 1.0, 0, 0, 0, [](int i, int j) { return (i * 5 + j * 3) % 7 == 0 ? -1.0 : bumpyHeight(i, j); }));
    ASSERT_EQ(GBUFFBuildAllBlockTriangles(grid), KRT_OK);
    std::vector<int> counts;
    double area = 0;
    countCover(grid, counts, area);
    EXPECT_LT(area, 64.0);
    EXPECT_GT(area, 0.0);
    for (int n : counts) EXPECT_LE(n, 1);
}

TEST(BlockBuild, OnlyBlocksInsideTheWindowAreBuilt)
{
    OwnedGrid grid(makeGrid(9, 9, 1.0, 0, 0, 0, [](int, int) { return 1.0; }));
    ASSERT_EQ(GBUFFSetBlockSettings(grid, 0, 0), KRT_OK);
    // Window rounded down to (2, 4, 0, 4): blocks (1, 0) and (1, 1).
    ASSERT_EQ(GBUFFBuildBlockTriangles(grid, 3, 5, 1, 5), KRT_OK);
    // The upper ends are rounded down as well, so block row 2 and block column 2, which begin at
    // node 4, stay empty though the window reached node 5.
    for (int bi = 0; bi < 4; ++bi)
        for (int bj = 0; bj < 4; ++bj) EXPECT_EQ(blockIsEmpty(grid, bi, bj), !(bi == 1 && bj <= 1)) << bi << "," << bj;
    // A window reaching past the grid is clipped to it.
    EXPECT_EQ(GBUFFBuildBlockTriangles(grid, -7, 100, 6, 100), KRT_OK);
    EXPECT_FALSE(blockIsEmpty(grid, 0, 3));
    EXPECT_FALSE(blockIsEmpty(grid, 3, 3));
    EXPECT_EQ(GBUFFBuildBlockTriangles(nullptr, 0, 1, 0, 1), KRT_ERR_ARG);
}

TEST(BlockRebuild, WindowChecksAndWidening)
{
    OwnedGrid grid(makeGrid(9, 9, 1.0, 0, 0, 0, [](int, int) { return 1.0; }));
    ASSERT_EQ(GBUFFSetBlockSettings(grid, 0, 0), KRT_OK);
    // Unlike the plain build, which clips, a rebuild refuses a window that is reversed or leaves
    // the grid; 9 is one past the last node.
    EXPECT_EQ(GBUFFRebuildBlockTriangles(grid, 3, 2, 0, 1), KRT_ERR_ARG);
    EXPECT_EQ(GBUFFRebuildBlockTriangles(grid, 0, 1, 2, 1), KRT_ERR_ARG);
    EXPECT_EQ(GBUFFRebuildBlockTriangles(grid, -1, 1, 0, 1), KRT_ERR_ARG);
    EXPECT_EQ(GBUFFRebuildBlockTriangles(grid, 0, 9, 0, 1), KRT_ERR_ARG);
    EXPECT_EQ(GBUFFRebuildBlockTriangles(grid, 0, 1, 0, 9), KRT_ERR_ARG);
    EXPECT_EQ(GBUFFRebuildBlockTriangles(nullptr, 0, 1, 0, 1), KRT_ERR_ARG);
    EXPECT_EQ(GBUFFRebuildBlockTriangles(grid, 4, 4, 4, 4), KRT_OK);
    EXPECT_EQ(grid->blocktris, nullptr) << "a one-node window does no work";

    // Upper ends on a block boundary move one block further: (2, 4, 2, 4)
    // becomes (2, 6, 2, 6), the blocks (1..2, 1..2).
    ASSERT_EQ(GBUFFRebuildBlockTriangles(grid, 2, 4, 3, 4), KRT_OK);
    for (int bi = 0; bi < 4; ++bi)
        for (int bj = 0; bj < 4; ++bj)
            EXPECT_EQ(blockIsEmpty(grid, bi, bj), !(bi >= 1 && bi <= 2 && bj >= 1 && bj <= 2)) << bi << "," << bj;
    // At the grid's end there is no room: the last block only.
    ASSERT_EQ(GBUFFRebuildBlockTriangles(grid, 7, 8, 0, 1), KRT_OK);
    EXPECT_FALSE(blockIsEmpty(grid, 3, 0));
    int i0 = 5, i1 = 8, j0 = 1, j1 = 5;
    // The window arithmetic by itself. Lower ends go down to a block boundary, 5 to 4 and 1 to 0.
    // The upper end 5 goes down to 4 and then one block on to 6, while 8 is the last node and
    // stays.
    ASSERT_EQ(GBUFFBlockWindow(grid, &i0, &i1, &j0, &j1), KRT_OK);
    EXPECT_EQ(i0, 4);
    EXPECT_EQ(i1, 8);
    EXPECT_EQ(j0, 0);
    EXPECT_EQ(j1, 6);
}

TEST(BlockRebuild, AtANodeRebuildsFromTheNodesBlock)
{
    OwnedGrid grid(makeGrid(9, 9, 1.0, 0, 0, 0, [](int i, int j) { return i == 4 && j == 6 ? -1.0 : 1.0; }));
    ASSERT_EQ(GBUFFSetBlockSettings(grid, 0, 0), KRT_OK);
    ASSERT_EQ(GBUFFBuildBlockTriangles(grid, 0, 0, 0, 0), KRT_OK); // makes the store, builds nothing
    // Not on the block lattice, and below the floor: nothing happens.
    EXPECT_EQ(GBUFFRebuildBlocksAtNode(grid, 3, 2, 8, 2), KRT_OK);
    EXPECT_EQ(GBUFFRebuildBlocksAtNode(grid, 4, 6, 8, 2), KRT_OK);
    for (int bi = 0; bi < 4; ++bi)
        for (int bj = 0; bj < 4; ++bj) EXPECT_TRUE(blockIsEmpty(grid, bi, bj));
    // Node (2, 4) is the first node of block (1, 2); its window (2, 4, 4, 6)
    // is widened to (2, 6, 4, 8).
    EXPECT_EQ(GBUFFRebuildBlocksAtNode(grid, 2, 4, 8, 2), KRT_OK);
    // The low node (4, 6) is a corner of all four rebuilt blocks, yet none is empty: the build
    // leaves out just the triangles that touch it.
    for (int bi = 0; bi < 4; ++bi)
        for (int bj = 0; bj < 4; ++bj)
            EXPECT_EQ(blockIsEmpty(grid, bi, bj), !(bi >= 1 && bi <= 2 && bj >= 2)) << bi << "," << bj;
    // The grid's last node: a one-node window, no work and no fault.
    EXPECT_EQ(GBUFFRebuildBlocksAtNode(grid, 8, 8, 8, 2), KRT_OK);
    EXPECT_EQ(GBUFFRebuildBlocksAtNode(grid, 2, 4, 8, 0), KRT_ERR_ARG);
    EXPECT_EQ(GBUFFRebuildBlocksAtNode(nullptr, 2, 4, 8, 2), KRT_ERR_ARG);
}

// Shares a 5 x 5 grid of 2 x 2 blocks without an empty record, so each expected copy can be traced
// to a slot. Heights are 2 where i and j differ in parity, which are the side middles, and 1 at
// corners and centres, so each fan is split in two.
class NodeTriangles : public ::testing::Test {
protected:
    // Every block gets eight records: all sides bent at their middles.
    void SetUp() override
    {
        grid_.grid = makeGrid(5, 5, 1.0, 0, 0, 0, [](int i, int j) { return (i % 2) != (j % 2) ? 2.0 : 1.0; });
        ASSERT_EQ(GBUFFBuildAllBlockTriangles(grid_), KRT_OK);
        for (int k = 0; k < 32; ++k) ASSERT_NE(GBUFFBlockRecordAt(grid_, k)->i0, -1) << k;
    }
    GBuffBlockTri record(int bi, int bj, int slot) const
    {
        // Records lie block row by block row, two blocks to a row: slot 4 of block (1, 1) is (1 *
        // 2 + 1) * 8 + 4 = 28.
        return *GBUFFBlockRecordAt(grid_, (bi * 2 + bj) * 8 + slot);
    }
    OwnedGrid grid_;
};

TEST_F(NodeTriangles, CopiesTheRecordsRoundTheNodeByItsPlace)
{
    const GBuffBlockTri mark{7, 7, 7, 7, 7, 7};
    struct Row {
        int i, j;
        std::vector<std::array<int, 3>> want; // block i, block j, slot per out entry; -1 leaves it
    };
    // The parity of i and j decides the entries. Both even gives one block's eight records; one
    // odd gives two records from each of two blocks; both odd gives two from each of four blocks,
    // as far as these exist.
    const std::vector<Row> rows = {
        {2, 2, {{1, 1, 0}, {1, 1, 1}, {1, 1, 2}, {1, 1, 3}, {1, 1, 4}, {1, 1, 5}, {1, 1, 6}, {1, 1, 7}}},
        {2, 1, {{1, 0, 0}, {1, 0, 1}, {1, 1, 4}, {1, 1, 5}, {-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}}},
        {1, 2, {{0, 1, 2}, {0, 1, 3}, {1, 1, 6}, {1, 1, 7}, {-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}}},
        {1, 1, {{0, 0, 1}, {0, 0, 2}, {0, 1, 3}, {0, 1, 4}, {1, 1, 5}, {1, 1, 6}, {1, 0, 7}, {1, 0, 0}}},
        // Blocks past the last row and column are not there to copy.
        {3, 3, {{1, 1, 1}, {1, 1, 2}, {-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}}},
    };
    for (const Row& r : rows) {
        GBuffBlockTri out[8];
        for (GBuffBlockTri& o : out) o = mark;
        GBUFFGetNodeTriangles(grid_, r.i, r.j, 4, 2, grid_->blocktris, out);
        for (int k = 0; k < 8; ++k) {
            const auto& w = r.want[k];
            const GBuffBlockTri expected = w[0] < 0 ? mark : record(w[0], w[1], w[2]);
            EXPECT_EQ(out[k], expected) << "node " << r.i << "," << r.j << " out " << k;
        }
    }
}

TEST_F(NodeTriangles, NothingForAFallenNodeOrAForeignStore)
{
    const GBuffBlockTri mark{7, 7, 7, 7, 7, 7};
    GBuffBlockTri out[8];
    for (GBuffBlockTri& o : out) o = mark;
    std::vector<GBuffBlockTri*> foreign(2, nullptr);
    GBUFFGetNodeTriangles(grid_, 2, 2, 4, 2, foreign.data(), out);
    GBUFFGetNodeTriangles(grid_, 2, 2, 4, 0, grid_->blocktris, out);
    GBUFFGetNodeTriangles(grid_, 9, 2, 4, 2, grid_->blocktris, out);
    // A bigger row count than the grid has cannot lead past the store.
    GBUFFGetNodeTriangles(grid_, 4, 4, 400, 2, grid_->blocktris, out);
    // Has to come after the first two calls, which need node (2, 2) to stand so that their own
    // argument is what stops them.
    setHeight(grid_, 2, 2, -1.0);
    GBUFFGetNodeTriangles(grid_, 2, 2, 4, 2, grid_->blocktris, out);
    // The array is not refilled between the five calls, so a write by one of them shows up here.
    for (const GBuffBlockTri& o : out) EXPECT_EQ(o, mark);
}

TEST(BlockTriangle, PositionsAndContourCorners)
{
    // Node (i, j) lies at (10 + 0.5 i, 20 + 0.5 j) with height 1 + i + 0.25 j, so SE, which is (0,
    // 2), gives (10, 21, 1.5).
    OwnedGrid grid(makeGrid(3, 3, 0.5, 10, 20, 0, [](int i, int j) { return 1.0 + i + 0.25 * j; }));
    ASSERT_EQ(GBUFFBuildAllBlockTriangles(grid), KRT_OK);
    Point3 c[3];
    int on = -1;
    ASSERT_EQ(GBUFFGetBlockTriangle(grid, 0, c, &on), 1); // planar: (SE, NW, NE)
    EXPECT_EQ(on, 0);
    EXPECT_DOUBLE_EQ(c[0].x, 10.0);
    EXPECT_DOUBLE_EQ(c[0].y, 21.0);
    EXPECT_DOUBLE_EQ(c[0].z, 1.5);
    EXPECT_DOUBLE_EQ(c[1].x, 11.0);
    EXPECT_DOUBLE_EQ(c[1].y, 20.0);
    EXPECT_DOUBLE_EQ(c[1].z, 3.0);
    EXPECT_DOUBLE_EQ(c[2].z, 3.5);
    for (GBuffNode n : {SE, NW, NE}) setTraceState(grid, n.i, n.j, GBUFF_TS_PASSED);
    ASSERT_EQ(GBUFFGetBlockTriangle(grid, 0, c, &on), 1);
    EXPECT_EQ(on, 1);
    setTraceState(grid, NE.i, NE.j, GBUFF_TS_BLOCKED); // only the passed state counts
    ASSERT_EQ(GBUFFGetBlockTriangle(grid, 0, c, &on), 1);
    EXPECT_EQ(on, 0);
    EXPECT_EQ(GBUFFGetBlockTriangle(grid, 2, c, &on), 0); // empty record
    EXPECT_EQ(GBUFFGetBlockTriangle(nullptr, 0, c, &on), 0);
    // A record pointing outside the grid is not read.
    GBUFFSetBlockTri({0, 0}, {5, 0}, {0, 1}, GBUFFBlockRecordAt(grid, 2));
    EXPECT_EQ(GBUFFGetBlockTriangle(grid, 2, c, &on), 0);
}

TEST(BlockRecords, SetAdjacentSplitAndCopy)
{
    GBuffBlockTri rec{}, other{};
    GBUFFSetBlockTri({1, 2}, {3, 4}, {5, 6}, &rec);
    EXPECT_EQ(rec, (GBuffBlockTri{1, 2, 3, 4, 5, 6}));
    // The new record runs along the shared edge backwards, (3, 4) to (1, 2), which makes both
    // triangles turn the same way when the new node lies across that edge.
    GBUFFSetAdjacentBlockTri(&rec, {7, 8}, &other);
    EXPECT_EQ(other, (GBuffBlockTri{3, 4, 1, 2, 7, 8}));
    // Cuts the edge between the first two nodes. The record is both input and output: the half
    // with (3, 4) and (5, 6) goes to the other record, and it keeps (5, 6) and (1, 2) itself.
    GBUFFSplitBlockTri(&rec, {9, 9}, &other);
    EXPECT_EQ(other, (GBuffBlockTri{3, 4, 5, 6, 9, 9}));
    EXPECT_EQ(rec, (GBuffBlockTri{5, 6, 1, 2, 9, 9}));
    GBUFFCopyBlockTri(&other, &rec);
    EXPECT_EQ(other, rec);
    GBUFFCopyBlockTri(&other, nullptr); // null records are ignored
    GBUFFSplitBlockTri(nullptr, {0, 0}, &other);
    EXPECT_EQ(other, rec);
}

} // namespace
