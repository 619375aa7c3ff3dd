// Directed chaining of 10k to 80k trace endpoints, merged within the
// tolerance of region preparation and walked into chains. Inputs:
// "connected", the pieces of closed loops with their joints a fraction of the
// tolerance apart, each loop's pieces in order from a random one, the loops in
// random order (as a list split at crossings comes); "disjoint", short traces
// scattered at random that share no endpoint, so every trace is a chain of
// its own; and "shuffled", the connected pieces in random order, which shows
// what memory far beyond the caches costs at the larger sizes (no goal).
// The goal is growth close to linear: the 80k run within 12 times the 10k run
// (growth with the square of the size would give 64 times). Each figure is
// the least of five repetitions, since the machine is shared. Warm against
// warm: every size is joined once untimed before its timed runs, so that the
// memory its chains take has been had from the system before.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench_goals.h"
#include "kernel/contours/chaining.h"
#include "kernel/curves/trace_list.h"
#include "kernel/foundation/ring.h"
#include "kernel/foundation/status.h"
#include "kernel/shapes/trace_build.h"

namespace {

constexpr double kTolerance = 1e-6;
constexpr int kLoopPieces = 100; // pieces of each loop of the connected input
constexpr int kSizes[] = {10000, 20000, 40000, 80000};

using Polyline = std::vector<Point3>;

// The pieces of closed loops on a square lattice of loop centres; each piece
// ends a third of the tolerance away from where the next one starts.
std::vector<Polyline> connectedPieces(int endpoints, bool shuffled, std::mt19937& rng)
{
    const int pieces = endpoints / 2;
    const int count = pieces / kLoopPieces;
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
    std::vector<std::vector<Polyline>> loops;
    for (int l = 0; l < count; ++l) {
        const double cx = 10.0 * (l % side), cy = 10.0 * (l / side);
        auto corner = [&](int k) {
            const double a = 2.0 * M_PI * k / kLoopPieces;
            const double r = 3.0 + 0.5 * std::sin(5.0 * a);
            return Point3{cx + r * std::cos(a), cy + r * std::sin(a), 0.0};
        };
        std::vector<Polyline> loop;
        for (int k = 0; k < kLoopPieces; ++k) {
            const Point3 a = corner(k), b = corner(k + 1);
            const Point3 mid{(a.x + b.x) / 2 + 0.01, (a.y + b.y) / 2, 0.0};
            loop.push_back({a, mid, {b.x + kTolerance / 3, b.y, b.z}});
        }
        std::rotate(loop.begin(), loop.begin() + rng() % kLoopPieces, loop.end());
        loops.push_back(loop);
    }
    std::shuffle(loops.begin(), loops.end(), rng);
    std::vector<Polyline> out;
    for (const auto& loop : loops) out.insert(out.end(), loop.begin(), loop.end());
    if (shuffled) std::shuffle(out.begin(), out.end(), rng);
    return out;
}

// Short traces scattered over a square, none within the tolerance of another's ends.
std::vector<Polyline> disjointPieces(int endpoints, std::mt19937& rng)
{
    const int pieces = endpoints / 2;
    const double side = std::sqrt(static_cast<double>(pieces)) * 4.0;
    std::uniform_real_distribution<double> u(0.0, side), turn(0.0, 2.0 * M_PI);
    std::vector<Polyline> out;
    for (int k = 0; k < pieces; ++k) {
        const Point3 a{u(rng), u(rng), 0.0};
        const double t = turn(rng);
        out.push_back({a, {a.x + 0.7 * std::cos(t), a.y + 0.7 * std::sin(t), 0.0}});
    }
    return out;
}

TraceNode* toList(const std::vector<Polyline>& pieces)
{
    TraceNode* list = nullptr;
    for (const Polyline& p : pieces) {
        std::vector<ShapePoint> sp;
        for (const Point3& q : p) sp.push_back({q, false});
        TraceNode* node = nullptr;
        if (SHAPEBuildTraceList(sp.data(), static_cast<int>(sp.size()), &node) != KRT_OK) std::abort();
        LSTNodeAppend(node, &list);
    }
    return list;
}

enum Input { kConnected, kDisjoint, kShuffled };
const char* const kInputNames[] = {"connected", "disjoint", "shuffled"};

void BM_Chaining(benchmark::State& state)
{
    const int input = static_cast<int>(state.range(0));
    const int endpoints = static_cast<int>(state.range(1));
    std::mt19937 rng(12345);
    const std::vector<Polyline> pieces =
        input == kDisjoint ? disjointPieces(endpoints, rng) : connectedPieces(endpoints, input == kShuffled, rng);
    int chains = 0;
    TraceNode* first = toList(pieces);
    CHAINJoinTraces(kTolerance, 0, &first);
    TRACEListFree(&first);
    for (auto _ : state) {
        state.PauseTiming();
        TraceNode* list = toList(pieces);
        state.ResumeTiming();
        if (CHAINJoinTraces(kTolerance, 0, &list) != KRT_OK) state.SkipWithError("chaining failed");
        state.PauseTiming();
        chains = TRACEListCount(list);
        TRACEListFree(&list);
        state.ResumeTiming();
    }
    state.counters["chains"] = chains;
}
BENCHMARK(BM_Chaining)
    ->ArgNames({"input", "endpoints"})
    ->ArgsProduct({{kConnected, kDisjoint, kShuffled}, {10000, 20000, 40000, 80000}})
    ->Repetitions(5)
    ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

const double* millisOf(const RecordingReporter& reporter, int input, int endpoints)
{
    const auto it =
        reporter.times.find("BM_Chaining/input:" + std::to_string(input) + "/endpoints:" + std::to_string(endpoints));
    return it == reporter.times.end() ? nullptr : &it->second;
}

void printSummary(const RecordingReporter& reporter)
{
    std::printf("\nchaining (tolerance %g), least of 5 runs, milliseconds\n", kTolerance);
    std::printf("  %-10s", "endpoints");
    for (int n : kSizes) std::printf(" %10d", n);
    std::printf("\n");
    for (int input : {kConnected, kDisjoint, kShuffled}) {
        std::printf("  %-10s", kInputNames[input]);
        for (int n : kSizes) {
            const double* ms = millisOf(reporter, input, n);
            if (ms)
                std::printf(" %10.2f", *ms);
            else
                std::printf(" %10s", "-");
        }
        std::printf("\n");
    }
    for (int input : {kConnected, kDisjoint}) {
        const std::string name = std::string("chaining 80k / 10k endpoints, ") + kInputNames[input];
        const double* small = millisOf(reporter, input, kSizes[0]);
        const double* large = millisOf(reporter, input, kSizes[3]);
        if (!small || !large || *small <= 0) {
            printGoalNotMeasured(name, 12.0, "a run was left out");
            continue;
        }
        printGoal(name, *large / *small, 12.0);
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
    printSummary(reporter);
    return 0;
}
