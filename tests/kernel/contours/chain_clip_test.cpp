// Clipping a whole trace list by a region and the halfway test; dropping
// pieces without extent when one trace is clipped.

#include "kernel/contours/chain_clip.h"

#include <cstdlib>

#include <gtest/gtest.h>

#include "kernel/curves/intersections.h"
#include "kernel/contours/region_clip.h"
#include "kernel/curves/trace_measure.h"
#include "tests/kernel/contours/region_fixture.h"
#include "tests/kernel/kernel_test_support.h"

using namespace kestrova_test;

namespace {

TEST(ChainClip, HalfwayPointDecidesInside)
{
    SquareWithIsland region;
    // The middle of the trace is what counts: (-1,5) to (3,5) is inside through (1,5), and (4.5,4)
    // to (5.5,4) through (5,4) on the island's edge. The last trace is only 1e-7 long and gives 0
    // although it lies within the shell.
    struct Case {
        const char* name;
        std::vector<TP> points;
        int inside;
    } cases[] = {
        {"inside", {{1, 1, 0}, {3, 1, 0}}, 1},
        {"in the island", {{4.5, 5, 0}, {5.5, 5, 0}}, 0},
        {"outside", {{11, 1, 0}, {13, 1, 0}}, 0},
        {"halfway on the island's edge", {{4.5, 4, 0}, {5.5, 4, 0}}, 1},
        {"ends outside, half way inside", {{-1, 5, 0}, {3, 5, 0}}, 1},
        {"too short", {{1, 1, 0}, {1 + 1e-7, 1, 0}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OwnedTrace trace(c.points);
        // Neither answer is -1, so a call that succeeds without writing its result fails the
        // comparison.
        int inside = -1;
        ASSERT_EQ(CHAINTraceMidInRegion(trace.t, region.loop, region.loop->innerloops, &inside), KRT_OK);
        EXPECT_EQ(inside, c.inside);
    }
    int inside = 0;
    EXPECT_EQ(CHAINTraceMidInRegion(nullptr, region.loop, nullptr, &inside), KRT_ERR_ARG);
}

TEST(ChainClip, ListClipKeepsInsidePiecesAndCutsTheBoundaries)
{
    SquareWithIsland region;
    OwnedList list;
    list.add(makeTrace({{-2, 5, 0}, {12, 5, 0}})); // crosses shell and island: 4 + 4 inside
    list.add(makeTrace({{1, 1, 0}, {3, 1, 0}}));   // wholly inside, crosses nothing
    list.add(makeTrace({{20, 1, 0}, {30, 1, 0}})); // wholly outside
    OwnedRings cut, inside;
    ASSERT_EQ(CHAINClipTracesByRegion(region.loop, region.found, &list.first, &cut.a, &inside.a), KRT_OK);
    // The call empties the caller's list through the address it is given; what remains of the
    // traces is reached through the two arrays.
    EXPECT_EQ(list.first, nullptr);
    ASSERT_NE(inside.a, nullptr);
    // The three inside pieces lie in two entries, so an entry can hold several pieces; the outside
    // trace adds none.
    EXPECT_EQ(inside.a->count, 2);
    int traces = 0;
    EXPECT_NEAR(ringsLength(inside.a, &traces), 10.0, 1e-9);
    // Shell and island both cut at their two crossings: their whole perimeters come back.
    ASSERT_NE(cut.a, nullptr);
    EXPECT_EQ(cut.a->count, 2);
    // 40 for the shell, a square of side 10, and 8 for the island, of side 2.
    EXPECT_NEAR(ringsLength(cut.a, &traces), 48.0, 1e-9);
    EXPECT_GE(traces, 4);
}

TEST(ChainClip, TraceOrderDoesNotDecideWhetherAnUncrossedTraceIsKept)
{
    for (int crossingFirst = 0; crossingFirst < 2; ++crossingFirst) {
        SCOPED_TRACE(crossingFirst);
        SquareWithIsland region;
        OwnedList list;
        if (crossingFirst) list.add(makeTrace({{-2, 2, 0}, {2, 2, 0}}));
        list.add(makeTrace({{1, 8, 0}, {3, 8, 0}}));
        if (!crossingFirst) list.add(makeTrace({{-2, 2, 0}, {2, 2, 0}}));
        OwnedRings cut, inside;
        ASSERT_EQ(CHAINClipTracesByRegion(region.loop, region.found, &list.first, &cut.a, &inside.a), KRT_OK);
        int traces = 0;
        // Each trace has 2 inside: the crossing one from x = 0 to 2, the other whole. If the
        // uncrossed one were dropped, the sum would be 2.
        EXPECT_NEAR(ringsLength(inside.a, &traces), 4.0, 1e-9);
        EXPECT_EQ(traces, 2);
    }
}

TEST(ChainClip, MissingArgumentsAndEmptyListsAreRefused)
{
    SquareWithIsland region;
    TraceNode* empty = nullptr;
    PtrArray* cut = nullptr;
    PtrArray* inside = nullptr;
    // The address is valid but the list behind it is empty. That is an argument error here,
    // whereas CHAINJoinTraces accepts an empty list.
    EXPECT_EQ(CHAINClipTracesByRegion(region.loop, region.found, &empty, &cut, &inside), KRT_ERR_ARG);
    EXPECT_EQ(CHAINClipTracesByRegion(nullptr, region.found, &empty, &cut, &inside), KRT_ERR_ARG);
    EXPECT_EQ(cut, nullptr);
    EXPECT_EQ(inside, nullptr);
}

TEST(RegionClipPieces, TraceWithoutExtentGivesNoPiece)
{
    SquareWithIsland region;
    OwnedList item;
    item.add(makeTrace({{2, 2, 0}, {2, 2, 0}, {2, 2, 0}}));
    OwnedList out;
    // Three coincident points have length 0. Dropping such a trace is a normal result, with KRT_OK
    // and an empty output list.
    ASSERT_EQ(RGNClipTrace(item.first, region.loop, nullptr, region.found, &out.first), KRT_OK);
    EXPECT_EQ(out.first, nullptr);
}

} // namespace
