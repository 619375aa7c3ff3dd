// Tile raster: random triangles of every awkward kind (corners on node lines,
// axis-parallel and sliver edges, points, triangles larger than the grid or
// beside it) over grids that already carry heights give, bit for bit, the
// heights of the same triangles written one by one, at every thread count;
// an abort or a restore puts back the heights the grid had, plateau and all.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#if __has_include(<omp.h>)
#include <omp.h>
#endif

#include "kernel/foundation/run_state.h"
#include "kernel/foundation/status.h"
#include "kernel/heightgrid/rasterise.h"
#include "kernel/heightgrid/region_fill.h"
#include "kernel/heightgrid/sweep.h"
#include "platform/win32/large_block.h"
#include "tests/kernel/heightgrid/thread_scope.h"
#include "tests/kernel/kernel_test_support.h"

using namespace kestrova_test;

namespace {

std::vector<int> tileThreadCounts()
{
#if __has_include(<omp.h>)
    return {1, 3, 8};
#else
    return {1};
#endif
}

// Clears the abort flag and the running state however a test ends.
struct RunScope {
    RunScope() { KRTBeginOperation(); }
    ~RunScope() { KRTEndOperation(); }
};

bool sameGridBits(const GBuff* a, const GBuff* b)
{
    return std::memcmp(a->heights, b->heights, sizeof(float) * a->nx * a->ny) == 0;
}

// The first node whose bits differ, as text, for the failure message.
std::string firstDifference(const GBuff* a, const GBuff* b)
{
    for (int n = 0; n < a->nx * a->ny; ++n)
        if (std::memcmp(&a->heights[n], &b->heights[n], sizeof(float)) != 0)
            return "node " + std::to_string(n / a->ny) + "," + std::to_string(n % a->ny) + ": " +
                   std::to_string(a->heights[n]) + " against " + std::to_string(b->heights[n]);
    return "none";
}

struct SceneTri {
    Point3 a, b, c;
};

// Triangles of many kinds over a grid of nx x ny nodes at spacing `cell` from (x0, y0).
std::vector<SceneTri> randomTriangles(unsigned seed, int count, int nx, int ny, double cell, double x0, double y0)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    const double w = (nx - 1) * cell, h = (ny - 1) * cell;
    auto point = [&](int kind) {
        Point3 p{x0 - 0.1 * w + 1.2 * w * u(rng), y0 - 0.1 * h + 1.2 * h * u(rng), -1.0 + 3.0 * u(rng)};
        if (kind == 1) { // on a node column and a node row
            p.x = x0 + cell * std::round((p.x - x0) / cell);
            p.y = y0 + cell * std::round((p.y - y0) / cell);
        } else if (kind == 2) { // half way between nodes
            p.x = x0 + cell * (std::floor((p.x - x0) / cell) + 0.5);
        }
        return p;
    };
    std::vector<SceneTri> tris;
    for (int k = 0; k < count; ++k) {
        const int kind = k % 7;
        SceneTri t{point(kind % 3), point(kind % 3), point(kind % 3)};
        if (kind == 3) t.b.x = t.a.x;                      // an edge along a node column
        if (kind == 4) t.c = {t.a.x + 1e-9, t.a.y, t.c.z}; // a sliver
        if (kind == 5) t.b = t.c = t.a;                    // a point
        if (kind == 6) {                                   // larger than the grid
            t.a = {x0 - w, y0 - h, 0.5};
            t.b = {x0 + 2 * w, y0 + 0.3 * h, 1.5 * u(rng)};
            t.c = {x0 + 0.2 * w, y0 + 2 * h, 1.0};
            if (k % 14 != 6) continue;
        }
        tris.push_back(t);
    }
    return tris;
}

struct TileScene {
    const char* name;
    int nx, ny;
    double cell, x0, y0;
    int triangles;
    double nanEvery; // every so many nodes starts NaN (0: none)
};

const TileScene kScenes[] = {
    {"several tiles, partial last ones", 71, 53, 0.5, -3.25, 1.5, 3000, 0},
    {"one tile", 12, 9, 1.0, 0.0, 0.0, 300, 0},
    {"one node row", 40, 1, 0.25, 0.0, 0.0, 400, 0},
    {"one node column", 1, 33, 0.25, 2.0, 0.0, 400, 0},
    {"NaN nodes", 48, 48, 0.1, 0.0, 0.0, 1500, 7},
};

GBuff* startSceneGrid(const TileScene& s)
{
    return makeGrid(s.nx, s.ny, s.cell, s.x0, s.y0, 0.0, [&s](int i, int j) {
        if (s.nanEvery > 0 && (i * s.ny + j) % static_cast<int>(s.nanEvery) == 3) return std::nan("");
        return 0.25 * ((i * 5 + j * 3) % 9) - 0.5;
    });
}

} // namespace

TEST(TileRaster, GivesTheHeightsOfTrianglesWrittenOneByOne)
{
    ThreadScope scope;
    RunScope run;
    for (const TileScene& s : kScenes) {
        SCOPED_TRACE(s.name);
        const std::vector<SceneTri> tris = randomTriangles(7u + s.nx, s.triangles, s.nx, s.ny, s.cell, s.x0, s.y0);
        OwnedGrid single(startSceneGrid(s));
        for (const SceneTri& t : tris) ASSERT_EQ(GBUFFRasteriseTriangle(&t.a, &t.b, &t.c, single), KRT_OK);
        OwnedGrid before(startSceneGrid(s));
        ASSERT_FALSE(sameGridBits(single, before)) << "the triangles raised nothing";
        for (int threads : tileThreadCounts()) {
            useThreads(threads);
            OwnedGrid g(startSceneGrid(s));
            GBuffTileRaster* raster = nullptr;
            ASSERT_EQ(GBUFFTileRasterCreate(g, &raster), KRT_OK);
            int status = KRT_OK;
            for (size_t k = 0; k < tris.size() && status == KRT_OK; ++k) {
                status = GBUFFTileRasterAdd(raster, &tris[k].a, &tris[k].b, &tris[k].c);
                // Flushes in between: later triangles meet tile minima raised by earlier ones.
                if (status == KRT_OK && k % 1000 == 999) status = GBUFFTileRasterFlush(raster);
            }
            if (status == KRT_OK) status = GBUFFTileRasterFlush(raster);
            GBUFFTileRasterFree(&raster);
            ASSERT_EQ(status, KRT_OK);
            EXPECT_TRUE(sameGridBits(g, single)) << threads << " threads, " << firstDifference(g, single);
        }
    }
}

namespace {

// Inside the block about three nodes of four, the rest outside, as a fill leaves them.
void markBlock(GBuff* g, const GBuffNodeBox& b)
{
    for (int n = 0; n < g->nx * g->ny; ++n) {
        const int i = n / g->ny, j = n % g->ny;
        const bool in = i >= b.first && i <= b.last && j >= b.low && j <= b.high && (i * 7 + j * 3) % 4 != 0;
        g->flags[n] = in ? 0u : static_cast<uint32_t>(GBUFF_OUTSIDE);
    }
}

// Triangles with plateaus among them: plateau p, at levels[p] over blocks[p], follows the first after[p] triangles.
struct PlateauPlan {
    std::vector<SceneTri> tris;
    std::vector<size_t> after;
    std::vector<float> levels;
    std::vector<GBuffNodeBox> blocks;

    // The plateau that follows triangle k, else -1.
    int plateauAfter(size_t k) const
    {
        for (size_t p = 0; p < after.size(); ++p)
            if (k + 1 == after[p]) return static_cast<int>(p);
        return -1;
    }
};

// The scene's grid, with flag words, after every triangle and plateau of the plan written in turn; null when a write
// fails.
GBuff* writtenInTurn(const TileScene& s, const PlateauPlan& plan)
{
    GBuff* g = startSceneGrid(s);
    bool ok = GBUFFAllocFlags(g) == KRT_OK;
    for (size_t k = 0; ok && k < plan.tris.size(); ++k) {
        const SceneTri& t = plan.tris[k];
        ok = GBUFFRasteriseTriangle(&t.a, &t.b, &t.c, g) == KRT_OK;
        const int p = plan.plateauAfter(k);
        if (p < 0) continue;
        markBlock(g, plan.blocks[p]);
        for (int n = 0; n < s.nx * s.ny; ++n)
            if (!(g->flags[n] & GBUFF_OUTSIDE)) g->heights[n] = plan.levels[p];
    }
    if (!ok) GBUFFFree(&g);
    return g;
}

// The plan's triangles through a tile raster over g (with flag words), each plateau's block marked and the plateau
// written after its triangle; before(raster, p) runs first (a status other than KRT_OK stops the run) and after(p)
// once it is asked for. The run's status.
int rasterisePlan(GBuff* g, const PlateauPlan& plan, const std::function<int(GBuffTileRaster*, int)>& before,
                  const std::function<void(int)>& after)
{
    GBuffTileRaster* raster = nullptr;
    int status = GBUFFTileRasterCreate(g, &raster);
    for (size_t k = 0; k < plan.tris.size() && status == KRT_OK; ++k) {
        const SceneTri& t = plan.tris[k];
        status = GBUFFTileRasterAdd(raster, &t.a, &t.b, &t.c);
        const int p = plan.plateauAfter(k);
        if (status != KRT_OK || p < 0 || (status = before(raster, p)) != KRT_OK) continue;
        markBlock(g, plan.blocks[p]);
        const GBuffNodeBox& b = plan.blocks[p];
        status = GBUFFTileRasterFlattenBlock(raster, plan.levels[p], b.first, b.last, b.low, b.high);
        after(p);
    }
    if (status == KRT_OK) status = GBUFFTileRasterFlush(raster);
    GBUFFTileRasterFree(&raster);
    return status;
}

} // namespace

// Plateaus written between gathered triangles, without a flush: the triangles gathered before a plateau leave its
// nodes alone, those gathered after raise them, as when every triangle and plateau is written in turn. The plateaus'
// blocks overlap, so that a node is overwritten twice with triangles gathered between, and reach the grid's edges.
TEST(TileRaster, PlateausAmongGatheredTrianglesGiveTheHeightsOfWritesInTurn)
{
    ThreadScope scope;
    RunScope run;
    for (const TileScene& s : kScenes) {
        SCOPED_TRACE(s.name);
        PlateauPlan plan;
        plan.tris = randomTriangles(31u + s.ny, s.triangles, s.nx, s.ny, s.cell, s.x0, s.y0);
        plan.levels = {0.3f, 1.1f, -0.2f, 0.7f};
        // Plateau k follows triangle tris.size() * (k + 1) / 5 over a block of about half the grid each way.
        std::mt19937 rng(5u + s.nx);
        for (int k = 0; k < 4; ++k) {
            std::uniform_int_distribution<int> ui(0, s.nx - 1), uj(0, s.ny - 1);
            const int i0 = k == 0 ? 0 : ui(rng) / 2, j0 = k == 1 ? 0 : uj(rng) / 2;
            plan.blocks.push_back({i0, k == 2 ? s.nx - 1 : std::min(s.nx - 1, i0 + s.nx / 2), j0,
                                   k == 3 ? s.ny - 1 : std::min(s.ny - 1, j0 + s.ny / 2)});
            plan.after.push_back(plan.tris.size() * (k + 1) / 5);
        }
        OwnedGrid inTurn(writtenInTurn(s, plan));
        ASSERT_NE(inTurn.grid, nullptr);
        for (int threads : tileThreadCounts()) {
            useThreads(threads);
            OwnedGrid g(startSceneGrid(s));
            ASSERT_EQ(GBUFFAllocFlags(g), KRT_OK);
            // A flush before the third plateau: it finds nothing gathered, over nodes the second one stamped.
            const auto flushBeforeThird = [](GBuffTileRaster* raster, int p) {
                return p == 2 ? GBUFFTileRasterFlush(raster) : KRT_OK;
            };
            ASSERT_EQ(rasterisePlan(g, plan, flushBeforeThird, [](int) {}), KRT_OK);
            EXPECT_TRUE(sameGridBits(g, inTurn)) << threads << " threads, " << firstDifference(g, inTurn);
        }
    }
}

// Small triangles over the scene's grid, many more than one batch holds.
std::vector<SceneTri> smallTriangles(unsigned seed, int count, const TileScene& s)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<SceneTri> tris;
    for (int k = 0; k < count; ++k) {
        const double cx = s.x0 + (s.nx - 1) * s.cell * u(rng), cy = s.y0 + (s.ny - 1) * s.cell * u(rng);
        const auto corner = [&] {
            return Point3{cx + 3.0 * s.cell * (u(rng) - 0.5), cy + 3.0 * s.cell * (u(rng) - 0.5), -1.0 + 3.0 * u(rng)};
        };
        tris.push_back({corner(), corner(), corner()});
    }
    return tris;
}

// On more cores than one, a full batch is written beside the caller while the next is gathered, and a plateau asked
// for meanwhile is written once that batch is done, with the flags the caller had when it asked: here they change
// right after each plateau. Plateaus before the first full batch, while a batch is written and twice while the same
// one is, over overlapping blocks: the heights of every triangle and plateau written in turn.
TEST(TileRaster, PlateausWhileAFullBatchIsWrittenGiveTheHeightsOfWritesInTurn)
{
    ThreadScope scope;
    RunScope run;
    const TileScene& s = kScenes[0];
    // The first full batch is handed on at 65 536, the next at 131 072.
    const PlateauPlan plan{smallTriangles(404u, 150000, s),
                           {30000, 70000, 100000, 140000},
                           {0.4f, 1.3f, -0.1f, 0.9f},
                           {{0, 40, 5, 30}, {20, 70, 0, 40}, {10, 50, 20, 52}, {30, 60, 10, 45}}};
    OwnedGrid inTurn(writtenInTurn(s, plan));
    ASSERT_NE(inTurn.grid, nullptr);
    for (int threads : tileThreadCounts()) {
        useThreads(threads);
        OwnedGrid g(startSceneGrid(s));
        ASSERT_EQ(GBUFFAllocFlags(g), KRT_OK);
        const auto nothing = [](GBuffTileRaster*, int) { return static_cast<int>(KRT_OK); };
        // The flags change after each plateau, as the next region's fill changes them.
        const auto markNext = [&](int p) { markBlock(g, plan.blocks[(p + 1) % 4]); };
        ASSERT_EQ(rasterisePlan(g, plan, nothing, markNext), KRT_OK);
        EXPECT_TRUE(sameGridBits(g, inTurn)) << threads << " threads, " << firstDifference(g, inTurn);
    }
}

// An abort asked for while a full batch is written beside the caller is seen by the next hand-on or flush at the
// latest, and a restore then gives back the grid as it was, whether or not the batch being written saw it.
TEST(TileRaster, AnAbortWhileAFullBatchIsWrittenEndsInTheGridAsItWas)
{
    ThreadScope scope;
    RunScope run;
    const TileScene& s = kScenes[0];
    const std::vector<SceneTri> tris = smallTriangles(405u, 140000, s);
    OwnedGrid before(startSceneGrid(s));
    for (int threads : tileThreadCounts()) {
        useThreads(threads);
        SCOPED_TRACE(testing::Message() << threads << " threads");
        OwnedGrid g(startSceneGrid(s));
        GBuffTileRaster* raster = nullptr;
        ASSERT_EQ(GBUFFTileRasterCreate(g, &raster), KRT_OK);
        int status = KRT_OK;
        for (size_t k = 0; k < tris.size() && status == KRT_OK; ++k) {
            status = GBUFFTileRasterAdd(raster, &tris[k].a, &tris[k].b, &tris[k].c);
            // A first batch written, so that the restore has something to undo; the next full one is handed on at
            // 95 536, and the abort comes while it may still be written.
            if (status == KRT_OK && k == 30000) status = GBUFFTileRasterFlush(raster);
            if (k == 30000) {
                EXPECT_FALSE(sameGridBits(g, before)) << "the first batch wrote nothing";
            }
            if (k == 100000) KRTRequestAbort();
        }
        if (status == KRT_OK) status = GBUFFTileRasterFlush(raster);
        EXPECT_EQ(status, KRT_ERR_ABORTED);
        EXPECT_EQ(GBUFFTileRasterRestore(raster), KRT_OK);
        GBUFFTileRasterFree(&raster);
        KRTResetRunState();
        EXPECT_TRUE(sameGridBits(g, before)) << firstDifference(g, before);
    }
}

// A raster's backup and plateau stamps are as large as its grid and come back to the process's kept blocks when it
// is freed. The next raster on a grid as large gets them again: they must hold nothing of the first one's (stale
// stamps would make its triangles leave nodes alone; a stale backup would be restored).
TEST(TileRaster, BlocksKeptFromAnEarlierRasterHoldNothingOfIt)
{
    ThreadScope scope;
    RunScope run;
    constexpr int kSide = 1030; // more than 4 MB of heights: blocks the process keeps
    const auto start = [](int, int) { return 0.5; };
    // Every grid is made first, so that the blocks the first raster leaves go to the second raster alone.
    OwnedGrid first(makeGrid(kSide, kSide, 1.0, 0.0, 0.0, 0.0, start));
    OwnedGrid before(makeGrid(kSide, kSide, 1.0, 0.0, 0.0, 0.0, start));
    OwnedGrid expected(makeGrid(kSide, kSide, 1.0, 0.0, 0.0, 0.0, start));
    OwnedGrid second(makeGrid(kSide, kSide, 1.0, 0.0, 0.0, 0.0, start));
    ASSERT_EQ(GBUFFAllocFlags(first), KRT_OK); // every node inside
    ASSERT_EQ(GBUFFAllocFlags(second), KRT_OK);
    GBuffTileRaster* raster = nullptr;
    ASSERT_EQ(GBUFFTileRasterCreate(first, &raster), KRT_OK);
    const Point3 a{3, 3, 9}, b{40, 5, 9}, c{6, 50, 9};
    for (int k = 0; k < 3; ++k) {
        ASSERT_EQ(GBUFFTileRasterAdd(raster, &a, &b, &c), KRT_OK);
        ASSERT_EQ(GBUFFTileRasterFlattenBlock(raster, 1.0f + k, 0, kSide - 1, 0, kSide - 1), KRT_OK);
    }
    ASSERT_EQ(GBUFFTileRasterFlush(raster), KRT_OK);
    GBUFFTileRasterFree(&raster);
    // The two blocks are the last kept, so they are kept whatever earlier tests left.
    ASSERT_GE(LargeBlockKeptBytes(), 2 * sizeof(float) * kSide * kSide)
        << "the blocks were not kept: the case below tests nothing";

    // A large flat triangle gathered, then a plateau in one corner, then the flush.
    const Point3 p{100, 100, 2}, q{900, 150, 2}, r{300, 1000, 2};
    const GBuffNodeBox corner{0, 9, 0, 9};
    for (int n = 0; n < second->nx * second->ny; ++n) {
        const int i = n / second->ny, j = n % second->ny;
        const bool in = i >= corner.first && i <= corner.last && j >= corner.low && j <= corner.high;
        second->flags[n] = in ? 0u : static_cast<uint32_t>(GBUFF_OUTSIDE);
    }
    ASSERT_EQ(GBUFFRasteriseTriangle(&p, &q, &r, expected), KRT_OK);
    for (int i = corner.first; i <= corner.last; ++i)
        for (int j = corner.low; j <= corner.high; ++j) expected->heights[GBUFFNodeOffset(expected, i, j)] = 0.25f;
    ASSERT_EQ(GBUFFTileRasterCreate(second, &raster), KRT_OK);
    ASSERT_EQ(GBUFFTileRasterAdd(raster, &p, &q, &r), KRT_OK);
    ASSERT_EQ(GBUFFTileRasterFlattenBlock(raster, 0.25f, corner.first, corner.last, corner.low, corner.high), KRT_OK);
    ASSERT_EQ(GBUFFTileRasterFlush(raster), KRT_OK);
    EXPECT_TRUE(sameGridBits(second, expected)) << firstDifference(second, expected);
    ASSERT_EQ(GBUFFTileRasterRestore(raster), KRT_OK);
    GBUFFTileRasterFree(&raster);
    EXPECT_TRUE(sameGridBits(second, before)) << firstDifference(second, before);
}

// Rasters alive at once each gather and bin their own triangles, though a freed raster leaves its working arrays
// to the next one made; a raster made after both, on a smaller grid with fewer triangles, gets arrays filled for a
// larger one and must read none of what they held.
TEST(TileRaster, RastersAtOnceGatherApartAndLeaveTheirArraysToTheNext)
{
    ThreadScope scope;
    RunScope run;
    const TileScene scenes[3] = {kScenes[0], kScenes[4], kScenes[1]};
    std::vector<SceneTri> tris[3];
    OwnedGrid expected[3] = {OwnedGrid(startSceneGrid(scenes[0])), OwnedGrid(startSceneGrid(scenes[1])),
                             OwnedGrid(startSceneGrid(scenes[2]))};
    for (int n = 0; n < 3; ++n) {
        const TileScene& s = scenes[n];
        tris[n] = randomTriangles(31u + n, n < 2 ? 5000 : 300, s.nx, s.ny, s.cell, s.x0, s.y0);
        for (const SceneTri& t : tris[n]) ASSERT_EQ(GBUFFRasteriseTriangle(&t.a, &t.b, &t.c, expected[n]), KRT_OK);
    }
    // Adds the scene's triangle k, with a flush after every 2000 (the batch grows past its first size before).
    const auto add = [&](GBuffTileRaster* raster, int n, size_t k) -> int {
        if (k >= tris[n].size()) return KRT_OK;
        const int status = GBUFFTileRasterAdd(raster, &tris[n][k].a, &tris[n][k].b, &tris[n][k].c);
        return status == KRT_OK && k % 2000 == 1999 ? GBUFFTileRasterFlush(raster) : status;
    };
    for (int threads : tileThreadCounts()) {
        useThreads(threads);
        SCOPED_TRACE(testing::Message() << threads << " threads");
        OwnedGrid g[3] = {OwnedGrid(startSceneGrid(scenes[0])), OwnedGrid(startSceneGrid(scenes[1])),
                          OwnedGrid(startSceneGrid(scenes[2]))};
        GBuffTileRaster* raster[3] = {};
        ASSERT_EQ(GBUFFTileRasterCreate(g[0], &raster[0]), KRT_OK);
        ASSERT_EQ(GBUFFTileRasterCreate(g[1], &raster[1]), KRT_OK);
        for (size_t k = 0; k < tris[0].size() || k < tris[1].size(); ++k) {
            ASSERT_EQ(add(raster[0], 0, k), KRT_OK);
            ASSERT_EQ(add(raster[1], 1, k), KRT_OK);
        }
        ASSERT_EQ(GBUFFTileRasterFlush(raster[1]), KRT_OK);
        GBUFFTileRasterFree(&raster[1]);
        ASSERT_EQ(GBUFFTileRasterFlush(raster[0]), KRT_OK);
        GBUFFTileRasterFree(&raster[0]);
        ASSERT_EQ(GBUFFTileRasterCreate(g[2], &raster[2]), KRT_OK);
        for (size_t k = 0; k < tris[2].size(); ++k) ASSERT_EQ(add(raster[2], 2, k), KRT_OK);
        ASSERT_EQ(GBUFFTileRasterFlush(raster[2]), KRT_OK);
        GBUFFTileRasterFree(&raster[2]);
        for (int n = 0; n < 3; ++n)
            EXPECT_TRUE(sameGridBits(g[n], expected[n]))
                << scenes[n].name << ", " << firstDifference(g[n], expected[n]);
    }
}

TEST(TileRaster, RefusesWhatOneTriangleRefuses)
{
    OwnedGrid g(makeGrid(20, 20, 1.0));
    GBuffTileRaster* raster = nullptr;
    EXPECT_EQ(GBUFFTileRasterCreate(nullptr, &raster), KRT_ERR_ARG);
    ASSERT_EQ(GBUFFTileRasterCreate(g, &raster), KRT_OK);
    const Point3 p{1, 1, 1}, q{5, 1, 1}, bad{std::nan(""), 2, 1};
    EXPECT_EQ(GBUFFTileRasterAdd(raster, &p, &q, &bad), KRT_ERR_ARG);
    EXPECT_EQ(GBUFFTileRasterAdd(raster, &p, nullptr, &q), KRT_ERR_ARG);
    GBUFFTileRasterFree(&raster);
    EXPECT_EQ(raster, nullptr);
}

// A sweep aborted before it ends, and a raster restored after flushes and a plateau: the grid as it was.
TEST(TileRaster, AbortAndRestoreLeaveTheGridAsItWas)
{
    ThreadScope scope;
    RunScope run;
    const TileScene s = kScenes[0];
    const double A[3] = {1.5, 0, 0}, B[3] = {0, 0, 1.2};
    for (int threads : tileThreadCounts()) {
        useThreads(threads);
        SCOPED_TRACE(testing::Message() << threads << " threads");
        OwnedGrid before(startSceneGrid(s));
        {
            OwnedGrid g(startSceneGrid(s));
            OwnedList rails({makeRectangle(2, 4, 25, 22), makePolyline({{-2, 10, 0}, {30, 12, 0}})});
            KRTRequestAbort();
            EXPECT_EQ(RELIEFBuildSweep(g, rails.first, nullptr, A, B, SECTION_CONVEX_ARC, 0, 1), KRT_ERR_ABORTED);
            EXPECT_TRUE(sameGridBits(g, before)) << firstDifference(g, before);
            OwnedList open({makePolyline({{1, 3, 0}, {20, 15, 0}, {28, 5, 0}})});
            EXPECT_EQ(RELIEFSweepTraces(SWEEP_MODE_BOUNDARY, g, &open.first, nullptr, A, B, SECTION_LINEAR, 0, 0),
                      KRT_ERR_ABORTED);
            EXPECT_TRUE(sameGridBits(g, before)) << firstDifference(g, before);
            KRTResetRunState();
            // Without the abort the same sweep changes the grid: the abort, not the rails, kept it.
            EXPECT_EQ(RELIEFBuildSweep(g, rails.first, nullptr, A, B, SECTION_CONVEX_ARC, 0, 1), KRT_OK);
            EXPECT_FALSE(sameGridBits(g, before));
        }
        OwnedGrid g(startSceneGrid(s));
        GBuffTileRaster* raster = nullptr;
        ASSERT_EQ(GBUFFTileRasterCreate(g, &raster), KRT_OK);
        const std::vector<SceneTri> tris = randomTriangles(99u, 500, s.nx, s.ny, s.cell, s.x0, s.y0);
        for (size_t k = 0; k < 250; ++k) ASSERT_EQ(GBUFFTileRasterAdd(raster, &tris[k].a, &tris[k].b, &tris[k].c), 0);
        ASSERT_EQ(GBUFFTileRasterFlush(raster), KRT_OK);
        for (int n = 0; n < g->nx * g->ny; ++n) g->flags[n] = (n % 5 == 0) ? static_cast<uint32_t>(GBUFF_OUTSIDE) : 0u;
        ASSERT_EQ(GBUFFTileRasterFlatten(raster, 7.5f), KRT_OK);
        EXPECT_EQ(g->heights[1], 7.5f);
        for (size_t k = 250; k < tris.size(); ++k)
            ASSERT_EQ(GBUFFTileRasterAdd(raster, &tris[k].a, &tris[k].b, &tris[k].c), 0);
        EXPECT_EQ(GBUFFTileRasterRestore(raster), KRT_OK);
        GBUFFTileRasterFree(&raster);
        EXPECT_TRUE(sameGridBits(g, before)) << firstDifference(g, before);
    }
}

namespace {

// Writes triangle t on its own and through a tile raster, each on a grid `start` makes: the raster's heights must be
// the others bit for bit. True when the triangle raised any node.
bool rasterGivesTheTriangleAlone(const std::function<GBuff*()>& start, const SceneTri& t)
{
    OwnedGrid alone(start());
    OwnedGrid before(start());
    EXPECT_EQ(GBUFFRasteriseTriangle(&t.a, &t.b, &t.c, alone), KRT_OK);
    OwnedGrid g(start());
    GBuffTileRaster* raster = nullptr;
    int status = GBUFFTileRasterCreate(g, &raster);
    if (status == KRT_OK) status = GBUFFTileRasterAdd(raster, &t.a, &t.b, &t.c);
    if (status == KRT_OK) status = GBUFFTileRasterFlush(raster);
    GBUFFTileRasterFree(&raster);
    EXPECT_EQ(status, KRT_OK);
    EXPECT_TRUE(sameGridBits(g, alone)) << firstDifference(g, alone);
    return !sameGridBits(alone, before);
}

} // namespace

// The raster passes over a scan line that can write no node before working out its crossings. Triangles at the
// edge of that test, each written alone through the raster and on its own: slivers whose span lies between two
// nodes or ends on one, a hair either side (within and beyond the node index's 1e-12 cells of slack), edges along
// and across the scan lines, a corner on a node, points and zero-length edges, near the origin and far from it.
// The bits agree, and the offsets do put nodes both inside and outside the spans.
TEST(TileRaster, LinesPassedOverAreLinesTheFullScanWritesNothingOn)
{
    struct Shape {
        const char* name;
        Point3 a, b, c; // x and y in cells from node (5, 7)
    };
    const Shape kShapes[] = {
        {"sliver between node rows", {0, 0.1, 1}, {17, 0.1, 2}, {17, 0.5, 1.5}},
        {"sliver ending on a node row", {0, -0.4, 1}, {17, -0.4, 2}, {17, 0, 1.5}},
        {"sliver starting on a node row", {0, 0, 1}, {17, 0, 2}, {17, 0.4, 1.5}},
        {"thin wedge through a node", {0, 0, 2}, {9, 1.0, 1}, {9, 1.05, 1}},
        {"edge along a node column", {0, 0, 1}, {0, 6, 2}, {0.3, 3, 1}},
        {"edge across the scan lines", {0, 0, 1}, {0.2, 0, 2}, {0.1, 9, 1}},
        {"corner on a node", {0, 0, 2}, {-3, -0.4, 1}, {-3, -0.9, 1}},
        {"zero-length edge", {0, 0, 1}, {0, 0, 1}, {5, 0.3, 2}},
        {"point on a node", {0, 0, 1}, {0, 0, 1}, {0, 0, 1}},
    };
    const double kOffsets[] = {0.0, 1e-13, -1e-13, 5e-13, -5e-13, 2e-12, -2e-12, 1e-9, -1e-9, 0.3, 0.6};
    const double kOrigins[][2] = {{0.0, 0.0}, {1e5 + 0.25, -3e4 + 0.5}};
    constexpr int kSide = 40;
    constexpr double kCell = 0.5;
    int raised = 0;
    int untouched = 0;
    for (const auto& origin : kOrigins)
        for (const Shape& shape : kShapes)
            for (bool transposed : {false, true})
                for (double offset : kOffsets) {
                    SCOPED_TRACE(testing::Message() << shape.name << (transposed ? ", transposed" : "") << ", offset "
                                                    << offset << ", origin " << origin[0]);
                    const auto place = [&](const Point3& p) {
                        const double u = 5 + (transposed ? p.y : p.x) + offset;
                        const double v = 7 + (transposed ? p.x : p.y) + offset;
                        return Point3{origin[0] + u * kCell, origin[1] + v * kCell, p.z};
                    };
                    const SceneTri t{place(shape.a), place(shape.b), place(shape.c)};
                    const auto start = [&] { return makeGrid(kSide, kSide, kCell, origin[0], origin[1], -1.0); };
                    ++(rasterGivesTheTriangleAlone(start, t) ? raised : untouched);
                }
    EXPECT_GT(raised, 0);
    EXPECT_GT(untouched, 0);
}

// The raster also passes over a scan line whose nodes all stand at or above the triangle's highest corner. Nodes at
// exactly that height, a float's step below it and NaN, under a flat triangle and under one whose highest corner is
// on a node: the heights of the triangle written on its own, and some nodes did rise.
TEST(TileRaster, LinesOverNodesAtTheTrianglesHeightAreTheLinesTheFullScanLeaves)
{
    const float kTop = 1.25f;
    const float kBelow = std::nextafter(kTop, 0.0f);
    const auto start = [&](int i, int j) {
        const int kind = (i * 3 + j) % 5;
        return kind == 0 ? std::nan("") : kind == 1 ? static_cast<double>(kBelow) : static_cast<double>(kTop);
    };
    const SceneTri kTriangles[] = {
        {{1.0, 1.0, kTop}, {13.0, 2.5, kTop}, {6.0, 11.0, kTop}},  // flat at the nodes' height
        {{4.0, 3.5, kTop}, {15.5, 6.25, 0.5}, {7.25, 14.0, -1.0}}, // highest corner on node (8, 7), a step below
        {{2.0, 9.0, kTop}, {14.0, 9.0, kTop}, {8.0, 9.3, 0.0}},    // sliver along a node row at the top height
    };
    for (const SceneTri& t : kTriangles) {
        SCOPED_TRACE(testing::Message() << "triangle from " << t.a.x << ", " << t.a.y);
        EXPECT_TRUE(rasterGivesTheTriangleAlone([&] { return makeGrid(20, 20, 0.5, 0.0, 0.0, 0.0, start); }, t))
            << "the triangle raised nothing";
    }
}

// A line is also passed over when its nodes stand at or above the highest height the triangle reaches on that line.
// Triangles sloping along their scan axis only, so that each line is level, over lines of nodes on the triangle's
// plane, a float's step below or above it, or NaN: the heights of the triangle written on its own, and some nodes
// did rise.
TEST(TileRaster, LinesOverNodesOnTheTrianglesPlaneAreTheLinesTheFullScanLeaves)
{
    for (bool byRows : {false, true}) {
        SCOPED_TRACE(byRows ? "by rows" : "by columns");
        const auto plane = [byRows](double x, double y) { return 0.25 * (byRows ? y : x); };
        const auto start = [&](int i, int j) {
            const float on = static_cast<float>(plane(0.5 * i, 0.5 * j));
            switch ((byRows ? j : i) % 4) {
            case 0: return static_cast<double>(on);
            case 1: return static_cast<double>(std::nextafter(on, -1.0f));
            case 2: return std::nan("");
            default: return static_cast<double>(std::nextafter(on, 10.0f));
            }
        };
        // Wider than tall when scanned by columns, taller than wide by rows.
        const Point3 a{0.1, 0.2, 0};
        const Point3 b = byRows ? Point3{3, 9.5, 0} : Point3{9.5, 3, 0};
        const Point3 c = byRows ? Point3{0.2, 9.4, 0} : Point3{9.4, 0.2, 0};
        const SceneTri t{{a.x, a.y, plane(a.x, a.y)}, {b.x, b.y, plane(b.x, b.y)}, {c.x, c.y, plane(c.x, c.y)}};
        EXPECT_TRUE(rasterGivesTheTriangleAlone([&] { return makeGrid(20, 20, 0.5, 0.0, 0.0, 0.0, start); }, t))
            << "the triangle raised nothing";
    }
}
