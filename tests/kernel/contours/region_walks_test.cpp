/*
 * Exercises the operations that walk a finished tree of loops: orienting, selecting by turn,
 * merging, copying or moving to trace lists, numbering, marking, flattening and finding the
 * closest point. The trees are linked by hand from squares, so a loop's level is where the test
 * hangs it and no containment test runs. The fixture keeps the tree and the resulting trace list
 * as two owners and frees both at the end. A trace must therefore end up in one of them only, and
 * a test destroys for itself a trace that an operation cuts loose from both.
 */
#include "kernel/contours/region_walks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "kernel/curves/trace_list.h"
#include "kernel/curves/contour_utils.h"
#include "kernel/contours/region_lists.h"
#include "kernel/foundation/status.h"
#include "kernel/shapes/trace_build.h"
#include "tests/kernel/kernel_test_support.h"

using namespace kestrova_test;

namespace {

// A closed square, counter-clockwise unless asked otherwise.
Trace* square(double x0, double y0, double side, bool clockwise = false)
{
    if (!clockwise) return makeSquare(x0, y0, side);
    return makePolygon({{x0, y0}, {x0, y0 + side}, {x0 + side, y0 + side}, {x0 + side, y0}});
}

// Appends at the end of the parent's ring, so the order of calls is the ring order that the
// depth-first expectations rely on. The tree owns the new loop, and the returned pointer is only
// for hanging further loops on it.
Loop* islandOf(Loop* parent, Trace* trace)
{
    Loop* loop = makeLoop(trace);
    LSTNodeAppend(loop, &parent->innerloops);
    return loop;
}

// Gives 1 for a counter-clockwise trace and -1 for a clockwise one.
int sense(Trace* trace)
{
    int s = 0;
    EXPECT_EQ(G3DTraceTurn(trace, &s), KRT_OK);
    return s;
}

// A tree whose loops own their traces: destroys what is left of both.
struct OwnedTree : ::testing::Test {
    Loop* ring = nullptr;
    TraceNode* list = nullptr;
    ~OwnedTree() override
    {
        Loop* flat = nullptr;
        // Flattening first brings loops of every depth into one ring, so a plain pop loop reaches
        // them all without recursion.
        RGNFlattenTree(&ring, &flat);
        while (flat) {
            Loop* loop = nullptr;
            LSTNodePop(&flat, &loop);
            LSTDestroy(&loop->trace);
            std::free(loop);
        }
        TRACEListFree(&list);
    }
};

// Each trace starts with the opposite of the sense its level should get, so all three have to be
// reversed for the test to pass.
TEST_F(OwnedTree, OrientAlternatesTheSenseByLevel)
{
    Trace* outer = square(0, 0, 10, true);
    Trace* island = square(2, 2, 6, false);
    Trace* inner = square(4, 4, 2, true);
    ring = makeLoop(outer);
    Loop* i = islandOf(ring, island);
    islandOf(i, inner);
    ASSERT_EQ(RGNOrientTree(ring), KRT_OK);
    EXPECT_EQ(sense(outer), 1);
    EXPECT_EQ(sense(island), -1);
    EXPECT_EQ(sense(inner), 1);
    RGNReverseTree(ring);
    EXPECT_EQ(sense(outer), -1);
    EXPECT_EQ(sense(inner), -1);
}

TEST_F(OwnedTree, OrientReversesADegenerateOuterTrace)
{
    // The points run 0, 5, 0, 1 along the x axis and enclose nothing, so there is no turn to go
    // by. Reversal shows in the first point, which becomes the former last one at x = 1.
    std::vector<ShapePoint> sp{{{0, 0, 0}, false}, {{5, 0, 0}, false}, {{0, 0, 0}, false}, {{1, 0, 0}, false}};
    Trace* flat = nullptr;
    ASSERT_EQ(SHAPEBuildTrace(sp.data(), 4, &flat), KRT_OK);
    ring = makeLoop(flat);
    ASSERT_EQ(RGNOrientTree(ring), KRT_OK);
    EXPECT_EQ(static_cast<TracePt*>(LSTGetAt(flat, 0))->pos.x, 1.0);
}

TEST_F(OwnedTree, SelectByTurnKeepsTheOuterLoopPromoteTheIsland)
{
    for (bool promote : {false, true}) {
        Trace* outer = square(0, 0, 10);
        Trace* island = square(2, 2, 6);
        ring = makeLoop(outer);
        islandOf(ring, island);
        // Both squares turn counter-clockwise, so only one of the two can stay: the plain call
        // drops the island, the promoting one drops the outer loop.
        ASSERT_EQ(promote ? RGNSelectByTurnPromote(1, &ring, &list) : RGNSelectByTurn(1, &ring, &list), KRT_OK);
        EXPECT_EQ(ring, nullptr);
        EXPECT_EQ(tracesOf(list), std::vector<Trace*>{promote ? island : outer});
        TRACEListFree(&list);
    }
}

TEST_F(OwnedTree, DroppedIslandsHandTheirInnerLoopsOn)
{
    Trace* outer = square(0, 0, 10);
    Trace* island = square(2, 2, 6);
    Trace* inner = square(4, 4, 2, true);
    ring = makeLoop(outer);
    Loop* i = islandOf(ring, island);
    islandOf(i, inner);
    ASSERT_EQ(RGNSelectByTurn(1, &ring, &list), KRT_OK);
    // The island turns like the outer loop and is dropped; the clockwise inner loop moves up into
    // its place and is kept there.
    EXPECT_EQ(tracesOf(list), (std::vector<Trace*>{outer, inner}));
}

TEST_F(OwnedTree, AlternatingTurnsKeepsEveryLevelThatAlternates)
{
    Trace* outer = square(0, 0, 20);
    Trace* hole = square(2, 2, 10, true);
    Trace* inner = square(4, 4, 2);
    Trace* same = square(14, 14, 4); // turns as its parent: dropped
    ring = makeLoop(outer);
    Loop* h = islandOf(ring, hole);
    islandOf(h, inner);
    Loop* s = islandOf(ring, same);
    ASSERT_EQ(RGNSelectAlternatingTurns(&ring, &list), KRT_OK);
    EXPECT_EQ(tracesOf(list), (std::vector<Trace*>{outer, hole, inner}));
    (void)s;
    LSTDestroy(&same); // released loops keep their traces
}

TEST_F(OwnedTree, MergeSameTurnIslandsLiftsTheirInnerLoops)
{
    Trace* outer = square(0, 0, 20);
    Trace* same = square(2, 2, 10);
    Trace* inner = square(4, 4, 2, true);
    Trace* hole = square(14, 14, 4, true);
    ring = makeLoop(outer);
    Loop* s = islandOf(ring, same);
    islandOf(s, inner);
    islandOf(ring, hole);
    ASSERT_EQ(RGNMergeSameTurnIslands(ring), KRT_OK);
    const std::vector<Trace*> islands = tracesOf(ring->innerloops);
    // The lifted loop goes behind the islands that stay, hence the hole comes first although it
    // was added last.
    EXPECT_EQ(islands, (std::vector<Trace*>{hole, inner}));
    LSTDestroy(&same);
}

TEST_F(OwnedTree, ConversionsCopyOrMoveDepthFirst)
{
    Trace* outer = square(0, 0, 20);
    Trace* a = square(2, 2, 4);
    Trace* b = square(10, 10, 4);
    Trace* nested = square(11, 11, 1);
    ring = makeLoop(outer);
    islandOf(ring, a);
    Loop* lb = islandOf(ring, b);
    islandOf(lb, nested);
    ASSERT_EQ(RGNTreeCopyToTraceList(ring, &list), KRT_OK);
    ASSERT_EQ(TRACEListCount(list), 4);
    EXPECT_NE(list->trace, outer);
    EXPECT_EQ(LSTCount(list->trace), 5);
    TRACEListFree(&list);
    list = nullptr;
    ASSERT_EQ(RGNLoopCopyToTraceList(ring, &list), KRT_OK);
    // Three, not four: this copy takes the loop and its direct islands, and leaves out the one
    // nested in b.
    EXPECT_EQ(TRACEListCount(list), 3);
    TRACEListFree(&list);
    ASSERT_EQ(RGNTreeMoveToTraceList(ring, &list), KRT_OK);
    EXPECT_EQ(tracesOf(list), (std::vector<Trace*>{outer, a, b, nested}));
    // A moved trace leaves null behind in its loop, so the list is its only owner when the fixture
    // frees both.
    EXPECT_EQ(ring->trace, nullptr);
}

TEST_F(OwnedTree, DepthsBoxesMarksAndFlattening)
{
    Trace* outer = square(0, 0, 20);
    Trace* island = square(2, 2, 10);
    Trace* inner = square(4, 4, 2);
    ring = makeLoop(outer);
    Loop* i = islandOf(ring, island);
    Loop* n = islandOf(i, inner);
    int depth = 0;
    RGNNumberDepths(ring, &depth);
    // The counter is back at its starting value after the walk, while the loops were numbered from
    // 1 on the way down.
    EXPECT_EQ(depth, 0);
    EXPECT_EQ(ring->depth, 1);
    EXPECT_EQ(i->depth, 2);
    EXPECT_EQ(n->depth, 3);
    Box box;
    ASSERT_EQ(RGNRingBox(i, &box), KRT_OK);
    EXPECT_EQ(box.v[0], 2.0);
    EXPECT_EQ(box.v[3], 12.0);
    ASSERT_EQ(RGNLoopBox(i, &box), KRT_OK);
    EXPECT_EQ(box.v[3], 12.0);
    EXPECT_EQ(RGNLoopBox(nullptr, &box), KRT_ERR_EMPTY);
    ASSERT_EQ(RGNMarkTreePoints(ring), KRT_OK);
    EXPECT_EQ(static_cast<TracePt*>(LSTGetAt(outer, 0))->flags, 2);
    EXPECT_EQ(static_cast<TracePt*>(LSTGetAt(island, 0))->flags, 1);
    EXPECT_EQ(static_cast<TracePt*>(LSTGetAt(inner, 0))->flags,
              2); // a boundary inside an island is marked as a top loop
    Loop* flat = nullptr;
    RGNFlattenTree(&ring, &flat);
    EXPECT_EQ(LSTNodeCount(flat), 3);
    EXPECT_EQ(flat->next, i);
    // Flattening took the loops out of the tree, so the ring is handed back for the fixture to
    // free.
    ring = flat;
}

TEST_F(OwnedTree, ClosestPointTieGoesToTheLoop)
{
    Trace* outer = square(0, 0, 10);
    Trace* island = square(4, 4, 2);
    ring = makeLoop(outer);
    islandOf(ring, island);
    const Point3 p{2, 5, 0}; // 2 from the outer side and 2 from the island
    RegionClosest c;
    RGNClosestPointOnLoop(&p, ring, ring->innerloops, &c);
    EXPECT_EQ(c.loop, ring);
    EXPECT_NEAR(c.distance, 2, 1e-12);
    // Now 3.5 from the outer side but only 0.5 from the island's side at x = 4, so the island
    // wins.
    const Point3 q{3.5, 5, 0};
    RGNClosestPointOnLoop(&q, ring, ring->innerloops, &c);
    EXPECT_EQ(c.loop->trace, island);
}

} // namespace
