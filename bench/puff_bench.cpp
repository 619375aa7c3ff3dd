// Puff builder over a 2048 x 2048 grid with a 2000-segment border (a wavy
// ring), against the same ellipsoidal profile computed in python from SciPy's
// exact Euclidean distance transform of the builder's own inside mask. The
// builder runs on one thread and on every core; the goals set each against
// SciPy's single-threaded pipeline. Warm against warm: the builder runs once
// untimed on each thread count before its timed runs (its scratch memory and
// the grid had from the system before), and SciPy's time is the best of three
// calls in one process.

#include <benchmark/benchmark.h>

#include <unistd.h>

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
#include "kernel/heightgrid/puff.h"

namespace {

constexpr int kSide = 2048;
constexpr int kSegments = 2000;
constexpr double kCell = 1.0;
constexpr int kGoalCores = 8;          // the all-cores goal holds for this many cores
constexpr double kGoalOneThread = 0.8; // builder on one thread / SciPy
constexpr double kGoalAllCores = 0.3;  // builder on kGoalCores threads / SciPy

TraceNode* WavyBorder()
{
    Trace* trace = nullptr;
    if (LSTCreate(sizeof(TracePt), &trace) != 0) return nullptr;
    for (int k = 0; k <= kSegments; ++k) {
        const double a = 2.0 * M_PI * (k % kSegments) / kSegments;
        const double r = 880.0 + 60.0 * std::sin(7.0 * a);
        TracePt pt{};
        pt.pos = {1023.5 + r * std::cos(a), 1023.5 + r * std::sin(a), 0.0};
        LSTAppend(trace, &pt);
    }
    auto* node = static_cast<TraceNode*>(std::calloc(1, sizeof(TraceNode)));
    node->next = node;
    node->prev = node;
    node->trace = trace;
    return node;
}

GBuff* FreshGrid()
{
    const double len = (kSide - 1) * kCell;
    const Box box{{0.0, 0.0, 0.0, len, len, 1.0}};
    GBuff* grid = nullptr;
    GBUFFBuildExactRangeBuff(&box, Point3{}, 0.01, kCell, len, len, &grid);
    return grid;
}

GBuff* g_last = nullptr; // the grid of the last run, for the mask handed to python

void BM_PuffEllipsoidal(benchmark::State& state)
{
    benchUseThreads(static_cast<int>(state.range(0)));
    TraceNode* border = WavyBorder();
    GBuff* grid = FreshGrid();
    RELIEFBuildPuff(grid, border, nullptr, PUFF_ELLIPSOIDAL, 0, 25.0, 50.0, nullptr, 5.0);
    for (auto _ : state) {
        state.PauseTiming();
        GBUFFReset(grid);
        state.ResumeTiming();
        if (RELIEFBuildPuff(grid, border, nullptr, PUFF_ELLIPSOIDAL, 0, 25.0, 50.0, nullptr, 5.0) != 0)
            state.SkipWithError("puff failed");
    }
    TRACEListFree(&border);
    GBUFFFree(&g_last);
    g_last = grid;
}
BENCHMARK(BM_PuffEllipsoidal)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Arg(1)
    ->Arg(benchCores() > 1 ? benchCores() : 2)
    ->ArgName("threads");

// SciPy's distance transform and profile on the same inside mask, best of three; negative when it cannot run.
double SciPyMillis(const GBuff* grid, double* dmax)
{
    char path[] = "/tmp/kestrova_puffmaskXXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return -1;
    std::vector<uint8_t> mask(static_cast<size_t>(grid->nx) * grid->ny);
    for (size_t k = 0; k < mask.size(); ++k) mask[k] = grid->flags && !(grid->flags[k] & GBUFF_OUTSIDE) ? 1 : 0;
    const bool written = write(fd, mask.data(), mask.size()) == static_cast<ssize_t>(mask.size());
    close(fd);
    const std::string cmd = std::string("/usr/bin/python3 ") + KESTROVA_BENCH_DIR + "/scipy_puff_profile.py " + path +
                            " " + std::to_string(grid->nx) + " " + std::to_string(grid->ny) + " " +
                            std::to_string(kCell) + " 3";
    FILE* pipe = written ? popen(cmd.c_str(), "r") : nullptr;
    double millis = -1;
    if (pipe) {
        if (std::fscanf(pipe, "%lf %lf", &millis, dmax) != 2) millis = -1;
        if (pclose(pipe) != 0) millis = -1;
    }
    std::remove(path);
    return millis;
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (!g_last) return 0;
    std::printf("\n%d x %d grid, %d-segment border, ellipsoidal profile; %d cores\n", kSide, kSide, kSegments,
                benchCores());
    const auto millisAt = [&](int threads) {
        return reporter.time("BM_PuffEllipsoidal/threads:" + std::to_string(threads));
    };
    for (const auto& [name, millis] : reporter.times)
        std::printf("  puff builder (preparation, fill, distance, profile), %s %9.1f ms\n",
                    name.substr(name.find('/') + 1).c_str(), millis);
    double dmax = 0;
    const double scipy = SciPyMillis(g_last, &dmax);
    const double one = millisAt(1), all = millisAt(benchCores());
    const std::string oneName = "puff 1 thread / SciPy";
    const std::string allName = "puff " + std::to_string(kGoalCores) + " threads / SciPy";
    if (scipy < 0) {
        std::printf("  SciPy distance transform and profile        not run (python3-scipy missing)\n");
        printGoalNotMeasured(oneName, kGoalOneThread, "no SciPy");
        printGoalNotMeasured(allName, kGoalAllCores, "no SciPy");
    } else {
        std::printf("  %-58s %9.1f ms (largest distance %.3f)\n", "SciPy exact EDT + profile, same mask, one thread",
                    scipy, dmax);
        if (one > 0)
            printGoal(oneName, one / scipy, kGoalOneThread);
        else
            printGoalNotMeasured(oneName, kGoalOneThread, "run left out");
        if (benchCores() < kGoalCores || all <= 0)
            printGoalNotMeasured(allName, kGoalAllCores, (std::to_string(benchCores()) + " cores").c_str());
        else
            printGoal("puff " + std::to_string(benchCores()) + " threads / SciPy", all / scipy, kGoalAllCores);
    }
    GBUFFFree(&g_last);
    return 0;
}
