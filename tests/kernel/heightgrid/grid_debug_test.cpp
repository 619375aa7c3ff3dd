/*
 * Checks the debugging aids for touched nodes: two views that draw chains of them along columns or
 * rows, and a report that prints spikes. The view tests draw into a GL context and read back
 * pixels halfway between nodes, where a colour other than the background proves that a segment
 * joins the two. The report test captures standard output and compares the whole text.
 */
#include "kernel/heightgrid/grid_debug.h"

#include <gtest/gtest.h>

#include <string>

#include "display/gl_context.h"
#include "display/viewdraw.h"
#include "tests/kernel/kernel_test_support.h"

using namespace kestrova_test;

namespace {

// A 5 x 5 grid of spacing 10 from (10.5, 10.5), so that nodes fall on pixel centres, with touched nodes
// (1, 0), (1, 1), (1, 2), (1, 4) in column 1 and (0, 2), (2, 2), (3, 2) besides (1, 2) in row 2.
GBuff* touchedGrid()
{
    // Node (i, j) falls on pixel (10 + 10 i, 10 + 10 j), so the segment from (1, 0) to (1, 1)
    // passes through pixel (20, 15).
    GBuff* g = makeGrid(5, 5, 10.0, 10.5, 10.5, 0.0);
    const int touched[][2] = {{1, 0}, {1, 1}, {1, 2}, {1, 4}, {0, 2}, {2, 2}, {3, 2}};
    for (const auto& n : touched) g->flags[GBUFFNodeOffset(g, n[0], n[1])] |= GBUFF_TOUCHED;
    return g;
}

class GridDebugView : public GlPixelTest {
protected:
    bool drawn(int x, int y) const { return pixel(x, y) != kBackground; }
};

} // namespace

TEST_F(GridDebugView, TouchedColumnsAreChainsBrokenByUntouchedNodes)
{
    OwnedGrid g(touchedGrid());
    VIEWSetColor(255, 0, 0);
    GBUFFViewTouchedColumns(g);
    EXPECT_TRUE(drawn(20, 15));  // (1, 0)-(1, 1)
    EXPECT_TRUE(drawn(20, 25));  // (1, 1)-(1, 2)
    EXPECT_FALSE(drawn(20, 35)); // (1, 3) untouched breaks the chain
    EXPECT_FALSE(drawn(20, 45));
    EXPECT_FALSE(drawn(15, 30)); // rows are not drawn
    EXPECT_FALSE(drawn(35, 30));
    EXPECT_EQ(pixel(20, 15), (std::array<int, 3>{255, 0, 0}));
}

TEST_F(GridDebugView, TouchedRowsAreChainsBrokenByUntouchedNodes)
{
    OwnedGrid g(touchedGrid());
    VIEWSetColor(255, 0, 0);
    GBUFFViewTouchedRows(g);
    EXPECT_TRUE(drawn(15, 30)); // (0, 2)-(1, 2)
    EXPECT_TRUE(drawn(25, 30));
    EXPECT_TRUE(drawn(35, 30));  // (2, 2)-(3, 2)
    EXPECT_FALSE(drawn(45, 30)); // (4, 2) untouched
    EXPECT_FALSE(drawn(20, 15)); // columns are not drawn
    EXPECT_FALSE(drawn(20, 25));
}

TEST(GridDebugReport, SpikesLyingMoreThanTheDepthBelowBothNeighbours)
{
    struct Case {
        const char* what;
        int ny;
        double left, mid, right;
        bool touchedAll;
        const char* want;
    };
    // The depth passed is 2. In the pit, 1 lies 4 below 5 and 3 below 4, so both sides exceed it;
    // a middle of 2 lies exactly 2 below 4, which is not enough.
    const Case cases[] = {
        {"pit", 3, 5.0, 1.0, 4.0, true, "Spike Detected at section 1 and pos 1\n"},
        {"exactly the depth below one side", 3, 5.0, 2.0, 4.0, true, ""},
        {"an untouched neighbour", 3, 5.0, 1.0, 4.0, false, ""},
        {"too short a column", 2, 5.0, 1.0, 4.0, true, ""},
    };
    for (const Case& c : cases) {
        OwnedGrid g(makeGrid(2, c.ny, 1.0, 0, 0, 0, [&](int i, int j) {
            // Section 0 is level at 9, so a report can come from section 1 alone.
            if (i == 0) return 9.0;
            return j == 0 ? c.left : j == 1 ? c.mid : c.right;
        }));
        for (int j = 0; j < c.ny; ++j) {
            g->flags[GBUFFNodeOffset(g, 1, j)] |= GBUFF_TOUCHED;
            g->flags[GBUFFNodeOffset(g, 0, j)] |= GBUFF_TOUCHED;
        }
        if (!c.touchedAll) g->flags[GBUFFNodeOffset(g, 1, 2)] &= ~static_cast<uint32_t>(GBUFF_TOUCHED);
        testing::internal::CaptureStdout();
        GBUFFPrintSpikes(g, 2.0);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(c.want)) << c.what;
    }
}
