// Sweep heights held node for node: random rails (closed regions with an
// island, open 3-D polylines, arcs, circles) swept in every section type,
// mode, fill and combine over grids that already carry heights, each grid's
// bytes hashed and compared with the hash the sweep gave when these cases
// were first recorded, on one thread and on several; and a picture of many
// small outlines, with the progress steps it takes and where an abort stops it.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#if __has_include(<omp.h>)
#include <omp.h>
#endif

#include "kernel/foundation/run_state.h"
#include "kernel/foundation/status.h"
#include "kernel/heightgrid/sweep.h"
#include "tests/kernel/heightgrid/thread_scope.h"
#include "tests/kernel/kernel_test_support.h"
#include "tests/kernel/step_bar.h"

using namespace kestrova_test;

namespace {

// Thread counts case `number` runs at: one thread, then three or eight in turn (one thread only without OpenMP).
std::vector<int> caseThreadCounts(size_t number)
{
#if __has_include(<omp.h>)
    return {1, number % 2 == 0 ? 3 : 8};
#else
    (void)number;
    return {1};
#endif
}

// FNV-1a over the bytes of every height: one changed bit of one node changes it.
uint64_t heightsHash(const GBuff* g)
{
    uint64_t h = 1469598103934665603ull;
    const auto* bytes = reinterpret_cast<const unsigned char*>(g->heights);
    for (size_t k = 0; k < sizeof(float) * static_cast<size_t>(g->nx) * g->ny; ++k) {
        h ^= bytes[k];
        h *= 1099511628211ull;
    }
    return h;
}

// A closed star-shaped polygon about (cx, cy) with radii between r0 and r1.
Trace* randomStar(std::mt19937& rng, double cx, double cy, double r0, double r1, int n)
{
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<TP> corners;
    for (int k = 0; k < n; ++k) {
        const double a = 2.0 * M_PI * (k + 0.6 * u(rng)) / n;
        const double r = r0 + (r1 - r0) * u(rng);
        corners.push_back({cx + r * std::cos(a), cy + r * std::sin(a), 0.0});
    }
    return makePolygon(corners);
}

// An open walk of n points from (x, y); heights vary by up to `rise` a step, every `arcEvery`-th point is an arc middle.
Trace* randomWalk(std::mt19937& rng, double x, double y, int n, double step, double rise, int arcEvery)
{
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<TP> points;
    double z = 0.0;
    for (int k = 0; k < n; ++k) {
        const bool mid = arcEvery > 0 && k % arcEvery == 1 && k + 1 < n;
        points.push_back({x, y, z, mid});
        x += step * (0.8 + 0.5 * u(rng));
        y += u(rng) * step;
        z += u(rng) * rise;
    }
    return makeTrace(points);
}

// Cases swept over the fine grid: enough nodes and triangles that the raster's passes really share the work among
// threads. The others take the coarse grid, which still spans several tiles (the last ones partial) and is enough to
// tell any change of a node, at a quarter of the cost.
bool fineGrid(size_t number) { return number < 2; }

// The grid a case starts from over the same ground (25 x 21 units), with heights that vary: fine, 100 x 84 nodes,
// else coarse, 50 x 42 nodes, holding the fine grid's heights at the nodes they share.
GBuff* startPatternGrid(int pattern, bool fine)
{
    const int step = fine ? 1 : 2;
    return makeGrid(100 / step, 84 / step, 0.25 * step, -1.3, 0.7, 0.0, [pattern, step](int ci, int cj) {
        const int i = ci * step;
        const int j = cj * step;
        if (pattern == 0) return 0.0;
        if (pattern == 1) return -0.5 + 0.01 * ((i * 13 + j * 7) % 40);
        return (i > 60 && j < 30) ? 1.6 : 0.125 * ((i / 9 + j / 11) % 5);
    });
}

struct Case {
    bool build; // RELIEFBuildSweep over every rail kind, else RELIEFSweepTraces of open walks and arcs
    int type, mode, fill, combine;
};

std::vector<Case> allCases()
{
    std::vector<Case> cases;
    for (int type : {SECTION_LINEAR, SECTION_CONVEX_ARC, SECTION_CONCAVE_ARC, SECTION_ELLIPTICAL_ARC})
        for (int fill : {0, 1})
            for (int combine : {0, 1}) {
                cases.push_back({true, type, -1, fill, combine});
                for (int mode : {SWEEP_MODE_OPEN, SWEEP_MODE_BOUNDARY})
                    cases.push_back({false, type, mode, fill, combine});
            }
    return cases;
}

// Sweeps the case's rails (drawn from a generator seeded by the case number) into a new grid.
GBuff* sweepCase(int number, const Case& c)
{
    std::mt19937 rng(1000u + static_cast<unsigned>(number));
    std::uniform_real_distribution<double> u(0.0, 1.0);
    GBuff* g = startPatternGrid(number % 3, fineGrid(static_cast<size_t>(number)));
    const double A[3] = {0.6 + 1.6 * u(rng), 0.0, 0.0};
    const double B[3] = {0.0, 0.0, 0.4 + 1.4 * u(rng)};
    int status = KRT_ERR_FAIL;
    if (c.build) {
        OwnedList rails({randomStar(rng, 12.0, 11.0, 6.0, 9.5, 9 + number % 17),
                         randomStar(rng, 12.5, 11.0, 1.5, 2.5, 7),
                         randomWalk(rng, 0.5, 3.0, 8 + number % 5, 2.5, 0.0, 0), makeCircle(20.0, 17.0, 1.0 + u(rng))});
        status = RELIEFBuildSweep(g, rails.first, nullptr, A, B, c.type, c.combine, c.fill);
    } else {
        OwnedList rails({randomWalk(rng, 0.0, 4.0 + 3.0 * u(rng), 10 + number % 7, 2.2, 0.3, 0),
                         randomWalk(rng, 1.0, 12.0, 9, 2.6, 0.2, 3), randomStar(rng, 14.0, 15.0, 2.0, 4.0, 11)});
        status = RELIEFSweepTraces(c.mode, g, &rails.first, nullptr, A, B, c.type, c.combine, c.fill);
    }
    EXPECT_EQ(status, KRT_OK) << "case " << number;
    return g;
}

// The hash each case's grid had when recorded, by case number (cases 0 and 1 on the fine grid, the rest coarse).
const uint64_t kRecorded[] = {
    0xf5650e23c451561cull, 0x529590baf0e8e8d0ull, 0x502e26f1350e44b1ull, 0x8b91bd0d9d10f149ull, 0xb5a09b5eeca1091bull,
    0xd1f64279e2ad5956ull, 0x2928fb1bf19a94bull, 0x754a18ed21380d08ull, 0x366d88290e91e12ull, 0xf8aa78645a6a3cb2ull,
    0xfeefd18db000c2d6ull, 0xce22646b0ec209a1ull, 0x7738d5fc7da70daeull, 0x765079bf9f2b1a17ull, 0xf9cf4545b818fe10ull,
    0x7a34afece49811b4ull, 0xd01ab63cf2bc9ff3ull, 0x423f99e1ff74097cull, 0x9ba98d4d8dac1894ull, 0xe0a6b537a2ab51d2ull,
    0xa83f37d4a7dd7524ull, 0xa637e8a9f4c9d114ull, 0xa081c9ddcface37bull, 0x9035468370a9f9eaull, 0xe32d6877a0b24769ull,
    0x5298b1f803c767b8ull, 0x18769826fa8d2c4ull, 0x454d947660465759ull, 0x5f10d80904ff653ull, 0xb7d5f32548a75a71ull,
    0xe7cef048916994aaull, 0xdeda678213d728b5ull, 0x6b27c05e9dfe4670ull, 0xdfe6b207aface86bull, 0x6f477df1ff983f5full,
    0x1aaf151dc417cd59ull, 0xbbfd5c6caf11e213ull, 0x799ae431f76786b8ull, 0x6f062934aee70108ull, 0xb759f00359535d23ull,
    0x7ce2c779c65a64a1ull, 0xab49e2081f3f9d32ull, 0xd0610cedc1895267ull, 0xf7925bb76ac5c5feull, 0x71034b357356840eull,
    0x40bc8eca1c94d1a2ull, 0x1c4c9ee461d84e6cull, 0x330728fa5b6a4f56ull,
};

} // namespace

TEST(SweepHeights, EveryCaseKeepsItsRecordedHeightsAtEveryThreadCount)
{
    ThreadScope scope;
    const std::vector<Case> cases = allCases();
    ASSERT_EQ(std::size(kRecorded), cases.size());
    for (size_t n = 0; n < cases.size(); ++n) {
        const Case& c = cases[n];
        SCOPED_TRACE(testing::Message() << "case " << n << (c.build ? " build" : " traces") << " type " << c.type
                                        << " mode " << c.mode << " fill " << c.fill << " combine " << c.combine);
        for (int threads : caseThreadCounts(n)) {
            useThreads(threads);
            OwnedGrid g(sweepCase(static_cast<int>(n), c));
            OwnedGrid before(startPatternGrid(static_cast<int>(n) % 3, fineGrid(n)));
            int raised = 0;
            for (int k = 0; k < g->nx * g->ny; ++k) raised += g->heights[k] != before->heights[k];
            EXPECT_GT(raised, fineGrid(n) ? 200 : 50) << "the rails changed too little to tell";
            EXPECT_EQ(heightsHash(g), kRecorded[n]) << threads << " threads, 0x" << std::hex << heightsHash(g) << "ull";
        }
    }
}

namespace {

// A picture of many small closed outlines, as traced pictures give: six by five stars of a few corners on a jittered
// layout, their swept rims reaching over their neighbours' plateaus, every third holding a smaller star (an island),
// some reaching off the grid. Each region's plateau and rim are written in turn, so a region's plateau must cover
// what earlier rims left in it and no more.
GBuff* sweepManySmall(int number, int type)
{
    std::mt19937 rng(6100u + static_cast<unsigned>(number));
    std::uniform_real_distribution<double> u(0.0, 1.0);
    GBuff* g = startPatternGrid(number % 3, true);
    std::vector<Trace*> stars;
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 6; ++col) {
            const double cx = -1.6 + 4.4 * col + 1.2 * u(rng), cy = 0.4 + 4.4 * row + 1.2 * u(rng);
            const double r = 0.5 + 1.0 * u(rng);
            stars.push_back(randomStar(rng, cx, cy, 0.6 * r, r, 5 + static_cast<int>(u(rng) * 8)));
            if ((row * 6 + col) % 3 == 0) stars.push_back(randomStar(rng, cx, cy, 0.15 * r, 0.3 * r, 5));
        }
    OwnedList rails(stars);
    const double A[3] = {0.5 + 1.0 * u(rng), 0.0, 0.0};
    const double B[3] = {0.0, 0.0, 0.4 + 1.4 * u(rng)};
    EXPECT_EQ(RELIEFBuildSweep(g, rails.first, nullptr, A, B, type, 0, 1), KRT_OK) << "case " << number;
    return g;
}

// Case numbers (seed and start grid) and section types.
const int kManySmallNumbers[] = {0, 1, 5};
const int kManySmallTypes[] = {SECTION_LINEAR, SECTION_CONVEX_ARC, SECTION_LINEAR};
const uint64_t kManySmallRecorded[] = {0x1676499a18827467ull, 0x119125a1079f06e7ull, 0xc5b3da54b2df320aull};

} // namespace

TEST(SweepHeights, ManySmallRegionsKeepTheirRecordedHeightsAtEveryThreadCount)
{
    ThreadScope scope;
    for (size_t n = 0; n < std::size(kManySmallTypes); ++n) {
        SCOPED_TRACE(testing::Message() << "case " << n << " type " << kManySmallTypes[n]);
        for (int threads : caseThreadCounts(n)) {
            useThreads(threads);
            OwnedGrid g(sweepManySmall(kManySmallNumbers[n], kManySmallTypes[n]));
            OwnedGrid before(startPatternGrid(kManySmallNumbers[n] % 3, true));
            int raised = 0;
            for (int k = 0; k < g->nx * g->ny; ++k) raised += g->heights[k] != before->heights[k];
            EXPECT_GT(raised, 3000) << "the rails changed too little to tell";
            EXPECT_EQ(heightsHash(g), kManySmallRecorded[n])
                << threads << " threads, 0x" << std::hex << heightsHash(g) << "ull";
        }
    }
}

namespace {

// A picture of many small outlines, whose rims fill the tile raster's batch several times over: twenty by sixteen
// stars of 4 to 15 corners (every fifth holding an island), and where given one large star of `bigCorners` corners
// among them, whose rim alone fills much of a batch or more.
struct ManyOutlinesCase {
    int bigCorners; // 0: none
    int abortAt;    // progress step at which an abort is asked for; 0: none
};

int sweepManyOutlines(const ManyOutlinesCase& c, GBuff* g, int* steps)
{
    std::mt19937 rng(8100u + static_cast<unsigned>(c.bigCorners));
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<Trace*> stars;
    for (int row = 0; row < 16; ++row)
        for (int col = 0; col < 20; ++col) {
            const int number = row * 20 + col;
            const double cx = -0.8 + 1.3 * col + 0.2 * u(rng), cy = 1.0 + 1.3 * row + 0.2 * u(rng);
            const double r = 0.35 + 0.2 * u(rng);
            const int corners = number == 150 && c.bigCorners > 0 ? c.bigCorners : 4 + static_cast<int>(u(rng) * 12);
            std::vector<TP> points;
            for (int k = 0; k < corners; ++k) {
                const double a = 2.0 * M_PI * (k + 0.5 * u(rng)) / corners;
                const double rk = (corners > 100 ? 4.0 : 1.0) * r * (0.7 + 0.3 * u(rng));
                points.push_back({cx + rk * std::cos(a), cy + rk * std::sin(a), 0.0});
            }
            stars.push_back(makePolygon(points));
            if (number % 5 == 0) stars.push_back(randomStar(rng, cx, cy, 0.1 * r, 0.2 * r, 5));
        }
    OwnedList rails(stars);
    const double A[3] = {0.3, 0.0, 0.0};
    const double B[3] = {0.0, 0.0, 0.8};
    StepBar bar(c.abortAt);
    KRTBeginProgressOperation(bar.Window());
    const int status = RELIEFBuildSweep(g, rails.first, nullptr, A, B, SECTION_LINEAR, 0, 1);
    KRTEndProgressOperation();
    *steps = bar.Steps();
    return status;
}

struct ManyOutlinesRecord {
    ManyOutlinesCase sweep;
    int status;
    int steps;     // progress steps the bar was advanced by
    uint64_t hash; // of the grid's heights after the sweep (the start grid's when it failed)
};

// The heights and progress steps each case gave when recorded: they must not change with the thread count, nor
// where the sweep stops. An abort is seen at the raster's next plateau or flush, and the grid is put back; at step
// 2645 it is seen at a flush while a small rim's triangles are gathered, after which that rim's sweep still takes
// its two closing steps, the others stop at plateaus and flushes before, within and after a large rim.
const ManyOutlinesRecord kManyOutlines[] = {
    {{0, 0}, KRT_OK, 5845, 0xcf0c31d2d4bba954ull},
    {{780, 0}, KRT_OK, 6693, 0x9953da54c3554562ull},
    {{2000, 0}, KRT_OK, 7738, 0xb81e538b10f213eeull},
    {{0, 2}, KRT_ERR_ABORTED, 12, 0xc1479690334c138cull},
    {{0, 1500}, KRT_ERR_ABORTED, 1507, 0xc1479690334c138cull},
    {{0, 2645}, KRT_ERR_ABORTED, 2655, 0xc1479690334c138cull},
    {{780, 3000}, KRT_ERR_ABORTED, 3016, 0xc1479690334c138cull},
    {{2000, 3500}, KRT_ERR_ABORTED, 4330, 0xc1479690334c138cull},
    {{2000, 6000}, KRT_ERR_ABORTED, 6004, 0xc1479690334c138cull},
};

} // namespace

TEST(SweepHeights, ManyOutlinesKeepTheirRecordedHeightsStepsAndAbortsAtEveryThreadCount)
{
    ThreadScope scope;
    OwnedGrid start(startPatternGrid(1, true));
    for (const ManyOutlinesRecord& record : kManyOutlines) {
        const ManyOutlinesCase& c = record.sweep;
        SCOPED_TRACE(testing::Message() << "big star " << c.bigCorners << " abort at step " << c.abortAt);
        for (int threads : {1, 3, 8}) {
            useThreads(threads);
            OwnedGrid g(startPatternGrid(1, true));
            int steps = 0;
            EXPECT_EQ(sweepManyOutlines(c, g, &steps), record.status) << threads << " threads";
            EXPECT_EQ(steps, record.steps) << threads << " threads";
            EXPECT_EQ(heightsHash(g), record.hash) << threads << " threads, 0x" << std::hex << heightsHash(g) << "ull";
            if (record.status != KRT_OK) {
                EXPECT_EQ(heightsHash(g), heightsHash(start)) << "the grid was not put back";
            }
        }
    }
}
