// Rounding, stroking and frame conversion of traces.

#include <gtest/gtest.h>

#include <cmath>

#include "kernel/curves/trace_convert.h"
#include "kernel/curves/trace_element.h"
#include "tests/kernel/kernel_test_support.h"
#include "kernel/curves/trace_measure.h"

using namespace kestrova_test;

namespace {

// Tests rounding of coordinates to nine decimals, stroking of arcs into polylines, and conversion
// of traces into and out of a coordinate frame. Rounding and frame conversion change the given
// trace in place, so those tests read the same points again afterwards. Stroking builds a new
// trace, which is compared with the source or with the exact circle. The tests also pin down which
// point fields each operation leaves alone and what null input does.
TEST(TraceRound, NineDecimalsBelowTheCeiling)
{
    const struct {
        double in, out;
    } cases[] = {
        {1.0000000004, 1.0},   {-2.5000000006, -2.500000001},   {0.9999999996, 1.0}, {0.999999998, 0.999999998},
        {-0.9999999996, -1.0}, {123.4567890123, 123.456789012}, {-7.0, -7.0},        {2.0000000005, 2.000000001},
    };
    for (const auto& c : cases) {
        OwnedTrace trace({{c.in, c.in, c.in}});
        TRACERoundCoords(trace.t);
        const Point3& p = TRACEPointOf(trace.t->head)->pos;
        // The comparison allows a few units in the last place, since scaling and rounding need not
        // land on the very double that the literal gives.
        EXPECT_DOUBLE_EQ(p.x, c.out) << c.in;
        EXPECT_DOUBLE_EQ(p.y, c.out) << c.in;
        EXPECT_DOUBLE_EQ(p.z, c.out) << c.in;
    }
}

TEST(TraceRound, ZerosAndOtherFieldsStay)
{
    OwnedTrace trace({{0.0, -0.0, 1.0000000004}});
    TracePt* pt = TRACEPointOf(trace.t->head);
    // These fields get a value that rounding would turn into 1.0, so a change to anything but the
    // position is noticed.
    pt->normal = {1.0000000004, 0, 0};
    pt->sidePt = {1.0000000004, 0, 0};
    pt->value = 1.0000000004;
    TRACERoundCoords(trace.t);
    EXPECT_EQ(pt->pos.x, 0.0);
    // The two zeros compare equal, so the sign bit has to be read to tell them apart.
    EXPECT_TRUE(std::signbit(pt->pos.y)) << "-0.0 stays -0.0";
    EXPECT_EQ(pt->pos.z, 1.0);
    EXPECT_EQ(pt->normal.x, 1.0000000004);
    EXPECT_EQ(pt->sidePt.x, 1.0000000004);
    EXPECT_EQ(pt->value, 1.0000000004);
    TRACERoundCoords(nullptr);
}

TEST(TraceRound, ListForm)
{
    OwnedList list;
    list.add(makeTrace({{0.9999999996, 0, 0}}));
    list.add(makeTrace({{0, 1.0000000004, 0}}));
    list.add(nullptr);
    TRACEListRoundCoords(list.first);
    EXPECT_EQ(TRACEPointOf(list.first->trace->head)->pos.x, 1.0);
    EXPECT_EQ(TRACEPointOf(list.first->next->trace->head)->pos.y, 1.0);
    TRACEListRoundCoords(nullptr);
}

TEST(TraceStroke, PolylineStrokesIntoTheSamePoints)
{
    OwnedTrace trace({{0, 0, 0}, {1, 0, 1}, {1, 2, 1}});
    // Marking the start point alone shows later which source point each stroked point took its
    // fields from.
    TRACEPointOf(trace.t->head)->value = 3.5;
    OwnedTrace out(nullptr);
    ASSERT_EQ(TRACEStroke(0.01, trace.t, &out.t), KRT_OK);
    std::vector<Point3> in = positionsOf(trace.t), got = positionsOf(out.t);
    ASSERT_EQ(got.size(), in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        EXPECT_EQ(got[i].x, in[i].x);
        EXPECT_EQ(got[i].y, in[i].y);
        EXPECT_EQ(got[i].z, in[i].z);
    }
    // Every point carries the fields of its element's start point.
    std::vector<RNode*> nodes = nodesOf(out.t);
    EXPECT_EQ(TRACEPointOf(nodes[0])->value, 3.5);
    // The shared point is emitted by the first element, so it carries 3.5 from source point 0 and
    // not its own value. The last point takes 0.0 from source point 1, the start of the second
    // element.
    EXPECT_EQ(TRACEPointOf(nodes[1])->value, 3.5);
    EXPECT_EQ(TRACEPointOf(nodes[2])->value, 0.0);
}

TEST(TraceStroke, ClosedCircleStrokesIntoAClosedPolyline)
{
    OwnedTrace trace({{2, 0, 1}, {0, 2, 1, true}, {-2, 0, 1, true}, {2, 0, 1}});
    OwnedTrace out(nullptr);
    ASSERT_EQ(TRACEStroke(0.01, trace.t, &out.t), KRT_OK);
    std::vector<Point3> pts = positionsOf(out.t);
    ASSERT_GT(pts.size(), 10u);
    EXPECT_NEAR(pts.front().x, pts.back().x, 1e-12);
    EXPECT_NEAR(pts.front().y, pts.back().y, 1e-12);
    for (const Point3& p : pts) {
        // This holds for the stroked points themselves; the chords between them run inside the
        // circle of radius 2.
        EXPECT_NEAR(std::hypot(p.x, p.y), 2.0, 1e-9);
        EXPECT_NEAR(p.z, 1.0, 1e-12);
    }
    // A flag left on a stroked point would make the element walk read it and its neighbours as an
    // arc again.
    for (RNode* node : nodesOf(out.t)) EXPECT_EQ(TRACEPointOf(node)->flags & TRACEPT_ARC_MID, 0);
    EXPECT_EQ(TRACEHasArcs(out.t), 0);
}

TEST(TraceStroke, ArcBetweenLinesJoinsWithoutRepeatedPoints)
{
    OwnedTrace trace({{-1, 0, 0}, {0, 0, 0}, {1, 1, 0, true}, {2, 0, 0}, {3, 0, 0}});
    OwnedTrace out(nullptr);
    ASSERT_EQ(TRACEStroke(0.01, trace.t, &out.t), KRT_OK);
    std::vector<Point3> pts = positionsOf(out.t);
    ASSERT_GE(pts.size(), 5u);
    EXPECT_EQ(pts[0].x, -1.0);
    EXPECT_EQ(pts[1].x, 0.0);
    EXPECT_EQ(pts.back().x, 3.0);
    // A join is both the end of one element and the start of the next; a gap above 1e-6 between
    // neighbours shows it was emitted once.
    for (size_t i = 1; i < pts.size(); ++i)
        EXPECT_GT(std::hypot(pts[i].x - pts[i - 1].x, pts[i].y - pts[i - 1].y), 1e-6) << "point " << i;
    double length = 0.0;
    TRACEGetLength(out.t, &length);
    // Chords are shorter than the half circle they replace, but not by much at this tolerance.
    EXPECT_LT(length, 2 + 3.141592653589793);
    // The exact length is 1 + pi + 1, about 5.1416: two unit lines and a half circle of radius 1.
    // The stroked length has to fall between 5.1316 and that.
    EXPECT_GT(length, 2 + 3.141592653589793 - 0.01);
}

TEST(TraceStroke, FlaggedFirstPointLeavesNoArcFlag)
{
    // Stroked points inherit the fields of their element's start, so an arc flag on the first
    // point would spread to the output unless it is cleared.
    OwnedTrace trace({{0, 0, 0, true}, {1, 0, 0}, {2, 0, 0}});
    OwnedTrace out(nullptr);
    ASSERT_EQ(TRACEStroke(0.01, trace.t, &out.t), KRT_OK);
    ASSERT_EQ(LSTCount(out.t), 3);
    for (RNode* node : nodesOf(out.t)) EXPECT_EQ(TRACEPointOf(node)->flags & TRACEPT_ARC_MID, 0);
}

TEST(TraceStroke, ElementsOnOnePointKeepOnePointPerBoundary)
{
    // Two elements without length have three boundaries, so three coinciding points remain;
    // stroking does not merge them.
    OwnedTrace trace({{1, 1, 1}, {1, 1, 1}, {1, 1, 1}});
    OwnedTrace out(nullptr);
    ASSERT_EQ(TRACEStroke(0.01, trace.t, &out.t), KRT_OK);
    EXPECT_EQ(LSTCount(out.t), 3);
}

TEST(TraceStroke, NoTrace)
{
    Trace* out = reinterpret_cast<Trace*>(0x1);
    // A missing trace is reported as empty here, where TRCFIXCopyTrace reports a bad argument;
    // both set the output to null.
    EXPECT_EQ(TRACEStroke(0.01, nullptr, &out), KRT_ERR_EMPTY);
    EXPECT_EQ(out, nullptr);
}

TEST(TraceTransform, IntoAndOutOfAFrameRestoresPositionAndNormal)
{
    // A frame at (1, 2, 3) whose axes are the world axes turned about (1, 1, 1).
    const double c = std::cos(0.7), s = std::sin(0.7), k = 1 - c, r = 1 / std::sqrt(3.0);
    // The unit axis (1, 1, 1)/sqrt(3). The matrix below turns by 0.7 radians about it, which
    // leaves no entry zero, so swapping rows and columns would show.
    const double x = r, y = r, z = r;
    Csys frame{{1, 2, 3},
               {{c + k * x * x, k * x * y - s * z, k * x * z + s * y, k * y * x + s * z, c + k * y * y,
                 k * y * z - s * x, k * z * x - s * y, k * z * y + s * x, c + k * z * z}}};
    OwnedTrace trace({{4, -5, 6}, {0.5, 0.25, -1}});
    TracePt* pt = TRACEPointOf(trace.t->head);
    pt->normal = {0, 1, 0};
    pt->sidePt = {7, 7, 7};
    pt->auxPt = {8, 8, 8};
    pt->auxVec = {9, 9, 9};

    TRACETransformCsys(0, &frame, trace.t);
    // Into the frame: the local position dotted back gives the world offset from the origin.
    Point3 local = pt->pos;
    const double* m = frame.axes.m;
    for (int axis = 0; axis < 3; ++axis) {
        // Each row of the matrix is one frame axis in world coordinates, so the world point is the
        // origin plus each local coordinate times its row.
        double world = frame.origin[axis] + local.x * m[axis] + local.y * m[3 + axis] + local.z * m[6 + axis];
        EXPECT_NEAR(world, (Point3{4, -5, 6})[axis], 1e-12);
    }
    // A normal is a direction: it is turned but not shifted by the origin. Dotting (0, 1, 0) with
    // the three rows picks out the second column, m[1], m[4] and m[7].
    EXPECT_NEAR(pt->normal.x, m[1], 1e-15);
    EXPECT_NEAR(pt->normal.y, m[4], 1e-15);
    EXPECT_NEAR(pt->normal.z, m[7], 1e-15);

    TRACETransformCsys(2, &frame, trace.t); // any non-zero direction is "out of the frame"
    EXPECT_NEAR(pt->pos.x, 4, 1e-12);
    EXPECT_NEAR(pt->pos.y, -5, 1e-12);
    EXPECT_NEAR(pt->pos.z, 6, 1e-12);
    EXPECT_NEAR(pt->normal.x, 0, 1e-15);
    EXPECT_NEAR(pt->normal.y, 1, 1e-15);
    EXPECT_NEAR(pt->normal.z, 0, 1e-15);
    // The other point fields stay in their old coordinates through both conversions.
    EXPECT_EQ(pt->sidePt.x, 7.0);
    EXPECT_EQ(pt->auxPt.x, 8.0);
    EXPECT_EQ(pt->auxVec.x, 9.0);
}

TEST(TraceTransform, ListFormAndMissingFrame)
{
    // With world axes and origin (1, 1, 1), going into the frame just subtracts 1, so z = 4
    // becomes 3.
    Csys shift{{1, 1, 1}, {{1, 0, 0, 0, 1, 0, 0, 0, 1}}};
    OwnedList list;
    list.add(makeTrace({{1, 1, 1}}));
    list.add(makeTrace({{2, 3, 4}}));
    TRACEListTransformCsys(0, &shift, list.first);
    Point3 a = TRACEPointOf(list.first->trace->head)->pos;
    Point3 b = TRACEPointOf(list.first->next->trace->head)->pos;
    EXPECT_EQ(a.x, 0.0);
    EXPECT_EQ(b.z, 3.0);
    // Without a frame nothing moves; coming out of the shifted frame would have given z = 4.
    TRACEListTransformCsys(1, nullptr, list.first);
    EXPECT_EQ(TRACEPointOf(list.first->next->trace->head)->pos.z, 3.0);
    TRACETransformCsys(0, &shift, nullptr);
}

} // namespace
