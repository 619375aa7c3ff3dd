#include "kernel/heightgrid/region_fill.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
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

// Within its columns a region's fill writes only the words of 64 rows its rows lie in: nodes of the other rows are
// left as they are (here, against the callers' rule, inside, so that a write would show).
TEST(RegionFillColumns, SmallRegionWritesOnlyTheWordsOfItsRows)
{
    OwnedGrid grid(makeGrid(40, 300, 1.0));
    for (int n = 0; n < grid->nnodes; ++n) grid->flags[n] = GBUFF_OUTSIDE;
    auto probe = [&](int j) { return j < 64 || j >= 192; };
    for (int i = 0; i < grid->nx; ++i)
        for (int j = 0; j < grid->ny; ++j)
            if (probe(j)) grid->flags[GBUFFNodeOffset(grid, i, j)] = 0;
    Region square({{10, 100}, {20, 100}, {20, 130}, {10, 130}});
    GBuffNodeBox box{};
    ASSERT_EQ(GBUFFRegionBox(&square.outer, grid, &box), 1);
    EXPECT_EQ(box.first, 9);
    EXPECT_EQ(box.last, 21);
    EXPECT_EQ(box.low, 99);
    EXPECT_EQ(box.high, 131);
    ASSERT_EQ(GBUFFFillRegionColumns(&square.outer, grid, box.first, box.last), KRT_OK);
    for (int i = 0; i < grid->nx; ++i)
        for (int j = 0; j < grid->ny; ++j) {
            const bool inside = !(grid->flags[GBUFFNodeOffset(grid, i, j)] & GBUFF_OUTSIDE);
            const bool want = probe(j) || (i >= 10 && i <= 20 && j >= 100 && j <= 129) ||
                              (j == 130 && (i == 10 || i == 20)); // the top row's corners are vertices
            ASSERT_EQ(inside, want) << i << "," << j;
        }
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

// ---- Against the rules, row by row ----

// The flags a fill leaves, computed one row at a time from the public steps: every node outside, then in each row
// the crossings of the edges taking part (GBUFFAdvanceEdge) sorted and paired, both ends of a span inside, then
// (with vertices) the nearest node of every boundary point. The status is what the fill returns.
std::vector<uint32_t> fillByRows(const GBuff* grid, const std::vector<Trace*>& traces, bool vertices, int* status)
{
    std::vector<uint32_t> flags(grid->flags, grid->flags + grid->nnodes);
    for (uint32_t& f : flags) f |= GBUFF_OUTSIDE;
    ElemArray* edges = nullptr;
    EXPECT_EQ(ARRCreate(static_cast<int>(sizeof(GBuffEdge)), 16, 16, &edges), KRT_OK);
    int ymin = grid->ny - 1, ymax = 0;
    for (Trace* t : traces) EXPECT_EQ(GBUFFAddTraceEdges(t, grid, edges, &ymin, &ymax), KRT_OK);
    *status = edges->count > 0 ? KRT_OK : KRT_ERR_ARG;
    const auto* table = static_cast<const GBuffEdge*>(edges->data);
    for (int r = std::max(ymin, 0); *status == KRT_OK && r <= std::min(ymax, grid->ny - 1); ++r) {
        std::vector<int> cols;
        for (int k = 0; k < edges->count; ++k) {
            GBuffEdge e = table[k];
            if (GBUFFAdvanceEdge(r, grid, &e)) cols.push_back(e.col);
        }
        std::sort(cols.begin(), cols.end());
        for (size_t k = 0; k + 1 < cols.size(); k += 2)
            for (int c = cols[k]; c <= cols[k + 1]; ++c) flags[GBUFFNodeOffset(grid, c, r)] &= ~uint32_t{GBUFF_OUTSIDE};
    }
    ARRFree(edges);
    if (*status == KRT_OK && vertices)
        for (Trace* t : traces)
            for (const Point3& p : positionsOf(t)) {
                TracePt point{};
                point.pos = p;
                int i = 0, j = 0;
                if (GBUFFVertexNode(grid, &point, &i, &j))
                    flags[GBUFFNodeOffset(grid, i, j)] &= ~uint32_t{GBUFF_OUTSIDE};
            }
    return flags;
}

// A ring of n points about (cx, cy) at radii between r / 2 and r; some points snapped to nodes, some repeated, some
// runs level, so that vertices fall on nodes, elements have no length and edges run along rows.
std::vector<TP> randomRing(std::mt19937& rng, const GBuff* grid, double cx, double cy, double r, int n)
{
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<TP> ring;
    for (int k = 0; k < n; ++k) {
        const double a = 6.283185307179586 * (k + 0.8 * u(rng)) / n, rho = r * (0.5 + 0.5 * u(rng));
        TP p{cx + rho * std::cos(a), cy + rho * std::sin(a)};
        const double pick = u(rng);
        if (pick < 0.2) { // onto the nearest node
            p.x = grid->range[0] + std::round((p.x - grid->range[0]) / grid->dx) * grid->dx;
            p.y = grid->range[2] + std::round((p.y - grid->range[2]) / grid->dy) * grid->dy;
        } else if (pick < 0.3 && !ring.empty()) {
            p.y = ring.back().y; // level with the last point
        }
        ring.push_back(p);
        if (u(rng) < 0.05) ring.push_back(p); // repeated
    }
    return ring;
}

// The fill, the trace-list fill, the scan alone and the fill within the region's box (on a grid all outside, as its
// callers keep it) against the row rules on random regions with islands, partly off the grid, over grids whose rows
// are not a whole number of words, with other flag bits set at random. Calls on grids of every size follow one
// another, as callers' calls do.
TEST(RegionFillAgainstRows, RandomRegionsNodeForNode)
{
    struct Size {
        int nx, ny;
        double cell;
    };
    const Size sizes[] = {{1, 1, 1.0},   {9, 1, 0.5},    {1, 12, 1.0},   {40, 63, 0.5},
                          {33, 64, 1.0}, {50, 65, 0.25}, {20, 130, 1.0}, {129, 200, 0.3}};
    std::mt19937 rng(23);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    int compared = 0, insideSeen = 0;
    for (int round = 0; round < 12; ++round)
        for (const Size& size : sizes) {
            SCOPED_TRACE(::testing::Message() << "round " << round << ", " << size.nx << " x " << size.ny);
            OwnedGrid grid(makeGrid(size.nx, size.ny, size.cell, -3.25, 1.5));
            const double w = (size.nx - 1) * size.cell, h = (size.ny - 1) * size.cell;
            const double cx = -3.25 + w * (u(rng) * 1.4 - 0.2), cy = 1.5 + h * (u(rng) * 1.4 - 0.2);
            const double r = (0.2 + u(rng)) * std::max({w, h, 1.0});
            std::vector<std::vector<TP>> holes;
            for (int k = static_cast<int>(u(rng) * 4); k > 0; --k)
                holes.push_back(randomRing(rng, grid, cx + r * (u(rng) - 0.5), cy + r * (u(rng) - 0.5), r * 0.3,
                                           3 + static_cast<int>(u(rng) * 8)));
            Region region(randomRing(rng, grid, cx, cy, r, 3 + static_cast<int>(u(rng) * 40)), holes);
            std::vector<Trace*> traces{region.outer.trace};
            for (Loop* island : region.islands) traces.push_back(island->trace);
            for (int n = 0; n < grid->nnodes; ++n)
                grid->flags[n] = static_cast<uint32_t>(rng()) & (GBUFF_OUTSIDE | GBUFF_MARK | GBUFF_TOUCHED);

            for (int call = 0; call < 4; ++call) {
                int status = 0;
                const std::vector<uint32_t> want = fillByRows(grid, traces, call != 2, &status);
                int got = 0;
                if (call == 0) got = GBUFFFillRegion(&region.outer, grid);
                if (call == 1) {
                    OwnedList list;
                    for (Trace* t : traces) list.add(t);
                    got = GBUFFFillTraceList(list.first, grid);
                    for (TraceNode* node : ringNodes(list.first)) node->trace = nullptr; // the region owns them
                }
                if (call == 2) {
                    ElemArray* edges = nullptr;
                    ASSERT_EQ(ARRCreate(static_cast<int>(sizeof(GBuffEdge)), 16, 16, &edges), KRT_OK);
                    int ymin = grid->ny - 1, ymax = 0;
                    for (Trace* t : traces) ASSERT_EQ(GBUFFAddTraceEdges(t, grid, edges, &ymin, &ymax), KRT_OK);
                    got = GBUFFScanEdges(grid, edges, ymin, ymax);
                    ARRFree(edges);
                }
                if (call == 3) {
                    for (int n = 0; n < grid->nnodes; ++n) grid->flags[n] |= GBUFF_OUTSIDE;
                    GBuffNodeBox box{};
                    ASSERT_EQ(GBUFFRegionBox(&region.outer, grid, &box), 1);
                    got = GBUFFFillRegionColumns(&region.outer, grid, box.first, box.last);
                    for (int i = 0; i < grid->nx; ++i)
                        for (int j = 0; j < grid->ny; ++j)
                            if (!(want[GBUFFNodeOffset(grid, i, j)] & GBUFF_OUTSIDE)) {
                                ASSERT_TRUE(i >= box.first && i <= box.last && j >= box.low && j <= box.high)
                                    << "node " << i << "," << j << " beyond the box";
                            }
                }
                ASSERT_EQ(got, status) << "call " << call;
                for (int n = 0; n < grid->nnodes; ++n) {
                    ASSERT_EQ(grid->flags[n], want[n]) << "call " << call << ", node " << n;
                    insideSeen += !(want[n] & GBUFF_OUTSIDE);
                }
                ++compared;
                // The next call starts from other bits again.
                for (int n = 0; n < grid->nnodes; ++n) grid->flags[n] ^= static_cast<uint32_t>(rng()) & GBUFF_MARK;
            }
        }
    EXPECT_GT(insideSeen, 100000);
    EXPECT_EQ(compared, 12 * 8 * 4);
}

// The trace-list fill of a picture of many small outlines, as traced pictures give: hundreds of rings of a few
// nodes each, some overlapping one another, some level or of one point, some partly or wholly off the grid, many
// crossings falling on one column of a row. Between the pictures, a list of level rings alone (no span: an error,
// every node outside) must leave nothing behind for the next fill.
TEST(RegionFillAgainstRows, ManySmallOutlinesNodeForNode)
{
    std::mt19937 rng(97);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    int insideSeen = 0;
    for (int picture = 0; picture < 6; ++picture) {
        SCOPED_TRACE(::testing::Message() << "picture " << picture);
        const int nx = 90 + picture * 23, ny = 60 + picture * 31;
        OwnedGrid grid(makeGrid(nx, ny, 0.5, 0.25, -1.0));
        const double w = (nx - 1) * 0.5, h = (ny - 1) * 0.5;
        OwnedList list;
        std::vector<Trace*> traces;
        for (int k = 0; k < 150 + picture * 60; ++k) {
            const double cx = 0.25 + w * (u(rng) * 1.1 - 0.05), cy = -1.0 + h * (u(rng) * 1.1 - 0.05);
            const double pick = u(rng);
            std::vector<TP> ring;
            if (pick < 0.05)
                ring = {{cx, cy}};
            else if (pick < 0.1)
                ring = {{cx, cy}, {cx + 2.0, cy}, {cx + 1.0, cy}};
            else
                ring = randomRing(rng, grid, cx, cy, 0.3 + 3.0 * u(rng), 3 + static_cast<int>(u(rng) * 12));
            traces.push_back(makeTrace(ring));
            list.add(traces.back());
        }
        for (int n = 0; n < grid->nnodes; ++n)
            grid->flags[n] = static_cast<uint32_t>(rng()) & (GBUFF_OUTSIDE | GBUFF_MARK | GBUFF_TOUCHED);
        int status = 0;
        const std::vector<uint32_t> want = fillByRows(grid, traces, true, &status);
        ASSERT_EQ(status, KRT_OK);
        ASSERT_EQ(GBUFFFillTraceList(list.first, grid), KRT_OK);
        for (int n = 0; n < grid->nnodes; ++n) {
            ASSERT_EQ(grid->flags[n], want[n]) << "node " << n;
            insideSeen += !(want[n] & GBUFF_OUTSIDE);
        }

        OwnedList level;
        for (int k = 0; k < 5; ++k) {
            const double y = -1.0 + h * u(rng);
            level.add(makeTrace({{0.25 + w * u(rng), y}, {0.25 + w * u(rng), y}, {0.25 + w * u(rng), y}}));
        }
        EXPECT_EQ(GBUFFFillTraceList(level.first, grid), KRT_ERR_ARG);
        for (int n = 0; n < grid->nnodes; ++n) ASSERT_TRUE(grid->flags[n] & GBUFF_OUTSIDE) << "node " << n;
    }
    EXPECT_GT(insideSeen, 20000);
}

} // namespace
