// Point flags, heights, the point cursor and trace lists.

#include <gtest/gtest.h>

#include "tests/kernel/kernel_test_support.h"
#include "kernel/curves/trace_list.h"
#include "kernel/curves/trace_points.h"

using namespace kestrova_test;

namespace {

// Checks the calls that change or read a trace's points, then the calls on the ring of list nodes
// that hold traces. Each test builds its own small trace or list, so no state passes between
// tests. The cursor tests fill in a cursor by hand with the trace's head as current node, and
// repeated calls then move that same cursor along. Null traces, lists and cursors are passed as
// well, to pin down what the calls return for them.
TEST(TracePoints, SetPointFlagsKeepsArcMiddles)
{
    OwnedTrace trace({{0, 0, 0}, {1, 1, 0, true}, {2, 0, 0}});
    // The head starts with two bits set, so the 0 expected below shows that old flags are replaced
    // and not merged.
    TRACEPointOf(trace.t->head)->flags = 0x40 | 0x02;
    TRACESetPointFlags(0, trace.t);
    std::vector<RNode*> nodes = nodesOf(trace.t);
    EXPECT_EQ(TRACEPointOf(nodes[0])->flags, 0);
    // The arc middle bit outlives a set to 0 because it is part of the shape: without it the three
    // points would count as two lines.
    EXPECT_EQ(TRACEPointOf(nodes[1])->flags, TRACEPT_ARC_MID);
    TRACESetPointFlags(0x08, trace.t);
    EXPECT_EQ(TRACEPointOf(nodes[0])->flags, 0x08);
    EXPECT_EQ(TRACEPointOf(nodes[1])->flags, 0x08 | TRACEPT_ARC_MID);
    EXPECT_EQ(TRACECountElements(trace.t), 1) << "the arc survives";
    TRACESetPointFlags(1, nullptr);
}

TEST(TracePoints, SetAndOffsetZ)
{
    OwnedTrace trace({{0, 0, 1}, {1, 0, 2}});
    TRACESetZ(5.0, trace.t);
    for (const Point3& p : positionsOf(trace.t)) EXPECT_EQ(p.z, 5.0);
    // 5.0 - 1.5 = 3.5 is exact in binary, so the heights can be compared without a tolerance.
    TRACEOffsetZ(-1.5, trace.t);
    for (const Point3& p : positionsOf(trace.t)) EXPECT_EQ(p.z, 3.5);
    TRACESetZ(1.0, nullptr);
    TRACEOffsetZ(1.0, nullptr);
}

TEST(TracePoints, PointFlagKind)
{
    // In these cases kind 2 needs bit 0x02 set and bit 0x40 clear: 0x12 gives 2, 0x42 gives 1.
    const struct {
        int flags;
        int kind;
    } cases[] = {{0, 1}, {0x02, 2}, {0x02 | 0x10, 2}, {0x02 | 0x40, 1}, {0x40, 1}, {0x01, 1}};
    for (const auto& c : cases) EXPECT_EQ(TRACEPointFlagKind(&c.flags), c.kind) << c.flags;
}

TEST(TracePoints, AllPointsFlagged)
{
    OwnedTrace trace({{0, 0, 0}, {1, 0, 0}});
    OwnedTrace empty(std::vector<TP>{});
    EXPECT_EQ(TRACEAllPointsFlagged(nullptr, 0x04), 0);
    // An empty trace has no point that lacks the flag, so it passes, while a null trace gives 0.
    EXPECT_EQ(TRACEAllPointsFlagged(empty.t, 0x04), 1);
    EXPECT_EQ(TRACEAllPointsFlagged(trace.t, 0x04), 0);
    TRACEPointOf(trace.t->head)->flags = 0x04;
    EXPECT_EQ(TRACEAllPointsFlagged(trace.t, 0x04), 0);
    TRACEPointOf(trace.t->head->next)->flags = 0x06;
    EXPECT_EQ(TRACEAllPointsFlagged(trace.t, 0x04), 1);
    // The points hold 0x04 and 0x06; each shares 0x04 with the mask 0x0C, though neither has 0x08.
    EXPECT_EQ(TRACEAllPointsFlagged(trace.t, 0x0C), 1) << "one shared bit is enough";
}

TEST(TracePoints, CursorNextReportsWhetherMoreFollow)
{
    OwnedTrace trace({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    TRACEPointOf(trace.t->head->next)->flags = 0x08;
    TracePtCursor cursor{trace.t, trace.t->head, nullptr};
    Point3 p{};
    // Starting at -1 proves that the 0 seen after the first call was written by it.
    int flag = -1;
    EXPECT_EQ(TRACEPtCursorNext(&cursor, &p, &flag), 1);
    EXPECT_EQ(p.x, 0.0);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(TRACEPtCursorNext(&cursor, &p, &flag), 1);
    EXPECT_EQ(p.x, 1.0);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(TRACEPtCursorNext(&cursor, &p, &flag), 0);
    EXPECT_EQ(p.x, 2.0) << "the last point is handed out with 0";
    // The cursor rests on the last node, which is the head's prev in the ring, and does not wrap
    // to the head.
    EXPECT_EQ(cursor.current, trace.t->head->prev);

    TracePtCursor none{nullptr, nullptr, nullptr};
    flag = -1;
    EXPECT_EQ(TRACEPtCursorNext(&none, &p, &flag), 0);
    EXPECT_EQ(flag, 0);
}

TEST(TracePoints, CursorStepHandsOutEveryPointOnce)
{
    OwnedTrace trace({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    TracePtCursor cursor{trace.t, trace.t->head, nullptr};
    Point3 p{};
    // Unlike TRACEPtCursorNext, the step returns nonzero with the last point too and 0 only
    // afterwards, so a plain while loop does not lose x = 2.
    std::vector<double> xs;
    while (TRACEPtCursorStep(&cursor, &p)) xs.push_back(p.x);
    EXPECT_EQ(xs, (std::vector<double>{0, 1, 2}));
    TracePtCursor none{nullptr, nullptr, nullptr};
    EXPECT_EQ(TRACEPtCursorStep(&none, &p), 0);
}

TEST(TraceList, CountMaxStampAndFree)
{
    OwnedList list;
    EXPECT_EQ(TRACEListCount(list.first), 0);
    EXPECT_EQ(TRACEListMaxStamp(list.first), -1);
    list.add(makeTrace({{0, 0, 0}, {1, 0, 0}}), 5);
    list.add(makeTrace({{0, 0, 0}}), 9);
    // A node without a trace still counts and still takes part in the maximum stamp.
    list.add(nullptr, 9);
    EXPECT_EQ(TRACEListCount(list.first), 3);
    EXPECT_EQ(TRACEListMaxStamp(list.first), 9);
    EXPECT_EQ(TRACEListFree(&list.first), KRT_OK);
    EXPECT_EQ(list.first, nullptr);
    // The first free left the pointer null, so a repeated call finds an empty list and succeeds.
    EXPECT_EQ(TRACEListFree(&list.first), KRT_OK);
    EXPECT_EQ(TRACEListFree(nullptr), KRT_OK);
}

TEST(TraceList, AppendedTracesJoinTheEndInOrder)
{
    OwnedList list;
    // A successful append stores this very pointer in the new node, so the test must not destroy
    // the trace itself.
    Trace* first = makeTrace({{0, 0, 0}, {1, 0, 0}});
    Trace* second = makeTrace({{2, 0, 0}, {3, 0, 0}});
    ASSERT_EQ(TRACEListAppendTrace(first, &list.first), KRT_OK);
    ASSERT_EQ(TRACEListAppendTrace(second, &list.first), KRT_OK);
    ASSERT_EQ(TRACEListCount(list.first), 2);
    EXPECT_EQ(list.first->trace, first);
    EXPECT_EQ(list.first->next->trace, second);
    EXPECT_EQ(list.first->prev->trace, second) << "the ring closes at the new last node";
    EXPECT_EQ(list.first->next->next, list.first);
    // Nothing appended without a trace or a list; the caller keeps its trace.
    EXPECT_EQ(TRACEListAppendTrace(nullptr, &list.first), KRT_ERR_ARG);
    Trace* kept = makeTrace({{0, 0, 0}, {1, 1, 0}});
    EXPECT_EQ(TRACEListAppendTrace(kept, nullptr), KRT_ERR_ARG);
    LSTDestroy(&kept);
    EXPECT_EQ(TRACEListCount(list.first), 2);
}

} // namespace
