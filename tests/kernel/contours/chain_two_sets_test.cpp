// Chaining two sets of traces into groups: alternating and bridged chains.

#include "kernel/contours/chain_two_sets.h"

#include <cstdlib>

#include <gtest/gtest.h>

#include "tests/kernel/kernel_test_support.h"

using namespace kestrova_test;

namespace {

// The input lists of both sets and the output groups, all freed at the end.
struct Sets {
    // Owners are held by pointer, so growth of the vector never moves an OwnedList. The two arrays
    // below only refer to the list heads; the traces belong to these owners.
    std::vector<OwnedList*> lists;
    PtrArray* first = nullptr;
    PtrArray* second = nullptr;
    CutGroup* groups = nullptr;
    Sets()
    {
        ARRPtrCreate(4, 4, &first);
        ARRPtrCreate(4, 4, &second);
    }
    ~Sets()
    {
        CutGroup* g = nullptr;
        // The pop stops returning KRT_OK once the ring is empty, which ends the loop. A group's
        // traces go before the group, because the group holds the head of their list.
        while (LSTNodePop(&groups, &g) == KRT_OK) {
            TRACEListFree(&g->traces);
            free(g);
        }
        for (OwnedList* l : lists) delete l;
        ARRPtrFree(first);
        ARRPtrFree(second);
    }
    // A list of the traces appended to the set.
    void add(PtrArray* set, const std::vector<std::vector<TP>>& traces)
    {
        // Each call makes one list and so one position in the set, which matters where the
        // chaining reverses lists by position.
        lists.push_back(new OwnedList);
        for (const auto& t : traces) lists.back()->add(makeTrace(t));
        // The array receives the head's present value, so the traces have to be in the list before
        // this call.
        ARRPtrAppend(lists.back()->first, set);
    }
    std::vector<CutGroup*> groupList() const { return ringNodes(groups); }
};

void expectFirstPoints(Trace* trace, double x0, double y0, double x1, double y1)
{
    // The size check stops a wrong trace from being indexed out of range. A fatal failure leaves
    // only this helper, and the calling test goes on.
    const std::vector<Point3> p = positionsOf(trace);
    ASSERT_EQ(p.size(), 2u);
    expectPoint(p[0], x0, y0, 0);
    expectPoint(p[1], x1, y1, 0);
}

TEST(ChainTwoSets, AlternatingChainWalksASecondSetTraceBackwards)
{
    Sets s;
    s.add(s.first, {{{0, 0, 0}, {1, 0, 0}}, {{1, 1, 0}, {0, 1, 0}}});
    s.add(s.second, {{{1, 1, 0}, {1, 0, 0}}}); // touches the first trace's end with its end
    ASSERT_EQ(CHAINJoinAlternating(s.first, s.second, &s.groups), KRT_OK);
    const auto groups = s.groupList();
    ASSERT_EQ(groups.size(), 1u);
    // The stamp tells which set a trace came from: 101 for the first, 103 for the second. The
    // chain therefore alternates first, second, first.
    EXPECT_EQ(stampsOf(groups[0]->traces), (std::vector<int>{101, 103, 101}));
    const auto traces = tracesOf(groups[0]->traces);
    expectFirstPoints(traces[0], 0, 0, 1, 0);
    // Given as (1,1) to (1,0), this trace comes out turned round, so that it starts where the
    // trace before it ends.
    expectFirstPoints(traces[1], 1, 0, 1, 1);
    expectFirstPoints(traces[2], 1, 1, 0, 1);
    // The walked input traces gave up their points.
    for (OwnedList* l : s.lists)
        for (Trace* t : tracesOf(l->first)) EXPECT_EQ(LSTCount(t), 0);
}

TEST(ChainTwoSets, OddFirstSetListsAreReversedBeforeAlternating)
{
    Sets s;
    s.add(s.first, {{{0, 0, 0}, {1, 0, 0}}});
    s.add(s.first, {{{0, 1, 0}, {1, 1, 0}}}); // position 1: walked from (1,1)
    s.add(s.second, {{{1, 0, 0}, {1, 1, 0}}});
    ASSERT_EQ(CHAINJoinAlternating(s.first, s.second, &s.groups), KRT_OK);
    const auto groups = s.groupList();
    ASSERT_EQ(groups.size(), 1u);
    const auto traces = tracesOf(groups[0]->traces);
    ASSERT_EQ(traces.size(), 3u);
    // The list at position 0 keeps its direction, while the one at position 1 was given as (0,1)
    // to (1,1) and comes out reversed, continuing from the second-set trace's end at (1,1).
    expectFirstPoints(traces[2], 1, 1, 0, 1);
}

TEST(ChainTwoSets, LoneFirstSetTraceIsAGroupOfItsOwn)
{
    Sets s;
    s.add(s.first, {{{0, 0, 0}, {1, 0, 0}}, {{5, 5, 0}, {6, 5, 0}}});
    s.add(s.second, {{{1, 0, 0}, {1, 1, 0}}}); // leads nowhere: not taken
    ASSERT_EQ(CHAINJoinAlternating(s.first, s.second, &s.groups), KRT_OK);
    const auto groups = s.groupList();
    // The second-set trace ends at (1,1), where no first-set trace has an end. It neither extends
    // the first chain nor forms a group of its own.
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(stampsOf(groups[0]->traces), std::vector<int>{101});
    EXPECT_EQ(stampsOf(groups[1]->traces), std::vector<int>{101});
}

TEST(ChainTwoSets, BridgedChainNeedsTwoBridgesBetweenItsTraces)
{
    for (int bridges = 1; bridges <= 2; ++bridges) {
        SCOPED_TRACE(bridges);
        Sets s;
        s.add(s.first, {{{0, 0, 0}, {1, 0, 0}}, {{0, 1, 0}, {1, 1, 0}}});
        if (bridges == 2)
            s.add(s.second, {{{0, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {1, 1, 0}}});
        else
            s.add(s.second, {{{0, 0, 0}, {0, 1, 0}}});
        ASSERT_EQ(CHAINJoinBridged(0, s.first, s.second, &s.groups), KRT_OK);
        const auto groups = s.groupList();
        if (bridges == 2) {
            ASSERT_EQ(groups.size(), 1u);
            // Both stamps are 101: the bridges decide that the two traces belong together but are
            // not put into the group themselves.
            EXPECT_EQ(stampsOf(groups[0]->traces), (std::vector<int>{101, 101}));
        } else {
            ASSERT_EQ(groups.size(), 2u);
        }
    }
}

TEST(ChainTwoSets, BridgedReversesEveryFirstSetListWhenAsked)
{
    Sets s;
    s.add(s.first, {{{0, 0, 0}, {1, 0, 0}}});
    s.add(s.first, {{{0, 1, 0}, {1, 1, 0}}});
    // The second set is empty, so nothing bridges the traces and each forms its own group. With
    // the flag set, the list at position 0 is reversed too, unlike in the alternating chaining.
    ASSERT_EQ(CHAINJoinBridged(1, s.first, s.second, &s.groups), KRT_OK);
    const auto groups = s.groupList();
    ASSERT_EQ(groups.size(), 2u);
    expectFirstPoints(tracesOf(groups[0]->traces)[0], 1, 0, 0, 0);
    expectFirstPoints(tracesOf(groups[1]->traces)[0], 1, 1, 0, 1);
}

TEST(ChainTwoSets, MissingArraysAreRefused)
{
    Sets s;
    // A set may be an empty array, as in the test above, but not a null one.
    EXPECT_EQ(CHAINJoinAlternating(nullptr, s.second, &s.groups), KRT_ERR_ARG);
    EXPECT_EQ(CHAINJoinBridged(0, s.first, nullptr, &s.groups), KRT_ERR_ARG);
}

TEST(ChainTwoSets, ManyGroupsDoNotDeepenTheStack)
{
    Sets s;
    std::vector<std::vector<TP>> traces;
    // Parallel traces one unit apart share no ends, so each gives a group. A walk that called
    // itself once per group would go 4000 calls deep.
    for (int i = 0; i < 4000; ++i) traces.push_back({{0, double(i), 0}, {1, double(i), 0}});
    s.add(s.first, traces);
    ASSERT_EQ(CHAINJoinBridged(0, s.first, s.second, &s.groups), KRT_OK);
    EXPECT_EQ(s.groupList().size(), 4000u);
}

} // namespace
