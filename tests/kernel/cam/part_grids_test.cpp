/*
 * Checks the height grids built from triangle parts, region loops and boxes against separately
 * computed values. Most tests follow one path: build a small shape, call a builder, hand the raw
 * grid to an owning wrapper, then compare node by node with expected heights. For three of them
 * the expected values come from a reference calculation that is given the grid's own lattice, so
 * node positions need not be predicted here. Grid values sit in flat arrays with j running
 * fastest, so index n is column n / ny and row n % ny.
 */
#include "kernel/cam/part_grids.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "kernel/foundation/spatial_grid.h"
#include "kernel/mesh/entity_grid.h"
#include "tests/kernel/cam/machining_fixture.h"
#include "tests/kernel/kernel_test_support.h"

using namespace machiningtest;
using kestrova_test::OwnedGrid;

namespace {

// A bumpy part: a 4 x 3 height field of quads split both ways, with a peak and a pit.
std::vector<Tri> bumps()
{
    // The height depends on the node alone, so neighbouring quads meet without gaps. Node (2, 1)
    // is the peak: (6 + 5) % 4 = 3 gives 1.2, and the extra 1.2 makes 2.4.
    auto z = [](int i, int j) { return 0.4 * ((i * 3 + j * 5) % 4) + (i == 2 && j == 1 ? 1.2 : 0.0); };
    std::vector<Tri> tris;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 3; ++j) {
            const Point3 a{1.0 * i, 1.0 * j, z(i, j)}, b{i + 1.0, 1.0 * j, z(i + 1, j)},
                c{i + 1.0, j + 1.0, z(i + 1, j + 1)}, d{1.0 * i, j + 1.0, z(i, j + 1)};
            // Both splits wind counterclockwise seen from above, so every triangle faces up; keep
            // that order when changing the corners.
            if ((i + j) % 2)
                tris.insert(tris.end(), {{a, b, c}, {a, c, d}});
            else
                tris.insert(tris.end(), {{a, b, d}, {b, c, d}});
        }
    return tris;
}

// Checks the skirt: in each column and row, the node before the first covered node and after the last one hold
// basez.
void expectSkirts(const GBuff* g, const std::vector<bool>& covered)
{
    // Here node maps a position along the line to an index into the height array, which lets the
    // same scan serve columns and rows.
    auto line = [&](int n, auto node) {
        int first = 0, last = n - 1;
        while (first < n && !covered[node(first)]) ++first;
        // A line with no covered node has no skirt to check, and returning here also guarantees
        // that the backward scan below stops.
        if (first == n) return;
        while (!covered[node(last)]) --last;
        // When coverage starts at the grid border there is no node before it to look at.
        if (first > 0) {
            EXPECT_EQ(g->heights[node(first - 1)], static_cast<float>(g->basez));
        }
        if (last < n - 1) {
            EXPECT_EQ(g->heights[node(last + 1)], static_cast<float>(g->basez));
        }
    };
    for (int i = 0; i < g->nx; ++i) line(g->ny, [&](int j) { return GBUFFNodeOffset(g, i, j); });
    for (int j = 0; j < g->ny; ++j) line(g->nx, [&](int i) { return GBUFFNodeOffset(g, i, j); });
}

} // namespace

// Compares each node with the height at which a ball of radius R comes to rest on the part, then
// checks the skirts, the recorded height range and the refused arguments.
TEST(PartGrids, BallCutterGridIsTheDroppedSphereWithSkirts)
{
    const std::vector<Tri> tris = bumps();
    TrianglePart part(tris);
    const double R = 0.7;
    GBuff* raw = nullptr;
    ASSERT_EQ(GBUFFBuildPartCutterBuff(part.p, R, 0.0005, 0.1, &raw), KRT_OK);
    OwnedGrid g(raw);
    EXPECT_EQ(g->tool, nullptr);
    EXPECT_EQ(g->origin, nullptr);
    EXPECT_EQ(g->kind, GBUFF_KIND_PART_CUTTER);
    // The part begins at x = 0, so with R = 0.7 the lower edge is expected at -1.9.
    EXPECT_NEAR(g->range[0], -R - 1.0 - 0.2, 1e-12);
    const std::vector<double> want = reference("{\"mode\":\"balldrop\",\"R\":" + number(R) +
                                               ",\"tris\":" + trianglesJson(tris) + "," + latticeJson(g) + "}");
    ASSERT_EQ(want.size(), static_cast<size_t>(g->nx * g->ny));
    std::vector<bool> covered(want.size());
    double lowest = DBL_MAX, highest = -DBL_MAX;
    int reached = 0;
    for (size_t n = 0; n < want.size(); ++n) {
        covered[n] = g->flags[n] & GBUFF_TOUCHED;
        // An infinite reference height means the ball meets no triangle at this node, so the grid
        // must not have marked it touched.
        if (std::isinf(want[n])) {
            EXPECT_FALSE(covered[n]) << n;
            continue;
        }
        ++reached;
        ASSERT_TRUE(covered[n]) << n << " want " << want[n] << " nx " << g->nx << " ny " << g->ny << " at "
                                << g->range[0] + (n / g->ny) * g->dx << "," << g->range[2] + (n % g->ny) * g->dy;
        EXPECT_NEAR(g->heights[n], want[n], 1e-5 * R + 4e-7) << n; // float storage of heights near 3
        // The extremes are gathered from the stored floats, not from the reference, which is why
        // basez and the range can be compared exactly below.
        lowest = std::min(lowest, static_cast<double>(g->heights[n]));
        highest = std::max(highest, static_cast<double>(g->heights[n]));
    }
    // Guards against a pass in which hardly any node was compared.
    EXPECT_GT(reached, 500);
    EXPECT_EQ(g->basez, lowest);
    EXPECT_EQ(g->range[4], lowest);
    EXPECT_EQ(g->range[5], highest);
    expectSkirts(g, covered);
    // An uncovered node may hold one of two values: basez, as in a skirt, or the part box's v[2].
    for (size_t n = 0; n < want.size(); ++n)
        if (!covered[n] && g->heights[n] != static_cast<float>(g->basez)) {
            EXPECT_EQ(g->heights[n], static_cast<float>(part->box.v[2])) << n;
        }

    GBuff* blocks = nullptr;
    ASSERT_EQ(GBUFFBuildPartCutterBuffBlocks(part.p, R, 0.0005, 0.1, &blocks), KRT_OK);
    OwnedGrid b(blocks);
    EXPECT_EQ(b->blockstep, 1);
    EXPECT_EQ(b->blockmode, 3);
    EXPECT_EQ(GBUFFBuildPartCutterBuff(nullptr, R, 0.0005, 0.1, &raw), KRT_ERR_ARG);
    EXPECT_EQ(GBUFFBuildPartCutterBuff(part.p, R, 0.0005, 1e-15, &raw), KRT_ERR_ARG);
}

TEST(PartGrids, PartGridHoldsTheTrianglesBarycentricHeights)
{
    const std::vector<Tri> tris = bumps();
    TrianglePart part(tris);
    // The two values differ in the 0x10 bit. Heights and skirts must come out right for both,
    // while normals are checked only when the content asks for them.
    for (int content : {0x1, 0x11}) {
        GBuff* raw = nullptr;
        ASSERT_EQ(GBUFFBuildPartBuff(content, part.p, 0.13, &raw), KRT_OK);
        OwnedGrid g(raw);
        EXPECT_EQ(g->kind, GBUFF_KIND_RASTERISED);
        EXPECT_EQ(g->basez, part->box.v[2]);
        EXPECT_EQ(g->range[4], g->basez);
        // The reference returns two runs of n values: the expected heights, then a marker that is
        // nonzero where a node lies on an edge.
        const std::vector<double> want = reference("{\"mode\":\"bary\",\"floorz\":" + number(g->floorz) +
                                                   ",\"tris\":" + trianglesJson(tris) + "," + latticeJson(g) + "}");
        const size_t n = static_cast<size_t>(g->nx * g->ny);
        ASSERT_EQ(want.size(), 2 * n);
        std::vector<bool> covered(n);
        for (size_t k = 0; k < n; ++k) {
            // Coverage is inferred from the height, so a surface node exactly at floorz counts as
            // bare. The cast matches the float storage; without it, a floorz that is not exact in
            // float would make bare nodes look covered.
            covered[k] = g->heights[k] != static_cast<float>(g->floorz);
            if (want[n + k] != 0.0) continue; // on an edge: either side's height
            EXPECT_NEAR(g->heights[k], want[k], 1e-5) << k;
        }
        expectSkirts(g, covered);
        if (content & GBUFF_CONTENT_NORMALS) {
            ASSERT_NE(g->normals, nullptr);
            // Node (i, j) over the flat-topped quad near (0.5, 0.5) carries its triangle's upward normal.
            for (size_t k = 0; k < n; ++k)
                if (covered[k]) {
                    EXPECT_GT(g->normals[k].z, 0.0) << k;
                    EXPECT_NEAR(std::hypot(std::hypot(g->normals[k].x, g->normals[k].y), g->normals[k].z), 1.0, 1e-9);
                }
        }
    }
}

// The two rectangles overlap between 1.3 and 2 in both directions and the triangle stands apart,
// so the test covers shared and separate areas in one grid.
TEST(PartGrids, RegionGridIsTheUnionOfItsRegions)
{
    kestrova_test::OwnedLoops loops;
    kestrova_test::OwnedTrace a(kestrova_test::makeRectangle(0, 0, 2, 2));
    kestrova_test::OwnedTrace b(kestrova_test::makeRectangle(1.3, 1.3, 3.4, 2.6));
    kestrova_test::OwnedTrace c(kestrova_test::makePolygon({{4, 0}, {5, 0.2}, {4.6, 1.8}}));
    Loop* ring = nullptr;
    for (Trace* t : {a.t, b.t, c.t}) {
        Loop* l = kestrova_test::makeLoop(t);
        if (!ring) {
            ring = l;
        } else {
            // Links the loop in just before the ring's first, that is, at the end. The old
            // ring->prev must be read before the last line overwrites it, and a lone loop must
            // already be linked to itself.
            l->prev = ring->prev;
            l->next = ring;
            ring->prev->next = l;
            ring->prev = l;
        }
    }
    loops.first = ring;
    // The box's z limits supply the two heights expected below: 3 inside a region and -1 outside.
    const Box box = kestrova_test::makeBox(0, 0, -1, 5, 2.6, 3);
    GBuff* raw = nullptr;
    ASSERT_EQ(GBUFFBuildRegionBuff(0.1, ring, &box, &raw), KRT_OK);
    OwnedGrid g(raw);
    EXPECT_EQ((g->nx - 1) % 2, 0);
    EXPECT_EQ((g->ny - 1) % 2, 0);
    const std::vector<double> want = reference(
        "{\"mode\":\"regions\",\"polys\":[[[0,0],[2,0],[2,2],[0,2]],[[1.3,1.3],[3.4,1.3],[3.4,2.6],[1.3,2.6]],"
        "[[4,0],[5,0.2],[4.6,1.8]]],\"band\":0.1," +
        latticeJson(g) + "}");
    ASSERT_EQ(want.size(), static_cast<size_t>(g->nx * g->ny));
    int inside = 0;
    for (size_t k = 0; k < want.size(); ++k) {
        if (want[k] == 2.0) continue; // the fill takes boundary nodes within a cell as inside
        EXPECT_EQ(g->heights[k], want[k] == 1.0 ? 3.0f : -1.0f)
            << k << " at " << g->range[0] + (k / g->ny) * g->dx << "," << g->range[2] + (k % g->ny) * g->dy;
        inside += want[k] == 1.0;
    }
    // The union covers 4 + 2.73 - 0.49 + 0.84 = 7.08, or about 708 cells of 0.1 by 0.1, so 400
    // leaves room for the skipped boundary nodes.
    EXPECT_GT(inside, 400);

    // With no regions at all, every node takes the height used for inside.
    GBuff* none = nullptr;
    ASSERT_EQ(GBUFFBuildRegionBuff(0.5, nullptr, &box, &none), KRT_OK);
    OwnedGrid empty(none);
    for (int k = 0; k < empty->nx * empty->ny; ++k) EXPECT_EQ(empty->heights[k], 3.0f);
    EXPECT_EQ(GBUFFBuildRegionBuff(0.0, ring, &box, &none), KRT_ERR_ARG);
}

TEST(PartGrids, RegionGridNodeCountsPairTheCells)
{
    struct Case {
        double width;
        int nx;
    };
    // At a spacing of 0.25 the boxes are 4 and 5 cells wide, yet both must give 11 nodes, that is
    // 10 cells, because the cell count is kept even.
    for (const Case& c : {Case{1.0, 11}, Case{1.25, 11}}) {
        const Box box = kestrova_test::makeBox(0, 0, 0, c.width, c.width, 1);
        GBuff* raw = nullptr;
        ASSERT_EQ(GBUFFBuildRegionBuff(0.25, nullptr, &box, &raw), KRT_OK);
        OwnedGrid g(raw);
        EXPECT_EQ(g->nx, c.nx) << c.width;
        EXPECT_EQ(g->ny, c.nx) << c.width;
    }
}

// Brute force over the triangles filed in each node's cell, with a point-triangle distance written apart.
TEST(PartGrids, DistancesAreTheLeastOverTheTrianglesOfEachNodesCell)
{
    const std::vector<Tri> tris = bumps();
    TrianglePart part(tris);
    GBuff* raw = nullptr;
    // Reaches past the part, which spans 0 to 4 by 0 to 3, so some nodes fall outside the triangle
    // grid.
    const Box box = kestrova_test::makeBox(-1, -1, 0, 5, 4, 1);
    ASSERT_EQ(GBUFFBuildBoxBuff(&box, Point3{}, 0.01, 0.25, &raw), KRT_OK);
    OwnedGrid g(raw);
    // Heights wave between 0.5 and 1.1, putting the query points at varied distances from the
    // surface.
    for (int k = 0; k < g->nx * g->ny; ++k) g->heights[k] = static_cast<float>(0.3 * std::sin(0.37 * k) + 0.8);
    // No distance can be -1, so a sampled node left unwritten would fail its check.
    std::vector<float> out(static_cast<size_t>(g->nx * g->ny), -1.0f);
    ASSERT_EQ(GBUFFPartDistances(0.5, part.p, g, out.data()), KRT_OK);

    // Prepared with the same box and the same 0.5 as the call above; the expected values hold only
    // if both use the same cells.
    SpatialGrid* sg = nullptr;
    ASSERT_EQ(SGRIDPrepare(GRID_TRIANGLES, part.p, &part->box, 0.5, &sg), KRT_OK);
    auto closest = [](const Point3& p, const Tri& t) {
        // Least distance by dense barycentric search refined: exact enough for 1e-3 with 400 steps.
        double best = DBL_MAX;
        // Gives 201 * 202 / 2 = 20301 sample points. They all lie on the triangle, so apart from
        // rounding the result can exceed the true distance but never fall below it.
        const int m = 200;
        for (int s = 0; s <= m; ++s)
            for (int u = 0; u <= m - s; ++u) {
                const double a = 1.0 * s / m, b = 1.0 * u / m;
                const Point3 q{t.a.x + a * (t.b.x - t.a.x) + b * (t.c.x - t.a.x),
                               t.a.y + a * (t.b.y - t.a.y) + b * (t.c.y - t.a.y),
                               t.a.z + a * (t.b.z - t.a.z) + b * (t.c.z - t.a.z)};
                best = std::min(best, std::hypot(std::hypot(q.x - p.x, q.y - p.y), q.z - p.z));
            }
        return best;
    };
    int far = 0, near = 0;
    // Taking every third node each way keeps the brute force to about a ninth of the grid.
    for (int i = 0; i < g->nx; i += 3)
        for (int j = 0; j < g->ny; j += 3) {
            const int n = GBUFFNodeOffset(g, i, j);
            const Point3 p{g->range[0] + i * g->dx, g->range[2] + j * g->dy, g->heights[n]};
            const double u = (p.x - sg->xmin) / sg->cell, v = (p.y - sg->ymin) / sg->cell;
            if (u < 0 || v < 0 || u >= sg->nx || v >= sg->ny) {
                EXPECT_EQ(out[n], 3.4e38f);
                ++far;
                continue;
            }
            const double cx0 = sg->xmin + std::floor(u) * sg->cell, cy0 = sg->ymin + std::floor(v) * sg->cell;
            double best = DBL_MAX;
            for (const Tri& t : tris) {
                const double bx0 = std::min({t.a.x, t.b.x, t.c.x}), bx1 = std::max({t.a.x, t.b.x, t.c.x});
                const double by0 = std::min({t.a.y, t.b.y, t.c.y}), by1 = std::max({t.a.y, t.b.y, t.c.y});
                // Triangles are matched by their bounding box in x and y, and one that merely
                // touches the cell's border still counts.
                if (bx1 < cx0 || bx0 > cx0 + sg->cell || by1 < cy0 || by0 > cy0 + sg->cell) continue;
                best = std::min(best, closest(p, t));
            }
            if (best == DBL_MAX) {
                EXPECT_EQ(out[n], 3.4e38f);
                ++far;
            } else {
                EXPECT_NEAR(out[n], best, 5e-3) << i << "," << j;
                // The sampled distance errs only upwards, so the computed one may be smaller by
                // the sampling error but not larger.
                EXPECT_LE(out[n], best + 1e-6);
                ++near;
            }
        }
    // The loop above uses EXPECT and not ASSERT, so this release is reached even after a failed
    // comparison.
    SGRIDFree(&sg);
    EXPECT_GT(far, 0);
    EXPECT_GT(near, 10);
    EXPECT_EQ(GBUFFPartDistances(0.5, nullptr, g, out.data()), KRT_ERR_ARG);
}

// Covers the block variant of the box builder, including its refusal of a zero spacing, and then
// appending a point to a growable array.
TEST(PartGrids, BoxGridWithBlocksAndArrayAppend)
{
    const Box box = kestrova_test::makeBox(0, 0, 0, 2, 1, 1);
    GBuff* raw = nullptr;
    ASSERT_EQ(GBUFFBuildBoxBuffBlocks(&box, Point3{}, 0.01, 0.25, &raw), KRT_OK);
    OwnedGrid g(raw);
    EXPECT_NE(g->flags, nullptr);
    EXPECT_EQ(g->blockmode, 3);
    EXPECT_EQ(GBUFFBuildBoxBuffBlocks(&box, Point3{}, 0.01, 0.0, &raw), KRT_ERR_ARG);

    kestrova_test::OwnedArray<Point3> array;
    ASSERT_EQ(ARRCreate(sizeof(Point3), 2, 2, &array.a), KRT_OK);
    const Point3 p{1, 2, 3};
    ASSERT_EQ(GBUFFArrayAppend(array.a, &p), KRT_OK);
    ASSERT_EQ(array.a->count, 1);
    // Reading the data as Point3 works because the array was created with that element size and
    // holds the point itself, not its address.
    EXPECT_EQ(static_cast<Point3*>(array.a->data)[0].z, 3.0);
}
