// Point and plane queries on a mesh triangle, and point-to-triangle
// distances against a brute-force minimum over the triangle.

#include "kernel/mesh/mesh_triangle_query.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <random>

#include "mesh_fixture.h"

namespace {

using namespace meshtest;

// One triangle from arrays; its corners in order are the three points.
Mesh* oneTriangle(Point3 a, Point3 b, Point3 c) { return fromArrays({{a, b, c}, {0, 1, 2}}); }

TEST(PointInMeshTriangleXY, SummedAreas)
{
    OwnedMesh mesh(oneTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
    ASSERT_NE(mesh.m, nullptr);
    MeshTriangle* t = &mesh->triangles[0];
    struct Row {
        const char* what;
        Point3 p;
        int inside;
        bool onFirstEdge;
    };
    // Only x and y count, as the height of 9 in the first row shows. Points on the outline are
    // inside. An edge is reported only for the first one and only between its ends, so the
    // hypotenuse gives inside with no edge, and a point on the first edge's line beyond an end is
    // outside with no edge either.
    const Row rows[] = {
        {"inside", {0.25, 0.25, 9}, 1, false},
        {"on the first edge's line, between its ends", {0.5, 0, 0}, 1, true},
        {"at the first edge's start", {0, 0, 0}, 1, true},
        {"on the first edge's line, beyond its end", {1.5, 0, 0}, 0, false},
        {"on the first edge's line, before its start", {-0.5, 0, 0}, 0, false},
        {"outside", {0.8, 0.8, 0}, 0, false},
        {"on the hypotenuse", {0.5, 0.5, 0}, 1, false},
    };
    for (const Row& r : rows) {
        // Both outputs start afresh for each row, so an edge found for one point cannot pass for
        // the answer to the next.
        MeshEdge* edge = nullptr;
        int inside = -1;
        EXPECT_EQ(G3DPointInMeshTriangleXY(&r.p, t, &edge, &inside), KRT_OK) << r.what;
        EXPECT_EQ(inside, r.inside) << r.what;
        EXPECT_EQ(edge, r.onFirstEdge ? t->edge0 : nullptr) << r.what;
    }
    // A flagged triangle covers nothing; a missing one is an error.
    t->flags |= MESH_TRIANGLE_FLAGGED;
    MeshEdge* edge = nullptr;
    // Set to -1 so that the 0 below has to come from the call: a flagged triangle gives OK with a
    // written answer, even for a point well within its outline.
    int inside = -1;
    const Point3 p{0.25, 0.25, 0};
    EXPECT_EQ(G3DPointInMeshTriangleXY(&p, t, &edge, &inside), KRT_OK);
    EXPECT_EQ(inside, 0);
    EXPECT_EQ(G3DPointInMeshTriangleXY(&p, nullptr, &edge, &inside), KRT_ERR_EMPTY);
}

TEST(PointTriangleDistance, SameAnswersAsTheCornerForm)
{
    OwnedMesh mesh(oneTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
    ASSERT_NE(mesh.m, nullptr);
    struct Row {
        Point3 p;
        double dist;
        Point3 nearest;
    };
    // The first point stands straight above the face at height 2. The second lies in the plane
    // beyond the hypotenuse, whose nearest point is its middle (0.5, 0.5), so the distance is the
    // root of 1.5 * 1.5 + 1.5 * 1.5 = 4.5.
    const Row rows[] = {{{0.25, 0.25, 2}, 2, {0.25, 0.25, 0}}, {{2, 2, 0}, std::sqrt(4.5), {0.5, 0.5, 0}}};
    for (const Row& r : rows) {
        double dist = 0;
        Point3 nearest{};
        EXPECT_EQ(G3DPointTriangleDistance(&mesh->triangles[0], &r.p, &dist, &nearest), KRT_OK);
        EXPECT_NEAR(dist, r.dist, 1e-12);
        EXPECT_NEAR(nearest.x, r.nearest.x, 1e-12);
        EXPECT_NEAR(nearest.y, r.nearest.y, 1e-12);
    }
    double dist = 0;
    Point3 nearest{};
    EXPECT_EQ(G3DPointTriangleDistance(nullptr, &rows[0].p, &dist, &nearest), KRT_ERR_EMPTY);
    // On failure the distance becomes the largest double and does not keep its old value, so a
    // search for the smallest distance would not pick it up.
    EXPECT_EQ(dist, DBL_MAX);
    // A degenerate triangle's normal gives no frame: nothing found.
    mesh->triangles[0].normal = {0, 0, 0};
    // The corners still form a proper triangle; only the stored normal was cleared. The query
    // therefore depends on that normal being up to date after the corners move.
    EXPECT_EQ(G3DPointTriangleDistance(&mesh->triangles[0], &rows[0].p, &dist, &nearest), KRT_ERR_DEGENERATE);
    EXPECT_EQ(dist, DBL_MAX);
}

TEST(PointTriangleDistance, AgreesWithABruteForceMinimum)
{
    // The fixed seed makes the thousand cases the same on every run, so the index printed on a
    // failure leads back to its triangle and point.
    std::mt19937 rng(17);
    std::uniform_real_distribution<double> coord(-5, 5);
    // For 150 steps that is 151 * 152 / 2 = 11476 samples for each triangle.
    constexpr int kSteps = 150; // lattice of the triangle: (kSteps + 1)(kSteps + 2) / 2 samples
    for (int k = 0; k < 1000; ++k) {
        const Point3 a{coord(rng), coord(rng), coord(rng)}, b{coord(rng), coord(rng), coord(rng)},
            c{coord(rng), coord(rng), coord(rng)}, p{coord(rng), coord(rng), coord(rng)};
        OwnedMesh mesh(oneTriangle(a, b, c));
        ASSERT_NE(mesh.m, nullptr);
        if (mesh->triangles[0].flags & MESH_TRIANGLE_FLAGGED) continue;
        double dist = 0;
        Point3 nearest{};
        ASSERT_EQ(G3DPointTriangleDistance(&mesh->triangles[0], &p, &dist, &nearest), KRT_OK) << k;
        double brute = DBL_MAX;
        for (int i = 0; i <= kSteps; ++i)
            for (int j = 0; i + j <= kSteps; ++j) {
                // Weights for the three corners that sum to 1. Since i + j does not exceed kSteps,
                // no sample falls outside the triangle beyond rounding.
                const double u = double(i) / kSteps, v = double(j) / kSteps, w = 1 - u - v;
                const Point3 q{u * a.x + v * b.x + w * c.x, u * a.y + v * b.y + w * c.y, u * a.z + v * b.z + w * c.z};
                brute = std::fmin(brute, std::hypot(q.x - p.x, q.y - p.y, q.z - p.z));
            }
        // The lattice comes within one step of every point of the triangle.
        const double step = std::fmax(std::hypot(a.x - b.x, a.y - b.y, a.z - b.z),
                                      std::fmax(std::hypot(b.x - c.x, b.y - c.y, b.z - c.z),
                                                std::hypot(a.x - c.x, a.y - c.y, a.z - c.z))) /
                            kSteps;
        // The true minimum cannot exceed the distance to any sample, so only rounding is allowed
        // for on this side.
        EXPECT_LE(dist, brute + 1e-12) << k;
        // Some sample lies within one lattice step of the true nearest point, so the sampled
        // minimum is at most one step too large. With a longest side of 6 the step is 0.04.
        EXPECT_GE(dist, brute - step) << k;
        // The reported point and distance must belong together; the two bounds above test the
        // distance alone.
        EXPECT_NEAR(std::hypot(nearest.x - p.x, nearest.y - p.y, nearest.z - p.z), dist, 1e-9) << k;
    }
}

TEST(PlaneCutsTriangle, AnyCornerOnOrAcrossThePlane)
{
    OwnedMesh mesh(oneTriangle({0, 0, 0}, {1, 0, 1}, {0, 1, 2}));
    ASSERT_NE(mesh.m, nullptr);
    const MeshTriangle* t = &mesh->triangles[0];
    struct Row {
        const char* what;
        Point3 p, n;
        int cuts;
    };
    // The corners have heights 0, 1 and 2. A plane at height 0 touches one of them and counts as
    // cutting; a plane at 0.5 leaves heights of -0.5, 0.5 and 1.5 on both sides. The triangle's
    // own plane holds all three corners and yet does not count.
    const Row rows[] = {
        {"through one corner, the rest above", {0, 0, 0}, {0, 0, 1}, 1},
        {"across", {0, 0, 0.5}, {0, 0, 1}, 1},
        {"wholly above", {0, 0, -1}, {0, 0, 1}, 0},
        {"wholly below", {0, 0, 3}, {0, 0, 1}, 0},
        {"the triangle's own plane", {0, 0, 0}, t->normal, 0},
    };
    for (const Row& r : rows) EXPECT_EQ(G3DPlaneCutsTriangle(t, &r.p, &r.n), r.cuts) << r.what;
    const Point3 p{0, 0, 0}, n{0, 0, 1};
    // This query returns its answer directly and has no error code, so a missing triangle looks
    // the same as one that is not cut.
    EXPECT_EQ(G3DPlaneCutsTriangle(nullptr, &p, &n), 0);
}

TEST(PlaneTriangleSection, CrossingsOfTheEdges)
{
    struct Row {
        const char* what;
        Point3 a, b, c;
        Point3 p, n;
        int count;
        Point3 x1, x2;
    };
    // In the first row the plane x = 1 meets the bottom edge at (1, 0) and the hypotenuse at (1,
    // 1). A plane that misses the triangle or runs parallel to it returns OK with a count of 0.
    const Row rows[] = {
        {"across two edges", {0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {1, 0, 0}, {1, 0, 0}, 2, {1, 0, 0}, {1, 1, 0}},
        // The corner (0, 2) lies on the plane: found on both edges that share it, counted once.
        {"through a corner and the opposite edge",
         {0, 0, 0},
         {2, 0, 0},
         {0, 2, 0},
         {0, 2, 0},
         {1, 1, 0},
         2,
         {2, 0, 0},
         {0, 2, 0}},
        {"missing the triangle", {0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {5, 0, 0}, {1, 0, 0}, 0, {}, {}},
        {"parallel to it", {0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 1}, {0, 0, 1}, 0, {}, {}},
        // Far from the origin the crossings lie far from the section line's nearest point: the line is unbounded.
        {"far from the origin",
         {1000, 1000, 3},
         {1002, 1000, 3},
         {1000, 1002, 3},
         {1001, 0, 0},
         {1, 0, 0},
         2,
         {1001, 1000, 3},
         {1001, 1001, 3}},
    };
    for (const Row& r : rows) {
        OwnedMesh mesh(oneTriangle(r.a, r.b, r.c));
        ASSERT_NE(mesh.m, nullptr);
        const MeshTriangle* t = &mesh->triangles[0];
        Point3 x1{}, x2{};
        MeshEdge *e1 = nullptr, *e2 = nullptr;
        int32_t count = -1;
        EXPECT_EQ(G3DPlaneTriangleSection(t, &r.p, &r.n, &x1, &e1, &x2, &e2, &count), KRT_OK) << r.what;
        ASSERT_EQ(count, r.count) << r.what;
        // Without crossings no edges are reported, and the checks below read through the edge
        // pointers.
        if (count < 1) continue;
        // The crossings in edge order, each on its edge.
        EXPECT_NEAR(std::hypot(x1.x - r.x1.x, x1.y - r.x1.y, x1.z - r.x1.z), 0, 1e-9) << r.what;
        EXPECT_NEAR(std::hypot(x2.x - r.x2.x, x2.y - r.x2.y, x2.z - r.x2.z), 0, 1e-9) << r.what;
        for (const auto& [x, e] : {std::pair{x1, e1}, std::pair{x2, e2}}) {
            const Point3 a = at(e->vert0), b = at(e->vert1);
            // A point lies on a segment exactly when its distances to the two ends add up to the
            // segment's length. Leaving out z loses nothing because each triangle in the table has
            // a constant height.
            const double along = std::hypot(x.x - a.x, x.y - a.y) + std::hypot(b.x - x.x, b.y - x.y);
            EXPECT_NEAR(along, std::hypot(b.x - a.x, b.y - a.y), 1e-9) << r.what;
        }
    }
    OwnedMesh mesh(oneTriangle({0, 0, 0}, {2, 0, 0}, {0, 2, 0}));
    const Point3 p{1, 0, 0}, none{0, 0, 0};
    Point3 x1{}, x2{};
    MeshEdge *e1 = nullptr, *e2 = nullptr;
    int32_t count = -1;
    // A normal of no length: the planes meet nowhere; a short one that still crosses gives no direction.
    EXPECT_EQ(G3DPlaneTriangleSection(&mesh->triangles[0], &p, &none, &x1, &e1, &x2, &e2, &count), KRT_OK);
    // A zero normal counts as no crossing and returns OK, unlike the short normal below.
    EXPECT_EQ(count, 0);
    // The plane is x = 1 again, which cuts the triangle in the first row of the table. Only the
    // length of the normal, 5e-7, makes the call fail, so callers should pass normals of ordinary
    // length.
    const Point3 tiny{5e-7, 0, 0};
    EXPECT_EQ(G3DPlaneTriangleSection(&mesh->triangles[0], &p, &tiny, &x1, &e1, &x2, &e2, &count), KRT_ERR_DEGENERATE);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(G3DPlaneTriangleSection(nullptr, &p, &tiny, &x1, &e1, &x2, &e2, &count), KRT_ERR_EMPTY);
}

} // namespace
