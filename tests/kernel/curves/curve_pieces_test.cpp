// Bezier and ellipse points.

#include <gtest/gtest.h>

#include <cmath>

#include "kernel/curves/curve_pieces.h"
#include "kernel/foundation/status.h"
#include "tests/kernel/kernel_test_support.h"

using namespace kestrova_test;

namespace {

// Checks points on quadratic and cubic Bezier curves and on ellipses, and the way back from a
// point to its ellipse parameter. Bezier parameters must lie in 0..1, ellipse points take an angle
// in radians, and the way back gives a fraction of the sweep passed in. Refused input is tried
// with outputs preset to 7, which must stay.
TEST(CurvePieces, QuadraticAndCubicBezier)
{
    const Point3 q0{0, 0, 0}, q1{1, 2, 0}, q2{2, 0, 0};
    const Point3* quad[3] = {&q0, &q1, &q2};
    Point3 out{};
    // At 0.5 the weights are 1/4, 1/2 and 1/4, so y = 2 / 2 = 1.
    ASSERT_EQ(SEGQuadBezierPoint(quad, 0.5, &out), KRT_OK);
    expectPoint(out, 1, 1, 0);
    ASSERT_EQ(SEGQuadBezierPoint(quad, 0.0, &out), KRT_OK);
    expectPoint(out, 0, 0, 0);

    const Point3 c0{0, 0, 0}, c1{0, 1, 0}, c2{1, 1, 0}, c3{1, 0, 2};
    const Point3* cubic[4] = {&c0, &c1, &c2, &c3};
    // The weights are 1/8, 3/8, 3/8 and 1/8, so y = 3/8 + 3/8 = 0.75 and z = 2 / 8 = 0.25.
    ASSERT_EQ(SEGCubicBezierPoint(cubic, 0.5, &out), KRT_OK);
    expectPoint(out, 0.5, 0.75, 0.25);
    ASSERT_EQ(SEGCubicBezierPoint(cubic, 1.0, &out), KRT_OK);
    expectPoint(out, 1, 0, 2);
}

TEST(CurvePieces, BezierRefusesParametersOutsideTheUnitRange)
{
    const Point3 p{1, 1, 1};
    const Point3* quad[3] = {&p, &p, &p};
    const Point3* cubic[4] = {&p, &p, &p, &p};
    // Just outside either end: the parameter is refused, not clamped.
    for (double t : {1.0000001, -1e-9}) {
        Point3 out{7, 7, 7};
        EXPECT_EQ(SEGQuadBezierPoint(quad, t, &out), KRT_ERR_ARG);
        EXPECT_EQ(SEGCubicBezierPoint(cubic, t, &out), KRT_ERR_ARG);
        expectPoint(out, 7, 7, 7, 0);
    }
}

TEST(CurvePieces, EllipsePointInItsFrame)
{
    Ellipse e{};
    e.centre = {0, 0, 0};
    e.normal = {0, 0, 1};
    e.xDir = {1, 0, 0};
    e.radiusY = 1;
    e.radiusX = 2;
    Point3 out{};
    ASSERT_EQ(SEGEllipsePoint(&e, kPi / 2, &out), KRT_OK);
    expectPoint(out, 0, 1, 0, 1e-15);
    ASSERT_EQ(SEGEllipsePoint(&e, 0, &out), KRT_OK);
    expectPoint(out, 2, 0, 0, 1e-15);
    // Standing in the XZ plane about (1, 2, 3) with normal +y: local y = normal x local x = world -z.
    e.centre = {1, 2, 3};
    // The length 5 must not count: unless the normal is brought to unit length, the point would
    // land at z = 3 - 5 = -2 instead of 2.
    e.normal = {0, 5, 0};
    ASSERT_EQ(SEGEllipsePoint(&e, kPi / 2, &out), KRT_OK);
    expectPoint(out, 1, 2, 2, 1e-15);
}

TEST(CurvePieces, EllipseWithoutFrameIsRefused)
{
    Ellipse e{};
    e.normal = {0, 0, 1};
    e.xDir = {1, 0, 1}; // not perpendicular to the normal
    e.radiusX = e.radiusY = 1;
    Point3 out{7, 7, 7};
    EXPECT_EQ(SEGEllipsePoint(&e, 0, &out), KRT_ERR_DEGENERATE);
    expectPoint(out, 7, 7, 7, 0);
}

TEST(CurvePieces, EllipseParameterOfPoints)
{
    const Point3 origin{0, 0, 0};
    struct Case {
        Point3 p;
        double phi;
        // Reversal gives 1 - u, so (0, -1) goes from 0.75 to 0.25.
        int reversed;
        double u;
    } cases[] = {
        {{2, 0, 0}, 0, 0, 0.0},
        {{0, 1, 0}, 0, 0, 0.25},
        {{-2, 0, 0}, 0, 0, 0.5},
        {{0, -1, 0}, 0, 0, 0.75},
        {{0, -1, 0}, 0, 1, 0.25},
        {{std::sqrt(2.0), std::sqrt(0.5), 0}, 0, 0, 0.125},
        // Rotated a quarter turn: the local x axis is world y.
        {{0, 2, 0}, kPi / 2, 0, 0.0},
        {{-1, 0, 0}, kPi / 2, 0, 0.25},
        // Just beyond the y radius: the root clamps to 0 and the angle is a quarter turn, not NaN.
        {{0, 1.0000001, 0}, 0, 0, 0.25},
    };
    for (const Case& c : cases) {
        double u = -1;
        // 1.0 is the y radius; the x radius is not passed, so the angle has to come from local y,
        // with the sign of local x choosing the half. For (sqrt(2), sqrt(0.5)) the sine is 0.707,
        // which is 45 degrees or 0.125 of the turn.
        ASSERT_EQ(SEGEllipseParamAtPoint(&origin, c.phi, 1.0, 0.0, 2 * kPi, c.reversed, &c.p, &u), KRT_OK);
        EXPECT_NEAR(u, c.u, 1e-12) << c.p.x << ", " << c.p.y;
    }
    double u = 7;
    // Equal start and end angles leave no sweep to divide by.
    EXPECT_EQ(SEGEllipseParamAtPoint(&origin, 0, 1.0, 1.0, 1.0, 0, &origin, &u), KRT_ERR_DEGENERATE);
    EXPECT_EQ(u, 7);
}

} // namespace
