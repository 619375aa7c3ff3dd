// Triangle rasterisation: single triangles on a small lattice, rising only,
// both scan directions, clipping, and the upper envelope of many overlapping
// triangles against a direct evaluation at every node.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "kernel/heightgrid/rasterise.h"
#include "tests/kernel/kernel_test_support.h"

using namespace kestrova_test;

namespace {

// Going through GBUFFNodeOffset lets the tests name nodes by column i and row j without depending
// on how the heights are laid out.
float H(const GBuff* g, int i, int j) { return g->heights[GBUFFNodeOffset(g, i, j)]; }

struct Tri {
    Point3 a, b, c;
};

// Height of the triangle's plane at (x, y) when the point lies inside by more than margin; false otherwise.
bool HeightInside(const Tri& t, double x, double y, double margin, double* h)
{
    // Twice the signed area in plan. The weights below are divided by the same signed value, so
    // corners given clockwise or anticlockwise yield the same result.
    const double d = (t.b.x - t.a.x) * (t.c.y - t.a.y) - (t.c.x - t.a.x) * (t.b.y - t.a.y);
    // A triangle that is nearly a line in plan counts as covering nothing. This also avoids
    // dividing by zero, and *h is left unset.
    if (std::fabs(d) < 1e-9) return false;
    const double l1 = ((t.b.x - x) * (t.c.y - y) - (t.c.x - x) * (t.b.y - y)) / d;
    const double l2 = ((t.c.x - x) * (t.a.y - y) - (t.a.x - x) * (t.c.y - y)) / d;
    const double l3 = 1.0 - l1 - l2;
    if (std::min({l1, l2, l3}) < -margin) return false;
    *h = l1 * t.a.z + l2 * t.b.z + l3 * t.c.z;
    return std::min({l1, l2, l3}) > margin;
}

} // namespace

TEST(Rasterise, RightTriangleOnUnitLattice)
{
    OwnedGrid g(makeGrid(11, 11));
    // The corners lie on the plane z = y, so the expected height of a covered node is simply its
    // row number.
    const Point3 p{0, 0, 0}, q{10, 0, 0}, r{0, 10, 10};
    ASSERT_EQ(GBUFFRasteriseTriangle(&p, &q, &r, g), 0);
    EXPECT_FLOAT_EQ(H(g, 0, 10), 10.0f);
    EXPECT_FLOAT_EQ(H(g, 0, 5), 5.0f);
    // The hypotenuse is x + y = 10, so (5, 5) belongs to the triangle while (6, 5), with a sum of
    // 11, does not.
    EXPECT_FLOAT_EQ(H(g, 5, 5), 5.0f); // on the hypotenuse
    EXPECT_FLOAT_EQ(H(g, 3, 4), 4.0f);
    EXPECT_FLOAT_EQ(H(g, 6, 5), 0.0f); // outside
    EXPECT_FLOAT_EQ(H(g, 10, 10), 0.0f);
    expectAllFinite(g);
}

TEST(Rasterise, NodesOnlyRise)
{
    OwnedGrid g(makeGrid(11, 11));
    // A flat triangle at -1 lies below the grid's starting height of 0, so it must change nothing.
    const Point3 p{0, 0, -1}, q{10, 0, -1}, r{0, 10, -1};
    ASSERT_EQ(GBUFFRasteriseTriangle(&p, &q, &r, g), 0);
    for (int n = 0; n < 121; ++n) EXPECT_EQ(g->heights[n], 0.0f);

    const Point3 a{0, 0, 0}, b{10, 0, 0}, c{0, 10, 10};
    ASSERT_EQ(GBUFFRasteriseTriangle(&a, &b, &c, g), 0);
    std::vector<float> before(g->heights, g->heights + 121);
    // Same footprint, 2 higher. The new height replaces the old one and is not added to it: node
    // (0, 5) goes from 5 to 7, not to 12.
    const Point3 a2{0, 0, 2}, b2{10, 0, 2}, c2{0, 10, 12};
    ASSERT_EQ(GBUFFRasteriseTriangle(&a2, &b2, &c2, g), 0);
    for (int i = 0; i <= 10; ++i)
        for (int j = 0; j <= 10 - i; ++j)
            EXPECT_FLOAT_EQ(H(g, i, j), before[GBUFFNodeOffset(g, i, j)] + 2.0f) << i << "," << j;
    EXPECT_FLOAT_EQ(H(g, 6, 5), 0.0f);
}

// A wide triangle is scanned by columns, a tall one by rows; a plane gives the same heights either way.
TEST(Rasterise, ScanDirectionDoesNotChangeInsideHeights)
{
    // Corner heights are taken from this one plane, so the expected height at any covered node
    // needs no interpolation.
    auto plane = [](double x, double y) { return 0.5 * x - 0.25 * y + 3.0; };
    const Tri wide{{0.3, 2.2, plane(0.3, 2.2)}, {9.6, 3.1, plane(9.6, 3.1)}, {4.4, 6.7, plane(4.4, 6.7)}};
    // The corners of the wide triangle with x and y swapped, so the longer extent, 9.3 against
    // 4.5, now runs along y.
    const Tri tall{{2.2, 0.3, plane(2.2, 0.3)}, {3.1, 9.6, plane(3.1, 9.6)}, {6.7, 4.4, plane(6.7, 4.4)}};
    for (const Tri& t : {wide, tall}) {
        // The plane is nowhere below 0.5 on this lattice, so a base of -100 lets every covered
        // node rise and makes untouched nodes easy to tell apart.
        OwnedGrid g(makeGrid(11, 11, 1.0, 0, 0, -100));
        ASSERT_EQ(GBUFFRasteriseTriangle(&t.a, &t.b, &t.c, g), 0);
        int inside = 0;
        for (int i = 0; i < 11; ++i)
            for (int j = 0; j < 11; ++j) {
                double h;
                if (HeightInside(t, i, j, 1e-6, &h)) {
                    ++inside;
                    // With spacing 1 and origin 0, node indices double as coordinates.
                    EXPECT_NEAR(H(g, i, j), plane(i, j), 1e-5) << i << "," << j;
                } else if (!HeightInside(t, i, j, -1e-6, &h)) {
                    EXPECT_EQ(H(g, i, j), -100.0f) << i << "," << j;
                }
            }
        // Keeps the test from passing without having compared any covered nodes.
        EXPECT_GT(inside, 10);
    }
}

TEST(Rasterise, TrianglesOffTheLatticeWriteOnlyTheLattice)
{
    OwnedGrid g(makeGrid(11, 11));
    // The lattice ends at x = 10, so this triangle misses it entirely.
    const Point3 p{20, 0, 5}, q{30, 0, 5}, r{20, 10, 5};
    EXPECT_EQ(GBUFFRasteriseTriangle(&p, &q, &r, g), 0);
    for (int n = 0; n < 121; ++n) EXPECT_EQ(g->heights[n], 0.0f);

    // Partly outside on every side: the covered lattice nodes rise to the flat height.
    const Point3 a{-50, -50, 4}, b{60, -50, 4}, c{5, 80, 4};
    EXPECT_EQ(GBUFFRasteriseTriangle(&a, &b, &c, g), 0);
    // At y = 10 the slanted sides stand near x = -24.6 and x = 34.6, so even the top row is fully
    // covered.
    EXPECT_FLOAT_EQ(H(g, 5, 10), 4.0f);
    EXPECT_FLOAT_EQ(H(g, 0, 0), 4.0f);
    EXPECT_FLOAT_EQ(H(g, 10, 0), 4.0f);
}

TEST(Rasterise, SegmentTriangleRaisesOnlyItsLine)
{
    OwnedGrid g(makeGrid(11, 11));
    // All three corners share y = 5, so the triangle has no area in plan. The third corner is also
    // off the line between the others, which has height 1.8 at x = 4.
    const Point3 p{0, 5, 1}, q{10, 5, 3}, r{4, 5, 9};
    EXPECT_EQ(GBUFFRasteriseTriangle(&p, &q, &r, g), 0);
    for (int i = 0; i < 11; ++i) {
        for (int j = 0; j < 11; ++j) {
            if (j != 5) {
                EXPECT_EQ(H(g, i, j), 0.0f);
            }
        }
    }
    // Heights on row 5 are not pinned down, only required to be finite, since a division by the
    // zero area would show up here.
    expectAllFinite(g);
}

TEST(Rasterise, RejectsNullAndNonFiniteInput)
{
    OwnedGrid g(makeGrid(5, 5));
    const Point3 p{0, 0, 0}, q{4, 0, 0}, r{0, 4, 1};
    const Point3 bad{0, NAN, 1};
    EXPECT_EQ(GBUFFRasteriseTriangle(nullptr, &q, &r, g), -2);
    EXPECT_EQ(GBUFFRasteriseTriangle(&p, &q, &r, nullptr), -2);
    EXPECT_EQ(GBUFFRasteriseTriangle(&p, &q, &bad, g), -2);
    expectAllFinite(g);
}

TEST(Rasterise, ScanTriangleReportsCarrierLineCrossings)
{
    const Point3 a{2, 1, 0}, b{6, 1, 4}, c{2, 5, 8};
    const Point3* tri[3] = {&a, &b, &c};
    // The carrier runs along x = 3 from y = 0 to y = 10, so its parameter is y / 10.
    const Point3 s{3, 0, 0}, e{3, 10, 0};
    double mint, maxt;
    Point3 lo{}, hi{};
    EXPECT_EQ(GBUFFScanTriangle(tri, &s, &e, &mint, &maxt, &lo, &hi), 0);
    // The line enters through a..b at (3, 1), hence 0.1. That is a quarter of the way from a to b,
    // which gives height 1.
    EXPECT_NEAR(mint, 0.1, 1e-12);
    EXPECT_NEAR(maxt, 0.4, 1e-12);
    EXPECT_NEAR(lo.z, 1.0, 1e-12);
    EXPECT_NEAR(hi.y, 4.0, 1e-12);
    EXPECT_NEAR(hi.z, 7.0, 1e-12); // three quarters along b..c
}

// Many random overlapping triangles: the grid holds their upper envelope at every node a triangle clearly covers.
TEST(Rasterise, UpperEnvelopeMatchesDirectEvaluation)
{
    std::mt19937 rng(12345);
    // The lattice spans 0 to 40, so corners may fall up to 3 beyond it and some triangles can hang
    // over the border.
    std::uniform_real_distribution<double> xy(-3.0, 43.0);
    std::uniform_real_distribution<double> z(-5.0, 20.0);
    std::vector<Tri> tris;
    for (int k = 0; k < 60; ++k)
        tris.push_back({{xy(rng), xy(rng), z(rng)}, {xy(rng), xy(rng), z(rng)}, {xy(rng), xy(rng), z(rng)}});
    // The base of -10 is below the lowest corner height of -5, so any triangle covering a node
    // must lift it.
    OwnedGrid g(makeGrid(81, 81, 0.5, 0, 0, -10));
    for (const Tri& t : tris) ASSERT_EQ(GBUFFRasteriseTriangle(&t.a, &t.b, &t.c, g), 0);
    expectAllFinite(g);
    int compared = 0;
    for (int i = 0; i < 81; ++i)
        for (int j = 0; j < 81; ++j) {
            const double x = i * 0.5, y = j * 0.5;
            // Starts at the grid's base, so a node no triangle covers is expected to keep -10.
            double best = -10.0;
            bool ambiguous = false;
            for (const Tri& t : tris) {
                double h;
                if (HeightInside(t, x, y, 1e-7, &h))
                    best = std::max(best, h);
                else if (HeightInside(t, x, y, -1e-7, &h))
                    ambiguous = true; // on an edge within rounding: either answer holds
            }
            if (ambiguous) continue;
            ++compared;
            // The tolerance grows with the height because the grid stores floats: at height 19 it
            // is 0.002.
            EXPECT_NEAR(H(g, i, j), best, 1e-4 * (1.0 + std::fabs(best))) << i << "," << j;
        }
    // The grid has 81 x 81 = 6561 nodes, so at most 560 may go uncompared.
    EXPECT_GT(compared, 6000);
}
