/*
 * Checks the distance from a point to a triangle, measured along the plane normal over the inside
 * and to the nearest edge or corner elsewhere, and the failure result for an unusable direction.
 */
#include "kernel/curves/triangle_distance.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "kernel/foundation/status.h"

namespace {

TEST(RayTriangleDistance, PlaneDistanceInsideElseTheNearestEdge)
{
    const Point3 tri[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const Point3 up{0, 0, 1};
    struct Row {
        const char* what;
        Point3 p;
        double dist;
        Point3 nearest;
    };
    // From (2,2,0) the nearest point is (0.5,0.5,0), so the squared distance is 1.5 * 1.5 twice,
    // or 4.5.
    const Row rows[] = {
        {"above the inside", {0.25, 0.25, 2}, 2, {0.25, 0.25, 0}},
        {"below the inside", {0.25, 0.25, -3}, 3, {0.25, 0.25, 0}},
        {"beside the hypotenuse", {2, 2, 0}, std::sqrt(4.5), {0.5, 0.5, 0}},
        {"beyond a corner", {-1, -1, 1}, std::sqrt(3), {0, 0, 0}},
    };
    for (const Row& r : rows) {
        double dist = 0;
        Point3 nearest{};
        EXPECT_EQ(G3DRayTriangleDistance(tri, &up, &r.p, &dist, &nearest), KRT_OK) << r.what;
        EXPECT_NEAR(dist, r.dist, 1e-12) << r.what;
        EXPECT_NEAR(nearest.x, r.nearest.x, 1e-12) << r.what;
        EXPECT_NEAR(nearest.y, r.nearest.y, 1e-12) << r.what;
        EXPECT_NEAR(nearest.z, r.nearest.z, 1e-12) << r.what;
    }
    // A direction too short for a frame: nothing found.
    const Point3 none{0, 0, 1e-7}, p{0.25, 0.25, 2};
    double dist = 0;
    // The seed of 7 shows that a failure leaves the nearest point unwritten, while the distance is
    // set to DBL_MAX.
    Point3 nearest{7, 7, 7};
    EXPECT_EQ(G3DRayTriangleDistance(tri, &none, &p, &dist, &nearest), KRT_ERR_DEGENERATE);
    EXPECT_EQ(dist, DBL_MAX);
    EXPECT_EQ(nearest.x, 7.0);
}

} // namespace
