// Region fill of a 4096 x 4096 height grid with one region of about 10 000
// segments and 50 islands, beside one pass that writes every flag word of the
// grid (the least a fill with one word per node can cost) and beside OpenCV's
// fillPoly of the same polygons into an 8-bit mask. The goal compares the
// least times of the write pass and the fill run in turn, warm against warm:
// the grid's flag words are written once before any timing.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "bench_goals.h"
#include "kernel/foundation/status.h"
#include "kernel/heightgrid/region_fill.h"
#include "kernel/shapes/trace_build.h"

namespace {

constexpr int kSide = 4096;
constexpr int kOuterPoints = 8000;
constexpr int kIslands = 50;
constexpr int kIslandPoints = 40;
constexpr double kGoal = 1.2; // the fill against one pass that writes every flag word

using Polygon = std::vector<Point3>;

// A wavy ring around a centre.
Polygon wavyRing(double cx, double cy, double radius, double wave, int waves, int points)
{
    Polygon p;
    for (int k = 0; k < points; ++k) {
        const double a = 2 * M_PI * k / points;
        const double r = radius + wave * std::sin(waves * a) + 0.3 * wave * std::cos(7 * waves * a);
        p.push_back({cx + r * std::cos(a), cy + r * std::sin(a), 0});
    }
    return p;
}

std::vector<Polygon> makePolygons()
{
    std::vector<Polygon> polys{wavyRing(2048.3, 2047.6, 1900, 60, 37, kOuterPoints)};
    for (int k = 0; k < kIslands; ++k) {
        const int gx = k % 7, gy = k / 7;
        polys.push_back(wavyRing(900.5 + gx * 380.2, 900.25 + gy * 330.7, 90, 12, 5, kIslandPoints));
    }
    return polys;
}

Trace* toTrace(const Polygon& p)
{
    std::vector<ShapePoint> sp;
    for (const Point3& q : p) sp.push_back({q, false});
    sp.push_back({p.front(), false});
    Trace* trace = nullptr;
    if (SHAPEBuildTrace(sp.data(), static_cast<int>(sp.size()), &trace) != KRT_OK) std::abort();
    return trace;
}

struct Scene {
    std::vector<Polygon> polygons = makePolygons();
    GBuff* grid = nullptr;
    Loop outer{};
    std::vector<Loop> islands;

    Scene() : islands(kIslands)
    {
        const Box box{{0, 0, 0, kSide - 1.0, kSide - 1.0, 0}};
        if (GBUFFBuildExactRangeBuff(&box, Point3{}, 0.1, 1.0, kSide - 1.0, kSide - 1.0, &grid) != KRT_OK ||
            GBUFFAllocFlags(grid) != KRT_OK)
            std::abort();
        outer.next = outer.prev = &outer;
        outer.trace = toTrace(polygons[0]);
        for (int k = 0; k < kIslands; ++k) {
            islands[k].next = islands[k].prev = &islands[k];
            islands[k].trace = toTrace(polygons[k + 1]);
            LSTNodeAppend(&islands[k], &outer.innerloops);
        }
    }
    ~Scene()
    {
        LSTDestroy(&outer.trace);
        for (Loop& island : islands) LSTDestroy(&island.trace);
        GBUFFFree(&grid);
    }
    long insideCount() const
    {
        long n = 0;
        for (int k = 0; k < grid->nnodes; ++k) n += !(grid->flags[k] & GBUFF_OUTSIDE);
        return n;
    }
};

Scene& scene()
{
    static Scene s;
    return s;
}

// The least times of the write pass and the fill run in turn; negative until that benchmark ran.
double g_leastWrite = -1, g_leastFill = -1;

void writePass(GBuff* grid)
{
    uint32_t* flags = grid->flags;
    for (int k = 0; k < grid->nnodes; ++k) flags[k] |= GBUFF_OUTSIDE;
    benchmark::ClobberMemory();
}

void BM_OnePassFlagWrite(benchmark::State& state)
{
    for (auto _ : state) writePass(scene().grid);
}

void BM_FillRegion(benchmark::State& state)
{
    Scene& s = scene();
    for (auto _ : state) {
        if (GBUFFFillRegion(&s.outer, s.grid) != KRT_OK) state.SkipWithError("fill failed");
        benchmark::ClobberMemory();
    }
    state.counters["inside"] = static_cast<double>(s.insideCount());
}

// The write pass and the fill in turn, each timed on its own, the least time of each kept: on a shared machine two
// runs made one after the other can meet different loads, the two halves of one round hardly.
void BM_FillBesideWrite(benchmark::State& state)
{
    Scene& s = scene();
    double write = 1e300, fill = 1e300;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        writePass(s.grid);
        auto t1 = std::chrono::steady_clock::now();
        if (GBUFFFillRegion(&s.outer, s.grid) != KRT_OK) state.SkipWithError("fill failed");
        benchmark::ClobberMemory();
        auto t2 = std::chrono::steady_clock::now();
        write = std::min(write, std::chrono::duration<double, std::milli>(t1 - t0).count());
        fill = std::min(fill, std::chrono::duration<double, std::milli>(t2 - t1).count());
    }
    g_leastWrite = write;
    g_leastFill = fill;
}

BENCHMARK(BM_OnePassFlagWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillRegion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FillBesideWrite)->Unit(benchmark::kMillisecond)->Iterations(40);

// OpenCV's fillPoly of the same polygons, timed inside python; negative when it cannot run.
double openCvMillis(long* inside)
{
    char path[] = "/tmp/kestrova_benchpolyXXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return -1;
    close(fd);
    FILE* out = std::fopen(path, "w");
    if (!out) return -1;
    for (const Polygon& p : scene().polygons) {
        std::fprintf(out, "%zu\n", p.size());
        for (const Point3& q : p) std::fprintf(out, "%.6f %.6f\n", q.x, q.y);
    }
    std::fclose(out);
    // The grid's node (i, j) is the mask's pixel (row j, column i).
    const std::string cmd = std::string("/usr/bin/python3 ") + KESTROVA_BENCH_DIR + "/opencv_fill_poly.py " + path +
                            " " + std::to_string(kSide) + " " + std::to_string(kSide) + " 5";
    FILE* pipe = popen(cmd.c_str(), "r");
    double millis = -1;
    if (pipe) {
        if (std::fscanf(pipe, "%lf %ld", &millis, inside) != 2) millis = -1;
        if (pclose(pipe) != 0) millis = -1;
    }
    std::remove(path);
    return millis;
}

void printSummary(const RecordingReporter& reporter)
{
    const double write = reporter.time("BM_OnePassFlagWrite");
    const double fill = reporter.time("BM_FillRegion");
    if (write <= 0) return;
    long segments = 0;
    for (const Polygon& p : scene().polygons) segments += static_cast<long>(p.size());
    std::printf("\n%d x %d grid, one region of %ld segments with %d islands\n", kSide, kSide, segments, kIslands);
    std::printf("  %-36s %9.2f ms\n", "one pass writing every flag word", write);
    std::printf("  %-36s %9.2f ms  %6.2fx the write pass, %ld nodes inside\n", "region fill", fill, fill / write,
                scene().insideCount());
    long cvInside = 0;
    const double cv = openCvMillis(&cvInside);
    if (cv < 0)
        std::printf("  OpenCV fillPoly                      not run (python3-opencv missing)\n");
    else
        std::printf("  %-36s %9.2f ms  %6.2fx the write pass, %ld pixels inside\n", "OpenCV fillPoly (8-bit mask)", cv,
                    cv / write, cvInside);
    if (g_leastWrite <= 0 || g_leastFill < 0) {
        printGoalNotMeasured("region fill / one write pass", kGoal, "BM_FillBesideWrite left out");
        return;
    }
    std::printf("  %-36s %9.2f ms against %.2f ms\n", "in turn, least of 40 rounds", g_leastFill, g_leastWrite);
    printGoal("region fill / one write pass", g_leastFill / g_leastWrite, kGoal);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // The scene is built and its flag words touched once before any timing.
    GBUFFSetOutside(1, scene().grid);
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    printSummary(reporter);
    return 0;
}
