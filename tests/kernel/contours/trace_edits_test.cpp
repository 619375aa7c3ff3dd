// Heights, clamping, restarts near a reference, list tests and trace groups.

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "kernel/contours/trace_edits.h"
#include "kernel/curves/trace_list.h"
#include "kernel/foundation/status.h"
#include "tests/kernel/kernel_test_support.h"

using namespace kestrova_test;

// Checks the calls that change traces in place and the queries that compare one trace with a list.
// Small literal traces are built in fixtures that own them, a call is made, and points, flags or
// counts are read back from the same objects. Height changes keep or add points, restarts move the
// first point of a closed trace, and the group test follows traces as they pass from a list into
// the last group. Null input differs by call: some report success, others an error code.
TEST(TraceEdits, SetHeight)
{
    OwnedList list;
    list.add(makeTrace({{0, 0, 1}, {1, 0, 2}}));
    list.add(makeTrace({{0, 0, -1}}));
    EXPECT_EQ(TRCFIXSetHeightList(4.5, list.first), KRT_OK);
    for (Trace* t : {list.first->trace, list.first->next->trace})
        for (const Point3& p : positionsOf(t)) EXPECT_EQ(p.z, 4.5);
    TRCFIXSetHeight(1.0, nullptr);
    EXPECT_EQ(TRCFIXSetHeightList(1.0, nullptr), KRT_OK);
}

TEST(TraceEdits, ClampToHeight)
{
    // The lowest z is 1, over the height 0.5, so no point is added and the last one keeps z = 1.
    OwnedTrace above(std::vector<TP>{{0, 0, 1}, {1, 0, 2}, {2, 0, 1}});
    ASSERT_EQ(TRCFIXClampToHeight(0.5, above.t), KRT_OK);
    ASSERT_EQ(LSTCount(above.t), 3);
    expectPoint(positionsOf(above.t)[2], 2, 0, 1);

    // Between z = -1 and z = 1 the height 0 is met at (0 + 1) / 2 = 0.5, so a point goes in at x =
    // 0.5. The first point is lifted to 0 and the last keeps its z.
    OwnedTrace climb(std::vector<TP>{{0, 0, -1}, {1, 0, 1}});
    ASSERT_EQ(TRCFIXClampToHeight(0, climb.t), KRT_OK);
    const auto c = positionsOf(climb.t);
    ASSERT_EQ(c.size(), 3u);
    expectPoint(c[0], 0, 0, 0);
    expectPoint(c[1], 0.5, 0, 0);
    EXPECT_EQ(c[1].z, 0.0) << "exactly at the height";
    expectPoint(c[2], 1, 0, 1);

    // Down through an arc and up again: the point inserted after the arc's middle is no arc middle.
    OwnedTrace arc(std::vector<TP>{{0, 0, 1}, {1, 1, -1, true}, {2, 0, 1}});
    ASSERT_EQ(TRCFIXClampToHeight(0, arc.t), KRT_OK);
    const auto nodes = nodesOf(arc.t);
    ASSERT_EQ(nodes.size(), 5u);
    // One point goes in on each side of the old middle, which moves from second to third place and
    // alone keeps the arc flag.
    const std::vector<int> flags = {0, 0, TRACEPT_ARC_MID, 0, 0};
    for (size_t i = 0; i < nodes.size(); ++i) EXPECT_EQ(TRACEPointOf(nodes[i])->flags, flags[i]) << i;
    expectPoint(TRACEPointOf(nodes[2])->pos, 1, 1, 0);
    // Halfway along the straight line from (1, 1) to (2, 0), not on the arc: the circle has centre
    // (1, 0) and radius 1, and this point lies about 0.71 from that centre.
    expectPoint(TRACEPointOf(nodes[3])->pos, 1.5, 0.5, 0);
    EXPECT_EQ(TRCFIXClampToHeight(0, nullptr), KRT_OK);
    EXPECT_EQ(TRCFIXClampListToHeight(0, nullptr), KRT_OK);
}

TEST(TraceEdits, RestartNearAReference)
{
    const std::vector<TP> square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}};
    OwnedTrace reference(std::vector<TP>{{1.5, 0.25, 0}, {3, 0.25, 0}});
    OwnedTrace closed(square);
    // The right edge is closest to the reference, at (1, 0.25), which is no vertex of the square.
    // It must become both the first and the last point, or the trace would no longer be closed.
    ASSERT_EQ(TRCFIXAlignStartPoint(reference.t, closed.t), KRT_OK);
    const auto p = positionsOf(closed.t);
    expectPoint(p.front(), 1, 0.25, 0);
    expectPoint(p.back(), 1, 0.25, 0);

    // The same right edge is present here, but an open trace cannot start elsewhere without losing
    // its shape, so the call succeeds and leaves the start alone.
    OwnedTrace open(std::vector<TP>{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    ASSERT_EQ(TRCFIXAlignStartPoint(reference.t, open.t), KRT_OK);
    expectPoint(positionsOf(open.t).front(), 0, 0, 0);
    EXPECT_EQ(TRCFIXAlignStartPoint(nullptr, open.t), KRT_ERR_EMPTY);
    EXPECT_EQ(TRCFIXAlignStartPoint(reference.t, nullptr), KRT_ERR_EMPTY);

    // The half disc over (-1, 0)..(1, 0): the nearest point to a trace above it is the arc's top.
    OwnedTrace disc(std::vector<TP>{{-1, 0, 0}, {1, 0, 0}, {0, 1, 0, true}, {-1, 0, 0}});
    OwnedTrace above(std::vector<TP>{{0, 3, 0}, {0, 4, 0}});
    Point3 nearA{};
    ASSERT_EQ(TRCFIXStartNearTrace(above.t, &nearA, disc.t), KRT_OK);
    // This output lies on the first argument's trace, not on the disc; the gap between the two
    // points is 3 - 1 = 2.
    expectPoint(nearA, 0, 3, 0, 1e-9);
    expectPoint(positionsOf(disc.t).front(), 0, 1, 0, 1e-9);

    OwnedTrace square2(square);
    ASSERT_EQ(TRCFIXStartNearTrace(reference.t, &nearA, square2.t), KRT_OK);
    expectPoint(positionsOf(square2.t).front(), 1, 0.25, 0, 1e-12);
    expectPoint(nearA, 1.5, 0.25, 0, 1e-12);
    EXPECT_EQ(TRCFIXStartNearTrace(nullptr, &nearA, square2.t), KRT_ERR_EMPTY);
    EXPECT_EQ(TRCFIXStartNearTrace(reference.t, &nearA, nullptr), KRT_ERR_EMPTY);
}

TEST(TraceEdits, TraceInListAndCrossesAny)
{
    OwnedList list;
    list.add(makeTrace({{0, 0, 0}, {1, 1, 0, true}, {2, 0, 0}}));
    list.add(makeTrace({{5, 5, 0}, {6, 5, 0}}));
    struct Case {
        const char* name;
        std::vector<TP> trace;
        // Needs the same points in the same order with equal coordinates; flags do not count, but
        // a z difference of 1e-12 does.
        int inList;
        // Judged in x and y, so the trace that differs only in z still crosses. A single point has
        // no element to cross with.
        int crosses;
    };
    const std::vector<Case> cases = {
        {"same points, other flags", {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}, 1, 1},
        {"reversed", {{2, 0, 0}, {1, 1, 0}, {0, 0, 0}}, 0, 1},
        {"one point fewer", {{5, 5, 0}}, 0, 0},
        {"z differs", {{5, 5, 1e-12}, {6, 5, 0}}, 0, 1},
        {"crosses the second", {{5.5, 4, 0}, {5.5, 6, 0}}, 0, 1},
        {"far away", {{10, 10, 0}, {11, 10, 0}}, 0, 0},
    };
    for (const Case& c : cases) {
        OwnedTrace t(c.trace);
        EXPECT_EQ(TRCQTraceInList(t.t, list.first), c.inList) << c.name;
        EXPECT_EQ(TRCQCrossesAny(t.t, list.first), c.crosses) << c.name;
    }
    OwnedTrace t(cases[0].trace);
    EXPECT_EQ(TRCQTraceInList(t.t, nullptr), 0);
    EXPECT_EQ(TRCQCrossesAny(t.t, nullptr), 0);
}

TEST(TraceEdits, AddToLastGroup)
{
    OwnedGroups groups;
    OwnedList item;
    item.add(makeTrace({{0, 0, 0}, {1, 0, 0}}));
    // With no group yet, the call has to make one.
    ASSERT_EQ(TRCFIXAddToLastGroup(&item.first, &groups.first), KRT_OK);
    // The traces now belong to the group. The emptied list keeps the two owners from freeing them
    // twice and can be filled again below.
    EXPECT_EQ(item.first, nullptr);
    ASSERT_NE(groups.first, nullptr);
    // A second group at the tail receives the next item.
    CutGroup* second = makeGroup({});
    groups.add(second);
    item.add(makeTrace({{2, 0, 0}, {3, 0, 0}}));
    ASSERT_EQ(TRCFIXAddToLastGroup(&item.first, &groups.first), KRT_OK);
    // Still 1, so the second item went to the tail and not to the first group.
    EXPECT_EQ(TRACEListCount(groups.first->traces), 1);
    EXPECT_EQ(TRACEListCount(second->traces), 1);
    EXPECT_EQ(TRCFIXAddToLastGroup(nullptr, &groups.first), KRT_ERR_ARG);
}
