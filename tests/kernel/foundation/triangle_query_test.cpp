#include "kernel/foundation/triangle_query.h"

#include <gtest/gtest.h>

#include "tests/kernel/kernel_test_support.h"

using namespace kestrova_test;

namespace {

TEST(TriangleNormal, FollowsTheCornerOrderAndRefusesDegenerateTriangles)
{
    struct Row {
        const char* what;
        Point3 a, b, c;
        int result;
        Point3 normal;
    };
    const Row rows[] = {
        {"counter-clockwise from +z", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1, {0, 0, 1}},
        {"clockwise from +z", {0, 0, 0}, {0, 1, 0}, {1, 0, 0}, 1, {0, 0, -1}},
        {"tilted, large", {0, 0, 0}, {1000, 0, 1000}, {0, 1000, 0}, 1, unit({-1, 0, 1})},
        // sine of the angle at A is 1e-12: the short edge still gives a plane
        {"short second edge", {0, 0, 0}, {1, 0, 0}, {0.001, 1e-15, 0}, 1, {0, 0, 1}},
        {"collinear", {0, 0, 0}, {1, 1, 1}, {2, 2, 2}, 0, {0, 0, 0}},
        {"coincident corners", {5, 5, 5}, {5, 5, 5}, {5, 5, 5}, 0, {0, 0, 0}},
    };
    for (const Row& r : rows) {
        Point3 n{9, 9, 9};
        EXPECT_EQ(G3DTriangleNormal(&r.a, &r.b, &r.c, &n), r.result) << r.what;
        expectNear(n, r.normal, 1e-12, r.what);
    }
}

TEST(TriangleNormal, DegenerateResultHoldsTheRawCrossProduct)
{
    // The edges are unit (1, 0, 0) and nearly (1, 1e-15, 0): the cross
    // product is far below 1e-14 and is handed back unscaled.
    const Point3 a{0, 0, 0}, b{2, 0, 0}, c{3, 3e-15, 0};
    Point3 n{};
    EXPECT_EQ(G3DTriangleNormal(&a, &b, &c, &n), 0);
    EXPECT_NEAR(n.z, 1e-15, 1e-17);
    EXPECT_EQ(n.x, 0.0);
    EXPECT_EQ(n.y, 0.0);
}

} // namespace
