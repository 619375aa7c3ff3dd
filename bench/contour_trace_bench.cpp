// Contour tracing of a 4096 x 4096 height grid classified from a thresholded
// image, beside one pass that reads every flag word of the grid and beside
// OpenCV's findContours on the same image as an 8-bit mask.

#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "kernel/curves/trace_list.h"
#include "kernel/foundation/status.h"
#include "kernel/heightgrid/contour_trace.h"

namespace {

constexpr int kSide = 4096;
constexpr uint8_t kThreshold = 128;

// A smooth grey picture with detail at several scales, node (i, j) at i * side + j.
std::vector<uint8_t> makeImage(int side) {
    std::vector<uint8_t> grey(static_cast<size_t>(side) * side);
    for (int i = 0; i < side; ++i)
        for (int j = 0; j < side; ++j) {
            const double v = 128 + 50 * std::sin(i / 41.0) * std::cos(j / 57.0) +
                             40 * std::sin((i + 2 * j) / 133.0) + 25 * std::cos((3 * i - j) / 19.0) +
                             12 * std::sin(i * 0.37 + std::cos(j * 0.23) * 3);
            grey[static_cast<size_t>(i) * side + j] = static_cast<uint8_t>(std::fmax(0, std::fmin(255, v)));
        }
    return grey;
}

// The grid over the image and its threshold classification.
struct Scene {
    std::vector<uint8_t> grey = makeImage(kSide);
    GBuff* grid = nullptr;

    Scene() {
        const Box box{{0, 0, 0, kSide - 1.0, kSide - 1.0, 0}};
        if (GBUFFBuildExactRangeBuff(&box, Point3{}, 0.1, 1.0, kSide - 1.0, kSide - 1.0, &grid) != KRT_OK)
            std::abort();
        GBUFFClassifyNodes(grid, this, darkPixel);
        // The default edge test looks only at nodes the source reaches.
        for (int k = 0; k < grid->nnodes; ++k)
            grid->flags[k] |= GBUFF_TOUCHED;
    }
    ~Scene() { GBUFFFree(&grid); }

    static int darkPixel(void* context, GBuff* grid, int i, int j) {
        return static_cast<Scene*>(context)->grey[GBUFFNodeIndex(grid, i, j)] < kThreshold;
    }
};

Scene& scene() {
    static Scene s;
    return s;
}

// Appends the midpoint of the edge, creating the trace on first use.
int midpointEmitter(void*, GBuff* grid, int i, int j, int edge, Trace** trace) {
    static const int di[5] = {0, 0, 1, 1, 0}, dj[5] = {0, 0, 0, 1, 1};
    const int a = edge, b = edge % 4 + 1;
    TracePt pt{};
    pt.pos = Point3{grid->range[0] + (i + (di[a] + di[b]) * 0.5) * grid->dx,
                    grid->range[2] + (j + (dj[a] + dj[b]) * 0.5) * grid->dy, 0};
    if (!*trace && LSTCreate(sizeof(TracePt), trace) != KRT_OK)
        return 0;
    return LSTAppend(*trace, &pt) == KRT_OK;
}

// Counts the points instead of storing them: what the walk costs without
// the point records.
int countingEmitter(void* context, GBuff*, int, int, int, Trace**) {
    ++*static_cast<long*>(context);
    return 1;
}

void BM_TraceWalkOnly(benchmark::State& state) {
    GBuff* grid = scene().grid;
    TraceNode* list = nullptr;
    long points = 0;
    for (auto _ : state) {
        if (GBUFFTraceAllContours(grid, nullptr, nullptr, &points, countingEmitter, &list) != KRT_OK)
            state.SkipWithError("tracing failed");
    }
    state.counters["points"] = static_cast<double>(points) / static_cast<double>(state.iterations());
}

// The raster-to-vector edge test, as a caller's callback: not both outside, exactly one marked.
int markEdge(void*, GBuff* grid, int i1, int j1, int i2, int j2) {
    const uint32_t a = grid->flags[GBUFFNodeIndex(grid, i1, j1)], b = grid->flags[GBUFFNodeIndex(grid, i2, j2)];
    if ((a & GBUFF_OUTSIDE) && (b & GBUFF_OUTSIDE))
        return 0;
    return ((a ^ b) & GBUFF_MARK) ? 1 : 0;
}

std::map<std::string, double> g_millis;
std::map<std::string, long> g_contours;

void countContours(benchmark::State& state, const std::string& name, TraceNode* list) {
    long points = 0;
    const int count = TRACEListCount(list);
    TraceNode* node = list;
    for (int k = 0; k < count; ++k, node = node->next)
        points += node->trace ? LSTCount(node->trace) : 0;
    state.counters["contours"] = count;
    state.counters["points"] = static_cast<double>(points);
    g_contours[name] = count;
}

void BM_OnePassFlagRead(benchmark::State& state) {
    const GBuff* grid = scene().grid;
    for (auto _ : state) {
        uint32_t acc = 0;
        for (int k = 0; k < grid->nnodes; ++k)
            acc |= grid->flags[k];
        benchmark::DoNotOptimize(acc);
    }
}

void BM_TraceContours(benchmark::State& state, bool defaultTest, const std::string& name) {
    GBuff* grid = scene().grid;
    TraceNode* list = nullptr;
    auto trace = [&] {
        return defaultTest ? GBUFFTraceAllContours(grid, nullptr, nullptr, nullptr, midpointEmitter, &list)
                           : GBUFFTraceContours(grid, nullptr, nullptr, nullptr, nullptr, markEdge, nullptr,
                                                midpointEmitter, &list);
    };
    // The first call allocates the point nodes; the timed calls reuse them
    // through the traces handed back in the list, as a caller tracing again would.
    if (trace() != KRT_OK)
        state.SkipWithError("tracing failed");
    for (auto _ : state) {
        if (trace() != KRT_OK)
            state.SkipWithError("tracing failed");
    }
    countContours(state, name, list);
    TRACEListFree(&list);
}

BENCHMARK(BM_OnePassFlagRead)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TraceContours, default_edge_test, true, "BM_TraceContours/default_edge_test")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TraceWalkOnly)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TraceContours, callback_edge_test, false, "BM_TraceContours/callback_edge_test")
    ->Unit(benchmark::kMillisecond);

// Console output, keeping each benchmark's time per iteration in milliseconds.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration)
                g_millis[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

// OpenCV's findContours on the same mask, timed inside python; negative when it cannot run.
double openCvMillis(long* contours) {
    const Scene& s = scene();
    char path[] = "/tmp/kestrova_benchmaskXXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0)
        return -1;
    std::vector<uint8_t> mask(s.grey.size());
    for (size_t k = 0; k < mask.size(); ++k)
        mask[k] = s.grey[k] < kThreshold ? 255 : 0;
    const bool written = write(fd, mask.data(), mask.size()) == static_cast<ssize_t>(mask.size());
    close(fd);
    const std::string cmd = std::string("/usr/bin/python3 ") + KESTROVA_BENCH_DIR + "/opencv_find_contours.py " +
                            path + " " + std::to_string(kSide) + " " + std::to_string(kSide) + " 5";
    FILE* pipe = written ? popen(cmd.c_str(), "r") : nullptr;
    double millis = -1;
    long points = 0;
    if (pipe) {
        if (std::fscanf(pipe, "%lf %ld %ld", &millis, contours, &points) != 3)
            millis = -1;
        if (pclose(pipe) != 0)
            millis = -1;
    }
    std::remove(path);
    return millis;
}

void printSummary() {
    const double read = g_millis["BM_OnePassFlagRead"];
    const double traced = g_millis["BM_TraceContours/default_edge_test"];
    const double callback = g_millis["BM_TraceContours/callback_edge_test"];
    const double walk = g_millis["BM_TraceWalkOnly"];
    long cvContours = 0;
    const double cv = openCvMillis(&cvContours);
    std::printf("\n%d x %d grid, nodes darker than %d marked\n", kSide, kSide, kThreshold);
    std::printf("  one pass reading every flag word      %9.2f ms\n", read);
    std::printf("  tracer, default edge test             %9.2f ms  (%.2fx the read pass, %ld contours)\n", traced,
                traced / read, g_contours["BM_TraceContours/default_edge_test"]);
    std::printf("  tracer walk only, points counted      %9.2f ms  (%.2fx the read pass)\n", walk, walk / read);
    std::printf("  tracer, caller's edge-test callback   %9.2f ms  (%.2fx the read pass, %ld contours)\n", callback,
                callback / read, g_contours["BM_TraceContours/callback_edge_test"]);
    if (cv < 0)
        std::printf("  OpenCV findContours                   not run (python3-opencv missing)\n");
    else
        std::printf("  OpenCV findContours (8-bit mask)      %9.2f ms  (tracer / OpenCV %.2f, %ld contours)\n", cv,
                    traced / cv, cvContours);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    scene();
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    printSummary();
    return 0;
}
