// Middle and quadrant points of arc and circle elements.

#include <gtest/gtest.h>

#include <cmath>

#include "kernel/foundation/status.h"
#include "kernel/curves/arc_measures.h"

namespace {

TracePt pt(double x, double y, double z, bool mid = false)
{
    TracePt p{};
    p.flags = mid ? TRACEPT_ARC_MID : 0;
    p.pos = {x, y, z};
    return p;
}

void expectPoint(const Point3& got, double x, double y, double z)
{
    EXPECT_NEAR(got.x, x, 1e-12);
    EXPECT_NEAR(got.y, y, 1e-12);
    EXPECT_NEAR(got.z, z, 1e-12);
}

TEST(ArcMeasures, MidPointOfArcAndCircle)
{
    const double h = std::sqrt(0.5);
    TracePt a = pt(1, 0, 3), m = pt(h, h, 3, true), b = pt(-1, 0, 3);
    Point3 out{};
    // The quarter from (1, 0) through (h, h) on towards (-1, 0) is a half circle: its middle is (0, 1).
    EXPECT_EQ(SHAPEArcMidPoint(&a, &m, &b, &out), KRT_OK);
    expectPoint(out, 0, 1, 3);
    // With the third point flagged the three points define the full circle: half way round is (-1, 0).
    TracePt m2 = pt(0, 1, 3, true), c = pt(-1, 0, 3, true);
    EXPECT_EQ(SHAPEArcMidPoint(&a, &m2, &c, &out), KRT_OK);
    expectPoint(out, -1, 0, 3);
}

TEST(ArcMeasures, MidPointErrors)
{
    TracePt a = pt(0, 0, 0), m = pt(1, 1, 0, true), b = pt(2, 0, 0), plain = pt(1, 1, 0);
    Point3 out{5, 5, 5};
    EXPECT_EQ(SHAPEArcMidPoint(nullptr, &m, &b, &out), KRT_ERR_EMPTY);
    EXPECT_EQ(SHAPEArcMidPoint(&a, &m, nullptr, &out), KRT_ERR_EMPTY);
    EXPECT_EQ(SHAPEArcMidPoint(&a, &plain, &b, &out), -1);
    expectPoint(out, 5, 5, 5);
}

TEST(ArcMeasures, QuarterArcHasItsTwoEndsAsQuadrantPoints)
{
    const double h = std::sqrt(0.5);
    TracePt a = pt(1, 0, 0), m = pt(h, h, 0, true), b = pt(0, 1, 0);
    Point3 pts[4];
    int count = -1;
    EXPECT_EQ(SHAPEArcExtremePoints(&a, &m, &b, pts, &count), KRT_OK);
    ASSERT_EQ(count, 2);
    expectPoint(pts[0], 1, 0, 0);
    expectPoint(pts[1], 0, 1, 0);
}

TEST(ArcMeasures, CircleHasAllFourInAngleOrder)
{
    TracePt a = pt(4, 2, 1), m = pt(2, 4, 1, true), c = pt(0, 2, 1, true);
    Point3 pts[4];
    int count = -1;
    EXPECT_EQ(SHAPEArcExtremePoints(&a, &m, &c, pts, &count), KRT_OK);
    ASSERT_EQ(count, 4);
    expectPoint(pts[0], 4, 2, 1);
    expectPoint(pts[1], 2, 4, 1);
    expectPoint(pts[2], 0, 2, 1);
    expectPoint(pts[3], 2, 0, 1);
}

TEST(ArcMeasures, ArcOverTheTopHasOneInnerQuadrantPoint)
{
    // From (1, 0) over the top to (-1, 0) counter-clockwise: angles 0, pi/2 and pi lie on it.
    TracePt a = pt(1, 0, 0), m = pt(0, 1, 0, true), b = pt(-1, 0, 0);
    Point3 pts[4];
    int count = -1;
    EXPECT_EQ(SHAPEArcExtremePoints(&a, &m, &b, pts, &count), KRT_OK);
    ASSERT_EQ(count, 3);
    expectPoint(pts[1], 0, 1, 0);
}

TEST(ArcMeasures, ExtremePointErrors)
{
    TracePt a = pt(0, 0, 0), m = pt(1, 0, 0, true), b = pt(2, 0, 0), plain = pt(1, 1, 0);
    Point3 pts[4];
    int count = -1;
    EXPECT_EQ(SHAPEArcExtremePoints(&a, &m, &b, pts, &count), KRT_OK) << "collinear points give no points";
    EXPECT_EQ(count, 0);
    count = -1;
    EXPECT_EQ(SHAPEArcExtremePoints(&a, &plain, &b, pts, &count), -1);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(SHAPEArcExtremePoints(&a, nullptr, &b, pts, &count), KRT_ERR_EMPTY);
}

} // namespace
