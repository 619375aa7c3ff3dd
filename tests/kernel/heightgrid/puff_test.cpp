// Puff builder: the three profiles over a circle and over a square with a
// hole against the profile formulas, details, refused inputs and regions
// without depth.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#if __has_include(<omp.h>)
#include <omp.h>
#endif

#include "kernel/foundation/run_state.h"
#include "kernel/foundation/status.h"
#include "kernel/heightgrid/node_distance.h"
#include "kernel/heightgrid/puff.h"
#include "kernel/shapes/arc_traces.h"
#include "tests/kernel/kernel_test_support.h"
#include "tests/kernel/step_bar.h"

using namespace kestrova_test;

namespace {

// Profile height at relative depth t with k = H / R and maximum height M.
double Profile(int shape, double t, double k, double M)
{
    switch (shape) {
    case PUFF_SPHERICAL: {
        const double r = (1.0 + k * k) / (2.0 * k);
        return (std::sqrt(r * r - (1.0 - t) * (1.0 - t)) - (r - k)) * M;
    }
    case PUFF_ELLIPSOIDAL: return std::sqrt(1.0 - (1.0 - t) * (1.0 - t)) * k * M;
    default: return (1.0 - (1.0 - t) * (1.0 - t)) * k * M;
    }
}

struct ShapeCase {
    int shape;
    const char* name;
};
const ShapeCase kShapes[] = {
    {PUFF_SPHERICAL, "Spherical"}, {PUFF_ELLIPSOIDAL, "Ellipsoidal"}, {PUFF_PARABOLOIDAL, "Paraboloidal"}};

Trace* Circle(double cx, double cy, double r)
{
    const Point3 c{cx, cy, 0}, x{1, 0, 0}, z{0, 0, 1};
    Trace* t = nullptr;
    EXPECT_EQ(SHAPEMakeCircleTrace(&c, r, &x, &z, &t), KRT_OK);
    return t;
}

} // namespace

// H = 50, R = 25 (k = 2), M = 5: the centre reaches 10; the spherical border sits at (k^2 - 1) / k x M.
TEST(Puff, CircleFollowsEachProfile)
{
    const double k = 2.0, M = 5.0;
    for (const ShapeCase& c : kShapes) {
        SCOPED_TRACE(c.name);
        OwnedGrid g(makeGrid(121, 121, 0.25));
        OwnedList borders({Circle(15, 15, 10)});
        ASSERT_EQ(RELIEFBuildPuff(g, borders.first, nullptr, c.shape, 0, 25.0, 50.0, nullptr, M), KRT_OK);
        expectAllFinite(g);
        EXPECT_NEAR(heightAt(g, 15, 15), k * M, 1e-4);
        EXPECT_NEAR(heightAt(g, 25, 15), Profile(c.shape, 0.0, k, M), 0.05);
        EXPECT_EQ(heightAt(g, 26, 15), 0.0f);
        EXPECT_EQ(heightAt(g, 1, 1), 0.0f);
        // Along a radius, away from the steep foot of the ellipse: the stroked circle lies within 0.01 of the true one.
        for (double rho = 0.0; rho <= 8.0; rho += 0.5) {
            const double t = (10.0 - rho) / 10.0;
            EXPECT_NEAR(heightAt(g, 15 - rho, 15), Profile(c.shape, t, k, M), 0.02) << rho;
            EXPECT_NEAR(heightAt(g, 15, 15 + rho), Profile(c.shape, t, k, M), 0.02) << rho;
        }
    }
}

// Every inside node against the profile of its exact distance to the outer square or the hole.
TEST(Puff, SquareWithHoleFollowsEachProfileEverywhere)
{
    const double k = 0.5, M = 2.0;
    const std::vector<Point3> outer{{5, 5, 0}, {25, 5, 0}, {25, 25, 0}, {5, 25, 0}, {5, 5, 0}};
    const std::vector<Point3> hole{{12, 12, 0}, {18, 12, 0}, {18, 18, 0}, {12, 18, 0}, {12, 12, 0}};
    for (const ShapeCase& c : kShapes) {
        SCOPED_TRACE(c.name);
        OwnedGrid g(makeGrid(121, 121, 0.25, 0, 0, 0, [](int, int) { return 0.0; }));
        OwnedList borders({makePolyline(outer), makePolyline(hole)});
        ASSERT_EQ(RELIEFBuildPuff(g, borders.first, nullptr, c.shape, 0, 20.0, 10.0, nullptr, M), KRT_OK);
        expectAllFinite(g);
        std::vector<double> dist(g->nx * g->ny, -1.0);
        double dmax = 0.0;
        for (int i = 0; i < g->nx; ++i)
            for (int j = 0; j < g->ny; ++j) {
                const Point3 p{i * 0.25, j * 0.25, 0};
                const bool in =
                    p.x >= 5 && p.x <= 25 && p.y >= 5 && p.y <= 25 && !(p.x > 12 && p.x < 18 && p.y > 12 && p.y < 18);
                if (!in) continue;
                double d = 1e300;
                for (size_t s = 0; s + 1 < outer.size(); ++s)
                    d = std::min(
                        {d, segmentDistanceXY(p, outer[s], outer[s + 1]), segmentDistanceXY(p, hole[s], hole[s + 1])});
                dist[GBUFFNodeOffset(g, i, j)] = d;
                dmax = std::max(dmax, d);
            }
        ASSERT_NEAR(dmax, 4.0, 1e-9); // node (9, 9): 4 from the outer square, 4.24 from the hole corner
        int compared = 0;
        for (int n = 0; n < g->nx * g->ny; ++n) {
            if (dist[n] < 0) {
                EXPECT_EQ(g->heights[n], 0.0f) << n;
                continue;
            }
            ++compared;
            EXPECT_NEAR(g->heights[n], Profile(c.shape, dist[n] / dmax, k, M), 1e-5) << n;
        }
        EXPECT_GT(compared, 5000);
        EXPECT_NEAR(heightAt(g, 15, 15), 0.0, 0.0); // the hole keeps its height
    }
}

TEST(Puff, DetailCurveCreasesTheCushion)
{
    OwnedGrid g(makeGrid(121, 121, 0.25));
    OwnedList borders({makeRectangle(5, 5, 25, 25)});
    OwnedList details({makePolyline({{5, 15, 0}, {25, 15, 0}})});
    ASSERT_EQ(RELIEFBuildPuff(g, borders.first, details.first, PUFF_PARABOLOIDAL, 0, 1.0, 1.0, nullptr, 1.0), KRT_OK);
    expectAllFinite(g);
    EXPECT_NEAR(heightAt(g, 15, 15), 0.0, 1e-6);
    EXPECT_NEAR(heightAt(g, 15, 10), 1.0, 1e-5); // deepest: 5 from the border and from the crease
    EXPECT_NEAR(heightAt(g, 15, 20), 1.0, 1e-5);
}

TEST(Puff, UnknownShapeKeepsDistances)
{
    OwnedGrid g(makeGrid(121, 121, 0.25));
    OwnedList borders({makeRectangle(5, 5, 25, 25)});
    ASSERT_EQ(RELIEFBuildPuff(g, borders.first, nullptr, 3, 0, 25.0, 50.0, nullptr, 5.0), KRT_OK);
    EXPECT_NEAR(heightAt(g, 15, 15), 10.0, 1e-5);
    EXPECT_NEAR(heightAt(g, 7, 15), 2.0, 1e-5);
}

TEST(Puff, RefusedInputsLeaveTheGrid)
{
    OwnedGrid g(makeGrid(41, 41, 0.5, 0, 0, 0, [](int, int) { return 3.0; }));
    OwnedList borders({makeRectangle(5, 5, 15, 15)});
    EXPECT_EQ(RELIEFBuildPuff(g, nullptr, nullptr, PUFF_SPHERICAL, 0, 25, 50, nullptr, 5), KRT_ERR_ARG);
    EXPECT_EQ(RELIEFBuildPuff(g, borders.first, nullptr, PUFF_SPHERICAL, 0, 0.0, 50, nullptr, 5), KRT_ERR_ARG);
    EXPECT_EQ(RELIEFBuildPuff(g, borders.first, nullptr, PUFF_SPHERICAL, 0, -1.0, 50, nullptr, 5), KRT_ERR_ARG);
    for (int n = 0; n < 41 * 41; ++n) ASSERT_EQ(g->heights[n], 3.0f);
    // A spherical profile without rise has no arc: -12 once the region holds distances.
    EXPECT_EQ(RELIEFBuildPuff(g, borders.first, nullptr, PUFF_SPHERICAL, 0, 25, 0.0, nullptr, 5), KRT_ERR_COLLINEAR);
    expectAllFinite(g);
    OwnedList open({makePolyline({{5, 5, 0}, {15, 5, 0}, {15, 15, 0}})});
    OwnedGrid fresh(makeGrid(41, 41, 0.5));
    EXPECT_NE(RELIEFBuildPuff(fresh, open.first, nullptr, PUFF_ELLIPSOIDAL, 0, 25, 50, nullptr, 5), KRT_OK);
    for (int n = 0; n < 41 * 41; ++n) ASSERT_EQ(fresh->heights[n], 0.0f);
}

// An abort asked for while a puff runs stops it at its next look at the flag: before a region's passes, or within a
// column of a pass. Each pass is tried with the flag raised before it starts, and the whole puff of a 3001 x 3001
// grid with the abort asked for at its first step of the bar; every one hands back KRT_ERR_ABORTED and the heights as
// the abort found them.
TEST(Puff, AnAbortStopsEachPassAndTheWholePuff)
{
    struct Case {
        const char* name;
        int nodes;                                  // a side of the grid
        int (*run)(GBuff* grid, TraceNode* border); // the pass, the flag raised before it or at its first step
    };
    const Case cases[] = {
        {"distance pass", 201,
         [](GBuff* g, TraceNode* border) {
             double dmax = 0.0;
             return GBUFFNearestDistancesInBox(g, 0, g->nx - 1, 0, g->ny - 1, &border->trace, 1, &dmax);
         }},
        {"spherical profile", 201, [](GBuff* g, TraceNode*) { return RELIEFApplySphericalProfile(g, 50, 25, 1.0, 5); }},
        {"whole puff", 3001,
         [](GBuff* g, TraceNode* border) {
             return RELIEFBuildPuff(g, border, nullptr, PUFF_SPHERICAL, 0, 25.0, 50.0, nullptr, 5.0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The nodes stand for depths of 1 before the passes, so that any pass that ran would change them.
        OwnedGrid g(makeGrid(c.nodes, c.nodes, 30.0 / (c.nodes - 1), 0, 0, 0, [](int, int) { return 1.0; }));
        ASSERT_EQ(GBUFFAllocFlags(g), KRT_OK);
        // Straight sides: the distance pass measures line elements only.
        OwnedList border({makeRectangle(1, 1, 29, 29)});
        StepBar bar(1);
        KRTBeginProgressOperation(bar.Window());
        // The whole puff's abort comes with its first step; a pass alone finds the flag raised.
        if (c.nodes != 3001) KRTRequestAbort();
        const int status = c.run(g, border.first);
        KRTEndProgressOperation();
        EXPECT_EQ(status, KRT_ERR_ABORTED);
        EXPECT_EQ(heightAt(g, 15, 15), 1.0f) << "the centre's node was not reached";
    }
}

// A sliver whose only inside nodes lie on its border has no depth: they end at 0, never NaN.
TEST(Puff, RegionWithoutDepthStaysAtZero)
{
    // On a fresh grid the distances are measured from height 0, so every inside node is 0 from the border.
    OwnedGrid g(makeGrid(21, 21, 1.0));
    OwnedList borders({makePolyline({{10, 9, 0}, {10.2, 10, 0}, {10, 11, 0}, {10, 9, 0}})});
    ASSERT_EQ(RELIEFBuildPuff(g, borders.first, nullptr, PUFF_ELLIPSOIDAL, 0, 25, 50, nullptr, 5), KRT_OK);
    expectAllFinite(g);
    EXPECT_EQ(heightAt(g, 10, 9), 0.0f);
    EXPECT_EQ(heightAt(g, 10, 11), 0.0f);
    ASSERT_NE(g->flags, nullptr);
    EXPECT_FALSE(g->flags[GBUFFNodeOffset(g, 10, 9)] & GBUFF_OUTSIDE); // the region did hold a node
}

TEST(Puff, RegionBetweenTwoRowsOfNodesLeavesTheOthersPuffed)
{
    // A speck or a sliver of a traced picture that crosses no row of nodes holds no node: it is left as it is,
    // while the regions after it are still puffed.
    const double specks[][4] = {{20.2, 20.2, 20.5, 20.5}, {15.0, 20.1, 25.0, 20.4}};
    for (const auto& speck : specks) {
        SCOPED_TRACE(speck[0]);
        OwnedGrid g(makeGrid(31, 31, 1.0));
        OwnedList borders({makeRectangle(speck[0], speck[1], speck[2], speck[3]), makeRectangle(2, 2, 12, 12)});
        ASSERT_EQ(RELIEFBuildPuff(g, borders.first, nullptr, PUFF_PARABOLOIDAL, 0, 1.0, 1.0, nullptr, 1.0), KRT_OK);
        expectAllFinite(g);
        EXPECT_FLOAT_EQ(heightAt(g, 7, 7), 1.0f);
        EXPECT_GT(heightAt(g, 3, 7), 0.0f);
        EXPECT_LT(heightAt(g, 3, 7), 1.0f);
        EXPECT_EQ(heightAt(g, 20, 20), 0.0f);
        EXPECT_EQ(heightAt(g, 20, 21), 0.0f);
    }
}

// The distances the builder keeps (no profile) equal the walk over every element of the curves, on
// nodes of varying height.
TEST(Puff, DistancesEqualTheElementWalk)
{
    const std::vector<Point3> outer{{2, 3, 0},   {14, 1.5, 0},  {28.5, 4, 0}, {27, 16.25, 0},
                                    {29, 28, 0}, {15.5, 27, 0}, {3, 29, 0},   {2, 3, 0}};
    const std::vector<Point3> island{{10, 10, 0}, {14.75, 11, 0}, {12, 15.5, 0}, {10, 10, 0}};
    const std::vector<Point3> detail{{18, 6, 0}, {22, 12.5, 0}, {19.25, 20, 0}};
    auto h = [](int i, int j) { return ((i + j) % 3) * 0.25; };
    OwnedGrid g(makeGrid(121, 121, 0.25, 0, 0, 0, h));
    OwnedList borders({makePolyline(outer), makePolyline(island)});
    OwnedList details({makePolyline(detail)});
    ASSERT_EQ(RELIEFBuildPuff(g, borders.first, details.first, 3, 0, 1.0, 1.0, nullptr, 1.0), KRT_OK);
    std::vector<Trace*> curves{borders.first->trace, borders.first->next->trace, details.first->trace};
    int compared = 0;
    for (int i = 0; i < g->nx; ++i)
        for (int j = 0; j < g->ny; ++j) {
            const int n = GBUFFNodeOffset(g, i, j);
            if (g->flags[n] & GBUFF_OUTSIDE) continue;
            const Point3 p{i * 0.25, j * 0.25, h(i, j)};
            const double best = nearestByWalk(curves, p);
            ++compared;
            ASSERT_EQ(g->heights[n], static_cast<float>(best)) << i << "," << j;
        }
    EXPECT_GT(compared, 8000);
}

// With H = R the arc through (0, 0), (1, 1), (2, 0) is a half circle whose computed radius falls a rounding
// short of 1: the nodes the border passes through (distance 0) must get 0, not NaN.
TEST(Puff, HemisphereWithBorderThroughNodesStaysFinite)
{
    OwnedGrid g(makeGrid(121, 121, 0.25));
    OwnedList borders({makeRectangle(5, 5, 25, 25)});
    ASSERT_EQ(RELIEFBuildPuff(g, borders.first, nullptr, PUFF_SPHERICAL, 0, 25.0, 25.0, nullptr, 5.0), KRT_OK);
    expectAllFinite(g);
    EXPECT_NEAR(heightAt(g, 5, 15), 0.0, 1e-12);
    EXPECT_NEAR(heightAt(g, 25, 25), 0.0, 1e-12);
    EXPECT_NEAR(heightAt(g, 15, 15), 5.0, 1e-5);
    EXPECT_NEAR(heightAt(g, 10, 15), Profile(PUFF_SPHERICAL, 0.5, 1.0, 5.0), 1e-5);
}

namespace {

// A closed polygon of n corners on the ellipse about (cx, cy) with radii rx, ry.
Trace* EllipsePolygon(double cx, double cy, double rx, double ry, int n)
{
    std::vector<TP> corners;
    for (int k = 0; k < n; ++k)
        corners.push_back({cx + rx * std::cos(2 * M_PI * k / n), cy + ry * std::sin(2 * M_PI * k / n), 0});
    return makePolygon(corners);
}

// The shapes of a picture, one region each: its border, then its islands.
std::vector<std::vector<Trace*>> PictureRegions()
{
    std::vector<std::vector<Trace*>> regions;
    // A large ring (a letter O) over most of the grid, large enough that its passes run on several threads.
    regions.push_back({EllipsePolygon(28, 20, 26, 18.5, 96), EllipsePolygon(28, 20, 20, 13, 80)});
    // In its hole: discs of mixed size, a letter-like square with its own hole, the squares of a checkerboard all
    // but touching (squares that touch share the node at their corner, which either may fill).
    regions.push_back({EllipsePolygon(14, 20, 3, 3, 40)});
    regions.push_back({EllipsePolygon(20, 26, 1.5, 1.5, 24)});
    regions.push_back({EllipsePolygon(20, 14, 2.2, 1.7, 30)});
    regions.push_back({makeRectangle(24, 15, 32, 25), makeRectangle(26.05, 17.05, 29.95, 22.95)});
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            if ((r + c) % 2 == 0) regions.push_back({makeSquare(34.02 + 2 * c, 16.02 + 2 * r, 1.86)});
    return regions;
}

double Stepped(int i, int j) { return ((i + j) % 3) * 0.25; }

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

} // namespace

// A picture of many separate shapes (one with a hole holding the others) is puffed region by region over the
// columns each spans: every node gets, bit for bit, what puffing its shape alone gives, at every thread count, and
// nodes outside every shape keep their heights.
TEST(Puff, ManyShapesEachAsAloneAtEveryThreadCount)
{
    constexpr int nx = 561, ny = 401;
    constexpr double cell = 0.1;
    for (const ShapeCase& shape : kShapes) {
        SCOPED_TRACE(shape.name);
        std::vector<float> want(static_cast<size_t>(nx) * ny);
        for (int i = 0; i < nx; ++i)
            for (int j = 0; j < ny; ++j) want[static_cast<size_t>(i) * ny + j] = static_cast<float>(Stepped(i, j));
        int insideNodes = 0;
        for (const std::vector<Trace*>& region : PictureRegions()) {
            OwnedGrid alone(makeGrid(nx, ny, cell, 0, 0, 0, Stepped));
            OwnedList borders(region);
            ASSERT_EQ(RELIEFBuildPuff(alone, borders.first, nullptr, shape.shape, 0, 2.0, 3.0, nullptr, 1.0), KRT_OK);
            for (int n = 0; n < nx * ny; ++n) {
                if (!(alone->flags[n] & GBUFF_OUTSIDE)) {
                    EXPECT_TRUE(SameBits(want[static_cast<size_t>(n)], static_cast<float>(Stepped(n / ny, n % ny))))
                        << "node " << n / ny << "," << n % ny << " lies in two shapes";
                    want[static_cast<size_t>(n)] = alone->heights[n];
                    ++insideNodes;
                }
            }
        }
        ASSERT_GT(insideNodes, 60000);
#if __has_include(<omp.h>)
        const int saved = omp_get_max_threads();
        for (int threads : {1, 2, 3, 8}) {
            omp_set_num_threads(threads);
#else
        for (int threads : {1}) {
#endif
            SCOPED_TRACE(testing::Message() << threads << " threads");
            OwnedGrid all(makeGrid(nx, ny, cell, 0, 0, 0, Stepped));
            OwnedList borders;
            for (const std::vector<Trace*>& region : PictureRegions())
                for (Trace* trace : region) borders.add(trace);
            ASSERT_EQ(RELIEFBuildPuff(all, borders.first, nullptr, shape.shape, 0, 2.0, 3.0, nullptr, 1.0), KRT_OK);
            for (int n = 0; n < nx * ny; ++n)
                ASSERT_TRUE(SameBits(all->heights[n], want[static_cast<size_t>(n)]))
                    << "node " << n / ny << "," << n % ny << ": " << all->heights[n] << " against "
                    << want[static_cast<size_t>(n)];
        }
#if __has_include(<omp.h>)
        omp_set_num_threads(saved);
#endif
    }
}
