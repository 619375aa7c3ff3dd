// Sweep builder over a 2048 x 2048 grid at half a pixel: the outline of a
// generated 1024 x 1024 silhouette, traced along pixel edges (a few thousand
// vertices, every one on the pixel lattice), swept filled and unfilled in each
// section type on one thread and on every core. Beside it, in the same run,
// OpenCV fills the outline, takes the distance transform of the outside and
// lays the linear section's tent profile over it; the goals set the filled
// linear sweep against that pipeline, warm against warm: the grid is swept
// once untimed before the timed runs, and OpenCV's time is its best of several
// calls in one process.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_goals.h"
#include "bench/bench_threads.h"
#include "kernel/curves/trace_list.h"
#include "kernel/foundation/ring.h"
#include "kernel/heightgrid/gbuff.h"
#include "kernel/heightgrid/sweep.h"

namespace {

constexpr int kPixels = 1024;         // side of the picture
constexpr double kCell = 0.5;         // grid spacing, in pixels
constexpr int kSide = 2048;           // grid nodes along each axis
constexpr double kWidth = 6.0;        // section half-width, in pixels
constexpr double kHeight = 3.0;       // section height
constexpr int kGoalCores = 8;         // the all-cores goal holds for this many cores
constexpr double kGoalOneThread = 12; // filled linear sweep on one thread / OpenCV
constexpr double kGoalAllCores = 4;   // filled linear sweep on kGoalCores threads / OpenCV

const char* const kTypeNames[] = {"linear", "convex arc", "concave arc", "elliptical arc"};

// Whether pixel (x, y) of the silhouette is set: a blob with lobes, a notch and a hole-free wavy rim.
bool silhouette(int x, int y)
{
    const double dx = x + 0.5 - 512.0, dy = y + 0.5 - 512.0;
    const double a = std::atan2(dy, dx);
    const double r = 380.0 + 70.0 * std::sin(5.0 * a) + 18.0 * std::sin(23.0 * a + 1.0) + 6.0 * std::cos(61.0 * a);
    return std::hypot(dx, dy) < r;
}

// The silhouette's outline along pixel edges, inside on the left, from the leftmost pixel of the middle row;
// only the corners where the walk turns are kept.
std::vector<Point3> tracedOutline()
{
    auto set = [](int x, int y) { return x >= 0 && y >= 0 && x < kPixels && y < kPixels && silhouette(x, y); };
    int x = 0;
    const int y0 = kPixels / 2;
    while (!set(x, y0)) ++x;
    // Directions east, north, west, south; the pixels ahead-left and ahead-right of corner (cx, cy) for each.
    const int ddx[4] = {1, 0, -1, 0}, ddy[4] = {0, 1, 0, -1};
    const int leftX[4] = {0, -1, -1, 0}, leftY[4] = {0, 0, -1, -1};
    const int rightX[4] = {0, 0, -1, -1}, rightY[4] = {-1, 0, 0, -1};
    int cx = x, cy = y0 + 1, d = 3; // down the left edge of pixel (x, y0)
    const int sx = cx, sy = cy;
    std::vector<Point3> corners;
    do {
        const bool left = set(cx + leftX[d], cy + leftY[d]);
        const bool right = set(cx + rightX[d], cy + rightY[d]);
        const int nd = right ? (d + 3) % 4 : !left ? (d + 1) % 4 : d;
        if (nd != d) corners.push_back({cx * 1.0, cy * 1.0, 0.0});
        d = nd;
        cx += ddx[d];
        cy += ddy[d];
    } while (!(cx == sx && cy == sy));
    return corners;
}

TraceNode* outlineNode(const std::vector<Point3>& corners)
{
    Trace* trace = nullptr;
    if (LSTCreate(sizeof(TracePt), &trace) != 0) std::abort();
    for (size_t k = 0; k <= corners.size(); ++k) {
        TracePt pt{};
        pt.pos = corners[k % corners.size()];
        LSTAppend(trace, &pt);
    }
    auto* node = static_cast<TraceNode*>(std::calloc(1, sizeof(TraceNode)));
    node->next = node;
    node->prev = node;
    node->trace = trace;
    return node;
}

const std::vector<Point3>& outline()
{
    static const std::vector<Point3> corners = tracedOutline();
    return corners;
}

GBuff* freshGrid()
{
    const double len = (kSide - 1) * kCell;
    const Box box{{0.0, 0.0, 0.0, len, len, 1.0}};
    GBuff* grid = nullptr;
    if (GBUFFBuildExactRangeBuff(&box, Point3{}, 0.01, kCell, len, len, &grid) != 0) std::abort();
    return grid;
}

// Arguments: section type, fill (1: RELIEFBuildSweep with fill, 0: the boundary sweep without fill), threads.
void BM_Sweep(benchmark::State& state)
{
    const int type = static_cast<int>(state.range(0));
    const bool fill = state.range(1) != 0;
    benchUseThreads(static_cast<int>(state.range(2)));
    const double A[3] = {kWidth, 0.0, 0.0};
    const double B[3] = {0.0, 0.0, kHeight};
    GBuff* grid = freshGrid();
    auto sweep = [&]() {
        GBUFFReset(grid);
        TraceNode* rails = outlineNode(outline());
        const auto t0 = std::chrono::steady_clock::now();
        const int status = fill ? RELIEFBuildSweep(grid, rails, nullptr, A, B, type, 0, 1)
                                : RELIEFSweepTraces(SWEEP_MODE_BOUNDARY, grid, &rails, nullptr, A, B, type, 0, 0);
        const auto t1 = std::chrono::steady_clock::now();
        TRACEListFree(&rails);
        return status == 0 ? std::chrono::duration<double>(t1 - t0).count() : -1.0;
    };
    // One sweep first: the grid's flag words and heights are touched once before any timing.
    sweep();
    for (auto _ : state) {
        const double seconds = sweep();
        if (seconds < 0) state.SkipWithError("sweep failed");
        state.SetIterationTime(seconds);
    }
    GBUFFFree(&grid);
}

int allCores() { return benchCores() > 1 ? benchCores() : 2; }

// One thread and every core; the filled linear sweep, which the goals hold, also on two and four.
std::vector<int> threadCounts(int type, int fill)
{
    if (type == SECTION_LINEAR && fill == 1 && allCores() > 4) return {1, 2, 4, allCores()};
    return {1, allCores()};
}

void sweepArguments(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"type", "fill", "threads"});
    for (int type = 0; type < 4; ++type)
        for (int fill : {1, 0})
            for (int threads : threadCounts(type, fill)) b->Args({type, fill, threads});
}
BENCHMARK(BM_Sweep)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime()->Apply(sweepArguments);

// OpenCV's fill, distance transform and profile of the same outline, best of five; negative when it cannot run.
double openCvMillis(long* inside)
{
    char path[] = "/tmp/kestrova_sweepoutlineXXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return -1;
    close(fd);
    FILE* out = std::fopen(path, "w");
    if (!out) return -1;
    std::fprintf(out, "%zu\n", outline().size());
    // Node units: the grid's node (i, j) is the mask's pixel (row j, column i).
    for (const Point3& q : outline()) std::fprintf(out, "%.6f %.6f\n", q.x / kCell, q.y / kCell);
    std::fclose(out);
    const std::string cmd = std::string("/usr/bin/python3 ") + KESTROVA_BENCH_DIR + "/opencv_sweep_profile.py " + path +
                            " " + std::to_string(kSide) + " " + std::to_string(kSide) + " " + std::to_string(kCell) +
                            " " + std::to_string(kWidth) + " " + std::to_string(kHeight) + " 5";
    FILE* pipe = popen(cmd.c_str(), "r");
    double millis = -1;
    if (pipe) {
        if (std::fscanf(pipe, "%lf %ld", &millis, inside) != 2) millis = -1;
        if (pclose(pipe) != 0) millis = -1;
    }
    std::remove(path);
    return millis;
}

std::string runName(int type, int fill, int threads)
{
    return "BM_Sweep/type:" + std::to_string(type) + "/fill:" + std::to_string(fill) +
           "/threads:" + std::to_string(threads);
}

void printSummary(const RecordingReporter& reporter)
{
    long inside = 0;
    const double cv = openCvMillis(&inside);
    std::printf(
        "\n%d x %d grid at %.1f pixel, traced outline of %zu vertices, section %.1f wide, %.1f high; %d cores\n", kSide,
        kSide, kCell, outline().size(), kWidth, kHeight, benchCores());
    if (cv < 0)
        std::printf("  OpenCV fillPoly + distanceTransform + profile   not run (python3-opencv missing)\n");
    else
        std::printf("  %-48s %9.1f ms (%ld pixels inside)\n", "OpenCV fillPoly + distanceTransform + profile", cv,
                    inside);
    for (int type = 0; type < 4; ++type)
        for (int fill : {1, 0})
            for (int threads : threadCounts(type, fill)) {
                const double t = reporter.time(runName(type, fill, threads));
                if (t <= 0) continue;
                std::printf("  %-16s %-9s %2d threads %9.1f ms", kTypeNames[type], fill ? "filled" : "unfilled",
                            threads, t);
                if (cv > 0) std::printf("  %7.2fx OpenCV", t / cv);
                std::printf("\n");
            }
    const double one = reporter.time(runName(0, 1, 1));
    const double all = reporter.time(runName(0, 1, allCores()));
    const std::string oneName = "sweep linear filled 1 thread / OpenCV";
    const std::string allName = "sweep linear filled " + std::to_string(kGoalCores) + " threads / OpenCV";
    if (cv < 0 || one <= 0)
        printGoalNotMeasured(oneName, kGoalOneThread, cv < 0 ? "no OpenCV" : "run left out");
    else
        printGoal(oneName, one / cv, kGoalOneThread);
    if (benchCores() < kGoalCores)
        printGoalNotMeasured(allName, kGoalAllCores, (std::to_string(benchCores()) + " cores").c_str());
    else if (cv < 0 || all <= 0)
        printGoalNotMeasured(allName, kGoalAllCores, cv < 0 ? "no OpenCV" : "run left out");
    else
        printGoal(allName, all / cv, kGoalAllCores);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    printSummary(reporter);
    return 0;
}
