// Cut groups: freeing, ends, merging traces and joining groups by their ends.

#include "kernel/curves/trace_groups.h"

#include <cstdlib>

#include <gtest/gtest.h>

#include "tests/kernel/kernel_test_support.h"

using namespace kestrova_test;

namespace {

// Builds cut groups from short straight traces, runs the group functions on them and reads the
// result back as positions, counts and status codes. Lists are circular, so the tests reach the
// last group or trace through the first one's prev link. OwnedGroups holds the groups while a test
// runs, and startsOf reduces a group to the first points of its traces, which shows both how many
// traces a join left there and in what order. The freeing test works on bare pointers instead,
// because there the pointer's value after the call is the result.
Trace* segmentBetween(Point3 a, Point3 b) { return makeTrace({{a.x, a.y, a.z}, {b.x, b.y, b.z}}); }

// The first position of every trace of the group, in order.
std::vector<Point3> startsOf(CutGroup* group)
{
    std::vector<Point3> starts;
    // Reads the head of the trace without a check, so a group passed here must hold no null and no
    // empty trace.
    for (Trace* trace : tracesOf(group->traces)) starts.push_back(TRACEPointOf(trace->head)->pos);
    return starts;
}

} // namespace

// A ends at x = 1 and B starts at 1 + 5e-7, which still counts as meeting. The group without
// traces disappears and C stays alone, so four groups become two.
TEST(TraceGroups, JoinMovesAMeetingGroupsTracesBehindTheGroupBefore)
{
    OwnedGroups groups;
    groups.add(makeGroup({segmentBetween({0, 0, 0}, {0.5, 0, 0}), segmentBetween({0.5, 0, 0}, {1, 0, 0})})); // A
    groups.add(makeGroup({segmentBetween({1 + 5e-7, 0, 0}, {2, 0, 0})}));                          // B
    groups.add(makeGroup({}));                                                           // no traces
    groups.add(makeGroup({segmentBetween({5, 5, 0}, {6, 5, 0})}));                                 // C
    ASSERT_EQ(TRACEGroupsJoinByEnds(&groups.first), KRT_OK);
    ASSERT_EQ(LSTNodeCount(groups.first), 2);
    const std::vector<Point3> a = startsOf(groups.first);
    ASSERT_EQ(a.size(), 3u);
    expectPoint(a[0], 0, 0, 0);
    expectPoint(a[1], 0.5, 0, 0);
    // B's trace is moved as it is: its start keeps the 5e-7 offset and is not snapped to A's end.
    expectPoint(a[2], 1 + 5e-7, 0, 0);
    expectPoint(startsOf(groups.first->next)[0], 5, 5, 0);
}

// The third group starts where the first ends, but it is compared with the second, which ends at x
// = 4, so it stays separate. The fourth loses its 1e-7 piece, then starts at (2, 0), the third
// group's end, and joins it. With the fifth gone, three groups remain.
TEST(TraceGroups, JoinComparesOnlyWithTheGroupKeptJustBefore)
{
    OwnedGroups groups;
    groups.add(makeGroup({segmentBetween({0, 0, 0}, {1, 0, 0})}));
    groups.add(makeGroup({segmentBetween({3, 0, 0}, {4, 0, 0})}));
    groups.add(makeGroup({segmentBetween({1, 0, 0}, {2, 0, 0})})); // meets the first, not the second
    groups.add(makeGroup({segmentBetween({2, 0, 0}, {2, 1e-7, 0}), segmentBetween({2, 0, 0}, {2, 1, 0})})); // tiny piece dropped
    groups.add(makeGroup({segmentBetween({2, 1, 0}, {2, 1, 0})})); // only a zero-length trace: the group vanishes
    ASSERT_EQ(TRACEGroupsJoinByEnds(&groups.first), KRT_OK);
    ASSERT_EQ(LSTNodeCount(groups.first), 3);
    EXPECT_EQ(startsOf(groups.first).size(), 1u);
    const std::vector<Point3> second = startsOf(groups.first->next);
    ASSERT_EQ(second.size(), 1u);
    expectPoint(second[0], 3, 0, 0);
    const std::vector<Point3> third = startsOf(groups.first->prev);
    ASSERT_EQ(third.size(), 2u);
    expectPoint(third[0], 1, 0, 0);
    expectPoint(third[1], 2, 0, 0);
    // Joining groups moves whole traces and does not fuse their points: the last trace still has
    // its own two.
    EXPECT_EQ(LSTCount(groups.first->prev->traces->prev->trace), 2);
}

// An empty list is valid input, while a missing list pointer is an argument error.
TEST(TraceGroups, JoinOfAnEmptyListIsEmpty)
{
    CutGroup* none = nullptr;
    EXPECT_EQ(TRACEGroupsJoinByEnds(&none), KRT_OK);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(TRACEGroupsJoinByEnds(nullptr), KRT_ERR_ARG);
}

TEST(TraceGroups, EndsSkipNodesWithoutATrace)
{
    OwnedGroups groups;
    groups.add(makeGroup({nullptr, segmentBetween({0, 0, 0}, {2, 0, 0}), segmentBetween({2, 0, 0}, {2, 3, 0}), nullptr}));
    Point3 point{}, tangent{};
    ASSERT_EQ(TRACEGroupEnd(0, groups.first, &point, &tangent), KRT_OK);
    expectPoint(point, 0, 0, 0);
    expectPoint(tangent, 1, 0, 0);
    ASSERT_EQ(TRACEGroupEnd(1, groups.first, &point, &tangent), KRT_OK);
    expectPoint(point, 2, 3, 0);
    // The end tangent follows the direction of travel and has unit length: the last line runs 3 up
    // in y and yields (0, 1, 0).
    expectPoint(tangent, 0, 1, 0);

    // One group has a node without a trace, the other has no nodes; neither has an end to report.
    groups.add(makeGroup({nullptr}));
    groups.add(makeGroup({}));
    EXPECT_EQ(TRACEGroupEnd(0, groups.first->next, &point, &tangent), KRT_ERR_ARG);
    EXPECT_EQ(TRACEGroupEnd(1, groups.first->prev, &point, &tangent), KRT_ERR_ARG);
    EXPECT_EQ(TRACEGroupEnd(1, nullptr, &point, &tangent), KRT_ERR_ARG);
}

TEST(TraceGroups, MergeAppendsEachGroupsTracesIntoItsFirst)
{
    OwnedGroups groups;
    groups.add(makeGroup({segmentBetween({0, 0, 0}, {1, 0, 0}), nullptr, segmentBetween({1, 0, 0}, {1, 1, 0})}));
    groups.add(makeGroup({}));
    groups.add(makeGroup({nullptr, segmentBetween({5, 0, 0}, {6, 0, 0})}));
    ASSERT_EQ(TRACEGroupsMergeTraces(groups.first), KRT_OK);
    ASSERT_EQ(TRACEListCount(groups.first->traces), 1);
    const std::vector<Point3> merged = positionsOf(groups.first->traces->trace);
    // Two lines of two points give three, not four, because the shared point (1, 0, 0) is kept
    // once.
    ASSERT_EQ(merged.size(), 3u);
    expectPoint(merged[0], 0, 0, 0);
    expectPoint(merged[1], 1, 0, 0);
    expectPoint(merged[2], 1, 1, 0);
    EXPECT_EQ(groups.first->next->traces, nullptr);
    ASSERT_EQ(TRACEListCount(groups.first->prev->traces), 1);
    // The leading node had no trace before the merge; afterwards the first node carries the line
    // from 5 to 6.
    EXPECT_EQ(LSTCount(groups.first->prev->traces->trace), 2);
}

TEST(TraceGroups, FreeingNullsThePointers)
{
    CutGroup* group = makeGroup({segmentBetween({0, 0, 0}, {1, 0, 0})});
    EXPECT_EQ(TRACEGroupFree(&group), KRT_OK);
    EXPECT_EQ(group, nullptr);
    // The pointer is null by now, and freeing it again is accepted.
    EXPECT_EQ(TRACEGroupFree(&group), KRT_OK);
    CutGroup* list = nullptr;
    LSTNodeAppend(makeGroup({segmentBetween({0, 0, 0}, {1, 0, 0})}), &list);
    LSTNodeAppend(makeGroup({}), &list);
    EXPECT_EQ(TRACEListFreeGroups(&list), KRT_OK);
    EXPECT_EQ(list, nullptr);
}
