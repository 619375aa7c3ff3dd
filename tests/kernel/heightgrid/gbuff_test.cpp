/*
 * Exercises the height-grid functions: building grids from a box, flag words, reset, release,
 * translation, averaging, and conversion between coordinates, node indices and boxes. Most tests
 * build a small grid from a box, tolerance and cell size chosen so that counts and positions can
 * be worked out by hand, then compare fields or arrays directly. Parameterized suites cover node
 * counts and index ranges, where rounding decides the result, and one test compares the index
 * range with a second calculation over many awkward inputs. Refused calls are checked both for
 * their status and for leaving the caller's outputs alone.
 */
#include "kernel/heightgrid/gbuff.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <random>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "kernel/foundation/status.h"
#include "tests/kernel/kernel_test_support.h"

using namespace kestrova_test;

namespace {

TEST(GBuffInit, ResetsFieldsButKeepsIdKindAndSource)
{
    GBuff other{};
    GBuff grid;
    // Filling the record with a nonzero pattern makes every later zero or null proof that the call
    // wrote it; a zeroed record would pass even if nothing were reset. The three fields that must
    // survive are set after the fill, so their values are known.
    std::memset(&grid, 0x5A, sizeof(grid));
    grid.id = 7;
    grid.kind = 2;
    grid.source = &other;
    EXPECT_EQ(GBUFFInit(&grid), &grid);
    EXPECT_EQ(grid.id, 7);
    EXPECT_EQ(grid.kind, 2);
    EXPECT_EQ(grid.source, &other);
    EXPECT_EQ(grid.heights, nullptr);
    EXPECT_EQ(grid.flags, nullptr);
    EXPECT_EQ(grid.normals, nullptr);
    EXPECT_EQ(grid.blocktris, nullptr);
    EXPECT_EQ(grid.nx, 0);
    EXPECT_EQ(grid.nnodes, 0);
    EXPECT_EQ(grid.content, 0);
    EXPECT_EQ(grid.blockstep, 1);
    EXPECT_EQ(grid.blockmode, 3);
    EXPECT_EQ(grid.nblocktris, 0);
    EXPECT_EQ(grid.range[5], 0.0);
    EXPECT_EQ(grid.floorz, 0.0);
}

TEST(GBuffExactRange, FreshGridIsZeroAndCarriesTheWidenedBox)
{
    const Box box = makeBox(10, 0, 3, 0, 5, -1); // corners either way round
    OwnedGrid h;
    // The lengths 10 and 5 set the node counts, not the widened range: 10 / 0.25 + 1 = 41 and 5 /
    // 0.25 + 1 = 21. The point widens the range, so x runs from 0 - 1 to 10 + 1 and y from 0 - 2
    // to 5 + 2.
    ASSERT_EQ(GBUFFBuildExactRangeBuff(&box, Point3{1, 2, 0.5}, 0.1, 0.25, 10, 5, &h.grid), KRT_OK);
    const GBuff& g = *h.grid;
    EXPECT_EQ(g.kind, GBUFF_KIND_BOX);
    EXPECT_EQ(g.content, GBUFF_CONTENT_HEIGHTS);
    EXPECT_EQ(g.nx, 41);
    EXPECT_EQ(g.ny, 21);
    EXPECT_EQ(g.nnodes, 41 * 21);
    EXPECT_DOUBLE_EQ(g.range[0], -1);
    EXPECT_DOUBLE_EQ(g.range[1], 11);
    EXPECT_DOUBLE_EQ(g.range[2], -2);
    EXPECT_DOUBLE_EQ(g.range[3], 7);
    EXPECT_DOUBLE_EQ(g.range[4], -1); // the z minimum is not widened
    EXPECT_DOUBLE_EQ(g.range[5], 3.5);
    EXPECT_DOUBLE_EQ(g.basez, -1);
    EXPECT_DOUBLE_EQ(g.floorz, -1);
    EXPECT_DOUBLE_EQ(g.cell, 0.25);
    EXPECT_DOUBLE_EQ(g.dx, 0.25);
    EXPECT_DOUBLE_EQ(g.dy, 0.25);
    EXPECT_DOUBLE_EQ(g.tol, 0.1);
    EXPECT_EQ(g.tool, nullptr);
    EXPECT_EQ(g.origin, nullptr);
    ASSERT_NE(g.flags, nullptr);
    for (int k = 0; k < g.nnodes; ++k) {
        // Heights start at zero, not at the base height, which is -1 for this box.
        ASSERT_EQ(g.heights[k], 0.0f);
        ASSERT_EQ(g.flags[k], 0u);
    }
}

// Node counts and positions for cell sizes that divide the lengths and
// sizes that do not: the last node never passes the length.
struct ExactCase {
    // The expected count is the number of whole cells in the length, plus one for the node at the
    // start.
    double len, cell;
    int nodes;
};

// GoogleTest finds this overload through the argument's namespace, so it has to stay beside the
// type. Without it a failing case would be printed as raw bytes.
void PrintTo(const ExactCase& c, std::ostream* os) { *os << "length " << c.len << " cell " << c.cell; }

class GBuffExactCounts : public ::testing::TestWithParam<ExactCase> {};

TEST_P(GBuffExactCounts, NodeCountsAndPositions)
{
    const ExactCase c = GetParam();
    // The low corner lies away from the origin, so a node position that left out the range minimum
    // would show. The zero point in the build call adds no widening, which puts node 0 exactly at
    // (2, -3).
    const Box box = makeBox(2, -3, 0, 2 + c.len, -3 + c.len, 1);
    OwnedGrid h;
    ASSERT_EQ(GBUFFBuildExactRangeBuff(&box, Point3{0, 0, 0}, 0.1, c.cell, c.len, c.len, &h.grid), KRT_OK);
    EXPECT_EQ(h.grid->nx, c.nodes);
    EXPECT_EQ(h.grid->ny, c.nodes);
    // The counts alone, without a grid, are the builder's.
    int32_t nx = 0, ny = 0;
    ASSERT_EQ(GBUFFExactRangeNodeCounts(c.cell, c.len, c.len, &nx, &ny), KRT_OK);
    EXPECT_EQ(nx, c.nodes);
    EXPECT_EQ(ny, c.nodes);
    for (int i = 0; i < h.grid->nx; ++i) {
        // Walking the diagonal covers both axes in one loop. It stays within the grid because both
        // lengths and the cell are the same, which makes nx and ny equal.
        const Point3 p = GBUFFNodePoint(h.grid, i, i);
        EXPECT_DOUBLE_EQ(p.x, 2 + i * c.cell);
        EXPECT_DOUBLE_EQ(p.y, -3 + i * c.cell);
    }
    const Point3 last = GBUFFNodePoint(h.grid, h.grid->nx - 1, h.grid->ny - 1);
    // Together these two checks fix the count from both sides: the last node is within the length
    // and one more cell would pass it. The 1e-9 absorbs rounding in the sums.
    EXPECT_LE(last.x, 2 + c.len + 1e-9);
    EXPECT_GT(last.x + c.cell, 2 + c.len + 1e-9);
}

// Length 0.3 with cell 0.1 is the delicate case: in doubles the quotient is just under 3, so plain
// truncation would give 3 nodes instead of 4. Length 0.2 with cell 0.5 holds no whole cell and
// still gets its one starting node.
INSTANTIATE_TEST_SUITE_P(Cells, GBuffExactCounts,
                         ::testing::Values(ExactCase{10, 0.25, 41}, ExactCase{10, 1, 11}, ExactCase{0.3, 0.1, 4},
                                           ExactCase{3, 0.1, 31}, ExactCase{10, 0.3, 34}, ExactCase{1, 0.4, 3},
                                           ExactCase{0.2, 0.5, 1}));

TEST(GBuffExactRange, RefusesTinyCellsAndImpossibleLengths)
{
    const Box box = makeBox(0, 0, 0, 1, 1, 1);
    // The made-up address is only compared, never followed. It differs from null, so a builder
    // that cleared the output on failure would be caught as well.
    GBuff* grid = reinterpret_cast<GBuff*>(0x1);
    EXPECT_EQ(GBUFFBuildExactRangeBuff(&box, Point3{}, 0.1, 1e-14, 1, 1, &grid), KRT_ERR_ARG);
    EXPECT_EQ(GBUFFBuildExactRangeBuff(&box, Point3{}, 0.1, -1, 1, 1, &grid), KRT_ERR_ARG);
    EXPECT_EQ(GBUFFBuildExactRangeBuff(&box, Point3{}, 0.1, 0.1, -5, 1, &grid), KRT_ERR_ARG);
    EXPECT_EQ(GBUFFBuildExactRangeBuff(&box, Point3{}, 0.1, 0.1, 1e300, 1, &grid), KRT_ERR_ARG);
    EXPECT_EQ(GBUFFBuildExactRangeBuff(nullptr, Point3{}, 0.1, 0.1, 1, 1, &grid), KRT_ERR_ARG);
    EXPECT_EQ(grid, reinterpret_cast<GBuff*>(0x1)); // untouched on failure
    // Seeding the counts with 7 shows that a refused call writes neither of them, even when only
    // one of the two lengths is bad.
    int32_t nx = 7, ny = 7;
    EXPECT_EQ(GBUFFExactRangeNodeCounts(1e-14, 1, 1, &nx, &ny), KRT_ERR_ARG);
    EXPECT_EQ(GBUFFExactRangeNodeCounts(0.1, 1e300, 1, &nx, &ny), KRT_ERR_ARG);
    EXPECT_EQ(GBUFFExactRangeNodeCounts(0.1, 1, -5, &nx, &ny), KRT_ERR_ARG);
    EXPECT_EQ(nx, 7);
    EXPECT_EQ(ny, 7);
    OwnedGrid made;
    // The smallest accepted cell lies just above 1e-14, which itself was refused above. Zero
    // lengths keep the count at 0 / cell + 1 = 1, so the tiny cell does not lead to a huge grid.
    ASSERT_EQ(GBUFFBuildExactRangeBuff(&box, Point3{}, 0.1, 1.0000001e-14, 0, 0, &made.grid), KRT_OK);
    EXPECT_EQ(made->nx, 1);
}

TEST(GBuffExactRange, EachGridTakesANewId)
{
    const Box box = makeBox(0, 0, 0, 1, 1, 0);
    OwnedGrid a, b;
    ASSERT_EQ(GBUFFBuildExactRangeBuff(&box, Point3{}, 0.1, 0.5, 1, 1, &a.grid), KRT_OK);
    ASSERT_EQ(GBUFFBuildExactRangeBuff(&box, Point3{}, 0.1, 0.5, 1, 1, &b.grid), KRT_OK);
    EXPECT_GT(b.grid->id, a.grid->id);
    const int before = b.grid->id;
    // A reset also takes a new id, so an id noted before it no longer matches the grid.
    ASSERT_EQ(GBUFFReset(b.grid), KRT_OK);
    EXPECT_GT(b.grid->id, before);
}

TEST(GBuffBoxBuff, MarginRowAndColumnAtBaseHeight)
{
    const Box box = makeBox(0, 0, 0, 1, 1, 2);
    OwnedGrid h;
    // The range gains one cell below the box minimum and none above the maximum. With cell 0.25
    // the nodes lie at -0.25, 0, 0.25, 0.5, 0.75 and 1, six along each axis.
    ASSERT_EQ(GBUFFBuildBoxBuff(&box, Point3{}, 0.01, 0.25, &h.grid), KRT_OK);
    const GBuff& g = *h.grid;
    EXPECT_DOUBLE_EQ(g.range[0], -0.25);
    EXPECT_DOUBLE_EQ(g.range[1], 1);
    EXPECT_DOUBLE_EQ(g.range[2], -0.25);
    EXPECT_DOUBLE_EQ(g.range[3], 1);
    // The nodes run from -0.25 up to the recorded top of the range.
    ASSERT_EQ(g.nx, 6);
    ASSERT_EQ(g.ny, 6);
    EXPECT_DOUBLE_EQ(GBUFFNodePoint(&g, 5, 5).x, 1.0);
    for (int i = 0; i < g.nx; ++i)
        for (int j = 0; j < g.ny; ++j) {
            // Only the first row and column lie outside the box. Nodes exactly on its edge, at 0
            // and at 1, count as inside and take the top height of 2.
            const float expected = (i == 0 || j == 0) ? 0.0f : 2.0f;
            EXPECT_EQ(g.heights[GBUFFNodeOffset(&g, i, j)], expected) << i << "," << j;
        }
    EXPECT_EQ(g.kind, GBUFF_KIND_BOX);
    EXPECT_DOUBLE_EQ(g.basez, 0);
    EXPECT_DOUBLE_EQ(g.floorz, 0);
    ASSERT_NE(g.flags, nullptr);
}

// A cell that does not divide the box: the lattice still reaches the top of
// its range, and the node beyond it is a margin node at base height.
TEST(GBuffBoxBuff, CoversItsRangeWhenTheCellDoesNotDivideIt)
{
    // Along y the box is 0.5 long and the cell 0.3, so the nodes fall at -0.3, 0, 0.3 and 0.6. The
    // last one is needed to reach 0.5 but lies past the box, so it keeps the base height.
    const Box box = makeBox(0, 0, -1, 1, 0.5, 3);
    OwnedGrid h;
    ASSERT_EQ(GBUFFBuildBoxBuff(&box, Point3{0.1, 0, 1}, 0.01, 0.3, &h.grid), KRT_OK);
    const GBuff& g = *h.grid;
    const Point3 last = GBUFFNodePoint(&g, g.nx - 1, g.ny - 1);
    // The last node reaches the top of the range and the one before it does not, so the lattice
    // has no spare row or column.
    EXPECT_GE(last.x, g.range[1]);
    EXPECT_LT(last.x - g.dx, g.range[1]);
    EXPECT_GE(last.y, g.range[3]);
    EXPECT_LT(last.y - g.dy, g.range[3]);
    for (int i = 0; i < g.nx; ++i)
        for (int j = 0; j < g.ny; ++j) {
            const Point3 p = GBUFFNodePoint(&g, i, j);
            // The inside test uses the widened box: x grows by 0.1 at each end and y not at all.
            // The top height is 3 + 1 = 4, while the base stays at the unwidened minimum of -1.
            const bool inside = p.x >= -0.1 && p.x <= 1.1 && p.y >= 0 && p.y <= 0.5;
            EXPECT_EQ(g.heights[GBUFFNodeOffset(&g, i, j)], inside ? 4.0f : -1.0f) << i << "," << j;
        }
}

TEST(GBuffBoxBuff, RefusesTinyCells)
{
    const Box box = makeBox(0, 0, 0, 1, 1, 1);
    GBuff* grid = nullptr;
    EXPECT_EQ(GBUFFBuildBoxBuff(&box, Point3{}, 0.1, 1e-14, &grid), KRT_ERR_ARG);
    EXPECT_EQ(grid, nullptr);
}

// A grid of 2 x 2 nodes whose flag words a test sets by hand.
struct FlagGrid : ::testing::Test {
    OwnedGrid h;
    void SetUp() override
    {
        const Box box = makeBox(0, 0, 0, 1, 1, 0);
        ASSERT_EQ(GBUFFBuildExactRangeBuff(&box, Point3{}, 0.1, 1, 1, 1, &h.grid), KRT_OK);
        // The first word has bits 1 to 12 set, so it shows whether an operation disturbs its
        // neighbours. The second is empty, and the last two hold only the named flags.
        const uint32_t words[4] = {0x1FFE, 0x0, GBUFF_MARK | GBUFF_OUTSIDE, GBUFF_TRACESTATE};
        for (int k = 0; k < 4; ++k) h.grid->flags[k] = words[k];
    }
    // Returns a copy, so each comparison sees the words as they stand at that call.
    std::vector<uint32_t> words() const { return {h.grid->flags, h.grid->flags + 4}; }
};

// The steps build on each other, so each expected list is the previous one with a single change
// and the order matters. For the first word, clearing the trace state takes 0x1FFE to 0x1E,
// clearing marks drops 0x2 to give 0x1C, and the outside flag is 0x8, giving 0x14 when cleared.
// Clearing cell marks drops 0x4, which no other word has set.
TEST_F(FlagGrid, OperationsTouchOnlyTheirBits)
{
    ASSERT_EQ(GBUFFClearTraceState(h.grid), KRT_OK);
    EXPECT_EQ(words(), (std::vector<uint32_t>{0x1E, 0, 0xA, 0}));
    ASSERT_EQ(GBUFFClearMarks(h.grid), KRT_OK);
    EXPECT_EQ(words(), (std::vector<uint32_t>{0x1C, 0, 0x8, 0}));
    ASSERT_EQ(GBUFFSetOutside(2, h.grid), KRT_OK); // only the lowest bit counts
    EXPECT_EQ(words(), (std::vector<uint32_t>{0x14, 0, 0, 0}));
    ASSERT_EQ(GBUFFSetOutside(1, h.grid), KRT_OK);
    EXPECT_EQ(words(), (std::vector<uint32_t>{0x1C, 0x8, 0x8, 0x8}));
    ASSERT_EQ(GBUFFMarkAll(h.grid), KRT_OK);
    EXPECT_EQ(words(), (std::vector<uint32_t>{0x1E, 0xA, 0xA, 0xA}));
    ASSERT_EQ(GBUFFClearCellMarks(h.grid), KRT_OK);
    EXPECT_EQ(words(), (std::vector<uint32_t>{0x1A, 0xA, 0xA, 0xA}));
    ASSERT_EQ(GBUFFClearFlags(h.grid), KRT_OK);
    EXPECT_EQ(words(), (std::vector<uint32_t>{0, 0, 0, 0}));
}

TEST_F(FlagGrid, AllocFlagsKeepsExistingWords)
{
    uint32_t* before = h.grid->flags;
    ASSERT_EQ(GBUFFAllocFlags(h.grid), KRT_OK);
    // A second allocation must hand back the same array. Replacing it would lose the flags and
    // leave callers with a stale pointer.
    EXPECT_EQ(h.grid->flags, before);
    EXPECT_EQ(words()[0], 0x1FFEu);
}

TEST_F(FlagGrid, ResetZeroesHeightsAndFlags)
{
    h.grid->heights[3] = 5.0f;
    ASSERT_EQ(GBUFFReset(h.grid), KRT_OK);
    EXPECT_EQ(h.grid->heights[3], 0.0f);
    EXPECT_EQ(words(), (std::vector<uint32_t>{0, 0, 0, 0}));
}

// Flag passes work through the words in blocks and leave blocks that need
// no change alone: scattered words over several blocks, and a last block
// that is not full.
TEST(GBuffFlags, PassesReachEveryWordOfLargeGrids)
{
    // 15 by 13 nodes make 195 words, which is three runs of 64 and a remainder of 3. Indices 63
    // and 64 sit on either side of such a boundary, and n - 1 lies in the short tail.
    const Box box = makeBox(0, 0, 0, 14, 12, 0);
    OwnedGrid h;
    ASSERT_EQ(GBUFFBuildExactRangeBuff(&box, Point3{}, 0.1, 1, 14, 12, &h.grid), KRT_OK);
    const int n = h.grid->nnodes;
    ASSERT_EQ(n, 15 * 13);
    const int scattered[4] = {0, 63, 64, n - 1};
    for (int k : scattered) h.grid->flags[k] = GBUFF_TRACESTATE | GBUFF_MARK;
    ASSERT_EQ(GBUFFClearTraceState(h.grid), KRT_OK);
    // The untouched words are checked too, so a pass that wrote outside its bits or into the wrong
    // word would fail here.
    for (int k = 0; k < n; ++k) {
        const bool hit = k == 0 || k == 63 || k == 64 || k == n - 1;
        ASSERT_EQ(h.grid->flags[k], hit ? uint32_t(GBUFF_MARK) : 0u) << k;
    }
    ASSERT_EQ(GBUFFMarkAll(h.grid), KRT_OK);
    ASSERT_EQ(GBUFFSetOutside(1, h.grid), KRT_OK);
    for (int k = 0; k < n; ++k) ASSERT_EQ(h.grid->flags[k], uint32_t(GBUFF_MARK | GBUFF_OUTSIDE)) << k;
}

TEST(GBuffFlags, NullGridsAndGridsWithoutFlags)
{
    EXPECT_EQ(GBUFFAllocFlags(nullptr), KRT_ERR_ARG);
    EXPECT_EQ(GBUFFClearFlags(nullptr), KRT_ERR_ARG);
    EXPECT_EQ(GBUFFReset(nullptr), KRT_ERR_ARG);
    EXPECT_EQ(GBUFFClearTraceState(nullptr), KRT_ERR_ARG);
    EXPECT_EQ(GBUFFClearMarks(nullptr), KRT_ERR_ARG);
    EXPECT_EQ(GBUFFSetOutside(1, nullptr), KRT_ERR_ARG);
    EXPECT_EQ(GBUFFMarkAll(nullptr), KRT_ERR_ARG);
    EXPECT_EQ(GBUFFClearCellMarks(nullptr), KRT_ERR_ARG);

    GBuff bare{};
    GBUFFInit(&bare);
    // A node count without a flag array separates two kinds of call. Clearing flags, marks or
    // trace state and setting the outside flag succeed with nothing to do, while marking all nodes
    // and clearing cell marks need the array and report an argument error. None of them allocates
    // it.
    bare.nnodes = 4;
    EXPECT_EQ(GBUFFClearMarks(&bare), KRT_OK);
    EXPECT_EQ(GBUFFClearTraceState(&bare), KRT_OK);
    EXPECT_EQ(GBUFFSetOutside(1, &bare), KRT_OK);
    EXPECT_EQ(GBUFFClearFlags(&bare), KRT_OK);
    EXPECT_EQ(GBUFFMarkAll(&bare), KRT_ERR_ARG);
    EXPECT_EQ(GBUFFClearCellMarks(&bare), KRT_ERR_ARG);
    EXPECT_EQ(bare.flags, nullptr);
    // The record lives on the stack: only the flag words it is given are freed, however the test ends.
    struct FlagWords {
        // A failed ASSERT returns from the test at once, so the release has to sit in a
        // destructor. The reference lets it see the array stored after this object is made, and
        // freeing a null pointer does nothing if the allocation failed.
        GBuff& g;
        ~FlagWords() { std::free(g.flags); }
    } release{bare};
    ASSERT_EQ(GBUFFAllocFlags(&bare), KRT_OK);
    ASSERT_NE(bare.flags, nullptr);
    // New flag words start at zero; index 3 is the last of the four that nnodes asks for.
    EXPECT_EQ(bare.flags[3], 0u);
}

TEST(GBuffFree, NullsThePointerAndAcceptsNull)
{
    EXPECT_EQ(GBUFFFree(nullptr), KRT_OK);
    GBuff* grid = nullptr;
    EXPECT_EQ(GBUFFFree(&grid), KRT_OK);
    const Box box = makeBox(0, 0, 0, 1, 1, 0);
    ASSERT_EQ(GBUFFBuildExactRangeBuff(&box, Point3{}, 0.1, 0.5, 1, 1, &grid), KRT_OK);
    // Arrays of the block triangulation are released with the grid.
    grid->blocktris = static_cast<GBuffBlockTri**>(std::calloc(4, sizeof(GBuffBlockTri*)));
    // These arrays come from calloc because the grid takes them over and releases them itself. The
    // block table's entries are all null, so there is nothing beneath them to release. No check
    // here would notice a leak; that takes a leak checker.
    grid->blockaux = std::calloc(4, 8);
    grid->normals = static_cast<Point3*>(std::calloc(grid->nnodes, sizeof(Point3)));
    EXPECT_EQ(GBUFFFree(&grid), KRT_OK);
    EXPECT_EQ(grid, nullptr);
}

TEST(GBuffTranslate, MovesRangeBaseAndHeights)
{
    const Box box = makeBox(0, 0, 1, 2, 1, 3);
    OwnedGrid h;
    ASSERT_EQ(GBUFFBuildExactRangeBuff(&box, Point3{}, 0.1, 1, 2, 1, &h.grid), KRT_OK);
    h.grid->heights[1] = 2.5f;
    const int id = h.grid->id;
    GBUFFTranslate(h.grid, Point3{1, -2, 0.5});
    // The values are in range order, a minimum and maximum for each axis: x 0..2 moves by 1, y
    // 0..1 by -2 and z 1..3 by 0.5.
    const double expected[6] = {1, 3, -2, -1, 1.5, 3.5};
    for (int k = 0; k < 6; ++k) EXPECT_DOUBLE_EQ(h.grid->range[k], expected[k]);
    EXPECT_DOUBLE_EQ(h.grid->basez, 1.5);
    // The floor height keeps the 1.0 it was built with, while the base height moves from 1 to 1.5.
    EXPECT_DOUBLE_EQ(h.grid->floorz, 1.0);
    EXPECT_EQ(h.grid->heights[0], 0.5f);
    EXPECT_EQ(h.grid->heights[1], 3.0f);
    // Moving a grid keeps its id, unlike a reset.
    EXPECT_EQ(h.grid->id, id);
    GBUFFTranslate(nullptr, Point3{1, 1, 1}); // nothing to move
}

TEST(GBuffAverage, AveragesOverTheFirstGridsNodesWithEachGridsOwnLayout)
{
    const Box small = makeBox(0, 0, 0, 1, 1, 0);
    const Box large = makeBox(0, 0, 0, 2, 2, 0);
    OwnedGrid a, b, out;
    ASSERT_EQ(GBUFFBuildExactRangeBuff(&small, Point3{}, 0.1, 1, 1, 1, &a.grid), KRT_OK);
    ASSERT_EQ(GBUFFBuildExactRangeBuff(&large, Point3{}, 0.1, 1, 2, 2, &b.grid), KRT_OK);
    ASSERT_EQ(GBUFFBuildExactRangeBuff(&large, Point3{}, 0.1, 1, 2, 2, &out.grid), KRT_OK);
    // The heights encode their own index, so reading a node with the wrong grid's row length gives
    // a visibly different average.
    for (int k = 0; k < 4; ++k) a.grid->heights[k] = static_cast<float>(k);
    for (int k = 0; k < 9; ++k) b.grid->heights[k] = 10.0f * k;
    ASSERT_EQ(GBUFFAverage(a.grid, b.grid, out.grid), KRT_OK);
    // (i, j) of a is a[i*2+j]; of b and out it is [i*3+j].
    EXPECT_EQ(out.grid->heights[0], 0.0f);
    EXPECT_EQ(out.grid->heights[1], 5.5f);
    // Node (1, 0) is a[2] = 2 and b[3] = 30, which average to 16. Using a's row length for b would
    // read b[2] = 20 and give 11.
    EXPECT_EQ(out.grid->heights[3], 16.0f);
    EXPECT_EQ(out.grid->heights[4], 21.5f);
    EXPECT_EQ(out.grid->heights[2], 0.0f); // outside a's nodes: untouched

    // Grids smaller than the first one are refused, with nothing written.
    EXPECT_EQ(GBUFFAverage(b.grid, a.grid, out.grid), KRT_ERR_ARG);
    EXPECT_EQ(GBUFFAverage(b.grid, out.grid, a.grid), KRT_ERR_ARG);
    // The second refused call named this grid as its output, so its heights must still be the ones
    // set above.
    EXPECT_EQ(a.grid->heights[3], 3.0f);
    EXPECT_EQ(GBUFFAverage(nullptr, b.grid, out.grid), -1);
    EXPECT_EQ(GBUFFAverage(a.grid, nullptr, out.grid), -1);
    EXPECT_EQ(GBUFFAverage(a.grid, b.grid, nullptr), -1);
    EXPECT_EQ(out.grid->heights[1], 5.5f);
}

// The expected lo is the first node at or after the lower end and hi the last node at or before
// the upper end. An interval holding no node gives lo greater than hi.
struct IndexCase {
    double p, q;
    int lo, hi;
    int hiY; // along y, which has 21 nodes
};

void PrintTo(const IndexCase& c, std::ostream* os) { *os << "[" << c.p << ", " << c.q << "]"; }

class GBuffIndexRangeCases : public ::testing::TestWithParam<IndexCase> {};

TEST_P(GBuffIndexRangeCases, NodesWithinTheInterval)
{
    const IndexCase c = GetParam();
    const Box box = makeBox(0, 0, 0, 1, 2, 0);
    OwnedGrid h;
    ASSERT_EQ(GBUFFBuildExactRangeBuff(&box, Point3{}, 0.1, 0.1, 1, 2, &h.grid), KRT_OK);
    ASSERT_EQ(h.grid->nx, 11);
    // Only the entry for the tested axis carries the interval; the other is zero, so reading the
    // wrong axis would give node 0.
    const double p[2] = {c.p, 0}, q[2] = {c.q, 0};
    int lo = -5, hi = -5;
    GBUFFIndexRange(0, h.grid, p, q, &lo, &hi);
    EXPECT_EQ(lo, c.lo);
    EXPECT_EQ(hi, c.hi);
    GBUFFIndexRange(0, h.grid, q, p, &lo, &hi); // either way round
    EXPECT_EQ(lo, c.lo);
    EXPECT_EQ(hi, c.hi);
    // The same along y, whose node count is larger.
    const double py[2] = {0, c.p}, qy[2] = {0, c.q};
    GBUFFIndexRange(1, h.grid, py, qy, &lo, &hi);
    EXPECT_EQ(lo, c.lo);
    EXPECT_EQ(hi, c.hiY);
}

// In [0.12, 0.18] the ends fall at 1.2 and 1.8 cells, which round inwards to 2 and 1, an empty
// range. An upper end of 0.3 divides to just under 3 cells and must still include node 3. An end
// of 50 is cut to the last node, 10 along x and 20 along y, and [-0.05, -0.01] gives 0 and -1.
INSTANTIATE_TEST_SUITE_P(Intervals, GBuffIndexRangeCases,
                         ::testing::Values(IndexCase{0.1, 0.3, 1, 3, 3}, IndexCase{0.12, 0.18, 2, 1, 1},
                                           IndexCase{-5, 0.25, 0, 2, 2}, IndexCase{0.55, 50, 6, 10, 20},
                                           IndexCase{-0.05, -0.01, 0, -1, -1}, IndexCase{0, 0, 0, 0, 0},
                                           IndexCase{1.0, 1.0, 10, 10, 10}));

TEST(GBuffIndexRange, IntervalsBeyondTheGridAreEmpty)
{
    const Box box = makeBox(0, 0, 0, 1, 1, 0);
    OwnedGrid h;
    ASSERT_EQ(GBUFFBuildExactRangeBuff(&box, Point3{}, 0.1, 0.1, 1, 1, &h.grid), KRT_OK);
    // The last pair is far outside what an int can hold, so the ends must be limited before
    // conversion. It is also given in reverse order and spans every node.
    const double cases[3][2] = {{5, 6}, {-6, -5}, {1e300, -1e300}};
    for (const auto& c : cases) {
        const double p[2] = {c[0], c[0]}, q[2] = {c[1], c[1]};
        int lo = 0, hi = 0;
        GBUFFIndexRange(1, h.grid, p, q, &lo, &hi);
        if (c[0] == 1e300) { // the whole grid
            EXPECT_EQ(lo, 0);
            EXPECT_EQ(hi, 10);
        } else {
            EXPECT_GT(lo, hi);
        }
    }
}

// The range as the maths library's fmin, fmax and floor give it, for the comparison below.
void indexRangeByLibrary(int axis, const GBuff* grid, double p, double q, int* lo, int* hi)
{
    // The minimum of each axis sits at index 0 or 2 of the range. The slack is applied after
    // dividing by the cell, so it is a fraction of a cell and not a length.
    const double m = grid->range[2 * axis], slack = 1e-12;
    const int n = axis == 0 ? grid->nx : grid->ny;
    const double fa = (std::fmin(p, q) - m) / grid->cell, fb = (std::fmax(p, q) - m) / grid->cell;
    // Limiting to n + 1 cells either way keeps the later conversion to int defined, even for
    // infinities, and still lies beyond every node. fmin and fmax ignore a single NaN, so one NaN
    // end yields the other end alone. With two, both ends become n + 1, and the result is empty:
    // lo is n + 1 and hi is n - 1.
    const double limit = n + 1.0, ca = std::fmax(std::fmin(fa, limit), -limit);
    double first = std::floor(ca);
    // This rounds up unless the value is within the slack above a node: 1.2 becomes 2, while 3
    // plus a rounding error stays 3. The upper end adds the slack before its floor for the
    // matching reason, so a hair under 3 still counts as 3.
    if (ca - first > slack) first += 1.0;
    const double last = std::floor(std::fmax(std::fmin(fb + slack, limit), -limit));
    *lo = std::max(static_cast<int>(first), 0);
    *hi = std::min(static_cast<int>(last), n - 1);
}

// Every pair of awkward ends (signed zeros, node positions and their next
// doubles, NaN, infinities, far-off and random values) on a grid with an
// offset origin: the same nodes as the library's rounding gives.
TEST(GBuffIndexRange, SameNodesAsTheLibraryRoundingForAwkwardEnds)
{
    const Box box = makeBox(-1.3, 0.7, 0, 4.2, 3.9, 0);
    OwnedGrid h;
    ASSERT_EQ(GBUFFBuildExactRangeBuff(&box, Point3{}, 0.1, 0.1, 5.5, 3.2, &h.grid), KRT_OK);
    std::vector<double> ends = {0.0, -0.0, NAN, INFINITY, -INFINITY, 1e300, -1e300, 1e9, -1e9, 1e-300};
    // Going three cells past each end of the x nodes also covers positions just outside the grid.
    // The adjacent doubles on either side of a node test the slack, and the half-cell points test
    // plain rounding.
    for (int k = -3; k <= h.grid->nx + 3; ++k) {
        const double at = h.grid->range[0] + k * h.grid->cell;
        ends.insert(ends.end(), {at, std::nextafter(at, -1e9), std::nextafter(at, 1e9), at + 0.5 * h.grid->cell});
    }
    // The fixed seed repeats the same draws on every run with a given library, so a failure can be
    // reproduced.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> any(-3.0, 6.0);
    for (int k = 0; k < 40; ++k) ends.push_back(any(rng));
    for (int axis = 0; axis < 2; ++axis)
        for (double a : ends)
            for (double b : ends) {
                // Both entries hold the same value, so the pair works for either axis. Roughly 300
                // ends give about 90,000 ordered pairs per axis, and the ASSERTs stop at the first
                // mismatch instead of printing thousands.
                const double p[2] = {a, a}, q[2] = {b, b};
                int lo = 0, hi = 0, wantLo = 0, wantHi = 0;
                GBUFFIndexRange(axis, h.grid, p, q, &lo, &hi);
                indexRangeByLibrary(axis, h.grid, a, b, &wantLo, &wantHi);
                ASSERT_EQ(lo, wantLo) << "axis " << axis << " [" << a << ", " << b << "]";
                ASSERT_EQ(hi, wantHi) << "axis " << axis << " [" << a << ", " << b << "]";
            }
}

TEST(GBuffIndexRange, BadArgumentsGiveAnEmptyRange)
{
    const double p[2] = {0, 0}, q[2] = {1, 1};
    // Equal starting values describe a range of one node, so the empty result has to come from the
    // call itself.
    int lo = 3, hi = 3;
    GBUFFIndexRange(0, nullptr, p, q, &lo, &hi);
    EXPECT_GT(lo, hi);
}

TEST(GBuffRange, ConversionsBetweenRangeAndBox)
{
    const Box box = makeBox(3, -1, 5, 1, 2, -4);
    double range[6];
    GBUFFRangeFromBox(&box, range);
    // A range stores minimum and maximum side by side for each axis, while a box stores one whole
    // corner and then the other. So range[1], the x maximum of 3, ends up in v[3]. The corners
    // given here are mixed, and the conversion to a range sorts each axis.
    const double expected[6] = {1, 3, -1, 2, -4, 5};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(range[k], expected[k]);
    Box back;
    GBUFFBoxFromRange(range, &back);
    const double corners[6] = {1, -1, -4, 3, 2, 5};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(back.v[k], corners[k]);
    // The box is written without re-ordering the pairs.
    const double reversed[6] = {2, 1, 0, 0, 0, 0};
    GBUFFBoxFromRange(reversed, &back);
    EXPECT_EQ(back.v[0], 2);
    EXPECT_EQ(back.v[3], 1);
}

} // namespace
