// The highest surface point under a plan position, against every triangle
// of the part measured apart from the kernel; query stamps across their
// wrap.

#include "kernel/mesh/height_query.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <random>
#include <vector>

#include "kernel/mesh/entity_grid.h"
#include "offsets_fixture.h"

namespace {

using namespace offsettest;

// The answer from every live triangle with plan area: strict plan containment and the height of its plane.
struct Brute {
    bool found = false;
    bool nearEdge = false; // within 1e-9 of a side of a triangle holding the point in its box
    double z = -DBL_MAX;
};

// The corners of every live triangle with plan area, gathered once.
std::vector<std::vector<Point3>> groundTriangles(const std::vector<Mesh*>& meshes)
{
    std::vector<std::vector<Point3>> out;
    for (const Mesh* m : meshes)
        for (int k = 0; k < m->trianglecount; ++k) {
            if (!MESHIsLiveTriangle(&m->triangles[k])) continue;
            std::vector<Point3> c = corners(m, k);
            if (std::fabs(turn(c[0], c[1], c[2])) >= 1e-6) out.push_back(std::move(c));
        }
    return out;
}

Brute bruteForce(const std::vector<std::vector<Point3>>& triangles, const Point3& p)
{
    Brute out;
    for (const std::vector<Point3>& c : triangles) {
        if (p.x < std::min({c[0].x, c[1].x, c[2].x}) - 1e-6 || p.x > std::max({c[0].x, c[1].x, c[2].x}) + 1e-6 ||
            p.y < std::min({c[0].y, c[1].y, c[2].y}) - 1e-6 || p.y > std::max({c[0].y, c[1].y, c[2].y}) + 1e-6)
            continue;
        const Point3 t[3] = {c[0], c[1], c[2]};
        if (std::min({planDistance(p, c[0], c[1]), planDistance(p, c[1], c[2]), planDistance(p, c[2], c[0])}) < 1e-9) {
            out.nearEdge = true;
            continue;
        }
        if (!inTriangle(p, t)) continue;
        // Barycentric weights in plan carry the corners' heights.
        const double area2 = turn(c[0], c[1], c[2]);
        const double w0 = turn(c[1], c[2], p) / area2, w1 = turn(c[2], c[0], p) / area2, w2 = 1 - w0 - w1;
        const double z = w0 * c[0].z + w1 * c[1].z + w2 * c[2].z;
        if (!out.found || z > out.z) out.z = z;
        out.found = true;
    }
    return out;
}

// Random triangles standing upright: no plan area.
Mesh* verticalSoup(std::mt19937& rng, int count)
{
    std::uniform_real_distribution<double> u(0, 6), h(1, 6), a(0, 2 * M_PI);
    std::vector<Tri> tris;
    for (int k = 0; k < count; ++k) {
        const Point3 p{u(rng), u(rng), h(rng)};
        const double t = a(rng), len = 0.3 + 0.5 * h(rng) / 6;
        const Point3 q{p.x + len * std::cos(t), p.y + len * std::sin(t), h(rng)};
        tris.push_back({p, q, {(p.x + q.x) / 2, (p.y + q.y) / 2, p.z + 1.5}});
    }
    return finalised(tris);
}

struct HeightScene {
    NewPart part;
    OwnedSpatialGrid grid;
    std::vector<Mesh*> meshes;
    explicit HeightScene(std::mt19937& rng, double cell)
    {
        // Two height fields over one another, crossing in height, and upright triangles among them.
        meshes.push_back(part.add(terrain(rng, 10, 9, 0, 0, 0.6, 1, 3)));
        meshes.push_back(part.add(terrain(rng, 7, 8, 1.1, 0.7, 0.55, 2, 4)));
        meshes.push_back(part.add(verticalSoup(rng, 40)));
        meshes[0]->triangles[7].flags |= MESH_TRIANGLE_FLAGGED;
        EXPECT_EQ(SGRIDPrepare(GRID_TRIANGLES, part.p, &part.p->box, cell, &grid.g), KRT_OK);
    }
};

TEST(HeightQuery, AgreesWithEveryTriangleOfThePart)
{
    std::mt19937 rng(107);
    int hits = 0, compared = 0;
    for (double cell : {0.3, 0.9}) {
        HeightScene s(rng, cell);
        ASSERT_NE(s.grid.g, nullptr);
        const Box& box = s.part.p->box;
        std::uniform_real_distribution<double> ux(box.v[0] - 0.5, box.v[3] + 0.5), uy(box.v[1] - 0.5, box.v[4] + 0.5);
        const auto ground = groundTriangles(s.meshes);
        for (int trial = 0; trial < 5000; ++trial) {
            const Point3 p{ux(rng), uy(rng), 100};
            const Brute want = bruteForce(ground, p);
            Point3 hit{7, 7, 7};
            int found = -1;
            ASSERT_EQ(SGRIDGetMaxZAtPoint(&p, s.grid.g, &hit, &found), KRT_OK);
            if (want.nearEdge) continue;
            ++compared;
            ASSERT_EQ(found, want.found ? 1 : 0) << "at " << p.x << ", " << p.y;
            if (!found) {
                EXPECT_EQ(hit.x, 7.0) << "no hit: the point is left as it was";
                continue;
            }
            ++hits;
            EXPECT_NEAR(hit.z, want.z, 1e-9) << "at " << p.x << ", " << p.y;
            EXPECT_EQ(hit.x, p.x);
            EXPECT_EQ(hit.y, p.y);
        }
    }
    EXPECT_GT(compared, 9900);
    EXPECT_GT(hits, 5000);
    EXPECT_LT(hits, compared);
}

TEST(HeightQuery, StampsWrapPastTheirSixteenBits)
{
    std::mt19937 rng(1070);
    HeightScene s(rng, 0.4);
    ASSERT_NE(s.grid.g, nullptr);
    std::uniform_real_distribution<double> u(0.5, 5);
    const auto ground = groundTriangles(s.meshes);
    auto check = [&](int32_t counterBefore, int32_t wantAfter) {
        s.part.p->queryStamp = counterBefore;
        for (int k = 0; k < 40; ++k) {
            const Point3 p{u(rng), u(rng), 0};
            const Brute want = bruteForce(ground, p);
            Point3 hit{};
            int found = 0;
            ASSERT_EQ(SGRIDGetMaxZAtPoint(&p, s.grid.g, &hit, &found), KRT_OK);
            if (k == 0) {
                EXPECT_EQ(s.part.p->queryStamp, wantAfter) << "counter " << counterBefore;
            }
            if (want.nearEdge) continue;
            ASSERT_EQ(found, want.found ? 1 : 0) << "counter " << counterBefore;
            if (found) {
                EXPECT_NEAR(hit.z, want.z, 1e-9) << "counter " << counterBefore;
            }
        }
    };
    check(65534, 65535);
    check(65535, 65536); // a stamp the 16-bit field cannot hold: shared triangles are cut once per cell
    check(65536, 65537);
    // Past 65536, and at 0 (a part never queried): every visit stamp is reset, and the next stamp is 2.
    Mesh* m = s.meshes[0];
    MeshTriangle* last = &m->triangles[m->trianglecount - 1]; // far from the cell the query below examines
    last->visitstamp = 999;
    s.part.p->queryStamp = 65537;
    const Point3 far{-100, -100, 0};
    Point3 hit{};
    int found = 1;
    ASSERT_EQ(SGRIDGetMaxZAtPoint(&far, s.grid.g, &hit, &found), KRT_OK);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(s.part.p->queryStamp, 2);
    EXPECT_EQ(last->visitstamp, 1);
    check(0, 2);
    // A triangle left with the stamp of the query to come would be passed over: the reset forbids that.
    check(65537, 2);
}

TEST(HeightQuery, StackedVerticalAndMissingCases)
{
    NewPart part;
    // Two triangles over the same ground at heights 1 and 2, and an upright one through the same point.
    Mesh* low = part.add(finalised({{{0, 0, 1}, {4, 0, 1}, {0, 4, 1}}}));
    Mesh* high = part.add(finalised({{{0, 0, 2}, {4, 0, 2}, {0, 4, 2}}}));
    Mesh* upright = part.add(finalised({{{0, 1, 0}, {3, 1, 0}, {1, 1, 9}}}));
    ASSERT_TRUE(low && high && upright);
    OwnedSpatialGrid grid;
    ASSERT_EQ(SGRIDPrepare(GRID_TRIANGLES, part.p, &part.p->box, 0.5, &grid.g), KRT_OK);
    Point3 hit{};
    int found = 0;
    const Point3 p{1, 1, -50};
    ASSERT_EQ(SGRIDGetMaxZAtPoint(&p, grid.g, &hit, &found), KRT_OK);
    EXPECT_EQ(found, 1);
    EXPECT_DOUBLE_EQ(hit.z, 2);
    // Without the higher one (the grid refilled), the lower; the upright triangle is never hit.
    high->triangles[0].flags |= MESH_TRIANGLE_FLAGGED;
    ASSERT_EQ(SGRIDPrepare(GRID_TRIANGLES, part.p, &part.p->box, 0.5, &grid.g), KRT_OK);
    ASSERT_EQ(SGRIDGetMaxZAtPoint(&p, grid.g, &hit, &found), KRT_OK);
    EXPECT_DOUBLE_EQ(hit.z, 1);
    low->triangles[0].flags |= MESH_TRIANGLE_FLAGGED;
    ASSERT_EQ(SGRIDPrepare(GRID_TRIANGLES, part.p, &part.p->box, 0.5, &grid.g), KRT_OK);
    hit = {5, 5, 5};
    ASSERT_EQ(SGRIDGetMaxZAtPoint(&p, grid.g, &hit, &found), KRT_OK);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(hit.z, 5.0);

    // Outside every footprint, and a grid without triangle lists: no hit, no error.
    const Point3 outside{3.5, 3.5, 0};
    found = 1;
    low->triangles[0].flags &= ~MESH_TRIANGLE_FLAGGED;
    ASSERT_EQ(SGRIDPrepare(GRID_TRIANGLES, part.p, &part.p->box, 0.5, &grid.g), KRT_OK);
    ASSERT_EQ(SGRIDGetMaxZAtPoint(&outside, grid.g, &hit, &found), KRT_OK);
    EXPECT_EQ(found, 0);
    OwnedSpatialGrid vertices;
    ASSERT_EQ(SGRIDPrepare(GRID_VERTICES, part.p, &part.p->box, 0.5, &vertices.g), KRT_OK);
    found = 1;
    EXPECT_EQ(SGRIDGetMaxZAtPoint(&p, vertices.g, &hit, &found), KRT_OK);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(SGRIDGetMaxZAtPoint(&p, nullptr, &hit, &found), KRT_ERR_ARG);
    EXPECT_EQ(found, 0);
    EXPECT_EQ(SGRIDGetMaxZAtPoint(nullptr, grid.g, &hit, &found), KRT_ERR_ARG);
}

} // namespace
