// Points, segments and lines.

#include "kernel/curves/segment.h"

#include <gtest/gtest.h>

#include <cmath>

#include "kernel/foundation/status.h"
#include "kernel/foundation/tolerance.h"
#include "tests/kernel/kernel_test_support.h"

using namespace kestrova_test;

namespace {

// Checks projection, closest point, turn, collinearity, box and distance helpers against
// coordinates worked out by hand. The 2D calls measure in XY only, yet the points they return
// carry a z, so several tests use ends of unequal height. Projections may fall beyond the ends, as
// with t = 2 in the first test, while closest points are held to the segment. Degenerate input is
// checked both for what it returns and for what it leaves alone.
TEST(SegmentProjection, InXYTheFootKeepsTheStartZ)
{
    const Point3 p = {2, 1, 5}, a = {0, 0, 1}, b = {1, 0, 3};
    Point3 foot;
    double t = 0, d = 0;
    EXPECT_EQ(SEGProjectToLine2D(&p, &a, &b, &foot, &t, &d), KRT_OK);
    EXPECT_DOUBLE_EQ(t, 2.0);
    expectPoint(foot, 2, 0, 1);
    EXPECT_DOUBLE_EQ(d, 1.0);
}

// The slope now counts: b - a is (1, 0, 2) and p - a is (2, 1, 4), so t = 10 / 5 = 2 and the foot
// climbs to z = 5.
TEST(SegmentProjection, InSpace)
{
    const Point3 p = {2, 1, 5}, a = {0, 0, 1}, b = {1, 0, 3};
    Point3 foot;
    double t = 0, d = 0;
    EXPECT_EQ(SEGProjectToLine3D(&p, &a, &b, &foot, &t, &d), KRT_OK);
    EXPECT_NEAR(t, 2.0, 1e-14);
    expectPoint(foot, 2, 0, 5);
    EXPECT_NEAR(d, 1.0, 1e-12);
}

// a and b differ only in z, so in XY there is no direction to project on. The projection answers
// with the midpoint, here at z = 1, and the closest point with a.
TEST(SegmentProjection, DegenerateSegmentProjectsToItsMidpoint)
{
    const Point3 p = {5, 5, 5}, a = {1, 1, 0}, b = {1, 1, 2};
    Point3 foot;
    double t = -7;
    EXPECT_EQ(SEGProjectToLine2D(&p, &a, &b, &foot, &t, nullptr), KRT_OK);
    expectPoint(foot, 1, 1, 1, 0);
    EXPECT_EQ(t, 0.0);
    EXPECT_EQ(SEGClosestPoint2D(&p, &a, &b, &foot, &t, nullptr), KRT_OK);
    expectPoint(foot, 1, 1, 0, 0); // the closest point of a point-like segment is its start
    EXPECT_EQ(t, 0.0);
    // In space the segment has length 2; one shorter than 1e-14 there answers the same way.
    const Point3 c = {1, 1, 5e-15};
    EXPECT_EQ(SEGProjectToLine3D(&p, &a, &c, &foot, &t, nullptr), KRT_OK);
    expectPoint(foot, 1, 1, 2.5e-15, 0);
    EXPECT_EQ(t, 0.0);
    EXPECT_EQ(SEGClosestPoint3D(&p, &a, &c, &foot, &t, nullptr), KRT_OK);
    expectPoint(foot, 1, 1, 0, 0);
}

// nearEnd projects 5e-15 short of b. The snap must return b itself, because a foot built from a's
// height would have z = 0 instead of 4.
TEST(SegmentClosestPoint, SnapsExactlyToTheEnds)
{
    const Point3 a = {0, 0, 0}, b = {1, 0, 4};
    Point3 foot;
    double t = 0, d = 0;
    const Point3 nearEnd = {0.999999999999995, 3, 0};
    EXPECT_EQ(SEGClosestPoint2D(&nearEnd, &a, &b, &foot, &t, &d), KRT_OK);
    EXPECT_EQ(t, 1.0);
    expectPoint(foot, 1, 0, 4, 0); // all three coordinates of b
    EXPECT_NEAR(d, 3.0, 1e-12);

    const Point3 nearStart = {5e-15, -2, 0};
    EXPECT_EQ(SEGClosestPoint2D(&nearStart, &a, &b, &foot, &t, &d), KRT_OK);
    EXPECT_EQ(t, 0.0);
    expectPoint(foot, 0, 0, 0, 0);
}

// The first point projects to t = 2.5 and is clamped to b, leaving 3 in x and 4 in z, so the
// distance is 5.
TEST(SegmentClosestPoint, ClampsBeyondTheEndsAndMeasuresInsideInSpace)
{
    const Point3 a = {0, 0, 0}, b = {2, 0, 0};
    Point3 foot;
    double t = 0, d = 0;
    const Point3 beyond = {5, 0, 4};
    EXPECT_EQ(SEGClosestPoint3D(&beyond, &a, &b, &foot, &t, &d), KRT_OK);
    EXPECT_EQ(t, 1.0);
    EXPECT_DOUBLE_EQ(d, 5.0);
    const Point3 inside = {0.5, 3, 4};
    EXPECT_EQ(SEGClosestPoint3D(&inside, &a, &b, &foot, &t, &d), KRT_OK);
    EXPECT_DOUBLE_EQ(t, 0.25);
    expectPoint(foot, 0.5, 0, 0);
    EXPECT_DOUBLE_EQ(d, 5.0);
    EXPECT_EQ(SEGClosestPoint2D(&inside, &a, &b, &foot, &t, &d), KRT_OK);
    EXPECT_DOUBLE_EQ(d, 3.0); // z takes no part
}

// A left turn gives 1 and a right turn -1. The last case is a right angle, yet one side of length
// 1e-7 is enough to make it 0, so tiny shapes get no side from this call.
TEST(SegmentTurn, OrientationUsesAnAbsoluteThreshold)
{
    const Point3 o = {0, 0, 0}, px = {1, 0, 0}, py = {0, 1, 0};
    int turn = 9;
    SEGOrientation2D(&o, &px, &py, &turn);
    EXPECT_EQ(turn, 1);
    SEGOrientation2D(&o, &py, &px, &turn);
    EXPECT_EQ(turn, -1);
    const Point3 far = {3, 0, 0};
    SEGOrientation2D(&o, &px, &far, &turn);
    EXPECT_EQ(turn, 0);
    const Point3 close = {1e-7, 0, 0}; // squared length 1e-14
    SEGOrientation2D(&o, &close, &py, &turn);
    EXPECT_EQ(turn, 0);
}

TEST(SegmentTurn, TurnSignUsesOneToleranceForLengthAndSine)
{
    const Point3 p = {0, 0, 0}, q = {1, 0, 0}, r = {0, 1, 0};
    int turn = 9;
    SEGTurnSign2D(0.1, &p, &q, &r, &turn);
    EXPECT_EQ(turn, 1);
    SEGTurnSign2D(0.1, &p, &r, &q, &turn);
    EXPECT_EQ(turn, -1);
    // At a right angle to q its sine is 1, so only its length of 0.05, below the tolerance of 0.1,
    // makes the result 0.
    const Point3 shortR = {0, 0.05, 0};
    SEGTurnSign2D(0.1, &p, &q, &shortR, &turn);
    EXPECT_EQ(turn, 0);
    const Point3 shallow = {1, 0.05, 0}; // sine about 0.05, below the tolerance
    SEGTurnSign2D(0.1, &p, &q, &shallow, &turn);
    EXPECT_EQ(turn, 0);
}

// A point back between p and q still counts as collinear. The point called nearly tilts the
// direction by less than 5e-5 radians, which changes the cosine by only about 1e-9.
TEST(SegmentCollinear, ReversalCountsAndCoincidentPointsFail)
{
    TOLLoadPreset(0);
    const Point3 p = {0, 0, 0}, q = {2, 2, 2}, back = {1, 1, 1}, off = {2, 2, 3};
    int flag = 5;
    EXPECT_EQ(SEGPointsCollinear(&p, &q, &back, &flag), KRT_OK);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(SEGPointsCollinear(&p, &q, &off, &flag), KRT_OK);
    EXPECT_EQ(flag, 0);
    const Point3 nearly = {3, 3, 3 + 1e-4}; // within the 5e-7 dot tolerance
    EXPECT_EQ(SEGPointsCollinear(&p, &q, &nearly, &flag), KRT_OK);
    EXPECT_EQ(flag, 1);
    // Cleared first to show that the failing call still sets the flag to 1; callers must check the
    // status before using it.
    flag = 0;
    EXPECT_EQ(SEGPointsCollinear(&p, &p, &q, &flag), KRT_ERR_DEGENERATE);
    EXPECT_EQ(flag, 1);
}

TEST(SegmentBox, SpansBothPoints)
{
    const Point3 a = {3, -1, 2}, b = {1, 4, -5};
    Box box;
    EXPECT_EQ(SEGGetBox(&a, &b, &box), KRT_OK);
    // Minimum x, y, z, then maximum x, y, z. Neither input point supplies a whole half, so each
    // axis has to be ordered by itself.
    const double expected[6] = {1, -1, -5, 3, 4, 2};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(box.v[i], expected[i]);
}

// Each end is measured against the other segment, and all four are sqrt(2) from the crossing at
// (1, 1). A caller that needs 0 here must test for a crossing separately.
TEST(SegmentDistance, CrossingSegmentsGiveTheFirstBestEndCandidate)
{
    const Point3 a0 = {0, 0, 0}, a1 = {2, 2, 0}, b0 = {0, 2, 0}, b1 = {2, 0, 0};
    double d = 0, tA = -1, tB = -1;
    Point3 pA, pB;
    SEGSegmentDistance2D(&a0, &a1, &b0, &b1, &d, &tA, &pA, &tB, &pB);
    EXPECT_NEAR(d, std::sqrt(2.0), 1e-12); // not 0: crossings are not detected
    EXPECT_EQ(tA, 0.0);                    // all four tie, the first candidate stays
    expectPoint(pA, 0, 0, 0);
    EXPECT_NEAR(tB, 0.5, 1e-12);
    expectPoint(pB, 1, 1, 0);
}

// a1 to B and b0 to A are both 1 apart, and the end of A is kept. Its foot (1, 1) gives tB = (1 -
// 0.5) / 2.5 = 0.2.
TEST(SegmentDistance, EndOfAAgainstBWinsATieWithAnEndOfB)
{
    const Point3 a0 = {0, 0, 0}, a1 = {1, 0, 0}, b0 = {0.5, 1, 0}, b1 = {3, 1, 0};
    double d = 0, tA = -1, tB = -1;
    Point3 pA, pB;
    SEGSegmentDistance2D(&a0, &a1, &b0, &b1, &d, &tA, &pA, &tB, &pB);
    EXPECT_DOUBLE_EQ(d, 1.0);
    EXPECT_EQ(tA, 1.0);
    expectPoint(pA, 1, 0, 0);
    EXPECT_NEAR(tB, 0.2, 1e-12);
    expectPoint(pB, 1, 1, 0);

    const Point3 c0 = {-1, 2, 0}, c1 = {0.5, 0.5, 0}; // c1 nearest, as an end of B against A
    SEGSegmentDistance2D(&a0, &a1, &c0, &c1, &d, &tA, &pA, &tB, &pB);
    EXPECT_DOUBLE_EQ(d, 0.5);
    EXPECT_DOUBLE_EQ(tA, 0.5);
    EXPECT_EQ(tB, 1.0);
    expectPoint(pB, 0.5, 0.5, 0);
}

TEST(SegmentLines, LineLineDistance)
{
    // Each line is a point and a direction here, not two points as in SEGLineLineClosest3D.
    const Point3 p = {0, 0, 0}, dA = {1, 0, 0}, q = {3, 4, 0}, dParallel = {2, 0, 0}, qSkew = {0, 0, 3},
                 dSkew = {0, 1, 0};
    double d = 0;
    SEGLineLineDistance(&p, &dA, &q, &dParallel, &d);
    EXPECT_DOUBLE_EQ(d, 5.0);
    SEGLineLineDistance(&p, &dA, &qSkew, &dSkew, &d);
    EXPECT_DOUBLE_EQ(d, 3.0);
}

struct LineClosestCase {
    const char* name;
    Point3 a0, a1, b0, b1;
    // 1 when the lines are parallel or cross, 2 when they are skew, 0 when one has no length.
    int status;
    double dist, tA, tB;
    Point3 pA, pB;
};

class SegmentLineClosest : public ::testing::TestWithParam<LineClosestCase> {};

TEST_P(SegmentLineClosest, Table)
{
    const LineClosestCase& c = GetParam();
    double d = -1, tA = -1, tB = -1;
    Point3 pA = {-9, -9, -9}, pB = {-9, -9, -9};
    int status = -5;
    SEGLineLineClosest3D(&c.a0, &c.a1, &c.b0, &c.b1, &d, &tA, &pA, &tB, &pB, &status);
    EXPECT_EQ(status, c.status);
    EXPECT_NEAR(d, c.dist, 1e-12);
    EXPECT_NEAR(tA, c.tA, 1e-12);
    EXPECT_NEAR(tB, c.tB, 1e-12);
    expectPoint(pA, c.pA.x, c.pA.y, c.pA.z);
    expectPoint(pB, c.pB.x, c.pB.y, c.pB.z);
}

// The skew row shows that nothing is clamped to the given points: the nearest point of A is at x =
// 2, past a1 at x = 1, so tA is 2. Parallel lines have no single nearest pair; the row expects the
// two start points.
INSTANTIATE_TEST_SUITE_P(
    Cases, SegmentLineClosest,
    ::testing::Values(
        LineClosestCase{"parallel", {0, 0, 0}, {1, 0, 0}, {0, 2, 0}, {5, 2, 0}, 1, 2, 0, 0, {0, 0, 0}, {0, 2, 0}},
        LineClosestCase{"crossing", {0, 0, 0}, {2, 0, 0}, {1, -1, 0}, {1, 1, 0}, 1, 0, 0.5, 0.5, {1, 0, 0}, {1, 0, 0}},
        LineClosestCase{"skew", {0, 0, 0}, {1, 0, 0}, {2, -1, 3}, {2, 1, 3}, 2, 3, 2, 0.5, {2, 0, 0}, {2, 0, 3}},
        // A zero-length line: nothing is written.
        LineClosestCase{
            "degenerate", {1, 1, 1}, {1, 1, 1}, {0, 0, 0}, {1, 0, 0}, 0, -1, -1, -1, {-9, -9, -9}, {-9, -9, -9}}),
    [](const ::testing::TestParamInfo<LineClosestCase>& info) { return std::string(info.param.name); });

} // namespace
