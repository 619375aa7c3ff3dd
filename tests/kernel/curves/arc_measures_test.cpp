// Middle and quadrant points of arc and circle elements.

#include <gtest/gtest.h>

#include <cmath>

#include "kernel/foundation/status.h"
#include "kernel/curves/arc_measures.h"
#include "tests/kernel/kernel_test_support.h"

using namespace kestrova_test;

namespace {

TEST(ArcMeasures, MidPointOfArcAndCircle)
{
    const double h = std::sqrt(0.5);
    // The flagged middle point need not be half way: m sits at 45 degrees of a 180 degree arc, so
    // returning it unchanged would fail.
    TracePt a = tracePoint(1, 0, 3), m = tracePoint(h, h, 3, true), b = tracePoint(-1, 0, 3);
    Point3 out{};
    // The quarter from (1, 0) through (h, h) on towards (-1, 0) is a half circle: its middle is (0, 1).
    EXPECT_EQ(SHAPEArcMidPoint(&a, &m, &b, &out), KRT_OK);
    expectPoint(out, 0, 1, 3);
    // With the third point flagged the three points define the full circle: half way round is (-1, 0).
    TracePt m2 = tracePoint(0, 1, 3, true), c = tracePoint(-1, 0, 3, true);
    EXPECT_EQ(SHAPEArcMidPoint(&a, &m2, &c, &out), KRT_OK);
    expectPoint(out, -1, 0, 3);
}

TEST(ArcMeasures, MidPointErrors)
{
    TracePt a = tracePoint(0, 0, 0), m = tracePoint(1, 1, 0, true), b = tracePoint(2, 0, 0),
            plain = tracePoint(1, 1, 0);
    Point3 out{5, 5, 5};
    EXPECT_EQ(SHAPEArcMidPoint(nullptr, &m, &b, &out), KRT_ERR_EMPTY);
    EXPECT_EQ(SHAPEArcMidPoint(&a, &m, nullptr, &out), KRT_ERR_EMPTY);
    // A middle point without its flag is refused with -1, a different status from the one for a
    // missing point, and the output keeps its old value.
    EXPECT_EQ(SHAPEArcMidPoint(&a, &plain, &b, &out), -1);
    expectPoint(out, 5, 5, 5);
}

TEST(ArcMeasures, QuarterArcHasItsTwoEndsAsQuadrantPoints)
{
    const double h = std::sqrt(0.5);
    TracePt a = tracePoint(1, 0, 0), m = tracePoint(h, h, 0, true), b = tracePoint(0, 1, 0);
    Point3 pts[4];
    int count = -1;
    // The ends at 0 and 90 degrees count as lying on the arc, so a quarter that starts and stops
    // on the axes reports both.
    EXPECT_EQ(SHAPEArcExtremePoints(&a, &m, &b, pts, &count), KRT_OK);
    ASSERT_EQ(count, 2);
    expectPoint(pts[0], 1, 0, 0);
    expectPoint(pts[1], 0, 1, 0);
}

TEST(ArcMeasures, CircleHasAllFourInAngleOrder)
{
    // Centre (2, 2) and radius 2; the flagged third point makes it a full circle. The points come
    // at 0, 90, 180 and 270 degrees and keep the elements' z of 1. Four is also the size of the
    // caller's array.
    TracePt a = tracePoint(4, 2, 1), m = tracePoint(2, 4, 1, true), c = tracePoint(0, 2, 1, true);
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
    TracePt a = tracePoint(1, 0, 0), m = tracePoint(0, 1, 0, true), b = tracePoint(-1, 0, 0);
    Point3 pts[4];
    int count = -1;
    // Both ends are quadrant points too, so the inner one at the top is second in angle order.
    EXPECT_EQ(SHAPEArcExtremePoints(&a, &m, &b, pts, &count), KRT_OK);
    ASSERT_EQ(count, 3);
    expectPoint(pts[1], 0, 1, 0);
}

TEST(ArcMeasures, ExtremePointErrors)
{
    TracePt a = tracePoint(0, 0, 0), m = tracePoint(1, 0, 0, true), b = tracePoint(2, 0, 0),
            plain = tracePoint(1, 1, 0);
    Point3 pts[4];
    int count = -1;
    // Collinear points are a success with nothing found, so callers must look at the count as well
    // as the status.
    EXPECT_EQ(SHAPEArcExtremePoints(&a, &m, &b, pts, &count), KRT_OK) << "collinear points give no points";
    EXPECT_EQ(count, 0);
    count = -1;
    // The count is reset to 0 even though the call fails.
    EXPECT_EQ(SHAPEArcExtremePoints(&a, &plain, &b, pts, &count), -1);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(SHAPEArcExtremePoints(&a, nullptr, &b, pts, &count), KRT_ERR_EMPTY);
}

} // namespace
