// Stroking arcs and circles of traces and trace lists.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "kernel/curves/arc_stroke.h"
#include "kernel/curves/trace_element.h"
#include "kernel/foundation/array.h"
#include "kernel/foundation/status.h"
#include "kernel/shapes/arc_stroking.h"
#include "tests/kernel/kernel_test_support.h"

using namespace kestrova_test;

namespace {

const double kStrokeTol = 0.01;

// Number of points K3's tessellation gives for an arc (kind TELE_ARC) or circle through three points.
int strokeCount(int kind, const Point3& a, const Point3& b, const Point3& c)
{
    ElemArray* pts = nullptr;
    EXPECT_EQ(ARRCreate(sizeof(Point3), 25, 25, &pts), KRT_OK);
    const int status =
        kind == TELE_ARC ? ARCTessellate(kStrokeTol, &a, &b, &c, pts) : ARCTessellateCircle(kStrokeTol, &a, &b, &c, pts);
    EXPECT_EQ(status, KRT_OK);
    const int count = pts->count;
    ARRFree(pts);
    return count;
}

// Line (0,0)-(1,0), quarter arc of radius 1 about (1,1) down to (2,1), full circle of radius 1 about (3,1).
std::vector<TP> mixedPoints()
{
    const double h = std::sqrt(0.5);
    return {{0, 0, 0}, {1, 0, 0}, {1 + h, 1 - h, 0, true}, {2, 1, 0}, {3, 2, 0, true}, {4, 1, 0, true}, {2, 1, 0}};
}

TEST(StrokeInPlace, ReplacesMiddlesByTheStrokeAndKeepsEndNodes)
{
    OwnedTrace t(mixedPoints());
    const auto before = nodesOf(t.t);
    const double h = std::sqrt(0.5);
    const int arcCount = strokeCount(TELE_ARC, {1, 0, 0}, {1 + h, 1 - h, 0}, {2, 1, 0});
    const int circleCount = strokeCount(TELE_CIRCLE, {2, 1, 0}, {3, 2, 0}, {4, 1, 0});
    // Radius 1 at 0.01: trunc(sqrt(200) * 0.75 * sweep) segments, at least 15.
    EXPECT_EQ(arcCount, 17);
    EXPECT_EQ(circleCount, 67);

    ASSERT_EQ(SHAPEStrokeArcsInPlace(kStrokeTol, t.t), KRT_OK);
    EXPECT_EQ(TRACEHasArcs(t.t), 0);
    const auto after = nodesOf(t.t);
    ASSERT_EQ(static_cast<int>(after.size()), 2 + arcCount - 1 + circleCount - 1);
    // The end nodes of every element are the same nodes as before.
    EXPECT_EQ(after[0], before[0]);
    EXPECT_EQ(after[1], before[1]);
    EXPECT_EQ(after[arcCount], before[3]);
    EXPECT_EQ(after.back(), before[6]);
    // Middle points of the arc lie on its circle about (1, 1), with the unit direction from the centre.
    for (int i = 2; i < arcCount; ++i) {
        const TracePt* p = TRACEPointOf(after[i]);
        EXPECT_NEAR(std::hypot(p->pos.x - 1, p->pos.y - 1), 1.0, 1e-9);
        EXPECT_NEAR(p->normal.x, p->pos.x - 1, 1e-9);
        EXPECT_NEAR(p->normal.y, p->pos.y - 1, 1e-9);
        EXPECT_EQ(p->flags, 0);
    }
    // The circle's points follow its sense: the first after the start climbs towards (3, 2).
    EXPECT_GT(TRACEPointOf(after[arcCount + 1])->pos.y, 1.0);
    // The removed middle nodes went to the ring's spares and were reused for the stroke.
    for (int i : {2, 4, 5}) EXPECT_NE(std::find(after.begin(), after.end(), before[i]), after.end()) << i;
}

TEST(StrokeInPlace, NoTraceAndNoArcs)
{
    EXPECT_EQ(SHAPEStrokeArcsInPlace(kStrokeTol, nullptr), KRT_ERR_EMPTY);
    OwnedTrace t({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    ASSERT_EQ(SHAPEStrokeArcsInPlace(kStrokeTol, t.t), KRT_OK);
    EXPECT_EQ(nodesOf(t.t).size(), 3u);
}

TEST(StrokeList, StrokesOnlyTracesWithArcsInOrder)
{
    PresetScope mm(PRESET_MM);
    OwnedList list;
    Trace* plain = makeTrace({{0, 0, 0}, {5, 0, 0}});
    Trace* curved = makeTrace(mixedPoints());
    Trace* plain2 = makeTrace({{0, 5, 0}, {5, 5, 0}, {5, 9, 0}});
    list.add(plain, 1);
    list.add(curved, 2);
    list.add(plain2, 3);
    ASSERT_EQ(SHAPEStrokeTraceList(kStrokeTol, &list.first), KRT_OK);
    ASSERT_EQ(TRACEListCount(list.first), 3);
    EXPECT_EQ(list.first->stamp, 1);
    EXPECT_EQ(list.first->trace, plain);
    EXPECT_EQ(list.first->next->stamp, 2);
    EXPECT_NE(list.first->next->trace, curved);
    EXPECT_EQ(TRACEHasArcs(list.first->next->trace), 0);
    const double h = std::sqrt(0.5);
    const int expected = 2 + strokeCount(TELE_ARC, {1, 0, 0}, {1 + h, 1 - h, 0}, {2, 1, 0}) - 1 +
                         strokeCount(TELE_CIRCLE, {2, 1, 0}, {3, 2, 0}, {4, 1, 0}) - 1;
    EXPECT_EQ(static_cast<int>(nodesOf(list.first->next->trace).size()), expected);
    EXPECT_EQ(list.first->next->next->trace, plain2);
    EXPECT_EQ(SHAPEStrokeTraceList(kStrokeTol, nullptr), KRT_ERR_ARG);
    TraceNode* empty = nullptr;
    EXPECT_EQ(SHAPEStrokeTraceList(kStrokeTol, &empty), KRT_OK);
}

TEST(StrokeList, AFailedStrokeLeavesTheTraceAndOrderInTheList)
{
    OwnedList list;
    Trace* first = makeTrace({{0, 0, 0}, {1, 1, 0, true}, {2, 0, 0}});
    // A circle element whose defining points are collinear cannot be stroked.
    Trace* broken = makeTrace({{0, 0, 0}, {1, 0, 0, true}, {2, 0, 0, true}, {0, 0, 0}});
    Trace* last = makeTrace({{0, 0, 0}, {1, 0, 0}});
    list.add(first, 1);
    list.add(broken, 2);
    list.add(last, 3);
    EXPECT_EQ(SHAPEStrokeTraceList(kStrokeTol, &list.first), KRT_ERR_COLLINEAR);
    ASSERT_EQ(TRACEListCount(list.first), 3);
    EXPECT_EQ(list.first->stamp, 1);
    EXPECT_EQ(TRACEHasArcs(list.first->trace), 0);
    EXPECT_EQ(list.first->next->trace, broken);
    EXPECT_EQ(list.first->next->next->trace, last);
}

TEST(StrokeList, CopyKeepsTheSourceAndSharesNoTrace)
{
    OwnedList list;
    Trace* curved = makeTrace({{0, 0, 0}, {1, 1, 0, true}, {2, 0, 0}});
    Trace* plain = makeTrace({{0, 0, 0}, {3, 0, 0}});
    list.add(curved, 7);
    list.add(plain, 8);
    OwnedList copy;
    copy.first = reinterpret_cast<TraceNode*>(0x1); // overwritten with the result
    ASSERT_EQ(SHAPECopyStrokedTraceList(kStrokeTol, list.first, &copy.first), KRT_OK);
    ASSERT_EQ(TRACEListCount(copy.first), 2);
    EXPECT_EQ(copy.first->stamp, 7);
    EXPECT_EQ(copy.first->next->stamp, 8);
    EXPECT_NE(copy.first->trace, curved);
    EXPECT_NE(copy.first->next->trace, plain);
    EXPECT_EQ(TRACEHasArcs(copy.first->trace), 0);
    EXPECT_EQ(TRACEHasArcs(curved), 1);
    EXPECT_EQ(nodesOf(copy.first->next->trace).size(), 2u);

    OwnedList bad;
    bad.add(makeTrace({{0, 0, 0}, {1, 0, 0, true}, {2, 0, 0, true}, {0, 0, 0}}));
    TraceNode* out = nullptr;
    EXPECT_EQ(SHAPECopyStrokedTraceList(kStrokeTol, bad.first, &out), KRT_ERR_COLLINEAR);
    EXPECT_EQ(out, nullptr);
}

} // namespace
