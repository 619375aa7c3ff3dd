// Contour tracing of a 4096 x 4096 height grid classified from a thresholded
// image, beside one pass that reads every flag word of the grid and beside
// OpenCV's findContours on the same image as an 8-bit mask. Two images: a
// busy one (about a million contour points) and a broad one (large shapes),
// since the tracer's cost is one scan of the grid plus a share per point.

#include <benchmark/benchmark.h>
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

    explicit Scene(bool busy) : grey(makeImage(kSide, busy))
    {
        const Box box{{0, 0, 0, kSide - 1.0, kSide - 1.0, 0}};
        if (GBUFFBuildExactRangeBuff(&box, Point3{}, 0.1, 1.0, kSide - 1.0, kSide - 1.0, &grid) != KRT_OK) std::abort();
        GBUFFClassifyNodes(grid, this, darkPixel);
        // The default edge test looks only at nodes the source reaches.
        for (int k = 0; k < grid->nnodes; ++k) grid->flags[k] |= GBUFF_TOUCHED;
    }
    ~Scene() { GBUFFFree(&grid); }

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

// Milliseconds per iteration and contour counts, by benchmark name and image.
std::map<std::string, double> g_millis;
std::map<std::string, long> g_contours;

std::string key(const std::string& name, const std::string& image)
{
    std::string k = name;
    k += '/';
    k += image;
    return k;
}
std::string key(const std::string& name, int image) { return key(name, std::to_string(image)); }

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

void BM_Trace(benchmark::State& state, TraceMode mode, const char* name)
{
    const int image = static_cast<int>(state.range(0));
    GBuff* grid = scene(image).grid;
    TraceNode* list = nullptr;
    long counted = 0;
    auto trace = [&] {
        switch (mode) {
        case kDefaultTest: return GBUFFTraceAllContours(grid, nullptr, nullptr, nullptr, midpointEmitter, &list);
        case kCallbackTest:
            return GBUFFTraceContours(grid, nullptr, nullptr, nullptr, nullptr, markEdge, nullptr, midpointEmitter,
                                      &list);
        default: return GBUFFTraceAllContours(grid, nullptr, nullptr, &counted, countingEmitter, &list);
        }
    };
    // The first call allocates the point nodes; the timed calls reuse them
    // through the traces handed back in the list, as a caller tracing again would.
    if (trace() != KRT_OK) state.SkipWithError("tracing failed");
    for (auto _ : state) {
        if (trace() != KRT_OK) state.SkipWithError("tracing failed");
    }
    long points = 0;
    const int count = TRACEListCount(list);
    TraceNode* node = list;
    for (int k = 0; k < count; ++k, node = node->next) points += node->trace ? LSTCount(node->trace) : 0;
    state.counters["contours"] = count;
    state.counters["points"] = static_cast<double>(mode == kWalkOnly ? counted / (state.iterations() + 1) : points);
    g_contours[key(name, image)] = count;
    TRACEListFree(&list);
}

void BM_TraceDefaultTest(benchmark::State& state) { BM_Trace(state, kDefaultTest, "BM_TraceDefaultTest"); }
void BM_TraceWalkOnly(benchmark::State& state) { BM_Trace(state, kWalkOnly, "BM_TraceWalkOnly"); }
void BM_TraceCallbackTest(benchmark::State& state) { BM_Trace(state, kCallbackTest, "BM_TraceCallbackTest"); }

BENCHMARK(BM_OnePassFlagRead)->DenseRange(0, kImages - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TraceDefaultTest)->DenseRange(0, kImages - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TraceWalkOnly)->DenseRange(0, kImages - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TraceCallbackTest)->DenseRange(0, kImages - 1)->Unit(benchmark::kMillisecond);

// Console output, keeping each benchmark's time per iteration.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration)
                g_millis[key(run.run_name.function_name, run.run_name.args)] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

// OpenCV's findContours on the image's mask, timed inside python; negative when it cannot run.
double openCvMillis(int image, long* contours)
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
                            " " + std::to_string(kSide) + " " + std::to_string(kSide) + " 5";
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

void printSummary()
{
    for (int image = 0; image < kImages; ++image) {
        const double read = g_millis[key("BM_OnePassFlagRead", image)];
        if (read <= 0) continue;
        std::printf("\n%s image, %d x %d grid, nodes darker than %d marked\n", kImageNames[image], kSide, kSide,
                    kThreshold);
        std::printf("  %-38s %9.2f ms\n", "one pass reading every flag word", read);
        printLine("tracer, default edge test", g_millis[key("BM_TraceDefaultTest", image)], read,
                  g_contours[key("BM_TraceDefaultTest", image)]);
        printLine("tracer walk only, points counted", g_millis[key("BM_TraceWalkOnly", image)], read, -1);
        printLine("tracer, caller's edge-test callback", g_millis[key("BM_TraceCallbackTest", image)], read,
                  g_contours[key("BM_TraceCallbackTest", image)]);
        long cvContours = 0;
        const double cv = openCvMillis(image, &cvContours);
        if (cv < 0)
            std::printf("  OpenCV findContours                    not run (python3-opencv missing)\n");
        else {
            printLine("OpenCV findContours (8-bit mask)", cv, read, cvContours);
            std::printf("  %-38s %9.2f\n", "tracer (default edge test) / OpenCV",
                        g_millis[key("BM_TraceDefaultTest", image)] / cv);
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    printSummary();
    return 0;
}
