// Releasing region trees and cut loops, and clipping a trace list to a region.

#include "kernel/contours/region_lists.h"

#include <cstdlib>

#include <gtest/gtest.h>

#include "kernel/curves/intersections.h"
#include "kernel/curves/trace_groups.h"
#include "tests/kernel/curves/trace_fixture.h"

namespace {

Trace* square(double lo, double hi)
{
    return makeTrace({{lo, lo, 0}, {hi, lo, 0}, {hi, hi, 0}, {lo, hi, 0}, {lo, lo, 0}});
}

Loop* makeLoop(Trace* trace)
{
    Loop* loop = static_cast<Loop*>(calloc(1, sizeof(Loop)));
    loop->next = loop->prev = loop;
    loop->trace = trace;
    return loop;
}

CutGroup* makeGroup(Trace* trace)
{
    CutGroup* group = static_cast<CutGroup*>(calloc(1, sizeof(CutGroup)));
    group->next = group->prev = group;
    LSTNodeAppend(makeNode(trace), &group->traces);
    return group;
}

// First x of every trace of the list, in order.
std::vector<double> firstXs(TraceNode* first)
{
    std::vector<double> xs;
    TraceNode* node = first;
    if (!node) return xs;
    do {
        xs.push_back(node->trace && node->trace->head ? TRACEPointOf(node->trace->head)->pos.x : -99.0);
        node = node->next;
    } while (node != first);
    return xs;
}

} // namespace

// Leaks would be reported by the sanitizer run; the borrowed traces must survive.
TEST(RegionRelease, FreesEveryLoopAtEveryDepthButNotBorrowedTraces)
{
    OwnedList traces;
    for (int i = 0; i < 6; ++i) traces.add(square(i, 20 - i));
    std::vector<Trace*> t;
    TraceNode* node = traces.first;
    do {
        t.push_back(node->trace);
        node = node->next;
    } while (node != traces.first);

    Loop* tree = makeLoop(t[0]);
    LSTNodeAppend(makeLoop(t[1]), &tree);
    Loop* islandA = makeLoop(t[2]);
    Loop* islandB = makeLoop(t[3]);
    LSTNodeAppend(islandA, &tree->innerloops);
    LSTNodeAppend(islandB, &tree->innerloops);
    islandA->innerloops = makeLoop(t[4]);
    islandA->innerloops->innerloops = makeLoop(t[5]);
    // Lists owned by loops at several depths, cut loops owning their traces.
    LSTNodeAppend(makeNode(square(0, 1)), &tree->tracelist);
    tree->cutgroups = makeGroup(square(0, 2));
    Loop* cut = makeLoop(square(0, 3));
    cut->innerloops = makeLoop(square(1, 2));
    tree->cutloops = cut;
    islandB->cutgroups = makeGroup(square(0, 4));
    LSTNodeAppend(makeNode(square(0, 5)), &islandA->innerloops->tracelist);

    ASSERT_EQ(LSTFreePartList(&tree), KRT_OK);
    EXPECT_EQ(tree, nullptr);
    for (Trace* trace : t) EXPECT_EQ(LSTCount(trace), 5);

    Loop* empty = nullptr;
    EXPECT_EQ(LSTFreePartList(&empty), KRT_OK);
    EXPECT_EQ(LSTFreeCutLoops(&empty), KRT_OK);
}

TEST(RegionRelease, CutLoopsGoWithTheirTracesAndIslands)
{
    Loop* ring = makeLoop(square(0, 3));
    LSTNodeAppend(makeLoop(square(0, 4)), &ring);
    ring->innerloops = makeLoop(square(1, 2));
    ring->innerloops->innerloops = makeLoop(nullptr);
    ASSERT_EQ(LSTFreeCutLoops(&ring), KRT_OK);
    EXPECT_EQ(ring, nullptr);
}

struct ClipRegion : testing::Test {
    OwnedTrace outer{square(0, 10)};
    OwnedTrace hole{square(4, 6)};
    Loop* region = makeLoop(outer.t);
    ElemArray* found = nullptr;
    void SetUp() override
    {
        region->innerloops = makeLoop(hole.t);
        ASSERT_EQ(ARRCreate(sizeof(Intersection), 10, 10, &found), KRT_OK);
    }
    void TearDown() override
    {
        free(region->innerloops);
        free(region);
        ARRFree(found);
    }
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
