// Circle projections and closest approaches.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "kernel/curves/circle_closest.h"
#include "kernel/foundation/status.h"
#include "tests/kernel/curves/curve_test_util.h"
#include "tests/kernel/kernel_test_support.h"

using namespace kestrova_test;

namespace {

// Checks projection onto circles and closest approaches against answers worked out by hand.
// Circles come either from three points or from an arc record whose radius and angles are also
// passed as arguments. The tests compare a distance, the nearest points and their parameters: for
// projection a fraction of the given sweep, in the closest approaches a fraction of a full turn
// from the circle's first point. In the failure checks outputs are preset to 7, so that a refused
// call can be shown to leave them alone. The last test needs no circle and compares the ends of
// two segments.
TEST(CircleClosest, ProjectPointIgnoresTheSweep)
{
    const Arc arc = recordAt({0, 0, 0}, 1, 0, kPi / 2, 0);
    Point3 point{};
    double t = -1, dist = -1;
    const Point3 p{2, 2, 0};
    // (2, 2) lies at 45 degrees, half way through the 90 degree sweep, which gives 0.5. The
    // distance is sqrt(8) to the centre less the radius 1.
    ASSERT_EQ(ARCProjectPoint(&p, &arc, 1, 0, kPi / 2, 0, &point, &t, &dist), KRT_OK);
    expectPoint(point, std::sqrt(0.5), std::sqrt(0.5), 0);
    EXPECT_NEAR(t, 0.5, 1e-12);
    EXPECT_NEAR(dist, std::sqrt(8.0) - 1, 1e-12);

    const Point3 below{0, -2, 0};
    // (0, -2) is at 270 degrees, outside the sweep, yet it projects to (0, -1) and the parameter
    // is not held to 0..1: 270 / 90 = 3, reversed to 1 - 3 = -2. The distance may be null.
    ASSERT_EQ(ARCProjectPoint(&below, &arc, 1, 0, kPi / 2, 1, &point, &t, nullptr), KRT_OK);
    expectPoint(point, 0, -1, 0);
    EXPECT_NEAR(t, 1 - 3.0, 1e-12); // three quarter turns past the start, reversed

    // At the centre the direction stays as it is: the point falls on the centre.
    ASSERT_EQ(ARCProjectPoint(&arc.centre, &arc, 1, 0, kPi / 2, 0, &point, &t, &dist), KRT_OK);
    // Measured to the returned point, so 0 rather than the radius 1.
    EXPECT_NEAR(dist, 0, 0);

    // Coinciding angles: the parameter cannot be taken; nothing is written.
    Point3 untouched{7, 7, 7};
    EXPECT_EQ(ARCProjectPoint(&p, &arc, 1, 1, 1, 0, &untouched, &t, &dist), KRT_ERR_DEGENERATE);
    expectPoint(untouched, 7, 7, 7, 0);
}

TEST(CircleClosest, CircleClosestPoint)
{
    const Point3 a0 = polar(0, 0, 2, 30), a1 = polar(0, 0, 2, 120), a2 = polar(0, 0, 2, 250);
    Point3 point{};
    double dist = -1;
    const Point3 p{0, 5, 0};
    ASSERT_EQ(ARCCircleClosestPoint(&p, &a0, &a1, &a2, &dist, &point), KRT_OK);
    expectPoint(point, 0, 2, 0);
    EXPECT_NEAR(dist, 3, 1e-12);
    const Point3 centre{0, 0, 0};
    // The whole circle is 2 away from its centre, so the first defining point settles the tie. The
    // zero tolerance below asks for its very coordinates.
    ASSERT_EQ(ARCCircleClosestPoint(&centre, &a0, &a1, &a2, &dist, &point), KRT_OK);
    expectPoint(point, a0.x, a0.y, a0.z, 0);
    EXPECT_NEAR(dist, 2, 1e-12);
    // Points on the line y = x define no circle, so the call has to report that instead of a
    // distance.
    const Point3 l0{0, 0, 0}, l1{1, 1, 0}, l2{2, 2, 0};
    EXPECT_EQ(ARCCircleClosestPoint(&p, &l0, &l1, &l2, &dist, &point), KRT_ERR_COLLINEAR);
}

// The segment point nearest the centre is fixed first and the gap is taken from there, so the
// result is not the shortest distance between the curves. The segment from (1, -3) to (1, 3) does
// cross the circle, but its point nearest the centre is (1, 0), giving 2 - 1 = 1.
TEST(CircleClosest, SegmentCircleGapFromTheSegmentPointNearestTheCentre)
{
    // The circle starts at 90 degrees, so tc counts on from the top: (2, 0) at 0 degrees lies 270
    // degrees further, which is 0.75.
    const Point3 c0 = polar(0, 0, 2, 90), c1 = polar(0, 0, 2, 180), c2 = polar(0, 0, 2, 270);
    struct Case {
        const char* name;
        Point3 s0, s1;
        // ts runs from 0 at s0 to 1 at s1. When the segment passes through the centre, the nearest
        // point has no direction towards the circle, so that row expects the start c0, tc 0 and
        // the radius as the gap.
        double dist, ts;
        Point3 ps, pc;
        double tc;
    } cases[] = {
        {"apart", {5, -1, 0}, {5, 1, 0}, 3, 0.5, {5, 0, 0}, {2, 0, 0}, 0.75},
        {"through the centre", {-3, 0, 0}, {3, 0, 0}, 2, 0.5, {0, 0, 0}, c0, 0.0},
        {"cutting the circle still gives the gap", {1, -3, 0}, {1, 3, 0}, 1, 0.5, {1, 0, 0}, {2, 0, 0}, 0.75},
        {"end nearest", {0, 3, 0}, {0, 7, 0}, 1, 0.0, {0, 3, 0}, {0, 2, 0}, 0.0},
    };
    for (const Case& c : cases) {
        double dist = -1, ts = -1, tc = -1;
        Point3 ps{}, pc{};
        ASSERT_EQ(ARCSegmentCircleClosest(&c.s0, &c.s1, &c0, &c1, &c2, &dist, &ts, &ps, &tc, &pc), KRT_OK) << c.name;
        EXPECT_NEAR(dist, c.dist, 1e-12) << c.name;
        EXPECT_NEAR(ts, c.ts, 1e-12) << c.name;
        expectPoint(ps, c.ps.x, c.ps.y, c.ps.z);
        expectPoint(pc, c.pc.x, c.pc.y, c.pc.z);
        EXPECT_NEAR(tc, c.tc, 1e-12) << c.name;
    }
}

TEST(CircleClosest, CircleCircleTable)
{
    struct Case {
        const char* name;
        Point3 a0, a1, a2, b0, b1, b2;
        // For nested circles this is the larger radius less the centre distance and the smaller
        // radius: 3 - 1 - 1 = 1.
        double dist;
        Point3 pA, pB;
        // Fractions of a full turn from a0 and b0, in the direction their three points run. The
        // crossing at (0.5, sqrt(0.75)) is 60 degrees round the first circle and 120 round the
        // second, hence 1/6 and 1/3. On the clockwise circle, going from 90 down to 0 degrees is
        // 0.25.
        double tA, tB;
    } cases[] = {
        {"apart, points on the line of centres",
         polar(0, 0, 1, 0),
         polar(0, 0, 1, 90),
         polar(0, 0, 1, 180),
         polar(5, 0, 1, 0),
         polar(5, 0, 1, 90),
         polar(5, 0, 1, 180),
         3,
         {1, 0, 0},
         {4, 0, 0},
         0.0,
         0.5},
        // One centre: the smaller circle's first point and the larger circle's point beyond it.
        {"concentric",
         polar(0, 0, 1, 90),
         polar(0, 0, 1, 180),
         polar(0, 0, 1, 270),
         polar(0, 0, 3, 0),
         polar(0, 0, 3, 90),
         polar(0, 0, 3, 180),
         2,
         {0, 1, 0},
         {0, 3, 0},
         0.0,
         0.25},
        {"second nested in the first",
         polar(0, 0, 3, 0),
         polar(0, 0, 3, 90),
         polar(0, 0, 3, 180),
         polar(1, 0, 1, 0),
         polar(1, 0, 1, 90),
         polar(1, 0, 1, 180),
         1,
         {3, 0, 0},
         {2, 0, 0},
         0.0,
         0.0},
        {"first nested in the second",
         polar(1, 0, 1, 0),
         polar(1, 0, 1, 90),
         polar(1, 0, 1, 180),
         polar(0, 0, 3, 0),
         polar(0, 0, 3, 90),
         polar(0, 0, 3, 180),
         1,
         {2, 0, 0},
         {3, 0, 0},
         0.0,
         0.0},
        {"crossing",
         polar(0, 0, 1, 0),
         polar(0, 0, 1, 90),
         polar(0, 0, 1, 180),
         polar(1, 0, 1, 0),
         polar(1, 0, 1, 90),
         polar(1, 0, 1, 180),
         0,
         {0.5, std::sqrt(0.75), 0},
         {0.5, std::sqrt(0.75), 0},
         1.0 / 6,
         1.0 / 3},
        {"clockwise circle measured from its first point",
         polar(0, 0, 1, 90),
         polar(0, 0, 1, 0),
         polar(0, 0, 1, -90),
         polar(5, 0, 1, 0),
         polar(5, 0, 1, 90),
         polar(5, 0, 1, 180),
         3,
         {1, 0, 0},
         {4, 0, 0},
         0.25,
         0.5},
        {"apart by less than the reach margin",
         polar(0, 0, 1, 0),
         polar(0, 0, 1, 90),
         polar(0, 0, 1, 180),
         polar(2 + 5e-7, 0, 1, 0),
         polar(2 + 5e-7, 0, 1, 90),
         polar(2 + 5e-7, 0, 1, 180),
         5e-7,
         {1, 0, 0},
         {1 + 5e-7, 0, 0},
         0.0,
         0.5},
    };
    for (const Case& c : cases) {
        double dist = -1, tA = -1, tB = -1;
        Point3 pA{}, pB{};
        ASSERT_EQ(ARCCircleCircleClosest(&c.a0, &c.a1, &c.a2, &c.b0, &c.b1, &c.b2, &dist, &tA, &pA, &tB, &pB), KRT_OK)
            << c.name;
        // Tight enough to tell the 5e-7 gap of the last row from a touch; it must not be rounded
        // to 0.
        EXPECT_NEAR(dist, c.dist, 1e-12) << c.name;
        expectPoint(pA, c.pA.x, c.pA.y, 0, 1e-9);
        expectPoint(pB, c.pB.x, c.pB.y, 0, 1e-9);
        EXPECT_NEAR(tA, c.tA, 1e-9) << c.name;
        EXPECT_NEAR(tB, c.tB, 1e-9) << c.name;
    }
}

TEST(CircleClosest, CircleCircleReturnsBuilderFailures)
{
    const Point3 l0{0, 0, 0}, l1{1, 0, 0}, l2{2, 0, 0};
    const Point3 c0 = polar(0, 0, 1, 0), c1 = polar(0, 0, 1, 90), c2 = polar(0, 0, 1, 180);
    // One set of outputs serves both calls, so the 7s checked below must survive a bad second
    // circle as well as a bad first one.
    double dist = 7, tA = 7, tB = 7;
    Point3 pA{7, 7, 7}, pB{7, 7, 7};
    EXPECT_EQ(ARCCircleCircleClosest(&c0, &c1, &c2, &l0, &l1, &l2, &dist, &tA, &pA, &tB, &pB), KRT_ERR_COLLINEAR);
    EXPECT_EQ(ARCCircleCircleClosest(&l0, &l1, &l2, &c0, &c1, &c2, &dist, &tA, &pA, &tB, &pB), KRT_ERR_COLLINEAR);
    EXPECT_EQ(dist, 7);
    expectPoint(pA, 7, 7, 7, 0);
}

TEST(CircleClosest, NearestEndsTakesTheFirstOfEqualMinima)
{
    // A1-B0 and A0-B1 are both 1 apart, the other pairs further: A0-B1 comes first in the order.
    const Point3 a0{0, 0, 1}, a1{10, 0, 2}, b0{11, 0, 3}, b1{-1, 0, 4};
    double dist = -1;
    Point3 pA{}, pB{};
    // In XY the pairs measure A0-B0 11, A0-B1 1, A1-B0 1 and A1-B1 11. The z values 1 to 4 tell
    // which end was returned.
    SEGNearestEnds(&a0, &a1, &b0, &b1, &dist, &pA, &pB);
    EXPECT_EQ(dist, 1);
    expectPoint(pA, 0, 0, 1, 0);
    expectPoint(pB, -1, 0, 4, 0);
    // Distances are taken in XY.
    const Point3 c0{0, 0, 0}, c1{0, 0, 100};
    // c0 and c1 share their XY though they are 100 apart in z, so they win with 0; measured in
    // space, a1 and b0 would win with sqrt(2). The returned point keeps its own z.
    SEGNearestEnds(&c0, &a1, &c1, &b0, &dist, &pA, &pB);
    EXPECT_EQ(dist, 0);
    expectPoint(pB, 0, 0, 100, 0);
}

} // namespace
