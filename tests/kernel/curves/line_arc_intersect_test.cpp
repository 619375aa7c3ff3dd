/*
 * Checks where a straight segment meets a circle or an arc, from a bare centre and radius up to
 * arcs and circles given by three points. The tests cover the number of crossings, their order
 * along the segment, and the two parameters of each: a fraction along the segment and a fraction
 * of the sweep or turn. They also pin down the angle test for spans that pass through zero, and
 * the errors for a segment without length and for collinear points, where the count must be reset
 * to 0.
 */
#include "kernel/curves/line_arc_intersect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "kernel/foundation/status.h"

namespace {

// Sets the centre and leaves the other fields zero. The callers pass the radius to the
// intersection call as its own argument.
Arc circleAt(double x, double y, double z = 0.0)
{
    Arc a{};
    a.centre = {x, y, z};
    return a;
}

// Each solution has a point, t along the segment from a0 to a1, and c as the share of a full turn
// counter-clockwise from the positive x axis. The point (0, -1) lies at 270 degrees, so its c is
// 0.75.
struct SegCircleCase {
    const char* name;
    Point3 a0, a1;
    int count;
    Point3 p1;
    double t1, c1;
    Point3 p2;
    double t2, c2;
};

// The unit circle at the origin against segments.
const SegCircleCase kSegCircle[] = {
    {"secant, ascending t", {-2, 0, 0}, {2, 0, 0}, 2, {-1, 0, 0}, 0.25, 0.5, {1, 0, 0}, 0.75, 0.0},
    {"tangent at a0", {0, 1, 0}, {2, 1, 0}, 1, {0, 1, 0}, 0.0, 0.25, {}, 0, 0},
    {"inside, no crossing", {0, 0, 0}, {0.5, 0, 0}, 0, {}, 0, 0, {}, 0, 0},
    {"one end inside", {0, 0, 0}, {0, -3, 0}, 1, {0, -1, 0}, 1.0 / 3.0, 0.75, {}, 0, 0},
    {"missing", {-2, 1.5, 0}, {2, 1.5, 0}, 0, {}, 0, 0, {}, 0, 0},
};

TEST(LineArcIntersect, SegmentAgainstCircle)
{
    const Arc c = circleAt(0, 0);
    for (const SegCircleCase& k : kSegCircle) {
        SCOPED_TRACE(k.name);
        Point3 p1{}, p2{};
        double t1 = 0, c1 = 0, t2 = 0, c2 = 0;
        int count = -1;
        ASSERT_EQ(ISECTSegmentCircle(&k.a0, &k.a1, &c, 1.0, &p1, &t1, &c1, &p2, &t2, &c2, &count), KRT_OK);
        ASSERT_EQ(count, k.count);
        // Compares only the solutions that the count announces. The remaining columns of a row are
        // filled with zeros and carry no expectation.
        if (count >= 1) {
            EXPECT_NEAR(p1.x, k.p1.x, 1e-14);
            EXPECT_NEAR(p1.y, k.p1.y, 1e-14);
            EXPECT_NEAR(t1, k.t1, 1e-14);
            EXPECT_NEAR(c1, k.c1, 1e-14);
        }
        if (count == 2) {
            EXPECT_NEAR(p2.x, k.p2.x, 1e-14);
            EXPECT_NEAR(p2.y, k.p2.y, 1e-14);
            EXPECT_NEAR(t2, k.t2, 1e-14);
            EXPECT_NEAR(c2, k.c2, 1e-14);
        }
    }
}

// a1 lies on the circle, since 0.36 + 0.64 = 1, and a0 lies inside. The crossing must be a1
// itself, bit for bit, with t exactly 1 and z taken from the segment's end (5) and not from the
// circle (2).
TEST(LineArcIntersect, EndOnTheCircleIsTakenExactly)
{
    const Arc c = circleAt(0, 0, 2.0);
    const Point3 a0{0.1, 0.2, 0}, a1{0.6, 0.8, 5.0};
    Point3 p1{}, p2{};
    double t1 = 0, c1 = 0, t2 = 0, c2 = 0;
    int count = 0;
    ASSERT_EQ(ISECTSegmentCircle(&a0, &a1, &c, 1.0, &p1, &t1, &c1, &p2, &t2, &c2, &count), KRT_OK);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(p1.x, a1.x);
    EXPECT_EQ(p1.y, a1.y);
    EXPECT_EQ(p1.z, 5.0);
    EXPECT_EQ(t1, 1.0);
}

// The point lies on the circle, yet equal ends give no direction to measure t along, so the call
// reports an error and sets the count to 0.
TEST(LineArcIntersect, SegmentWithoutLengthIsRefused)
{
    const Arc c = circleAt(0, 0);
    const Point3 a{1, 0, 0};
    Point3 p1{}, p2{};
    double t1 = 0, c1 = 0, t2 = 0, c2 = 0;
    int count = 5;
    EXPECT_EQ(ISECTSegmentCircle(&a, &a, &c, 1.0, &p1, &t1, &c1, &p2, &t2, &c2, &count), KRT_ERR_DEGENERATE);
    EXPECT_EQ(count, 0);
}

TEST(LineArcIntersect, AngleInSpan)
{
    // The span runs counter-clockwise from a to b and passes through zero when a is larger than b:
    // 5 to 1 contains 0.5 but not 3. Ends belong to the span, and a start of a full turn counts as
    // 0.
    struct {
        double a, b, g;
        int in;
    } cases[] = {
        {5, 1, 0.5, 1},
        {5, 1, 3, 0},
        {0, 6.283185307179586, 6.283185307179586, 1},
        {0, std::numbers::pi / 2, std::numbers::pi, 0},
        {1, 2, 1.5, 1},
        {1, 2, 2.5, 0},
        {6.283185307179586, 1, 0, 1},
    };
    for (const auto& c : cases) {
        int in = -1;
        EXPECT_EQ(ISECTAngleInSpan(c.a, c.b, c.g, &in), KRT_OK);
        EXPECT_EQ(in, c.in) << c.a << ".." << c.b << " angle " << c.g;
    }
}

TEST(LineArcIntersect, ArcSpanDropsCrossingsOffTheArc)
{
    // Quarter arc from angle 0 to pi/2; the line meets its circle at angles pi and 3 pi / 2.
    const Point3 q0{1, 0, 0}, q1{std::sqrt(0.5), std::sqrt(0.5), 0}, q2{0, 1, 0};
    // Both crossings, (-1, 0) and (0, -1), lie within the segment at t = 0.25 and 0.75, so it is
    // the arc's span alone that removes them.
    const Point3 a0{-1.5, 0.5, 0}, a1{0.5, -1.5, 0};
    Point3 p1{}, p2{};
    double t1 = 0, u1 = 0, t2 = 0, u2 = 0;
    int count = -1;
    ASSERT_EQ(ISECTLineArc(&a0, &a1, &q0, &q1, &q2, &p1, &t1, &u1, &p2, &t2, &u2, &count), KRT_OK);
    EXPECT_EQ(count, 0);

    // A line through the arc's middle keeps one crossing with its arc parameter.
    const Point3 b0{0, 0, 0}, b1{2, 2, 0};
    ASSERT_EQ(ISECTLineArc(&b0, &b1, &q0, &q1, &q2, &p1, &t1, &u1, &p2, &t2, &u2, &count), KRT_OK);
    ASSERT_EQ(count, 1);
    EXPECT_NEAR(p1.x, std::sqrt(0.5), 1e-14);
    EXPECT_NEAR(u1, 0.5, 1e-12);
    // The crossing is at x = sqrt(0.5) on a segment that reaches x = 2, so t is half of that. The
    // circle's opposite point lies behind b0 and is not reported.
    EXPECT_NEAR(t1, std::sqrt(0.5) / 2, 1e-14);
}

TEST(LineArcIntersect, ClockwiseArcParameterRunsFromItsFirstPoint)
{
    // The same quarter arc given clockwise: parameter 0 at (0, 1).
    const Point3 q0{0, 1, 0}, q1{std::sqrt(0.5), std::sqrt(0.5), 0}, q2{1, 0, 0};
    const Point3 b0{0, 0, 0}, b1{2, 2 * std::tan(std::numbers::pi / 6), 0}; // through the point at 30 degrees
    Point3 p1{}, p2{};
    double t1 = 0, u1 = 0, t2 = 0, u2 = 0;
    int count = -1;
    ASSERT_EQ(ISECTLineArc(&b0, &b1, &q0, &q1, &q2, &p1, &t1, &u1, &p2, &t2, &u2, &count), KRT_OK);
    ASSERT_EQ(count, 1);
    // The arc falls from 90 degrees to 0 and is met at 30, so 60 of its 90 degrees are covered.
    EXPECT_NEAR(u1, 2.0 / 3.0, 1e-12);
}

TEST(LineArcIntersect, CircleParametersFromTheCirclesStart)
{
    const Point3 a0{0, -2, 0}, a1{0, 2, 0};
    Point3 p1{}, p2{};
    double t1 = 0, c1 = 0, t2 = 0, c2 = 0;
    int count = -1;
    // Counter-clockwise circle starting at (1, 0).
    const Point3 q0{1, 0, 0}, q1{0, 1, 0}, q2{-1, 0, 0};
    ASSERT_EQ(ISECTLineCircle(&a0, &a1, &q0, &q1, &q2, &p1, &t1, &c1, &p2, &t2, &c2, &count), KRT_OK);
    ASSERT_EQ(count, 2);
    EXPECT_NEAR(p1.y, -1.0, 1e-14);
    EXPECT_NEAR(t1, 0.25, 1e-14);
    EXPECT_NEAR(c1, 0.75, 1e-12);
    EXPECT_NEAR(p2.y, 1.0, 1e-14);
    EXPECT_NEAR(c2, 0.25, 1e-12);
    // Clockwise circle: measured from the start angle of its record (its last point) and reversed.
    const Point3 r0{-1, 0, 0}, r1{0, 1, 0}, r2{1, 0, 0};
    ASSERT_EQ(ISECTLineCircle(&a0, &a1, &r0, &r1, &r2, &p1, &t1, &c1, &p2, &t2, &c2, &count), KRT_OK);
    ASSERT_EQ(count, 2);
    // The order still follows t, so (0, -1) comes first. Its counter-clockwise share from (1, 0)
    // is 0.75, and reversing gives 1 - 0.75 = 0.25. Measuring clockwise from r0 would give 0.75
    // instead, so callers must not take r0 as the zero point.
    EXPECT_NEAR(c1, 0.25, 1e-12);
    EXPECT_NEAR(c2, 0.75, 1e-12);
    // Collinear points make no circle.
    const Point3 s0{0, 0, 0}, s1{1, 1, 0}, s2{2, 2, 0};
    count = 7;
    EXPECT_EQ(ISECTLineCircle(&a0, &a1, &s0, &s1, &s2, &p1, &t1, &c1, &p2, &t2, &c2, &count), KRT_ERR_COLLINEAR);
    EXPECT_EQ(count, 0);
}

} // namespace
