/*
 * Checks where the infinite XY line through two points meets the outline of a box, and in what
 * order the crossings are reported. A table covers lines through, along, touching and missing the
 * box, with markers showing which outputs stay unwritten. A second test recomputes each crossing
 * from its parameter on a slanted line.
 */
#include "kernel/curves/box_crossings.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// A row's p1 and t1 are compared only when count is at least 1, and p2 and t2 only when it is 2.
// The parameter is 0 at a and 1 at b and may lie outside that range: from x = 100 with step 1, t =
// -98 gives x = 2.
struct CrossingCase {
    const char* name;
    Point3 a, b;
    int count;
    Point3 p1;
    double t1;
    Point3 p2;
    double t2;
};

// The box [0,2] x [0,2] (z 0..1) against lines in several positions.
const CrossingCase kCases[] = {
    {"vertical through", {1, -1, 0}, {1, 3, 0}, 2, {1, 0, 0}, 0.25, {1, 2, 0}, 0.75},
    {"both points inside", {1, 0.5, 0}, {1, 1.5, 0}, 2, {1, 0, 0}, -0.5, {1, 2, 0}, 1.5},
    {"through a corner, reported once", {0, 0, 0}, {1, 1, 0}, 2, {0, 0, 0}, 0.0, {2, 2, 0}, 2.0},
    {"along the bottom edge", {-1, 0, 0}, {3, 0, 0}, 2, {2, 0, 0}, 0.75, {0, 0, 0}, 0.25},
    {"far from both points", {100, 1, 0}, {101, 1, 0}, 2, {2, 1, 0}, -98.0, {0, 1, 0}, -100.0},
    {"touching one corner only", {1, -1, 0}, {3, 1, 0}, 1, {2, 0, 0}, 0.5, {}, 0.0},
    {"missing the box", {5, -1, 0}, {5, 3, 0}, 0, {}, 0.0, {}, 0.0},
};

TEST(BoxCrossings, LineAgainstOutline)
{
    const Box box{{0, 0, 0, 2, 2, 1}};
    for (const CrossingCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const Point3 sentinel{-7, -7, -7};
        Point3 p1 = sentinel, p2 = sentinel;
        double t1 = -7, t2 = -7;
        int count = -1;
        BOXIntersectLineXY(&box, &c.a, &c.b, &p1, &t1, &p2, &t2, &count);
        // A wrong count ends the whole test here, so later rows don't run.
        ASSERT_EQ(count, c.count);
        if (count >= 1) {
            EXPECT_NEAR(p1.x, c.p1.x, 1e-12);
            EXPECT_NEAR(p1.y, c.p1.y, 1e-12);
            EXPECT_NEAR(t1, c.t1, 1e-12);
        } else {
            EXPECT_EQ(t1, -7);
        }
        if (count == 2) {
            EXPECT_NEAR(p2.x, c.p2.x, 1e-12);
            EXPECT_NEAR(p2.y, c.p2.y, 1e-12);
            EXPECT_NEAR(t2, c.t2, 1e-12);
        } else {
            EXPECT_EQ(t2, -7);
            EXPECT_EQ(p2.x, sentinel.x);
        }
    }
}

TEST(BoxCrossings, ParametersPlaceTheCrossingsOnTheLine)
{
    // A slanted line through a box away from the origin: each reported point is a + t (b - a) and lies on the outline.
    const Box box{{-3, 1, 0, 4, 6, 0}};
    // Each unit of t moves x by 1 and y by 0.5, so x = 4 is reached at t = 14 and x = -3 at t = 7;
    // the larger parameter is reported first.
    const Point3 a{-10, -2, 0}, b{-9, -1.5, 0};
    Point3 p1{}, p2{};
    double t1 = 0, t2 = 0;
    int count = 0;
    BOXIntersectLineXY(&box, &a, &b, &p1, &t1, &p2, &t2, &count);
    ASSERT_EQ(count, 2);
    const Point3* pts[2] = {&p1, &p2};
    const double ts[2] = {t1, t2};
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(pts[i]->x, a.x + ts[i] * (b.x - a.x), 1e-9);
        EXPECT_NEAR(pts[i]->y, a.y + ts[i] * (b.y - a.y), 1e-9);
        const bool onX = std::fabs(pts[i]->x + 3) < 1e-9 || std::fabs(pts[i]->x - 4) < 1e-9;
        const bool onY = std::fabs(pts[i]->y - 1) < 1e-9 || std::fabs(pts[i]->y - 6) < 1e-9;
        EXPECT_TRUE(onX || onY) << "crossing " << i << " is not on the outline";
    }
    // The line y = 0.5 x + 3 meets the right edge at (4, 5) (visited first) and the left edge at (-3, 1.5).
    EXPECT_NEAR(p1.x, 4.0, 1e-9);
    EXPECT_NEAR(p1.y, 5.0, 1e-9);
    EXPECT_NEAR(p2.x, -3.0, 1e-9);
    EXPECT_NEAR(p2.y, 1.5, 1e-9);
}

} // namespace
