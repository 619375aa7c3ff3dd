// Chaining through the point hash with reversal, and the chain through one trace.

#include "kernel/contours/chain_undirected.h"

#include <gtest/gtest.h>

#include "kernel/curves/trace_measure.h"
#include "tests/kernel/kernel_test_support.h"

using namespace kestrova_test;

namespace {

TEST(ChainUndirected, TwoTracesEndingTogetherBecomeOneWithTheSecondReversed)
{
    OwnedList list;
    list.add(makeTrace({{0, 0, 0}, {1, 0, 0}}));
    list.add(makeTrace({{2, 0, 0}, {1, 0, 0}}));
    ASSERT_EQ(CHAINJoinTracesUndirected(1e-9, &list.first), KRT_OK);
    const auto traces = tracesOf(list.first);
    ASSERT_EQ(traces.size(), 1u);
    // The shared point (1,0) appears twice because joining keeps the end points of both traces.
    expectPositions(traces[0], {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {2, 0, 0}});
}

TEST(ChainUndirected, FreeTraceStaysAndShortTracesComeLast)
{
    OwnedList list;
    list.add(makeTrace({{5, 5, 0}, {5, 5, 0}})); // no length: set aside
    list.add(makeTrace({{0, 0, 0}, {3, 4, 0}}));
    ASSERT_EQ(CHAINJoinTracesUndirected(1e-9, &list.first), KRT_OK);
    const auto traces = tracesOf(list.first);
    ASSERT_EQ(traces.size(), 2u);
    // The order differs from the input: the zero-length trace was added first but is put back
    // behind the chained ones.
    expectPositions(traces[0], {{0, 0, 0}, {3, 4, 0}});
    expectPositions(traces[1], {{5, 5, 0}, {5, 5, 0}});
}

TEST(ChainUndirected, LoopOfTracesClosesIntoOneTrace)
{
    OwnedList list;
    list.add(makeTrace({{0, 0, 0}, {1, 0, 0}}));
    list.add(makeTrace({{1, 1, 0}, {1, 0, 0}})); // against the loop's sense
    list.add(makeTrace({{1, 1, 0}, {0, 0, 0}}));
    ASSERT_EQ(CHAINJoinTracesUndirected(1e-9, &list.first), KRT_OK);
    const auto traces = tracesOf(list.first);
    ASSERT_EQ(traces.size(), 1u);
    const std::vector<Point3> points = positionsOf(traces[0]);
    // Three traces of two points each, with every junction point kept twice. A trace left out of
    // the loop would lower the count.
    ASSERT_EQ(points.size(), 6u);
    // Only closure is checked, first point against last, so the loop may start at any of its
    // corners.
    expectPoint(points.front(), points.back().x, points.back().y, points.back().z);
}

TEST(ChainUndirected, TolerancesAboveTheHashsRoundCoordinates)
{
    // The points differ by 1e-4 in x and y, about 1.4e-4 apart. In steps of 0.001 both become
    // (1.000, 2.000) and so share a bucket, which lets a lookup by hash find one from the other.
    const Point3 a{1.0001, 2.0002, 0}, b{1.0002, 2.0001, 0};
    EXPECT_EQ(CHAINHashPointRounded(0.001, CHAIN_HASH_BUCKETS, &a),
              CHAINHashPointRounded(0.001, CHAIN_HASH_BUCKETS, &b));
    // The hash must stay below the bucket count to serve as an index into the table.
    EXPECT_LT(CHAINHashPointRounded(0.001, CHAIN_HASH_BUCKETS, &a), static_cast<unsigned>(CHAIN_HASH_BUCKETS));

    OwnedList coarse;
    coarse.add(makeTrace({{0, 0, 0}, {1.0001, 2.0002, 0}}));
    coarse.add(makeTrace({{1.0002, 2.0001, 0}, {3, 3, 0}}));
    ASSERT_EQ(CHAINJoinTracesUndirected(0.001, &coarse.first), KRT_OK);
    EXPECT_EQ(TRACEListCount(coarse.first), 1);

    // At or below 1e-6 the plain hash and 1e-6 decide: ends 1e-4 apart stay apart.
    OwnedList fine;
    fine.add(makeTrace({{0, 0, 0}, {1.0001, 2.0002, 0}}));
    fine.add(makeTrace({{1.0002, 2.0001, 0}, {3, 3, 0}}));
    ASSERT_EQ(CHAINJoinTracesUndirected(1e-9, &fine.first), KRT_OK);
    EXPECT_EQ(TRACEListCount(fine.first), 2);
}

TEST(ChainUndirected, JunctionEndsAChainArrivingOnItsOnlyIncomingBranch)
{
    // At (1,0) one trace arrives and two leave: the arriving chain stops there.
    OwnedList list;
    list.add(makeTrace({{0, 0, 0}, {1, 0, 0}}));
    list.add(makeTrace({{1, 0, 0}, {2, 1, 0}}));
    list.add(makeTrace({{1, 0, 0}, {2, -1, 0}}));
    ASSERT_EQ(CHAINJoinTracesUndirected(1e-9, &list.first), KRT_OK);
    int points = 0;
    for (Trace* t : tracesOf(list.first)) points += LSTCount(t);
    // Three traces of two points: whatever gets joined, no point may be lost or duplicated.
    EXPECT_EQ(points, 6);
    // The lower bound leaves open whether the two departing traces are chained with each other;
    // all three in one trace would be wrong.
    EXPECT_GE(TRACEListCount(list.first), 2);
}

TEST(ChainUndirected, ChainOfATraceComesAsJoinedCopyAndItsTraces)
{
    OwnedList list;
    list.add(makeTrace({{0, 0, 0}, {1, 0, 0}}));
    list.add(makeTrace({{2, 0, 0}, {1, 0, 0}}));
    list.add(makeTrace({{10, 10, 0}, {11, 10, 0}})); // another chain
    // The pointer is kept to recognise this very trace in the output and to check afterwards that
    // it was not reversed in place.
    Trace* second = list.first->next->trace;
    OwnedList joined;
    // The chain's nodes borrow the list's traces: only the nodes are freed.
    struct BorrowedNodes {
        TraceNode* first = nullptr;
        ~BorrowedNodes() { LSTNodeFreeAll(&first); }
    } chain;
    ASSERT_EQ(CHAINExtractChainOfTrace(1e-9, second, &list.first, &joined.first, &chain.first), KRT_OK);
    ASSERT_EQ(TRACEListCount(joined.first), 1);
    // The joined trace is a copy with the points of both traces, 2 + 2, while the chain's nodes
    // point at the originals.
    EXPECT_EQ(LSTCount(joined.first->trace), 4);
    const auto chained = tracesOf(chain.first);
    ASSERT_EQ(chained.size(), 2u);
    // Exactly one of the two entries is the trace asked for; the order within the chain is left
    // open.
    EXPECT_TRUE((chained[0] == second) != (chained[1] == second));
    // The caller's list keeps every trace, in its own direction.
    EXPECT_EQ(TRACEListCount(list.first), 3);
    expectPositions(second, {{2, 0, 0}, {1, 0, 0}});
    // Both outputs are emptied before they are used again, so the null checks below speak for the
    // second call alone.
    TRACEListFree(&joined.first);
    LSTNodeFreeAll(&chain.first);

    OwnedTrace stranger({{7, 7, 0}, {8, 8, 0}});
    // A trace that is not in the list is no error: the call returns KRT_OK and leaves both outputs
    // empty.
    ASSERT_EQ(CHAINExtractChainOfTrace(1e-9, stranger.t, &list.first, &joined.first, &chain.first), KRT_OK);
    EXPECT_EQ(joined.first, nullptr);
    EXPECT_EQ(chain.first, nullptr);
}

} // namespace
