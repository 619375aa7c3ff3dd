// Contour tracing of a 4096 x 4096 height grid classified from a thresholded
// image, beside one pass that reads every flag word of the grid and beside
// OpenCV's findContours on the same image as an 8-bit mask. Two images: a
// busy one (about a million contour points) and a broad one (large shapes),
// since the tracer's cost is one pass over the grid plus a share per point.
//
// The tracer is timed on its first call on a fresh grid (a new grid, no
// traces handed back to reuse), on a repeated call (the last call's traces
// handed back), with the points counted rather than stored, and with a
// caller's edge test as a callback. Before any of that, one call is timed as
// the process's first: the memory for its points comes from the system.
// Goals: the repeated call within 1.0x OpenCV on the busy image and 1.3x on
// the broad one, the first call within 2x OpenCV (on a fresh grid, and for
// the process's first call on the busy image), the callback within 3x the
// default edge test. Like against like: the calls within a warmed process
// against OpenCV's best of five calls in one process (its contours, as our
// traces on a fresh grid, taken from memory the allocator holds); the
// process's first call against OpenCV's first call in a process of its own.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#if __has_include(<omp.h>)
#include <omp.h>
#endif

#include "bench/bench_goals.h"
#include "kernel/curves/trace_list.h"
#include "kernel/foundation/status.h"
#include "kernel/heightgrid/contour_trace.h"

namespace {

constexpr int kSide = 4096;
constexpr uint8_t kThreshold = 128;
constexpr int kImages = 2;
const char* const kImageNames[kImages] = {"busy", "broad"};

// A grey picture, node (i, j) at i * side + j: detail at several scales, or broad shapes only.
std::vector<uint8_t> makeImage(int side, bool busy)
{
    std::vector<uint8_t> grey(static_cast<size_t>(side) * side);
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j) {
            double v = 128 + 50 * std::sin(i / 41.0) * std::cos(j / 57.0) + 40 * std::sin((i + 2 * j) / 133.0);
            if (busy)
                v += 25 * std::cos((3 * i - j) / 19.0) + 12 * std::sin(i * 0.37 + std::cos(j * 0.23) * 3);
            else
                v = 128 + 60 * std::sin(i / 300.0) * std::cos(j / 410.0) + 50 * std::sin((i + 2 * j) / 900.0);
            grey[static_cast<size_t>(i) * side + j] = static_cast<uint8_t>(std::fmax(0, std::fmin(255, v)));
        }
    return grey;
}

// The grid over an image and its threshold classification.
struct Scene {
    std::vector<uint8_t> grey;
    GBuff* grid = nullptr;
    std::vector<uint32_t> classified; // the flag words before any tracing

    explicit Scene(bool busy) : grey(makeImage(kSide, busy))
    {
        grid = newGrid();
        GBUFFClassifyNodes(grid, this, darkPixel);
        // The default edge test looks only at nodes the source reaches.
        for (int k = 0; k < grid->nnodes; ++k) grid->flags[k] |= GBUFF_TOUCHED;
        classified.assign(grid->flags, grid->flags + grid->nnodes);
    }
    ~Scene() { GBUFFFree(&grid); }

    static GBuff* newGrid()
    {
        const Box box{{0, 0, 0, kSide - 1.0, kSide - 1.0, 0}};
        GBuff* grid = nullptr;
        if (GBUFFBuildExactRangeBuff(&box, Point3{}, 0.1, 1.0, kSide - 1.0, kSide - 1.0, &grid) != KRT_OK) std::abort();
        return grid;
    }
    // A grid made and classified as this one was, which no tracing has seen.
    // Its heights are written, as those of a grid a caller traces are: left
    // as the allocator gave them, their pages would be faulted in by the
    // tracer's first reads, a cost of the grid's making, not of tracing.
    GBuff* freshGrid() const
    {
        GBuff* fresh = newGrid();
        std::copy(classified.begin(), classified.end(), fresh->flags);
        std::copy(grid->heights, grid->heights + grid->nnodes, fresh->heights);
        return fresh;
    }

    static int darkPixel(void* context, GBuff* grid, int i, int j)
    {
        return static_cast<Scene*>(context)->grey[GBUFFNodeOffset(grid, i, j)] < kThreshold;
    }
};

Scene& scene(int image)
{
    static Scene busy(true), broad(false);
    return image == 0 ? busy : broad;
}

// Appends the midpoint of the edge, creating the trace on first use.
int midpointEmitter(void*, GBuff* grid, int i, int j, int edge, Trace** trace)
{
    static const int di[5] = {0, 0, 1, 1, 0}, dj[5] = {0, 0, 0, 1, 1};
    const int a = edge, b = edge % 4 + 1;
    TracePt pt{};
    pt.pos = Point3{grid->range[0] + (i + (di[a] + di[b]) * 0.5) * grid->dx,
                    grid->range[2] + (j + (dj[a] + dj[b]) * 0.5) * grid->dy, 0};
    if (!*trace && LSTCreate(sizeof(TracePt), trace) != KRT_OK) return 0;
    return LSTAppend(*trace, &pt) == KRT_OK;
}

// Counts the points instead of storing them: what the walk costs without the point records.
int countingEmitter(void* context, GBuff*, int, int, int, Trace**)
{
    ++*static_cast<long*>(context);
    return 1;
}

// The raster-to-vector edge test, as a caller's callback: not both outside, exactly one marked.
int markEdge(void*, GBuff* grid, int i1, int j1, int i2, int j2)
{
    const uint32_t a = grid->flags[GBUFFNodeOffset(grid, i1, j1)], b = grid->flags[GBUFFNodeOffset(grid, i2, j2)];
    if ((a & GBUFF_OUTSIDE) && (b & GBUFF_OUTSIDE)) return 0;
    return ((a ^ b) & GBUFF_MARK) ? 1 : 0;
}

// Contour counts by benchmark name ("BM_Name/image").
std::map<std::string, long> g_contours;

std::string runName(const char* function, int image) { return std::string(function) + "/" + std::to_string(image); }

void BM_OnePassFlagRead(benchmark::State& state)
{
    const GBuff* grid = scene(static_cast<int>(state.range(0))).grid;
    for (auto _ : state) {
        uint32_t acc = 0;
        for (int k = 0; k < grid->nnodes; ++k) acc |= grid->flags[k];
        benchmark::DoNotOptimize(acc);
    }
}

enum TraceMode { kDefaultTest, kCallbackTest, kWalkOnly };

int traceGrid(GBuff* grid, TraceMode mode, long* counted, TraceNode** list)
{
    switch (mode) {
    case kDefaultTest: return GBUFFTraceAllContours(grid, nullptr, nullptr, nullptr, midpointEmitter, list);
    case kCallbackTest:
        return GBUFFTraceContours(grid, nullptr, nullptr, nullptr, nullptr, markEdge, nullptr, midpointEmitter, list);
    default: return GBUFFTraceAllContours(grid, nullptr, nullptr, counted, countingEmitter, list);
    }
}

long pointsIn(TraceNode* list)
{
    long points = 0;
    const int count = TRACEListCount(list);
    TraceNode* node = list;
    for (int k = 0; k < count; ++k, node = node->next) points += node->trace ? LSTCount(node->trace) : 0;
    return points;
}

// Repeated calls: each hands the last call's traces back, as a caller
// tracing again would, so their point nodes are reused. One untimed call
// first makes them.
void BM_Trace(benchmark::State& state, TraceMode mode, const char* name)
{
    const int image = static_cast<int>(state.range(0));
    GBuff* grid = scene(image).grid;
    TraceNode* list = nullptr;
    long counted = 0;
    if (traceGrid(grid, mode, &counted, &list) != KRT_OK) state.SkipWithError("tracing failed");
    for (auto _ : state) {
        if (traceGrid(grid, mode, &counted, &list) != KRT_OK) state.SkipWithError("tracing failed");
    }
    const int count = TRACEListCount(list);
    state.counters["contours"] = count;
    state.counters["points"] =
        static_cast<double>(mode == kWalkOnly ? counted / (state.iterations() + 1) : pointsIn(list));
    g_contours[runName(name, image)] = count;
    TRACEListFree(&list);
}

void BM_TraceRepeatedCall(benchmark::State& state) { BM_Trace(state, kDefaultTest, "BM_TraceRepeatedCall"); }
void BM_TraceWalkOnly(benchmark::State& state) { BM_Trace(state, kWalkOnly, "BM_TraceWalkOnly"); }
void BM_TraceCallbackTest(benchmark::State& state) { BM_Trace(state, kCallbackTest, "BM_TraceCallbackTest"); }

// First calls: a fresh grid each time and no traces to reuse; the traces are
// freed afterwards, as a caller done with them would.
void BM_TraceFirstCall(benchmark::State& state)
{
    const int image = static_cast<int>(state.range(0));
    long points = 0;
    for (auto _ : state) {
        state.PauseTiming();
        GBuff* grid = scene(image).freshGrid();
        TraceNode* list = nullptr;
        state.ResumeTiming();
        if (traceGrid(grid, kDefaultTest, nullptr, &list) != KRT_OK) state.SkipWithError("tracing failed");
        state.PauseTiming();
        points = pointsIn(list);
        g_contours[runName("BM_TraceFirstCall", image)] = TRACEListCount(list);
        TRACEListFree(&list);
        GBUFFFree(&grid);
        state.ResumeTiming();
    }
    state.counters["points"] = static_cast<double>(points);
}

BENCHMARK(BM_OnePassFlagRead)->DenseRange(0, kImages - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TraceFirstCall)->DenseRange(0, kImages - 1)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_TraceRepeatedCall)->DenseRange(0, kImages - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TraceWalkOnly)->DenseRange(0, kImages - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TraceCallbackTest)->DenseRange(0, kImages - 1)->Unit(benchmark::kMillisecond);

// The process's first call, on the busy image: nothing kept from an earlier call.
double processFirstCallMillis()
{
    GBuff* grid = scene(0).freshGrid();
    TraceNode* list = nullptr;
    const auto start = std::chrono::steady_clock::now();
    const int status = traceGrid(grid, kDefaultTest, nullptr, &list);
    const double millis = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    TRACEListFree(&list);
    GBUFFFree(&grid);
    return status == KRT_OK ? millis : -1;
}

// OpenCV's findContours on the image's mask, timed inside python, the best of `repeats` calls in one process (with
// one, the first call of a fresh process); negative when it cannot run.
double openCvMillis(int image, int repeats, long* contours)
{
    const Scene& s = scene(image);
    char path[] = "/tmp/kestrova_benchmaskXXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return -1;
    std::vector<uint8_t> mask(s.grey.size());
    for (size_t k = 0; k < mask.size(); ++k) mask[k] = s.grey[k] < kThreshold ? 255 : 0;
    const bool written = write(fd, mask.data(), mask.size()) == static_cast<ssize_t>(mask.size());
    close(fd);
    const std::string cmd = std::string("/usr/bin/python3 ") + KESTROVA_BENCH_DIR + "/opencv_find_contours.py " + path +
                            " " + std::to_string(kSide) + " " + std::to_string(kSide) + " " + std::to_string(repeats);
    FILE* pipe = written ? popen(cmd.c_str(), "r") : nullptr;
    double millis = -1;
    long points = 0;
    if (pipe) {
        if (std::fscanf(pipe, "%lf %ld %ld", &millis, contours, &points) != 3) millis = -1;
        if (pclose(pipe) != 0) millis = -1;
    }
    std::remove(path);
    return millis;
}

void printLine(const char* what, double millis, double read, long contours)
{
    std::printf("  %-38s %9.2f ms  %6.2fx the read pass", what, millis, millis / read);
    if (contours >= 0) std::printf(", %ld contours", contours);
    std::printf("\n");
}

void printSummary(const RecordingReporter& reporter, double processFirst)
{
#if __has_include(<omp.h>)
    std::printf("\nthreads: %d (OMP_NUM_THREADS, else all cores)\n", omp_get_max_threads());
#endif
    if (processFirst >= 0)
        std::printf("the process's first call, busy image: %.2f ms (its memory from the system)\n", processFirst);
    for (int image = 0; image < kImages; ++image) {
        const std::string name = kImageNames[image];
        const double read = reporter.time(runName("BM_OnePassFlagRead", image));
        if (read <= 0) continue;
        const double first = reporter.time(runName("BM_TraceFirstCall", image));
        const double repeated = reporter.time(runName("BM_TraceRepeatedCall", image));
        const double callback = reporter.time(runName("BM_TraceCallbackTest", image));
        std::printf("\n%s image, %d x %d grid, nodes darker than %d marked\n", name.c_str(), kSide, kSide, kThreshold);
        std::printf("  %-38s %9.2f ms\n", "one pass reading every flag word", read);
        printLine("tracer, first call on a fresh grid", first, read, g_contours[runName("BM_TraceFirstCall", image)]);
        printLine("tracer, repeated call", repeated, read, g_contours[runName("BM_TraceRepeatedCall", image)]);
        printLine("tracer walk only, points counted", reporter.time(runName("BM_TraceWalkOnly", image)), read, -1);
        printLine("tracer, caller's edge-test callback", callback, read,
                  g_contours[runName("BM_TraceCallbackTest", image)]);
        long cvContours = 0;
        const double cv = openCvMillis(image, 5, &cvContours);
        const double repeatedLimit = image == 0 ? 1.0 : 1.3;
        if (cv < 0) {
            std::printf("  OpenCV findContours                    not run (python3-opencv missing)\n");
            printGoalNotMeasured(name + " repeated call / OpenCV", repeatedLimit, "python3-opencv missing");
            printGoalNotMeasured(name + " first call / OpenCV", 2.0, "python3-opencv missing");
            if (image == 0)
                printGoalNotMeasured(name + " process's first call / OpenCV", 2.0, "python3-opencv missing");
        } else {
            printLine("OpenCV findContours (8-bit mask)", cv, read, cvContours);
            if (repeated > 0) printGoal(name + " repeated call / OpenCV", repeated / cv, repeatedLimit);
            if (first > 0) printGoal(name + " first call / OpenCV", first / cv, 2.0);
            // The same goal for the very first call of the process, on the busy image, against OpenCV's first call
            // in a process of its own.
            const double cvFirst = image == 0 && processFirst > 0 ? openCvMillis(image, 1, &cvContours) : -1;
            if (cvFirst > 0) printGoal(name + " process's first call / OpenCV", processFirst / cvFirst, 2.0);
        }
        if (callback > 0 && repeated > 0) printGoal(name + " callback / default edge test", callback / repeated, 3.0);
    }
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    const double processFirst = processFirstCallMillis();
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    printSummary(reporter, processFirst);
    return 0;
}
