// Centres, radii, area/cross/centroid sums of arc elements, and rotations.

#include <gtest/gtest.h>

#include <cmath>

#include "kernel/curves/arc_stroke.h"
#include "kernel/foundation/array.h"
#include "kernel/foundation/status.h"
#include "kernel/shapes/arc_centre.h"
#include "kernel/curves/arc_sums.h"
#include "kernel/shapes/rotate.h"
#include "tests/kernel/kernel_test_support.h"

using namespace kestrova_test;

namespace {

TEST(ArcCentre, CentreOfTiltedArcInWorldCoordinates)
{
    // Circle of radius 2 about (1, 2, 3) in the plane x = 1.
    TracePt a = tracePoint(1, 4, 3), m = tracePoint(1, 2, 5, true), b = tracePoint(1, 0, 3);
    Point3 c{};
    ASSERT_EQ(SHAPEArcCenter(&a, &m, &b, &c), KRT_OK);
    expectPoint(c, 1, 2, 3, 1e-9);
    double r = 0.0;
    Point3 c2{};
    ASSERT_EQ(SHAPEArcCenterRadius(&a, &m, &b, &c2, &r), KRT_OK);
    expectPoint(c2, 1, 2, 3, 1e-9);
    EXPECT_NEAR(r, 2.0, 1e-9);
}

TEST(ArcCentre, FailuresLeaveTheCentreUntouched)
{
    TracePt a = tracePoint(0, 0, 0), m = tracePoint(1, 0, 0, true), b = tracePoint(2, 0, 0);
    const Point3 sentinel = {7, 8, 9};
    Point3 c = sentinel;
    // Collinear points: a failure, not a stale success.
    EXPECT_EQ(SHAPEArcCenter(&a, &m, &b, &c), KRT_ERR_COLLINEAR);
    expectPoint(c, 7, 8, 9, 0);
    EXPECT_EQ(SHAPEArcCenter(nullptr, &m, &b, &c), KRT_ERR_EMPTY);
    double r = -1;
    EXPECT_EQ(SHAPEArcCenterRadius(&a, &m, &b, &c, &r), KRT_ERR_COLLINEAR);
    TracePt plain = tracePoint(0, 1, 0);
    EXPECT_EQ(SHAPEArcCenterRadius(&a, &plain, &b, &c, &r), -1);
    EXPECT_EQ(SHAPEArcCenterRadius(&a, &m, nullptr, &c, &r), KRT_ERR_EMPTY);
    expectPoint(c, 7, 8, 9, 0);
    EXPECT_EQ(r, -1);
}

// Sums of one counter-clockwise unit circle element (start, two middles).
struct CircleSums : ::testing::Test {
    PresetScope mm{PRESET_MM};
    Point3 p0{1, 0, 0}, p1{-0.5, std::sqrt(0.75), 0}, p2{-0.5, -std::sqrt(0.75), 0};
};

TEST_F(CircleSums, AreaCrossAndCentroidOfAFullCircle)
{
    double area = 0.0, cross = 0.0, fan = 0.0;
    Point3 moments{};
    const Point3 ref{1, 0, 0};
    ASSERT_EQ(SHAPEArcAreaSum(TELE_CIRCLE, &p0, &p1, &p2, &area), KRT_OK);
    ASSERT_EQ(SHAPEArcCrossSum(TELE_CIRCLE, &p0, &p1, &p2, &cross), KRT_OK);
    ASSERT_EQ(SHAPEArcCentroidSum(TELE_CIRCLE, &p0, &p1, &p2, &ref, &fan, &moments), KRT_OK);
    // An inscribed polygon falls short of the circle by less than perimeter x chord tolerance.
    const double slack = 2 * kPi * 0.01;
    EXPECT_NEAR(area, kPi, slack);
    EXPECT_LT(area, kPi);
    EXPECT_NEAR(cross, 2 * kPi, 2 * slack);
    EXPECT_NEAR(fan, 2 * kPi, 2 * slack);
    // The centroid (sums over 3A) is the centre.
    EXPECT_NEAR(moments.x / (3 * fan), 0.0, 1e-9);
    EXPECT_NEAR(moments.y / (3 * fan), 0.0, 1e-9);
}

TEST_F(CircleSums, SumsAddToTheRunningValueAndFollowTheStroke)
{
    // The area sum of a quarter arc matches the trapezoid sum over the very points the stroker gives.
    const double h = std::sqrt(0.5);
    Point3 a{1, 0, 0}, m{h, h, 0}, b{0, 1, 0};
    OwnedArray<Point3> pts;
    ASSERT_EQ(ARRCreate(sizeof(Point3), 10, 10, &pts.a), KRT_OK);
    ASSERT_EQ(ARCTessellate(0.01, &a, &m, &b, pts.a), KRT_OK);
    double expected = 5.0;
    for (int i = 1; i < pts.count(); ++i) expected += (pts[i].x + pts[i - 1].x) * (pts[i].y - pts[i - 1].y) / 2;
    double sum = 5.0;
    ASSERT_EQ(SHAPEArcAreaSum(TELE_ARC, &a, &m, &b, &sum), KRT_OK);
    EXPECT_DOUBLE_EQ(sum, expected);
}

TEST_F(CircleSums, AFailedStrokeCountsAsTheChord)
{
    // Three collinear points make no circle: the circle element counts as its chord p0 -> p2.
    Point3 a{1, 2, 0}, m{2, 3, 0}, b{3, 4, 0};
    double area = 0.0, cross = 0.0, fan = 0.0;
    Point3 moments{};
    const Point3 ref{0, 0, 0};
    EXPECT_EQ(SHAPEArcAreaSum(TELE_CIRCLE, &a, &m, &b, &area), KRT_OK);
    EXPECT_DOUBLE_EQ(area, (3 + 1) * (4 - 2) / 2.0);
    EXPECT_EQ(SHAPEArcCrossSum(TELE_CIRCLE, &a, &m, &b, &cross), KRT_OK);
    EXPECT_DOUBLE_EQ(cross, 1 * 4 - 2 * 3);
    EXPECT_EQ(SHAPEArcCentroidSum(TELE_CIRCLE, &a, &m, &b, &ref, &fan, &moments), KRT_OK);
    EXPECT_DOUBLE_EQ(fan, -2.0);
    EXPECT_DOUBLE_EQ(moments.x, -2.0 * 4);
    EXPECT_DOUBLE_EQ(moments.y, -2.0 * 6);
}

TEST(Rotate, PointAboutAxis)
{
    Point3 p{1, 0, 5};
    const Point3 z{0, 0, 2};
    SHAPERotatePointAboutAxis(&p, &z, kPi / 2);
    expectPoint(p, 0, 1, 5, 1e-12);
    // A point on the axis, a null axis and a full turn change nothing.
    Point3 onAxis{0, 0, 3};
    SHAPERotatePointAboutAxis(&onAxis, &z, 1.0);
    expectPoint(onAxis, 0, 0, 3, 0);
    const Point3 none{0, 0, 0};
    Point3 q{1, 2, 3};
    SHAPERotatePointAboutAxis(&q, &none, 1.0);
    SHAPERotatePointAboutAxis(&q, &z, 2 * kPi);
    expectPoint(q, 1, 2, 3, 0);
    // About x: y turns into z (right-handed).
    Point3 r{2, 1, 0};
    const Point3 x{1, 0, 0};
    SHAPERotatePointAboutAxis(&r, &x, kPi / 2);
    expectPoint(r, 2, 0, 1, 1e-12);
}

TEST(Rotate, TraceAboutZTurnsClockwise)
{
    OwnedTrace t({{1, 0, 4}, {0, 2, 5}});
    TRACEPointOf(t.t->head)->normal = {0, 1, 0};
    ASSERT_EQ(SHAPERotateTraceAboutZ(kPi / 2, t.t), KRT_OK);
    const auto pos = positionsOf(t.t);
    expectPoint(pos[0], 0, -1, 4);
    expectPoint(pos[1], 2, 0, 5);
    expectPoint(TRACEPointOf(t.t->head)->normal, 1, 0, 0);
    EXPECT_EQ(SHAPERotateTraceAboutZ(1.0, nullptr), KRT_ERR_EMPTY);
}

} // namespace
