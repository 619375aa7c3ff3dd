// Searching, tagging and ordering of trace lists; boxes and copies over cut groups.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "kernel/foundation/status.h"
#include "kernel/shapes/trace_order.h"
#include "tests/kernel/kernel_test_support.h"

using namespace kestrova_test;

namespace {

// The result pairs a node with a flag, 1 for its start and 0 for its end. For p = (5, 4, 0) trace
// 2 is found by its start (5, 5, 0), 1 away, against about 6.4 for either end of trace 1. For q
// the end (10, 0, 0) of trace 1 is nearest, about 1.1 away.
TEST(TraceOrder, NearestTraceEnd)
{
    OwnedList list;
    list.add(makeTrace({{0, 0, 0}, {10, 0, 0}}), 1);
    list.add(makeTrace({{5, 5, 0}, {20, 20, 0}}), 2);
    list.add(makeTrace({{6, 5, 0}, {4, 5, 0}}), 3); // as near as trace 2's start: the earlier wins
    TraceNode* found = nullptr;
    int atStart = -1;
    const Point3 p{5, 4, 0};
    ASSERT_EQ(SHAPEFindNearestTraceEnd(&p, list.first, &found, &atStart), KRT_OK);
    EXPECT_EQ(found->stamp, 2);
    EXPECT_EQ(atStart, 1);
    const Point3 q{9, 0.5, 0};
    ASSERT_EQ(SHAPEFindNearestTraceEnd(&q, list.first, &found, &atStart), KRT_OK);
    EXPECT_EQ(found->stamp, 1);
    EXPECT_EQ(atStart, 0);
    // Exactly between the ends of trace 1: reported as the end.
    OwnedList one;
    one.add(makeTrace({{0, 0, 0}, {10, 0, 0}}), 1);
    // Both ends are 5 across and 3 down from this point, so only the tie rule decides the flag.
    const Point3 mid{5, 3, 0};
    ASSERT_EQ(SHAPEFindNearestTraceEnd(&mid, one.first, &found, &atStart), KRT_OK);
    EXPECT_EQ(atStart, 0);
    EXPECT_EQ(SHAPEFindNearestTraceEnd(&mid, nullptr, &found, &atStart), KRT_ERR_EMPTY);
}

TEST(TraceOrder, TagsEveryTrace)
{
    OwnedList list;
    list.add(makeTrace({{0, 0, 0}}));
    list.add(makeTrace({{1, 0, 0}}));
    // The tag lands in the reserved field of the trace record, not in the list node. A null list
    // has nothing to tag and counts as success, unlike the nearest-end search, which reports
    // KRT_ERR_EMPTY.
    EXPECT_EQ(SHAPESetListTag(42, list.first), KRT_OK);
    EXPECT_EQ(list.first->trace->reserved, 42);
    EXPECT_EQ(list.first->next->trace->reserved, 42);
    EXPECT_EQ(SHAPESetListTag(42, nullptr), KRT_OK);
}

TEST(TraceOrder, LeftmostAndNearestChain)
{
    OwnedList list;
    list.add(makeTrace({{10, 0, 0}, {11, 0, 0}}), 1);
    list.add(makeTrace({{-5, 0, 0}, {0, 0, 0}}), 2); // leftmost, ends at the origin
    list.add(makeTrace({{20, 0, 0}, {30, 0, 0}}), 3);
    list.add(makeTrace({{1, 0, 0}, {9, 0, 0}}), 4);
    TraceNode* found = nullptr;
    Point3 end{};
    // The point handed back is the far end of the trace found: its leftmost point is the start
    // (-5, 0, 0), and (0, 0, 0) is returned.
    ASSERT_EQ(SHAPEFindLeftmostTrace(list.first, &found, &end), KRT_OK);
    EXPECT_EQ(found->stamp, 2);
    expectPoint(end, 0, 0, 0);
    EXPECT_EQ(SHAPEFindLeftmostTrace(nullptr, &found, &end), -1);

    // Mode 1 begins with the leftmost trace and goes on from its end to the nearest trace left: 2
    // ends at x = 0, 4 runs from 1 to 9, 1 runs from 10 to 11, and 3 remains.
    ASSERT_EQ(SHAPEOrderTracesByNearest(1, &list.first), KRT_OK);
    EXPECT_EQ(stampsOf(list.first), (std::vector<int>{2, 4, 1, 3}));
    // From the first trace instead.
    OwnedList second;
    second.add(makeTrace({{20, 0, 0}, {30, 0, 0}}), 3);
    second.add(makeTrace({{31, 0, 0}, {0, 0, 0}}), 5);
    second.add(makeTrace({{1, 0, 0}, {9, 0, 0}}), 4);
    // Mode 0 keeps the head as the beginning: 3 ends at x = 30, 5 starts at 31, and its end at 0
    // leads on to 4, which starts at 1.
    ASSERT_EQ(SHAPEOrderTracesByNearest(0, &second.first), KRT_OK);
    EXPECT_EQ(stampsOf(second.first), (std::vector<int>{3, 5, 4}));
    // A null address of the head is an argument error, while a head that is itself null is just an
    // empty list.
    EXPECT_EQ(SHAPEOrderTracesByNearest(0, nullptr), KRT_ERR_ARG);
    TraceNode* empty = nullptr;
    EXPECT_EQ(SHAPEOrderTracesByNearest(1, &empty), KRT_OK);
}

TEST(TraceOrder, AnUnreadableTraceLosesNothing)
{
    OwnedList list;
    list.add(makeTrace({{0, 0, 0}, {1, 0, 0}}), 1);
    Trace* empty = nullptr;
    // A record without points has no ends to measure from, so the ordering has to fail on it.
    ASSERT_EQ(LSTCreate(sizeof(TracePt), &empty), KRT_OK);
    list.add(empty, 2);
    list.add(makeTrace({{2, 0, 0}, {3, 0, 0}}), 3);
    EXPECT_NE(SHAPEOrderTracesByNearest(0, &list.first), KRT_OK);
    // The order after a failure is left open, hence the sort. What must hold is that the three
    // nodes are still linked, since a dropped one could no longer be reached from the head.
    auto stamps = stampsOf(list.first);
    std::sort(stamps.begin(), stamps.end());
    EXPECT_EQ(stamps, (std::vector<int>{1, 2, 3}));
}

TEST(TraceOrder, CompareStartDistanceFromTheReference)
{
    OwnedList list;
    list.add(makeTrace({{-5, 0, 0}, {0, 0, 0}}), 1); // leftmost: reference point (0, 0, 0)
    list.add(makeTrace({{3, 0, 0}, {9, 0, 0}}), 2);
    list.add(makeTrace({{0, 3, 0}, {9, 0, 0}}), 3);
    TraceNode* found = nullptr;
    Point3 end{};
    // This search has to run before the comparisons: they are given only two nodes, so they rely
    // on the reference point it leaves behind.
    ASSERT_EQ(SHAPEFindLeftmostTrace(list.first, &found, &end), KRT_OK);
    TraceNode* a = list.first;
    TraceNode* b = list.first->next;
    TraceNode* c = b->next;
    TraceNode* none = nullptr;
    // The starts of a, b and c lie 5, 3 and 3 from the reference, which gives 1, -1 and 0 in the
    // manner of a qsort comparator. A null node compares as equal.
    EXPECT_EQ(SHAPECompareStartDistance(&a, &b), 1);
    EXPECT_EQ(SHAPECompareStartDistance(&b, &a), -1);
    EXPECT_EQ(SHAPECompareStartDistance(&b, &c), 0);
    EXPECT_EQ(SHAPECompareStartDistance(&a, &none), 0);
}

TEST(TraceOrder, StartClosedTraceNearAPoint)
{
    // Closed square; the point nearest (2, 1.2) is the middle of the second side.
    OwnedTrace square({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 0}});
    const Point3 p{2.5, 1.0, 0};
    // The point is 0.5 outside the side x = 2, level with y = 1, so that side is split at (2, 1,
    // 0). The new point stands both first and last, which keeps the trace closed.
    ASSERT_EQ(SHAPEStartTraceNearPoint(&p, square.t), KRT_OK);
    const auto pos = positionsOf(square.t);
    expectPoint(pos.front(), 2, 1, 0);
    expectPoint(pos.back(), 2, 1, 0);
    // An open trace stays as it is.
    OwnedTrace open({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}});
    ASSERT_EQ(SHAPEStartTraceNearPoint(&p, open.t), KRT_OK);
    expectPoint(positionsOf(open.t).front(), 0, 0, 0);
    EXPECT_EQ(SHAPEStartTraceNearPoint(&p, nullptr), KRT_ERR_EMPTY);
}

// A ring of two cut groups holding two and one traces, freed with the fixture.
struct Groups : ::testing::Test, OwnedGroups {
    // The groups must be added before traces can be appended through first. Stamps 1 and 2 go to
    // the first group and 3 to the second, so a test can tell where a node came from.
    void SetUp() override
    {
        for (int g = 0; g < 2; ++g) add(makeGroup({}));
        LSTNodeAppend(makeNode(makeTrace({{0, 0, 0}, {1, 2, 0}}), 1), &first->traces);
        LSTNodeAppend(makeNode(makeTrace({{-1, 0, 5}, {0, 0, 0}}), 2), &first->traces);
        LSTNodeAppend(makeNode(makeTrace({{3, 3, 1}, {4, 4, 1}}), 3), &first->next->traces);
    }
};

TEST_F(Groups, BoxOfAllTraces)
{
    Box box{};
    ASSERT_EQ(SHAPENodeListBox(first, &box), KRT_OK);
    // Three minima come first, then three maxima. The -1 and the 5 come from trace 2 and both 4s
    // from trace 3, so both groups have to be visited.
    const double want[6] = {-1, 0, 0, 4, 4, 5};
    for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(box.v[i], want[i]) << i;
    EXPECT_EQ(SHAPENodeListBox(nullptr, &box), KRT_ERR_EMPTY);
    EXPECT_EQ(SHAPECountNodes(first), 2);
    EXPECT_EQ(SHAPECountNodes(first->traces), 2);
    EXPECT_EQ(SHAPECountNodes(nullptr), 0);
}

TEST_F(Groups, TranslateThenCopy)
{
    OwnedList out;
    const Point3 v{10, 0, 1};
    // The traces of both groups end up in one flat output list, in group order.
    ASSERT_EQ(SHAPETranslateCopyNodeLists(&v, first, &out.first), KRT_OK);
    // The copies carry their nodes' fields, stamps as renewed on the groups' head nodes by the move.
    std::vector<int> sources = stampsOf(first->traces);
    sources.push_back(first->next->traces->stamp);
    EXPECT_EQ(stampsOf(out.first), sources);
    // Trace 2 is not the head of its group, so the move leaves its stamp alone.
    EXPECT_EQ(sources[1], 2);
    // The groups' traces moved; the copies are new records at the moved places.
    expectPoint(TRACEPointOf(first->traces->trace->head)->pos, 10, 0, 1);
    expectPoint(TRACEPointOf(out.first->trace->head)->pos, 10, 0, 1);
    EXPECT_NE(out.first->trace, first->traces->trace);
    // The third copy comes from the second group: (3, 3, 1) moved by (10, 0, 1).
    expectPoint(TRACEPointOf(out.first->next->next->trace->head)->pos, 13, 3, 2);
    EXPECT_EQ(SHAPETranslateCopyNodeLists(&v, first, nullptr), KRT_OK);
}

} // namespace
