#include "kernel/heightgrid/region_fill.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "kernel/curves/trace_list.h"
#include "kernel/foundation/status.h"
#include "kernel/shapes/trace_build.h"
#include "tests/kernel/kernel_test_support.h"

using namespace kestrova_test;

namespace {

struct GridFixture : ::testing::Test {
    OwnedGrid grid{makeGrid(11, 11)};
};

struct RegionFill : GridFixture {};

TEST_F(RegionFill, SquareRowsAndTopRowVertices)
{
    Region square({{2, 2}, {8, 2}, {8, 8}, {2, 8}});
    ASSERT_EQ(GBUFFFillRegion(&square.outer, grid), KRT_OK);
    for (int j = 2; j <= 7; ++j) EXPECT_EQ(row(grid, j), "..#######..") << j;
    EXPECT_EQ(row(grid, 8), "..#.....#..");
    for (int j : {0, 1, 9, 10}) EXPECT_EQ(row(grid, j), "...........") << j;
}

TEST_F(RegionFill, TriangleHalvesRoundDown)
{
    Region triangle({{0, 0}, {10, 0}, {5, 10}});
    ASSERT_EQ(GBUFFFillRegion(&triangle.outer, grid), KRT_OK);
    EXPECT_EQ(row(grid, 0), "###########");
    EXPECT_EQ(row(grid, 1), "##########.");
    EXPECT_EQ(row(grid, 2), ".#########.");
    EXPECT_EQ(row(grid, 10), ".....#.....");
}

TEST_F(RegionFill, IslandInteriorIsOutsideWhateverItsOrientation)
{
    for (bool reversed : {false, true}) {
        std::vector<TP> hole{{3, 3}, {3, 7}, {7, 7}, {7, 3}};
        if (reversed) hole = {{7, 3}, {7, 7}, {3, 7}, {3, 3}};
        Region region({{1, 1}, {9, 1}, {9, 9}, {1, 9}}, {hole});
        ASSERT_EQ(GBUFFFillRegion(&region.outer, grid), KRT_OK);
        for (int j = 3; j <= 6; ++j) EXPECT_EQ(row(grid, j), ".###...###.") << j;
        EXPECT_EQ(row(grid, 7), ".#########.");
        EXPECT_EQ(row(grid, 9), ".#.......#.");
    }
}

TEST_F(RegionFill, AllPointsOnOneRowFailsAndLeavesAllOutside)
{
    Region flat({{1, 4.6}, {9, 5.4}, {5, 4.8}});
    EXPECT_EQ(GBUFFFillRegion(&flat.outer, grid), KRT_ERR_ARG);
    for (int j = 0; j < 11; ++j) EXPECT_EQ(row(grid, j), "...........") << j;
}

TEST_F(RegionFill, SecondCallForgetsTheFirst)
{
    Region a({{0, 0}, {3, 0}, {3, 3}, {0, 3}});
    Region b({{6, 6}, {9, 6}, {9, 9}, {6, 9}});
    ASSERT_EQ(GBUFFFillRegion(&a.outer, grid), KRT_OK);
    ASSERT_EQ(GBUFFFillRegion(&b.outer, grid), KRT_OK);
    EXPECT_FALSE(inside(grid, 1, 1));
    EXPECT_TRUE(inside(grid, 7, 7));
}

TEST_F(RegionFill, RegionPartlyOffTheGridStaysOnTheLattice)
{
    Region big({{-5, -5}, {20, -5}, {20, 5.2}, {-5, 5.2}});
    ASSERT_EQ(GBUFFFillRegion(&big.outer, grid), KRT_OK);
    for (int j = 0; j <= 4; ++j) EXPECT_EQ(row(grid, j), "###########") << j;
    EXPECT_EQ(row(grid, 6), "...........");
}

TEST_F(RegionFill, RepeatedFirstPointChangesNothing)
{
    Region open({{2, 1}, {9, 3}, {6, 9}, {1, 6}});
    ASSERT_EQ(GBUFFFillRegion(&open.outer, grid), KRT_OK);
    std::vector<std::string> first;
    for (int j = 0; j < 11; ++j) first.push_back(row(grid, j));
    Region closed({{2, 1}, {9, 3}, {6, 9}, {1, 6}, {2, 1}});
    ASSERT_EQ(GBUFFFillRegion(&closed.outer, grid), KRT_OK);
    for (int j = 0; j < 11; ++j) EXPECT_EQ(row(grid, j), first[j]) << j;
}

TEST_F(RegionFill, OtherFlagBitsAreKept)
{
    grid->flags[5 * 11 + 5] = GBUFF_MARK;
    grid->flags[0] = GBUFF_TOUCHED;
    Region square({{2, 2}, {8, 2}, {8, 8}, {2, 8}});
    ASSERT_EQ(GBUFFFillRegion(&square.outer, grid), KRT_OK);
    EXPECT_EQ(grid->flags[5 * 11 + 5], uint32_t(GBUFF_MARK));
    EXPECT_EQ(grid->flags[0], uint32_t(GBUFF_TOUCHED | GBUFF_OUTSIDE));
}

TEST_F(RegionFill, NothingToFillLeavesTheGridUntouched)
{
    Loop empty{};
    empty.next = empty.prev = &empty;
    EXPECT_EQ(GBUFFFillRegion(nullptr, grid), KRT_OK);
    EXPECT_EQ(GBUFFFillRegion(&empty, grid), KRT_OK);
    EXPECT_EQ(GBUFFFillTraceList(nullptr, grid), KRT_OK);
    EXPECT_EQ(row(grid, 0), "###########");
}

TEST_F(RegionFill, GridWithoutFlagsIsRefused)
{
    std::free(grid->flags);
    grid->flags = nullptr;
    Region square({{2, 2}, {8, 2}, {8, 8}, {2, 8}});
    EXPECT_EQ(GBUFFFillRegion(&square.outer, grid), KRT_ERR_ARG);
}

TEST_F(RegionFill, TraceListTakesIslandsAsFurtherTraces)
{
    ShapePoint outer[] = {{{1, 1, 0}, false}, {{9, 1, 0}, false}, {{9, 9, 0}, false}, {{1, 9, 0}, false}};
    ShapePoint hole[] = {{{3, 3, 0}, false}, {{3, 7, 0}, false}, {{7, 7, 0}, false}, {{7, 3, 0}, false}};
    OwnedList list;
    TraceNode* second = nullptr;
    ASSERT_EQ(SHAPEBuildTraceList(outer, 4, &list.first), KRT_OK);
    ASSERT_EQ(SHAPEBuildTraceList(hole, 4, &second), KRT_OK);
    LSTNodeAppend(second, &list.first);
    ASSERT_EQ(GBUFFFillTraceList(list.first, grid), KRT_OK);
    EXPECT_EQ(row(grid, 4), ".###...###.");
    EXPECT_EQ(row(grid, 7), ".#########.");
}

// A long edge rising 1.2 over 30 columns: its crossing with row 2 lies at x 15,
// so row 2 is inside from column 15 to 30.
TEST(RegionFillExact, LongFlatEdgeKeepsItsCells)
{
    OwnedGrid grid(makeGrid(31, 5));
    Region quad({{0, 0}, {30, 0}, {30, 2.6}, {0, 1.4}});
    ASSERT_EQ(GBUFFFillRegion(&quad.outer, grid), KRT_OK);
    int count = 0;
    for (int i = 0; i < 31; ++i) count += inside(grid, i, 2);
    EXPECT_EQ(count, 16);
    EXPECT_EQ(row(grid, 2), std::string(15, '.') + std::string(16, '#'));
}

TEST(RegionFillEdges, AdvanceTakesFirstRowAndNeverTheLast)
{
    OwnedGrid grid(makeGrid(11, 11));
    GBuffEdge edge{};
    edge.firstrow = 2;
    edge.lastrow = 6;
    edge.xlow = 2;
    edge.ylow = 2;
    edge.xhigh = 6;
    edge.yhigh = 6;
    EXPECT_EQ(GBUFFAdvanceEdge(1, grid, &edge), 0);
    EXPECT_EQ(GBUFFAdvanceEdge(6, grid, &edge), 0);
    ASSERT_EQ(GBUFFAdvanceEdge(4, grid, &edge), 1);
    EXPECT_EQ(edge.col, 4);
    int index = -1;
    GBUFFNodeIndex(0, grid, -3.0, &index);
    EXPECT_EQ(index, 0);
    GBUFFNodeIndex(1, grid, 42.0, &index);
    EXPECT_EQ(index, 10);
    GBUFFNodeIndex(0, grid, 2.5, &index);
    EXPECT_EQ(index, 2);
}

} // namespace
