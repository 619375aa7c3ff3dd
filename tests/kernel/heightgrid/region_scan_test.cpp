/*
 * Exercises the scan that walks a region row by row and checks it against the region fill. A
 * region is loaded into a scan context, which yields its first and last row; each row is then
 * begun and its column spans pulled until the call returns 0. The lowest-height tests reach the
 * same region rules through node heights and flags. Grid arrays are stored column by column, so
 * node (column, row) sits at column * rows + row.
 */
#include "kernel/heightgrid/region_scan.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "kernel/foundation/status.h"
#include "tests/kernel/kernel_test_support.h"

using namespace kestrova_test;

namespace {

struct Scan : ::testing::Test {
    OwnedGrid grid{makeGrid(11, 11)};
    GBuffScan* scan = nullptr;
    void SetUp() override { ASSERT_EQ(GBUFFScanCreate(&scan), KRT_OK); }
    ~Scan() override { GBUFFScanFree(&scan); }
    // A uniform background lets a single altered node decide the minimum.
    void setHeights(float value)
    {
        for (int k = 0; k < grid->nx * grid->ny; ++k) grid->heights[k] = value;
    }
};

TEST_F(Scan, SquareGivesOneSpanPerRowAndNoneOnItsTopRow)
{
    Region square({{2, 2}, {8, 2}, {8, 8}, {2, 8}});
    int ymin = -1, ymax = -1;
    ASSERT_EQ(GBUFFScanLoadRegion(&square.outer, grid, scan, &ymin, &ymax), KRT_OK);
    EXPECT_EQ(ymin, 2);
    EXPECT_EQ(ymax, 8);
    for (int r = ymin; r <= ymax; ++r) {
        ASSERT_EQ(GBUFFScanBeginRow(grid, r, scan), KRT_OK);
        int c0 = -1, c1 = -1;
        // Row 8 is within the reported range but holds only the top side, which gives no span;
        // rows 2 to 7 each give 2..8.
        if (r < 8) {
            ASSERT_EQ(GBUFFScanNextSpan(scan, &c0, &c1), 1) << r;
            EXPECT_EQ(c0, 2);
            EXPECT_EQ(c1, 8);
        }
        EXPECT_EQ(GBUFFScanNextSpan(scan, &c0, &c1), 0) << r;
    }
}

TEST_F(Scan, SpansStartAgainAfterTheLast)
{
    // Row 4 crosses the outer boundary at columns 1 and 9 and the island at 3 and 7, leaving 1..3
    // and 7..9.
    Region region({{1, 1}, {9, 1}, {9, 9}, {1, 9}}, {{{3, 3}, {3, 7}, {7, 7}, {7, 3}}});
    int ymin = 0, ymax = 0;
    ASSERT_EQ(GBUFFScanLoadRegion(&region.outer, grid, scan, &ymin, &ymax), KRT_OK);
    ASSERT_EQ(GBUFFScanBeginRow(grid, 4, scan), KRT_OK);
    int c0 = 0, c1 = 0;
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_EQ(GBUFFScanNextSpan(scan, &c0, &c1), 1);
        EXPECT_EQ(c0, 1);
        EXPECT_EQ(c1, 3);
        ASSERT_EQ(GBUFFScanNextSpan(scan, &c0, &c1), 1);
        EXPECT_EQ(c0, 7);
        EXPECT_EQ(c1, 9);
        // The 0 that ends a pass also rewinds the row, so the second pass needs no new
        // GBUFFScanBeginRow.
        EXPECT_EQ(GBUFFScanNextSpan(scan, &c0, &c1), 0);
    }
}

TEST_F(Scan, LoadersRefuseMissingArgumentsAndKeepTablesOnEmptyInput)
{
    int ymin = 0, ymax = 0;
    EXPECT_EQ(GBUFFScanLoadRegion(nullptr, grid, scan, &ymin, &ymax), KRT_ERR_ARG);
    EXPECT_EQ(GBUFFScanLoadTraceList(nullptr, grid, scan, &ymin, &ymax), KRT_ERR_ARG);
    Region square({{2, 2}, {8, 2}, {8, 8}, {2, 8}});
    ASSERT_EQ(GBUFFScanLoadRegion(&square.outer, grid, scan, &ymin, &ymax), KRT_OK);
    Loop empty{};
    empty.next = empty.prev = &empty;
    EXPECT_EQ(GBUFFScanLoadRegion(&empty, grid, scan, &ymin, &ymax), KRT_OK);
    // The 2 is left from the square: loading a loop without a trace succeeds and leaves the
    // earlier table in place.
    EXPECT_EQ(scan->edgearray->count, 2);
}

TEST_F(Scan, LowestHeightInsideARegion)
{
    setHeights(5);
    grid->heights[4 * 11 + 5] = 1; // inside
    grid->heights[0] = -3;         // outside
    Region square({{2, 2}, {8, 2}, {8, 8}, {2, 8}});
    double lowest = DBL_MAX;
    ASSERT_EQ(GBUFFRegionLowestHeight(&square.outer, grid, &lowest), KRT_OK);
    EXPECT_EQ(lowest, 1.0);
    // The result is also an input: it is only ever lowered, so a start of 0 survives a region
    // whose minimum is 1.
    lowest = 0;
    ASSERT_EQ(GBUFFRegionLowestHeight(&square.outer, grid, &lowest), KRT_OK);
    EXPECT_EQ(lowest, 0.0);
}

TEST_F(Scan, LowestHeightLeavesTheFlagsAsTheyWere)
{
    setHeights(2);
    grid->flags[3] = GBUFF_MARK;
    Region square({{2, 2}, {8, 2}, {8, 8}, {2, 8}});
    double lowest = DBL_MAX;
    ASSERT_EQ(GBUFFRegionLowestHeight(&square.outer, grid, &lowest), KRT_OK);
    EXPECT_EQ(lowest, 2.0);
    for (int k = 0; k < 121; ++k) ASSERT_EQ(grid->flags[k], k == 3 ? uint32_t(GBUFF_MARK) : 0u) << k;
    // Both ends round to row 5, so the region has no height in rows and is refused; the flags must
    // stay clean on that path too.
    Region flat({{1, 4.6}, {9, 5.4}});
    EXPECT_EQ(GBUFFRegionLowestHeight(&flat.outer, grid, &lowest), KRT_ERR_ARG);
    EXPECT_EQ(grid->flags[5], 0u);
}

TEST_F(Scan, IslandHolesAndTopVerticesCountAsTheFillHasThem)
{
    // Counting the hole would give -1, and using spans alone would give 5, because row 9 is the
    // top row and its corner is reached only as a vertex.
    setHeights(5);
    grid->heights[5 * 11 + 5] = -1; // inside the island: not part of the region
    grid->heights[9 * 11 + 9] = 3;  // a top corner: a boundary point
    Region region({{1, 1}, {9, 1}, {9, 9}, {1, 9}}, {{{3, 3}, {3, 7}, {7, 7}, {7, 3}}});
    double lowest = DBL_MAX;
    ASSERT_EQ(GBUFFRegionLowestHeight(&region.outer, grid, &lowest), KRT_OK);
    EXPECT_EQ(lowest, 3.0);
}

// The chain follows only the first island's first nested boundary.
TEST_F(Scan, TreeLowestHeightFollowsTheFirstIslandOnly)
{
    setHeights(5);
    grid->heights[2 * 11 + 2] = 4; // inside the boundary nested in the first island
    grid->heights[8 * 11 + 8] = 1; // inside the boundary nested in the second island
    Region outer({{0, 0}, {10, 0}, {10, 10}, {0, 10}},
                 {{{1, 1}, {4, 1}, {4, 4}, {1, 4}}, {{6, 6}, {10, 6}, {10, 10}, {6, 10}}});
    // Corners at 1.6 and 3.4 round to nodes 2 and 3, so this boundary takes in node (2, 2), which
    // the outer region excludes as part of its first island.
    Region nested1({{1.6, 1.6}, {3.4, 1.6}, {3.4, 3.4}, {1.6, 3.4}});
    Region nested2({{6.6, 6.6}, {9.4, 6.6}, {9.4, 9.4}, {6.6, 9.4}});
    outer.islands[0]->innerloops = &nested1.outer;
    outer.islands[1]->innerloops = &nested2.outer;
    double lowest = DBL_MAX;
    ASSERT_EQ(GBUFFTreeLowestHeight(&outer.outer, grid, &lowest), KRT_OK);
    EXPECT_EQ(lowest, 4.0);
    // The islands only borrow these loops, and nested1 and nested2 are destroyed before outer, so
    // the links are cut first.
    outer.islands[0]->innerloops = nullptr;
    outer.islands[1]->innerloops = nullptr;
}

// The fill's column-wise writer and the context's row spans must agree node
// for node: a star with islands and spans that touch, on a grid of 601 rows
// (more than one block of rows).
TEST(ScanAgainstFill, SpansAndVerticesAreTheFilledNodes)
{
    OwnedGrid grid(makeGrid(601, 601));
    std::vector<TP> star;
    for (int k = 0; k < 46; ++k) {
        // Radii alternate between 290 and 120, giving 23 points; coordinates stay within 10.3 and
        // 590.7, inside the grid.
        const double a = 2 * M_PI * k / 46, r = (k % 2) ? 120 : 290;
        star.push_back({300.3 + r * std::cos(a), 300.7 + r * std::sin(a)});
    }
    // The islands share the side x = 280, so their holes meet at that column.
    Region region(star, {{{250, 250}, {280, 250}, {280, 280}, {250, 280}}, {{280, 250}, {310, 262}, {280, 280}}});
    ASSERT_EQ(GBUFFFillRegion(&region.outer, grid), KRT_OK);
    std::vector<int> expected(601 * 601, 0);
    GBuffScan* scan = nullptr;
    // Freed however the test ends; freeing it by hand below is part of the test.
    struct ScanOwner {
        // Held by reference, so the owner sees the pointer that GBUFFScanCreate stores later and
        // the null left by the free by hand.
        GBuffScan*& s;
        ~ScanOwner() { GBUFFScanFree(&s); }
    } owner{scan};
    ASSERT_EQ(GBUFFScanCreate(&scan), KRT_OK);
    int ymin = 0, ymax = 0, c0 = 0, c1 = 0;
    ASSERT_EQ(GBUFFScanLoadRegion(&region.outer, grid, scan, &ymin, &ymax), KRT_OK);
    for (int r = ymin; r <= ymax; ++r) {
        ASSERT_EQ(GBUFFScanBeginRow(grid, r, scan), KRT_OK);
        while (GBUFFScanNextSpan(scan, &c0, &c1))
            for (int c = c0; c <= c1; ++c) expected[c * 601 + r] = 1;
    }
    // Spans miss the nodes of top vertices, which the fill counts as inside, so the vertices of
    // every loop are added.
    std::vector<Trace*> traces{region.outer.trace};
    for (Loop* island : region.islands) traces.push_back(island->trace);
    for (Trace* trace : traces)
        for (int k = 0; k < LSTCount(trace); ++k) {
            int i = 0, j = 0;
            if (GBUFFVertexNode(grid, static_cast<TracePt*>(LSTGetAt(trace, k)), &i, &j)) expected[i * 601 + j] = 1;
        }
    int inside = 0;
    for (int k = 0; k < 601 * 601; ++k) {
        ASSERT_EQ(!(grid->flags[k] & GBUFF_OUTSIDE), expected[k] == 1) << k / 601 << "," << k % 601;
        inside += expected[k];
    }
    // Guards against agreement on an empty or nearly empty region.
    EXPECT_GT(inside, 50000);
    GBUFFScanFree(&scan);
    EXPECT_EQ(scan, nullptr);
}

} // namespace
