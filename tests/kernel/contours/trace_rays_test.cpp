// Section crossings nearest a point and span midpoints along a ray.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "kernel/contours/point_in_trace.h"
#include "kernel/contours/trace_rays.h"
#include "kernel/foundation/status.h"
#include "tests/kernel/kernel_test_support.h"

using namespace kestrova_test;

namespace {
const std::vector<TP> kSquareSide4 = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}, {0, 0, 0}};
}

TEST(SectionCrossing, NearestCrossingWithItsOwnElementAndParameter)
{
    OwnedTrace square(kSquareSide4);
    const Point3 p{1, 5, 0}, nx{1, 0, 0};
    TraceLoc loc{};
    int found = 0;
    ASSERT_EQ(TRCQNearestSectionCrossing(square.t, &p, &nx, &loc, &found), KRT_OK);
    ASSERT_EQ(found, 1);
    EXPECT_EQ(loc.trace, square.t);
    EXPECT_EQ(loc.startNode, nodesOf(square.t)[2]);
    expectPoint(loc.point, 1, 4, 0);
    EXPECT_NEAR(loc.param, 0.75, 1e-12);

    // Two crossings on one arc: the nearer one, with its own parameter.
    OwnedTrace arc(std::vector<TP>{{-2, 0, 0}, {0, 2, 0, true}, {2, 0, 0}});
    const Point3 q{0.5, 1, 0}, ny{0, 1, 0};
    ASSERT_EQ(TRCQNearestSectionCrossing(arc.t, &q, &ny, &loc, &found), KRT_OK);
    ASSERT_EQ(found, 1);
    expectPoint(loc.point, std::sqrt(3.0), 1, 0, 1e-9);
    EXPECT_NEAR(loc.param, 5.0 / 6.0, 1e-9);

    // A plane that misses the trace, and no trace.
    const Point3 far{10, 0, 0};
    ASSERT_EQ(TRCQNearestSectionCrossing(square.t, &far, &nx, &loc, &found), KRT_OK);
    EXPECT_EQ(found, 0);
    found = 5;
    EXPECT_EQ(TRCQNearestSectionCrossing(nullptr, &far, &nx, &loc, &found), KRT_OK);
    EXPECT_EQ(found, 0);
}

TEST(SpanMidpoint, HalfwayToTheNextCrossing)
{
    OwnedTrace square(kSquareSide4);
    Point3 m{};
    int found = 0;
    ASSERT_EQ(TRCQSpanMidpoint(1e-3, square.t, &m, &found), KRT_OK);
    ASSERT_EQ(found, 1);
    // From the seed (2, 0) along 11 degrees to the right edge.
    const double s = 2.0 / std::cos(0.19198621771937627);
    expectPoint(m, 3, 0.5 * s * std::sin(0.19198621771937627), 0, 1e-9);
    int inside = 0;
    ASSERT_EQ(TRCQPointInTrace(&m, square.t, &inside), KRT_OK);
    EXPECT_EQ(inside, 1);

    OwnedTrace circle(makeCircle(0, 0, 1));
    ASSERT_EQ(TRCQSpanMidpoint(1e-3, circle.t, &m, &found), KRT_OK);
    ASSERT_EQ(found, 1);
    EXPECT_LT(std::hypot(m.x, m.y), 1.0);

    // No span is wider than twice the tolerance: nothing found.
    ASSERT_EQ(TRCQSpanMidpoint(5.0, square.t, &m, &found), KRT_OK);
    EXPECT_EQ(found, 0);
    OwnedTrace two(std::vector<TP>{{0, 0, 0}, {1, 0, 0}});
    ASSERT_EQ(TRCQSpanMidpoint(1e-3, two.t, &m, &found), KRT_OK);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(TRCQSpanMidpoint(1e-3, nullptr, &m, &found), KRT_ERR_EMPTY);
}
