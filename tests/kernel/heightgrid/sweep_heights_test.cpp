// Sweep heights held node for node: random rails (closed regions with an
// island, open 3-D polylines, arcs, circles) swept in every section type,
// mode, fill and combine over grids that already carry heights, each grid's
// bytes hashed and compared with the hash the sweep gave when these cases
// were first recorded, on one thread and on several.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#if __has_include(<omp.h>)
#include <omp.h>
#endif

#include "kernel/foundation/status.h"
#include "kernel/heightgrid/sweep.h"
#include "tests/kernel/kernel_test_support.h"

using namespace kestrova_test;

namespace {

// Thread counts case `number` runs at: one thread, then three or eight in turn (one thread only without OpenMP).
std::vector<int> threadCounts(size_t number)
{
#if __has_include(<omp.h>)
    return {1, number % 2 == 0 ? 3 : 8};
#else
    (void)number;
    return {1};
#endif
}

void useThreads(int n)
{
#if __has_include(<omp.h>)
    omp_set_num_threads(n);
#else
    (void)n;
#endif
}

// Restores the default thread count however a test ends.
struct ThreadScope {
#if __has_include(<omp.h>)
    int saved = omp_get_max_threads();
    ~ThreadScope() { omp_set_num_threads(saved); }
#endif
};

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

// The grid every case starts from: 100 x 84 nodes (several tiles, the last ones partial) with heights that vary.
GBuff* startGrid(int pattern)
{
    return makeGrid(100, 84, 0.25, -1.3, 0.7, 0.0, [pattern](int i, int j) {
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
    GBuff* g = startGrid(number % 3);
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

// The hash each case's grid had when recorded, by case number.
const uint64_t kRecorded[] = {
    0xf5650e23c451561cull, 0x529590baf0e8e8d0ull, 0xc2b80f4a3305d16cull, 0x2d2c8901185c1ca2ull, 0x9be1d28ea004c116ull,
    0xbfd59447c3a03f8dull, 0x47b67bbf4396a0e4ull, 0x9f5b0fefd0d5c56aull, 0xd6858a55affebf27ull, 0xd12482fc61c5b202ull,
    0xc8662752763d8b62ull, 0x1b1dfbc30986db7bull, 0x84bbb8cc9cb41414ull, 0xbe2471b146b5b85cull, 0x35b964fb3c2842f6ull,
    0x95a2ffdb639d566eull, 0xa491c6895b48ee51ull, 0x7f33c3081dbc8a32ull, 0x28dba372d9db648aull, 0x10294b254a89fa3ull,
    0x53a3af376fee0d2eull, 0x1caf1f1735cf0379ull, 0x66db6d5d2f60cde2ull, 0xe855e47f641fc0bdull, 0xc3ad68ebfadac886ull,
    0xd2490db13628ff9eull, 0xc65f26cfce2e115bull, 0xd875dbcfd6679b7eull, 0x7a23fa7faeaa2472ull, 0x64cc267a25140deeull,
    0xf24a5050996b055bull, 0xe76e35791900e36dull, 0x5e6ee9199f359ce1ull, 0x6804079464e7c126ull, 0xfcefa50b98d9f01full,
    0xbd25aa2c397a6af3ull, 0xab3c0d3529bf4601ull, 0x5c86e9a6b402d735ull, 0xca718a78b37d089aull, 0x7f8b48c9249bd176ull,
    0x62bd4fa28a5e6683ull, 0x959c8268e82f1067ull, 0x99c88c33167683d8ull, 0xb310598ab7d04438ull, 0xc3d5adae5dfabdd0ull,
    0x23f1794de507a00full, 0x1313c3b0fd0af7dcull, 0x47aa5dd4ae6ab73ull,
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
        for (int threads : threadCounts(n)) {
            useThreads(threads);
            OwnedGrid g(sweepCase(static_cast<int>(n), c));
            OwnedGrid before(startGrid(static_cast<int>(n) % 3));
            int raised = 0;
            for (int k = 0; k < g->nx * g->ny; ++k) raised += g->heights[k] != before->heights[k];
            EXPECT_GT(raised, 200) << "the rails changed too little to tell";
            EXPECT_EQ(heightsHash(g), kRecorded[n]) << threads << " threads, 0x" << std::hex << heightsHash(g) << "ull";
        }
    }
}
