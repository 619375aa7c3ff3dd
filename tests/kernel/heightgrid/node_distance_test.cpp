// Nearest distances of a grid's inside nodes: every height and the largest
// distance equal, bit for bit, the walk over every element of the traces, at
// every number of threads; arcs are refused with the grid untouched.

#include "kernel/heightgrid/node_distance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#if __has_include(<omp.h>)
#include <omp.h>
#endif

#include "kernel/foundation/status.h"
#include "kernel/shapes/arc_traces.h"
#include "tests/kernel/heightgrid/thread_scope.h"
#include "tests/kernel/kernel_test_support.h"

using namespace kestrova_test;

namespace {

// Thread counts every scene runs at; one when the build has no OpenMP.
std::vector<int> distanceThreadCounts()
{
#if __has_include(<omp.h>)
    return {1, 2, 3, 8};
#else
    return {1};
#endif
}

bool sameFloatBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A random walk of n points from (x, y), steps up to `step`, heights varying by up to `rise` a step.
Trace* randomPolyline(std::mt19937& rng, double x, double y, int n, double step, double rise)
{
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<TP> points;
    double z = 0.0;
    for (int k = 0; k < n; ++k) {
        points.push_back({x, y, z});
        if (k % 9 == 4) points.push_back({x, y, z}); // an element of no length
        x += u(rng) * step;
        y += u(rng) * step;
        z += u(rng) * rise;
    }
    return makeTrace(points);
}

struct DistanceScene {
    const char* name;
    int nx, ny;
    double cell, x0, y0;
    std::function<double(int, int)> height; // the nodes' heights before the pass
    std::function<bool(int, int)> inside;   // which nodes lie inside
    std::function<void(std::mt19937&, OwnedList&)> curves;
};

// A fresh copy of the scene's grid, its nodes outside where the scene says.
GBuff* sceneGrid(const DistanceScene& s)
{
    GBuff* grid = makeGrid(s.nx, s.ny, s.cell, s.x0, s.y0, 0.0, s.height);
    for (int i = 0; i < s.nx; ++i)
        for (int j = 0; j < s.ny; ++j)
            if (!s.inside(i, j)) grid->flags[GBUFFNodeOffset(grid, i, j)] |= GBUFF_OUTSIDE;
    return grid;
}

// Runs the pass on a fresh copy of the scene's grid at every thread count and compares with the walk.
void expectWalkDistances(const DistanceScene& s)
{
    SCOPED_TRACE(s.name);
    std::mt19937 rng(41);
    OwnedList list;
    s.curves(rng, list);
    const std::vector<Trace*> traces = tracesOf(list.first);
    OwnedGrid reference(makeGrid(s.nx, s.ny, s.cell, s.x0, s.y0, 0.0, s.height));
    std::vector<float> want(reference->nnodes);
    std::vector<double> walked(reference->nnodes, 0.0); // the walk's distance of each inside node
    double wantMax = 0.0;
    int inside = 0;
    for (int i = 0; i < s.nx; ++i)
        for (int j = 0; j < s.ny; ++j) {
            const int n = GBUFFNodeOffset(reference, i, j);
            want[n] = reference->heights[n];
            if (!s.inside(i, j)) continue;
            ++inside;
            const Point3 p{reference->range[0] + i * reference->dx, reference->range[2] + j * reference->dy,
                           reference->heights[n]};
            const double d = traces.empty() ? 1e10 : std::min(1e10, nearestByWalk(traces, p));
            want[n] = static_cast<float>(d);
            walked[n] = d;
            if (d > wantMax) wantMax = d;
        }
    ASSERT_GT(inside, 0);
    ThreadScope scope;
    for (int threads : distanceThreadCounts()) {
        SCOPED_TRACE(::testing::Message() << threads << " threads");
        useThreads(threads);
        OwnedGrid grid(sceneGrid(s));
        double dmax = -1.0;
        ASSERT_EQ(GBUFFNearestDistances(grid, traces.data(), static_cast<int>(traces.size()), &dmax), KRT_OK);
        EXPECT_EQ(dmax, wantMax);
        for (int n = 0; n < s.nx * s.ny; ++n)
            ASSERT_TRUE(sameFloatBits(grid->heights[n], want[n]))
                << "node " << n << ": " << grid->heights[n] << " against " << want[n];
    }
    // A box of the grid: its inside nodes get the walk's distances, the largest is theirs, every other node keeps
    // its height. Its tiles are laid from its own corner, not the grid's.
    const int first = s.nx / 5, last = 3 * s.nx / 4, low = s.ny / 4 + 3, high = s.ny - 2;
    double boxMax = 0.0;
    std::vector<float> boxWant(want.size());
    for (int i = 0; i < s.nx; ++i)
        for (int j = 0; j < s.ny; ++j) {
            const int n = GBUFFNodeOffset(reference, i, j);
            const bool measured = i >= first && i <= last && j >= low && j <= high && s.inside(i, j);
            boxWant[n] = measured ? want[n] : reference->heights[n];
            if (measured && walked[n] > boxMax) boxMax = walked[n];
        }
    for (int threads : distanceThreadCounts()) {
        SCOPED_TRACE(::testing::Message() << "box, " << threads << " threads");
        useThreads(threads);
        OwnedGrid grid(sceneGrid(s));
        double dmax = -1.0;
        ASSERT_EQ(GBUFFNearestDistancesInBox(grid, first, last, low, high, traces.data(),
                                             static_cast<int>(traces.size()), &dmax),
                  KRT_OK);
        EXPECT_EQ(dmax, boxMax);
        for (int n = 0; n < s.nx * s.ny; ++n)
            ASSERT_TRUE(sameFloatBits(grid->heights[n], boxWant[n]))
                << "node " << n << ": " << grid->heights[n] << " against " << boxWant[n];
    }
}

bool everywhere(int, int) { return true; }
double level(int, int) { return 0.0; }

} // namespace

// Scenes that lead the tiles through their cases: heights that differ from node to node, curves in space and flat
// ones, elements of no length, coordinates far from the origin, nodes on the curves and nodes where two elements
// tie, many nodes at the largest distance, heights that are not numbers, elements beyond the fast measure's reach,
// no element at all.
TEST(NearestDistances, EqualTheElementWalkAtEveryThreadCount)
{
    const double nan = std::nan("");
    const DistanceScene scenes[] = {
        {"curves in space over varying heights", 90, 80, 0.5, -3.0, 2.0,
         [](int i, int j) { return std::sin(i * 0.3) * 2.0 + 0.25 * (j % 5); },
         [](int i, int j) { return (i * 7 + j * 3) % 11 != 0; },
         [](std::mt19937& rng, OwnedList& list) {
             for (int k = 0; k < 4; ++k) list.add(randomPolyline(rng, 5.0 + 8 * k, 20.0, 60, 3.0, 0.8));
         }},
        {"flat curves over a level grid, a wide grid", 200, 140, 1.0, 0.0, 0.0, level,
         [](int i, int j) { return (i - 100) * (i - 100) + (j - 70) * (j - 70) < 65 * 65; },
         [](std::mt19937& rng, OwnedList& list) {
             std::vector<TP> ring; // a stroked circle
             for (int m = 0; m < 300; ++m)
                 ring.push_back(
                     {100.0 + 66.0 * std::cos(m * M_PI / 150), 70.0 + 66.0 * std::sin(m * M_PI / 150), 0.75});
             list.add(makePolygon(ring));
             std::uniform_real_distribution<double> u(-1.0, 1.0);
             for (int k = 0; k < 3; ++k) {
                 std::vector<TP> flat;
                 for (int m = 0; m < 30; ++m) flat.push_back({80.0 + 15 * k + 10 * u(rng), 40.0 + m * 2.0, 0.75});
                 list.add(makeTrace(flat));
             }
         }},
        {"far from the origin", 70, 70, 0.25, 1e6, -2e6, level, everywhere,
         [](std::mt19937& rng, OwnedList& list) {
             list.add(randomPolyline(rng, 1e6 + 8.0, -2e6 + 8.0, 80, 2.0, 0.0));
         }},
        {"a long rectangle: nodes on its sides, ties in its corners, a ridge of largest distances", 160, 40, 0.5, 0.0,
         0.0, level, [](int i, int j) { return i >= 4 && i <= 150 && j >= 6 && j <= 30; },
         [](std::mt19937&, OwnedList& list) { list.add(makeRectangle(2.0, 3.0, 75.0, 15.0)); }},
        {"heights that are not numbers, elements beyond reach", 60, 60, 1.0, 0.0, 0.0,
         [nan](int i, int j) { return (i * j) % 97 == 5 ? nan : (i + j == 50 ? INFINITY : 0.5); }, everywhere,
         [nan](std::mt19937& rng, OwnedList& list) {
             list.add(randomPolyline(rng, 30.0, 30.0, 40, 4.0, 0.3));
             list.add(makePolyline({{10, 10, 0}, {1e120, 10, 0}}));
             list.add(makePolyline({{40, 5, 0}, {nan, 7, 0}, {45, 50, INFINITY}}));
         }},
        {"no element", 20, 20, 1.0, 0.0, 0.0, level, everywhere,
         [](std::mt19937&, OwnedList& list) {
             list.add(makePolyline({{3, 3, 0}}));
         }},
    };
    for (const DistanceScene& s : scenes) expectWalkDistances(s);
}

// Rows at odd multiples of 2^-24 above 1: every distance from the x axis lies halfway between two floats, where
// only the exact measure can tell which way the walk's distance rounds.
TEST(NearestDistances, DistancesHalfwayBetweenFloatsRoundAsTheWalkRounds)
{
    OwnedList list({makePolyline({{-100, 0, 0}, {100, 0, 0}}), makePolyline({{-50, 3, 0}, {60, 2.5, 0}})});
    const std::vector<Trace*> traces = tracesOf(list.first);
    OwnedGrid grid(makeGrid(11, 40, 0x1p-20, -5.0, 1.0 + 0x1p-24));
    double dmax = 0.0;
    ASSERT_EQ(GBUFFNearestDistances(grid, traces.data(), 2, &dmax), KRT_OK);
    double wantMax = 0.0;
    for (int i = 0; i < 11; ++i)
        for (int j = 0; j < 40; ++j) {
            const Point3 p{grid->range[0] + i * grid->dx, grid->range[2] + j * grid->dy, 0.0};
            const double d = nearestByWalk(traces, p);
            wantMax = std::max(wantMax, d);
            EXPECT_TRUE(sameFloatBits(grid->heights[GBUFFNodeOffset(grid, i, j)], static_cast<float>(d))) << i << "," << j;
        }
    EXPECT_EQ(dmax, wantMax);
}

TEST(NearestDistances, ArcsAndMissingArgumentsAreRefusedWithTheGridUntouched)
{
    OwnedGrid grid(makeGrid(20, 20, 1.0, 0, 0, 0, [](int i, int j) { return i + 0.5 * j; }));
    const Point3 c{10, 10, 0}, x{1, 0, 0}, z{0, 0, 1};
    Trace* circle = nullptr;
    ASSERT_EQ(SHAPEMakeCircleTrace(&c, 5, &x, &z, &circle), KRT_OK);
    OwnedList list({makePolyline({{0, 0, 0}, {5, 5, 0}}), circle});
    const std::vector<Trace*> traces = tracesOf(list.first);
    double dmax = -1.0;
    EXPECT_EQ(GBUFFNearestDistances(grid, traces.data(), 2, &dmax), KRT_ERR_ARG);
    EXPECT_EQ(GBUFFNearestDistances(nullptr, traces.data(), 1, &dmax), KRT_ERR_ARG);
    EXPECT_EQ(GBUFFNearestDistances(grid, nullptr, 1, &dmax), KRT_ERR_ARG);
    EXPECT_EQ(GBUFFNearestDistances(grid, traces.data(), 1, nullptr), KRT_ERR_ARG);
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 20; ++j) ASSERT_EQ(grid->heights[GBUFFNodeOffset(grid, i, j)], float(i + 0.5 * j));
}
