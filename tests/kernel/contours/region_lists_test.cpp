// Releasing region trees and cut loops, and clipping a trace list to a region.

#include "kernel/contours/region_lists.h"

#include <cstdlib>

#include <gtest/gtest.h>

#include "kernel/curves/intersections.h"
#include "kernel/curves/trace_groups.h"
#include "tests/kernel/contours/region_fixture.h"
#include "tests/kernel/kernel_test_support.h"

using namespace kestrova_test;

namespace {

// First x of every trace of the list, in order.
std::vector<double> firstXs(TraceNode* first)
{
    std::vector<double> xs;
    for (Trace* trace : tracesOf(first)) xs.push_back(trace && trace->head ? TRACEPointOf(trace->head)->pos.x : -99.0);
    return xs;
}

} // namespace

// Leaks would be reported by the sanitizer run; the borrowed traces must survive.
TEST(RegionRelease, FreesEveryLoopAtEveryDepthButNotBorrowedTraces)
{
    OwnedList traces;
    for (int i = 0; i < 6; ++i) traces.add(makeRectangle(i, i, 20 - i, 20 - i));
    const std::vector<Trace*> t = tracesOf(traces.first);

    Loop* tree = makeLoop(t[0]);
    LSTNodeAppend(makeLoop(t[1]), &tree);
    Loop* islandA = makeLoop(t[2]);
    Loop* islandB = makeLoop(t[3]);
    LSTNodeAppend(islandA, &tree->innerloops);
    LSTNodeAppend(islandB, &tree->innerloops);
    islandA->innerloops = makeLoop(t[4]);
    islandA->innerloops->innerloops = makeLoop(t[5]);
    // Lists owned by loops at several depths, cut loops owning their traces.
    LSTNodeAppend(makeNode(makeRectangle(0, 0, 1, 1)), &tree->tracelist);
    tree->cutgroups = makeGroup({makeRectangle(0, 0, 2, 2)});
    Loop* cut = makeLoop(makeRectangle(0, 0, 3, 3));
    cut->innerloops = makeLoop(makeRectangle(1, 1, 2, 2));
    tree->cutloops = cut;
    islandB->cutgroups = makeGroup({makeRectangle(0, 0, 4, 4)});
    LSTNodeAppend(makeNode(makeRectangle(0, 0, 5, 5)), &islandA->innerloops->tracelist);

    ASSERT_EQ(LSTFreePartList(&tree), KRT_OK);
    EXPECT_EQ(tree, nullptr);
    for (Trace* trace : t) EXPECT_EQ(LSTCount(trace), 5);

    Loop* empty = nullptr;
    EXPECT_EQ(LSTFreePartList(&empty), KRT_OK);
    EXPECT_EQ(LSTFreeCutLoops(&empty), KRT_OK);
}

TEST(RegionRelease, CutLoopsGoWithTheirTracesAndIslands)
{
    Loop* ring = makeLoop(makeRectangle(0, 0, 3, 3));
    LSTNodeAppend(makeLoop(makeRectangle(0, 0, 4, 4)), &ring);
    ring->innerloops = makeLoop(makeRectangle(1, 1, 2, 2));
    ring->innerloops->innerloops = makeLoop(nullptr);
    ASSERT_EQ(LSTFreeCutLoops(&ring), KRT_OK);
    EXPECT_EQ(ring, nullptr);
}

struct ClipRegion : testing::Test {
    SquareWithIsland clip;
    Loop* region = clip.loop;
    ElemArray* found = clip.found;
};

TEST_F(ClipRegion, EveryTraceIsReplacedByItsInsidePiecesInOrder)
{
    OwnedList list;
    list.add(makeTrace({{-5, 5, 0}, {15, 5, 0}})); // two pieces around the island
    list.add(makeTrace({{20, 0, 0}, {30, 0, 0}})); // outside: gone
    list.add(makeTrace({{1, 1, 0}, {2, 1, 0}}));   // inside: kept whole
    ASSERT_EQ(G3DClipTraceListByRegion(found, region, &list.first), KRT_OK);
    const std::vector<double> xs = firstXs(list.first);
    ASSERT_EQ(xs.size(), 3u);
    EXPECT_NEAR(xs[0], 0.0, 1e-9);
    EXPECT_NEAR(xs[1], 6.0, 1e-9);
    EXPECT_NEAR(xs[2], 1.0, 1e-12);
}

TEST_F(ClipRegion, NoRegionLeavesTheListAlone)
{
    OwnedList list;
    list.add(makeTrace({{20, 0, 0}, {30, 0, 0}}));
    TraceNode* head = list.first;
    ASSERT_EQ(G3DClipTraceListByRegion(found, nullptr, &list.first), KRT_OK);
    EXPECT_EQ(list.first, head);
    EXPECT_EQ(G3DClipTraceListByRegion(found, region, nullptr), KRT_OK);
}

TEST_F(ClipRegion, AFailingTraceGoesBackToTheHeadAndNothingIsLost)
{
    OwnedList list;
    list.add(makeTrace({{1, 1, 0}, {2, 1, 0}}));
    list.add(makeTrace({})); // no points: its middle point cannot be taken
    list.add(makeTrace({{3, 3, 0}, {3, 2, 0}}));
    Trace* failing = list.first->next->trace;
    EXPECT_NE(G3DClipTraceListByRegion(found, region, &list.first), KRT_OK);
    ASSERT_EQ(TRACEListCount(list.first), 3);
    EXPECT_EQ(list.first->trace, failing);
    const std::vector<double> xs = firstXs(list.first);
    EXPECT_EQ(xs[1], 3.0); // not yet visited
    EXPECT_EQ(xs[2], 1.0); // the clipped piece of the first trace
}
