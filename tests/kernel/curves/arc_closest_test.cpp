#include "kernel/curves/arc_closest.h"

#include <gtest/gtest.h>

#include <cmath>

#include "kernel/curves/trace_closest.h"
#include "kernel/foundation/status.h"
#include "tests/kernel/kernel_test_support.h"

using namespace kestrova_test;

namespace {

Arc quarterArc()
{
    Arc a{};
    a.radius = 1.0;
    a.startAngle = 0.0;
    a.endAngle = kPi / 2;
    return a;
}

TEST(ArcClosest, PointsAgainstAQuarterArc)
{
    const Arc arc = quarterArc();
    struct {
        Point3 p;
        Point3 want;
        double t, dist;
    } cases[] = {
        {{2, 2, 0}, {std::sqrt(0.5), std::sqrt(0.5), 0}, 0.5, std::sqrt(8.0) - 1},
        {{1, -0.1, 0}, {1, 0, 0}, 0.0, 0.1},
        {{-0.1, 1, 0}, {0, 1, 0}, 1.0, 0.1},
    };
    for (const auto& c : cases) {
        Point3 got{0, 0, 0};
        double t = -1, d = -1;
        ASSERT_EQ(ARCClosestPoint(&c.p, &arc, &got, &t, &d), KRT_OK);
        EXPECT_NEAR(got.x, c.want.x, 1e-14);
        EXPECT_NEAR(got.y, c.want.y, 1e-14);
        EXPECT_NEAR(t, c.t, 1e-14);
        EXPECT_NEAR(d, c.dist, 1e-14);
    }
    // Within the square root of the distance tolerance the distance is reported as 0.
    PresetScope inch(PRESET_INCH);
    const Point3 near{std::cos(0.3) * 1.0005, std::sin(0.3) * 1.0005, 0};
    Point3 got{};
    double t = 0, d = -1;
    ASSERT_EQ(ARCClosestPoint(&near, &arc, &got, &t, &d), KRT_OK);
    EXPECT_EQ(d, 0.0);
}

TEST(ArcClosest, WrappingSweepAndClockwiseParameters)
{
    Arc arc{};
    arc.radius = 2.0;
    arc.startAngle = 1.5 * kPi;
    arc.endAngle = kPi / 2;
    const Point3 p{5, 0, 0};
    Point3 got{};
    double t = 0, d = 0;
    ASSERT_EQ(ARCClosestPoint(&p, &arc, &got, &t, &d), KRT_OK);
    EXPECT_NEAR(got.x, 2.0, 1e-14);
    EXPECT_NEAR(t, 0.5, 1e-14);
    EXPECT_NEAR(d, 3.0, 1e-14);
    arc.clockwise = 1;
    const Point3 q{0, -3, 0};
    ASSERT_EQ(ARCClosestPoint(&q, &arc, &got, &t, &d), KRT_OK);
    EXPECT_NEAR(t, 1.0, 1e-14);
}

TEST(ArcClosest, ThreePointFormsAndTheirFallback)
{
    const Point3 p0{1, 0, 0}, p1{std::sqrt(0.5), std::sqrt(0.5), 0}, p2{0, 1, 0};
    const Point3 p{-2, -2, 0};
    Point3 got{};
    double t = 0, d = 0;
    // As an arc the nearest place is an end; as a circle it is the point at 225 degrees.
    ASSERT_EQ(ARCClosestPoint2D(1, &p, &p0, &p1, &p2, &got, &t, &d), KRT_OK);
    EXPECT_NEAR(std::hypot(got.x - 1, got.y), 0.0, 1e-12);
    ASSERT_EQ(ARCClosestPoint2D(0, &p, &p0, &p1, &p2, &got, &t, &d), KRT_OK);
    EXPECT_NEAR(got.x, -std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(d, std::sqrt(8.0) - 1, 1e-12);
    // Collinear points: the segment from the first to the last point.
    const Point3 c0{0, 0, 0}, c1{1, 0, 0}, c2{2, 0, 0}, q{1.5, 1, 0};
    ASSERT_EQ(ARCClosestPoint2D(1, &q, &c0, &c1, &c2, &got, &t, &d), KRT_OK);
    EXPECT_NEAR(got.x, 1.5, 1e-14);
    EXPECT_NEAR(t, 0.75, 1e-14);
    EXPECT_NEAR(d, 1.0, 1e-14);
}

TEST(ArcClosest, InSpaceTheDistanceIsThreeDimensional)
{
    // A half circle of radius 1 in the plane x = 3, centre (3, 0, 0); a point 2 off the plane.
    const Point3 p0{3, 1, 0}, p1{3, 0, 1}, p2{3, -1, 0};
    const Point3 p{5, 0, 3};
    Point3 got{};
    double t = 0, d = 0;
    ASSERT_EQ(ARCClosestPoint3D(1, &p, &p0, &p1, &p2, &got, &t, &d), KRT_OK);
    expectPoint(got, 3, 0, 1, 1e-12);
    EXPECT_NEAR(t, 0.5, 1e-12);
    EXPECT_NEAR(d, std::sqrt(4.0 + 4.0), 1e-12);
}

TEST(TraceClosest, StrictlySmallerWinsAndSlotsAreReported)
{
    // Two collinear lines: the point nearest their shared node is reported on the first, at parameter 1.
    OwnedTrace tr({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    const auto nodes = nodesOf(tr.t);
    const Point3 p{1, 1, 0};
    Point3 c{};
    double d = 0, t = 0;
    TracePt *s1 = nullptr, *s2 = nullptr;
    RNode *n0 = nullptr, *n1 = nullptr;
    ASSERT_EQ(TRACEClosestPoint2D(&p, tr.t, &c, &d, &t, &s1, &s2, &n0, &n1), KRT_OK);
    EXPECT_EQ(n0, nodes[0]);
    EXPECT_EQ(n1, nodes[1]);
    EXPECT_EQ(s1, TRACEPointOf(nodes[0]));
    EXPECT_EQ(s2, TRACEPointOf(nodes[1]));
    EXPECT_NEAR(t, 1.0, 1e-14);
    EXPECT_NEAR(d, 1.0, 1e-14);

    // With an arc, in XY and in space.
    OwnedTrace arc({{0, 0, 0}, {4, 0, 0}, {5, 1, 0, true}, {4, 2, 0}});
    const Point3 q{7, 1, 10};
    ASSERT_EQ(TRACEClosestPoint2D(&q, arc.t, &c, &d, &t, &s1, &s2, &n0, &n1), KRT_OK);
    EXPECT_NEAR(c.x, 5, 1e-12);
    EXPECT_NEAR(d, 2, 1e-12);
    EXPECT_EQ(n0, nodesOf(arc.t)[1]);
    ASSERT_EQ(TRACEClosestPoint3D(&q, arc.t, &c, &d, &t, &s1, &s2, &n0, &n1), KRT_OK);
    EXPECT_NEAR(d, std::sqrt(104.0), 1e-12);
    EXPECT_NEAR(t, 0.5, 1e-12);

    // No trace, or no element: only the distance is written.
    d = 0;
    c = {9, 9, 9};
    ASSERT_EQ(TRACEClosestPoint2D(&q, nullptr, &c, &d, &t, &s1, &s2, &n0, &n1), KRT_OK);
    EXPECT_EQ(d, 1e10);
    EXPECT_EQ(c.x, 9);
}

} // namespace
