/*
 * Checks queries on a triangle: its normal, its doubled plan area, whether a point falls inside it
 * in plan or along a direction, and the height of a plane above or below a point. Most tests run
 * tables of named rows, with outputs preset to values that would reveal a missing write. The
 * status or result code and the answer are checked separately, because a query can succeed and
 * still answer no.
 */
#include "kernel/foundation/triangle_query.h"

#include <gtest/gtest.h>

#include <cfloat>

#include "kernel/foundation/status.h"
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
    // Edges are scaled to unit length before the cross product. In the short-edge row the raw
    // product would be 1e-15, below the 1e-14 limit, while the unit edges give 1e-12 and pass.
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
    // The vector is written even when the result is 0, so callers must test the result before
    // using it as a direction.
    EXPECT_EQ(G3DTriangleNormal(&a, &b, &c, &n), 0);
    EXPECT_NEAR(n.z, 1e-15, 1e-17);
    EXPECT_EQ(n.x, 0.0);
    EXPECT_EQ(n.y, 0.0);
}

} // namespace

namespace {

TEST(TriangleArea2XY, TwiceThePlanAreaWhateverTheHeights)
{
    const Point3 a{0, 0, 5}, b{2, 0, 0}, c{0, 3, 9};
    // The plan edges (2, 0) and (0, 3) give 6. Swapping two corners gives 6 again, so the area
    // carries no sign and cannot tell orientation.
    EXPECT_EQ(G3DTriangleArea2XY(&a, &b, &c), 6.0);
    EXPECT_EQ(G3DTriangleArea2XY(&a, &c, &b), 6.0);
    const Point3 d{4, 0, 1};
    EXPECT_EQ(G3DTriangleArea2XY(&a, &b, &d), 0.0);
}

TEST(PointInTriangle, StrictlyInsideInPlanEitherOrientation)
{
    const Point3 ccw[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const Point3 cw[3] = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
    struct Row {
        const char* what;
        Point3 p;
        int inside;
    };
    // The point must be clear of each edge by more than rounding. At (0.5, 1e-15) two turns
    // multiply to 5e-16 and it counts as outside, while at (0.001, 0.001) the smallest such
    // product is about 1e-6.
    const Row rows[] = {
        {"inside, far above", {0.25, 0.25, 100}, 1},
        {"on an edge", {0.5, 0, 0}, 0},
        {"at a corner", {0, 0, 0}, 0},
        {"outside beyond the hypotenuse", {0.6, 0.6, 0}, 0},
        {"outside the box", {-1, 0.5, 0}, 0},
        {"so near an edge that the turns' product is below 1e-14", {0.5, 1e-15, 0}, 0},
        {"near a corner but inside", {1e-3, 1e-3, 0}, 1},
    };
    for (const Row& r : rows)
        for (const Point3* tri : {ccw, cw}) {
            int inside = -1;
            EXPECT_EQ(G3DPointInTriangle(&r.p, tri, &inside), KRT_OK) << r.what;
            EXPECT_EQ(inside, r.inside) << r.what;
        }
    // A vertical facet has no plan area: nothing is inside it.
    const Point3 facet[3] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    int inside = -1;
    const Point3 p{0.2, 0, 0.2};
    // A triangle with no plan area is not an error here: the call succeeds and answers 0.
    EXPECT_EQ(G3DPointInTriangle(&p, facet, &inside), KRT_OK);
    EXPECT_EQ(inside, 0);
}

TEST(PointInTriangleAlong, SeesTheTriangleAlongTheDirection)
{
    // A vertical facet seen along y, a sloped one seen along its normal.
    const Point3 facet[3] = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    const Point3 y{0, 1, 0}, z{0, 0, 1}, none{0, 0, 0};
    struct Row {
        const char* what;
        Point3 p;
        const Point3* d;
        int status, inside;
    };
    // Seen along y only x and z matter: (0.2, 0.2) lies under the line x + z = 1 and (0.8, 0.8)
    // lies beyond it. An edge-on view is a valid question answered 0, whereas a zero direction is
    // an error, though the flag is still set to 0.
    const Row rows[] = {
        {"in front of the facet", {0.2, -7, 0.2}, &y, KRT_OK, 1},
        {"beside it", {0.8, 3, 0.8}, &y, KRT_OK, 0},
        {"seen from above it has no area", {0.2, 0, 0.2}, &z, KRT_OK, 0},
        {"no direction", {0.2, 0, 0.2}, &none, KRT_ERR_DEGENERATE, 0},
    };
    for (const Row& r : rows) {
        int inside = -1;
        EXPECT_EQ(G3DPointInTriangleAlong(&r.p, facet, r.d, &inside), r.status) << r.what;
        EXPECT_EQ(inside, r.inside) << r.what;
    }
}

TEST(VerticalHitPlane, HeightOfThePlaneAboveAPoint)
{
    struct Row {
        const char* what;
        Point3 q, n, p;
        int flag;
        Point3 x;
    };
    // The height is q.z - (n.x * (p.x - q.x) + n.y * (p.y - q.y)) / n.z, so the sloped row gives 0
    // + 2 / 1 = 2. The point's own height plays no part, and the normal need not have unit length.
    const Row rows[] = {
        {"horizontal plane", {0, 0, 5}, {0, 0, 1}, {3, 4, 99}, 1, {3, 4, 5}},
        {"sloped plane", {0, 0, 0}, {-1, 0, 1}, {2, 7, 0}, 1, {2, 7, 2}},
        {"through the point's base", {3, 4, 0}, {0.3, 0, 1}, {3, 4, 8}, 1, {3, 4, 0}},
    };
    for (const Row& r : rows) {
        Point3 x{9, 9, 9};
        int flag = -1;
        EXPECT_EQ(G3DVerticalHitPlane(&r.p, &r.q, &r.n, &x, &flag), KRT_OK) << r.what;
        EXPECT_EQ(flag, r.flag) << r.what;
        expectNear(x, r.x, 1e-12, r.what);
    }
    const Point3 q{0, 0, 5}, vertical{1, 0, 0}, p{3, 4, 99};
    Point3 x{9, 9, 9};
    int flag = -1;
    // With n.z = 0 a vertical line has no single crossing with the plane. That is reported through
    // the flag, not the status.
    EXPECT_EQ(G3DVerticalHitPlane(&p, &q, &vertical, &x, &flag), KRT_OK);
    EXPECT_EQ(flag, 0);
    // No finite height is lower than -DBL_MAX, so a miss loses any comparison for the highest hit.
    EXPECT_EQ(x.z, -DBL_MAX);
    EXPECT_EQ(x.x, 9.0); // x and y written only on a hit
}

} // namespace
