#include "kernel/foundation/csys.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/kernel/kernel_test_support.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/vector.h"

using namespace kestrova_test;

namespace {

const Matrix3 kIdentity{{1, 0, 0, 0, 1, 0, 0, 0, 1}};

TEST(Csys, StatedConversions)
{
    const Csys shifted{{1, 2, 3}, kIdentity};
    Point3 out;
    const Point3 p{1, 2, 3}, l{1, 0, 0};
    ptfromabs(&shifted, &p, &out);
    expectNear(out, {0, 0, 0}, 0);
    pttoabs(&shifted, &l, &out);
    expectNear(out, {2, 2, 3}, 0);

    Csys turned{{0, 0, 0}, {}};
    const Point3 y{0, 1, 0};
    ASSERT_EQ(FRAMEFromZ(&y, &turned.axes), KRT_OK);
    const Point3 q{0, 0, 1};
    ptfromabs(&turned, &q, &out);
    expectNear(out, {-1, 0, 0}, 0);
    pttoabs(&turned, &out, &out); // in place
    expectNear(out, q, 0);
}

// Frames at millimetre, inch and sub-millimetre scale: a local point maps to
// origin + sum of coordinates times axes (computed here), and the inverse
// conversion takes world points back.
TEST(Csys, FrameMapsAgainstIndependentComposition)
{
    struct Row {
        Point3 origin, z;
        double tol;
    };
    const Row rows[] = {
        {{250.0, -120.0, 35.0}, {0.2, -0.4, 1.0}, 1e-12}, // millimetres
        {{9.84, -4.72, 1.38}, {1, 1, 1}, 1e-13},          // inches
        {{0.0004, 0.0002, -0.0001}, {0, 1, 0}, 1e-17},    // sub-millimetre
        {{0, 0, 0}, {-3, 0.5, -0.2}, 1e-14},
    };
    const Point3 locals[] = {{0, 0, 0}, {1, 0, 0}, {0.3, -2.5, 4}, {-0.00005, 0.00002, 0.00001}};
    for (const Row& r : rows) {
        Csys c{r.origin, {}};
        ASSERT_EQ(FRAMEFromZ(&r.z, &c.axes), KRT_OK);
        const Point3 ax = rowOf(c.axes, 0), ay = rowOf(c.axes, 1), az = rowOf(c.axes, 2);
        for (const Point3& l : locals) {
            const Point3 want{r.origin.x + l.x * ax.x + l.y * ay.x + l.z * az.x,
                              r.origin.y + l.x * ax.y + l.y * ay.y + l.z * az.y,
                              r.origin.z + l.x * ax.z + l.y * ay.z + l.z * az.z};
            Point3 world, back;
            pttoabs(&c, &l, &world);
            expectNear(world, want, r.tol);
            ptfromabs(&c, &world, &back);
            expectNear(back, l, r.tol);
        }
        // a point at the origin plus the unit z axis lies at local (0, 0, 1)
        const Point3 tip{r.origin.x + az.x, r.origin.y + az.y, r.origin.z + az.z};
        Point3 local;
        ptfromabs(&c, &tip, &local);
        expectNear(local, {0, 0, 1}, r.tol + 1e-15);
    }
}

// Rotating a frame's axes rotates the world image of local points the same
// way: compares pttoabs on a turned frame with Rodrigues' formula.
TEST(Csys, RotatedFrameMatchesRodrigues)
{
    const Point3 k = unit({1, 2, -1});
    const double t = 0.7;
    Csys base{{0, 0, 0}, kIdentity}, turned{{0, 0, 0}, {}};
    Matrix3 r;
    XFMAxisRotation(std::cos(t), std::sin(t), &k, &r);
    // rows of R^T are the rotated world axes
    XFMMultiplyTransposed(&kIdentity, &r, &turned.axes);
    const Point3 l{0.5, -1.5, 2.0};
    Point3 world;
    pttoabs(&turned, &l, &world);
    expectNear(world, rodrigues(l, k, t), 1e-14);
    Point3 back;
    ptfromabs(&turned, &world, &back);
    expectNear(back, l, 1e-14);
    pttoabs(&base, &l, &world);
    expectNear(world, l, 0);
}

TEST(Bisector, Directions)
{
    const double h = std::sqrt(0.5);
    struct Row {
        Point3 a, b;
        int status;
        Point3 out;
    };
    const Row rows[] = {
        {{1, 0, 0}, {0, 1, 0}, KRT_OK, {h, h, 0}},
        {{2, 0, 0}, {0, 0, 5}, KRT_OK, {h, 0, h}},
        {{0, 1, 0}, {1, 0, 0}, KRT_OK, {h, h, 0}},
        {{1, 0, 0}, {-1, 1, 0}, KRT_OK, {std::cos(3 * M_PI / 8), std::sin(3 * M_PI / 8), 0}},
        {{1, 0, 0}, {-1, 1e-9, 0}, KRT_ERR_DEGENERATE, {0, 0, 0}},
        {{1, 0, 0}, {2, 0, 0}, KRT_ERR_DEGENERATE, {0, 0, 0}},
        {{0, 0, 0}, {0, 1, 0}, KRT_ERR_DEGENERATE, {0, 0, 0}},
        {{0, 1, 0}, {0, 0, 0}, KRT_ERR_DEGENERATE, {0, 0, 0}},
    };
    for (const Row& r : rows) {
        Point3 out{9, 9, 9};
        EXPECT_EQ(VECBisector(&r.a, &r.b, &out), r.status);
        expectNear(out, r.out, 1e-15);
    }
}

// The bisector makes equal angles with both inputs, in their plane.
TEST(Bisector, EqualAnglesForSkewDirections)
{
    const Point3 pairs[][2] = {{{1, 2, 3}, {-3, 0.5, 2}}, {{0.1, 0, 0}, {0, -0.02, 0.03}}, {{5, 5, 0}, {-5, 4.9, 0.1}}};
    for (const auto& p : pairs) {
        Point3 out;
        ASSERT_EQ(VECBisector(&p[0], &p[1], &out), KRT_OK);
        const Point3 ua = unit(p[0]), ub = unit(p[1]);
        EXPECT_NEAR(dot(out, out), 1.0, 1e-14);
        EXPECT_NEAR(dot(out, ua), dot(out, ub), 1e-14);
        EXPECT_GT(dot(out, ua), 0.0);
        EXPECT_NEAR(dot(out, cross(ua, ub)), 0.0, 1e-14);
    }
}

} // namespace
