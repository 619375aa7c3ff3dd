/*
 * Checks how a plane, given by a point and a normal, cuts the arc or the full circle through three
 * points. Two wrappers pass the same inputs to the arc and circle entry points and gather status,
 * crossing points, parameters and count into one Result. Fixed cases pin a count, a height, a
 * parameter or a failure status. The last test runs 200 generated circles and checks each crossing
 * against the circle and the plane.
 */
#include "kernel/curves/arc_section.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "kernel/foundation/status.h"

namespace {

// The defaults are values no test expects from a call, so a field still holding -7 shows that the
// output was left unwritten.
struct Result {
    int status = 99;
    int count = -1;
    Point3 x1{-7, -7, -7}, x2{-7, -7, -7};
    double t1 = -7, t2 = -7;
};

Result arcSection(const Point3& a0, const Point3& a1, const Point3& a2, const Point3& q, const Point3& n)
{
    Result r;
    r.status = G3DArcSection(&a0, &a1, &a2, &q, &n, &r.x1, &r.t1, &r.x2, &r.t2, &r.count);
    return r;
}

Result circleSection(const Point3& a0, const Point3& a1, const Point3& a2, const Point3& q, const Point3& n)
{
    Result r;
    r.status = G3DCircleSection(&a0, &a1, &a2, &q, &n, &r.x1, &r.t1, &r.x2, &r.t2, &r.count);
    return r;
}

// The arc lies wholly in this plane, since both have z = 0, yet the result is success with count 0
// rather than an error, and x1 keeps its marker.
TEST(ArcSection, HorizontalPlaneCrossesNothing)
{
    const Point3 a0{1, 0, 0}, a1{0, 1, 0}, a2{-1, 0, 0};
    const Result r = arcSection(a0, a1, a2, {0, 0, 0}, {0, 0, 1});
    EXPECT_EQ(r.status, KRT_OK);
    EXPECT_EQ(r.count, 0);
    EXPECT_EQ(r.x1.z, -7);
}

TEST(ArcSection, CrossingsCarryTheMeanHeight)
{
    // Upper half circle with z 1, 2 and 6; the plane x = 0.5 meets it once.
    const Point3 a0{1, 0, 1}, a1{0, 1, 2}, a2{-1, 0, 6};
    const Result r = arcSection(a0, a1, a2, {0.5, 0, 0}, {1, 0, 0});
    ASSERT_EQ(r.status, KRT_OK);
    ASSERT_EQ(r.count, 1);
    EXPECT_EQ(r.x1.z, 3.0);
    // x2 gets the mean height (1 + 2 + 6) / 3 = 3 as well, although count is 1, so a written x2
    // doesn't mean a second crossing.
    EXPECT_EQ(r.x2.z, 3.0);
    EXPECT_NEAR(r.x1.x, 0.5, 1e-12);
    EXPECT_NEAR(r.x1.y, std::sqrt(0.75), 1e-12);
    EXPECT_NEAR(r.t1, 1.0 / 3.0, 1e-12);
}

TEST(ArcSection, CollinearPointsFail)
{
    const Point3 a0{0, 0, 0}, a1{1, 1, 0}, a2{2, 2, 0};
    const Result c = circleSection(a0, a1, a2, {1, 0, 0}, {1, 0, 0});
    EXPECT_EQ(c.status, KRT_ERR_COLLINEAR);
    // The count must be reset to 0 even on failure, whereas the point stays untouched.
    EXPECT_EQ(c.count, 0);
    EXPECT_EQ(c.x1.z, -7);
    const Result a = arcSection(a0, a1, a2, {1, 0, 0}, {1, 0, 0});
    EXPECT_EQ(a.status, KRT_ERR_COLLINEAR);
    EXPECT_EQ(a.count, 0);
}

TEST(ArcSection, CrossingsFarFromTheReferencePointAreFound)
{
    // Half circle of radius 1 about (100, 50); the plane x = 100.5 is given by a point 1000 units away.
    const Point3 a0{101, 50, 4}, a1{100, 51, 4}, a2{99, 50, 4};
    const Point3 q{100.5, -1000, 0}, n{1, 0, 0};
    const Result arc = arcSection(a0, a1, a2, q, n);
    ASSERT_EQ(arc.status, KRT_OK);
    ASSERT_EQ(arc.count, 1);
    EXPECT_NEAR(arc.x1.x, 100.5, 1e-9);
    EXPECT_NEAR(arc.x1.y, 50 + std::sqrt(0.75), 1e-9);
    EXPECT_EQ(arc.x1.z, 4.0);
    // The parameter is a fraction of the arc's own sweep: cos(angle) = 0.5 gives 60 degrees, and
    // 60 / 180 = 1/3.
    EXPECT_NEAR(arc.t1, 1.0 / 3.0, 1e-9);

    const Result circle = circleSection(a0, a1, a2, q, n);
    ASSERT_EQ(circle.status, KRT_OK);
    ASSERT_EQ(circle.count, 2);
    // Along the section direction n x z = (0, -1): the upper crossing comes first.
    EXPECT_NEAR(circle.x1.y, 50 + std::sqrt(0.75), 1e-9);
    // On the circle the same crossing is measured against a full turn from a0, 60 / 360 = 1/6, and
    // the lower one at 300 degrees gives 5/6.
    EXPECT_NEAR(circle.t1, 1.0 / 6.0, 1e-9);
    EXPECT_NEAR(circle.x2.y, 50 - std::sqrt(0.75), 1e-9);
    EXPECT_NEAR(circle.t2, 5.0 / 6.0, 1e-9);
}

TEST(ArcSection, SlantedPlanesThroughLargeCirclesFromFarAway)
{
    // Random circles and vertical planes through them, each plane given by a point far along it and a short normal.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> uni(-1.0, 1.0);
    for (int i = 0; i < 200; ++i) {
        const Point3 c{uni(rng) * 500, uni(rng) * 500, 0};
        const double r = 1 + 200 * std::fabs(uni(rng));
        const double phase = uni(rng) * 3;
        const Point3 a0{c.x + r * std::cos(phase), c.y + r * std::sin(phase), 0};
        const Point3 a1{c.x + r * std::cos(phase + 2), c.y + r * std::sin(phase + 2), 0};
        const Point3 a2{c.x + r * std::cos(phase + 4), c.y + r * std::sin(phase + 4), 0};
        const double theta = uni(rng) * 3.2;
        // The horizontal part is only 1e-3 long beside a z of 0.3. As q and the circle share z =
        // 0, the z part must not shift the crossings.
        const Point3 n{1e-3 * std::cos(theta), 1e-3 * std::sin(theta), 0.3};
        const Point3 dir{std::sin(theta), -std::cos(theta), 0};
        const double offset = 0.9 * r * uni(rng); // the plane's distance from the centre, always a secant
        const double far = 1e4 * uni(rng);
        // Moving q by far along dir, which is perpendicular to the normal's horizontal part,
        // leaves the plane's trace in XY where it was.
        const Point3 q{c.x + offset * std::cos(theta) + far * dir.x, c.y + offset * std::sin(theta) + far * dir.y, 0};
        const Result res = circleSection(a0, a1, a2, q, n);
        ASSERT_EQ(res.status, KRT_OK) << "case " << i;
        ASSERT_EQ(res.count, 2) << "case " << i;
        for (const Point3* x : {&res.x1, &res.x2}) {
            EXPECT_NEAR(std::hypot(x->x - c.x, x->y - c.y), r, 1e-7 * r) << "case " << i;
            const double side = (x->x - q.x) * std::cos(theta) + (x->y - q.y) * std::sin(theta);
            // The allowance grows with far because rounding in q does too: about 1e-3 at a
            // distance of 1e4.
            EXPECT_NEAR(side, 0.0, 1e-7 * (1 + std::fabs(far))) << "case " << i;
        }
    }
}

} // namespace
