// A "Create" relief from a 4096 x 4096 RGB picture through the operations
// manager (working copy of the picture, inverted weighted grey, project-sized
// grid, placement, combination into the flat project grid), beside a memcpy of
// the picture's bytes and beside numpy making the same heights. One run each.
// Goal: within 3x the memcpy, warm against warm: the relief built a second
// time (the project grid and the relief's memory written once before, as in a
// session after its first relief) against the memcpy into a picture written
// before. The first build, which also writes its memory for the first time,
// is shown beside it with the cost of writing as much fresh memory.

#include <benchmark/benchmark.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "bench_goals.h"
#include "project/ROpman.h"
#include "project/RasterImage.h"
#include "project/Rop.h"

namespace {

constexpr DWORD kSide = 4096;
constexpr int kRed = 200, kGreen = 150, kBlue = 100;
constexpr double kHeight = 3.0;

void fillPicture(CxImage& picture)
{
    for (DWORD y = 0; y < kSide; ++y) {
        BYTE* row = picture.GetBits(y);
        for (DWORD x = 0; x < kSide; ++x) {
            row[3 * x] = BYTE(x * 255 / kSide + (y & 7));
            row[3 * x + 1] = BYTE(y * 255 / kSide ^ (x & 15));
            row[3 * x + 2] = BYTE((x + 3 * y) * 7);
        }
    }
}

// The project (4096 x 4096 units at one node per unit, its grid made once) and a relief over all of it.
struct Scene {
    CROpman opman{nullptr};
    Rop* project = nullptr;
    Rop* relief = nullptr;
    CRasterImage target;
    Scene()
    {
        RopWorkspaceParams workspace{};
        workspace.width = workspace.length = kSide;
        workspace.resolution = 1;
        workspace.corner2 = Point3{double(kSide), double(kSide), 0.0};
        RopReliefParams block{};
        block.combineMode = COMBINE_CREATE;
        block.weightRed = kRed, block.weightGreen = kGreen, block.weightBlue = kBlue;
        block.invertColor = 1;
        block.height = kHeight;
        block.sizeX = block.sizeY = kSide;
        block.image = new CRasterImage();
        if (!block.image->Create(kSide, kSide, 24)) std::abort();
        fillPicture(*block.image);
        if (Rop::Create(ROP_WORKSPACE, L"project", &workspace, nullptr, nullptr, nullptr, nullptr, &project) != 0 ||
            Rop::Create(ROP_RELIEF, L"relief", nullptr, &block, nullptr, nullptr, nullptr, &relief) != 0 ||
            opman.AddOperation(project) != 0 || opman.AddOperation(relief) != 0)
            std::abort();
        // The project grid alone: the workspace build's display mesh of 4097 x 4097 nodes would take gigabytes.
        const Box box{{0.0, 0.0, 0.0, double(kSide), double(kSide), 0.0}};
        if (GBUFFBuildExactRangeBuff(&box, Point3{0.0, 0.0, 0.0}, 0.1, 1.0, kSide, kSide, &project->grid) != 0)
            std::abort();
        target.Copy(*block.image);
    }
};

Scene& scene()
{
    static Scene s;
    return s;
}

void BM_MemcpyPicture(benchmark::State& state)
{
    Scene& s = scene();
    CRasterImage& picture = *s.relief->relief->image;
    for (auto _ : state) {
        std::memcpy(s.target.GetBits(0), picture.GetBits(0), picture.GetSize());
        benchmark::ClobberMemory();
    }
}

void BM_CreateRelief(benchmark::State& state)
{
    Scene& s = scene();
    for (auto _ : state) {
        if (s.opman.BuildRelief(s.relief, s.project) != 0) state.SkipWithError("the relief build failed");
        benchmark::ClobberMemory();
    }
}

// The same relief built again: its grid is rebuilt, but the project grid has been written before, as it
// has in a session after its first relief. The goal's measure.
void BM_CreateReliefAgain(benchmark::State& state) { BM_CreateRelief(state); }

BENCHMARK(BM_MemcpyPicture)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CreateRelief)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CreateReliefAgain)->Unit(benchmark::kMillisecond)->Iterations(1);

// numpy on the same picture, one run; negative when it cannot run. *sum: the sum of its heights.
double numpyMillis(double* sum)
{
    CRasterImage& picture = *scene().relief->relief->image;
    char in[] = "/tmp/kestrova_benchreliefXXXXXX";
    const int fd = mkstemp(in);
    if (fd < 0) return -1;
    std::vector<BYTE> rgb(size_t(kSide) * kSide * 3);
    for (DWORD r = 0; r < kSide; ++r) {
        const BYTE* row = picture.GetBits(kSide - 1 - r);
        for (DWORD x = 0; x < kSide; ++x) {
            BYTE* p = &rgb[(size_t(r) * kSide + x) * 3];
            p[0] = row[3 * x + 2], p[1] = row[3 * x + 1], p[2] = row[3 * x];
        }
    }
    const bool written = write(fd, rgb.data(), rgb.size()) == ssize_t(rgb.size());
    close(fd);
    const std::string cmd = std::string("/usr/bin/python3 ") + KESTROVA_BENCH_DIR + "/numpy_relief.py " + in + " " +
                            std::to_string(kSide) + " " + std::to_string(kSide) + " " + std::to_string(kRed) + " " +
                            std::to_string(kGreen) + " " + std::to_string(kBlue) + " " + std::to_string(kHeight) + " 1";
    FILE* pipe = written ? popen(cmd.c_str(), "r") : nullptr;
    double millis = -1;
    if (pipe) {
        if (std::fscanf(pipe, "%lf %lf", &millis, sum) != 2) millis = -1;
        if (pclose(pipe) != 0) millis = -1;
    }
    std::remove(in);
    return millis;
}

// The first write of as much fresh memory as the build must write for the first time (the operation grid's
// heights and the project grid's first write), in huge pages as the build's blocks, on `threads` threads each
// writing its own share as the build's passes do: what the relief costs on this machine before any of its
// arithmetic. Milliseconds; *megabytes: the amount.
double freshMemoryMillis(unsigned threads, double* megabytes)
{
    const GBuff* grid = scene().project->grid;
    const size_t gridBytes = size_t(grid->nx) * size_t(grid->ny) * sizeof(float);
    const size_t sizes[] = {gridBytes, gridBytes};
    *megabytes = 0.0;
    const auto start = std::chrono::steady_clock::now();
    for (size_t bytes : sizes) {
        // Mapped here rather than taken from the allocator, which may hand back a block a build released.
        const size_t whole = (bytes + (size_t(2) << 20) - 1) / (size_t(2) << 20) * (size_t(2) << 20);
        void* mapped = mmap(nullptr, whole, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED) return -1;
        madvise(mapped, whole, MADV_HUGEPAGE);
        auto* block = static_cast<char*>(mapped);
        const size_t share = (bytes + threads - 1) / threads;
        std::vector<std::thread> writers;
        for (unsigned t = 0; t < threads; ++t) {
            const size_t from = std::min(bytes, t * share), to = std::min(bytes, from + share);
            writers.emplace_back([=] { std::memset(block + from, 1, to - from); });
        }
        for (std::thread& writer : writers) writer.join();
        benchmark::DoNotOptimize(block);
        munmap(mapped, whole);
        *megabytes += double(bytes) / (1 << 20);
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void printSummary(const RecordingReporter& reporter)
{
    const double copy = reporter.time("BM_MemcpyPicture"), relief = reporter.time("BM_CreateRelief");
    const double again = reporter.time("BM_CreateReliefAgain");
    if (copy <= 0 || relief <= 0) return;
    const GBuff* grid = scene().project->grid;
    double ours = 0.0;
    for (int k = 0; k < grid->nx * grid->ny; ++k) ours += grid->heights[k];
    std::printf("\n%u x %u RGB picture, weights (%d, %d, %d), inverted, height %.1f; project grid %d x %d\n", kSide,
                kSide, kRed, kGreen, kBlue, kHeight, grid->nx, grid->ny);
    std::printf("  %-44s %9.2f ms\n", "memcpy of the picture's bytes", copy);
    std::printf("  %-44s %9.2f ms  %6.2fx the memcpy\n", "first Create relief (copy, grey, grid, placement)", relief,
                relief / copy);
    if (again > 0)
        std::printf("  %-44s %9.2f ms  %6.2fx the memcpy\n", "the same relief again (project grid written)", again,
                    again / copy);
    double sum = 0.0;
    const double numpy = numpyMillis(&sum);
    if (numpy < 0)
        std::printf("  numpy                                        not run (python3-numpy missing)\n");
    else
        std::printf("  %-44s %9.2f ms  %6.2fx the memcpy, heights %s (sums %.9g, ours %.9g)\n",
                    "numpy: grey, scale, placement", numpy, numpy / copy,
                    std::abs(sum - ours) <= 1e-6 * std::abs(ours) ? "sum as ours" : "DIFFER from ours", sum, ours);
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned threads : {1u, cores}) {
        double megabytes = 0.0;
        const double fresh = freshMemoryMillis(threads, &megabytes);
        if (fresh >= 0)
            std::printf("  %-44s %9.2f ms  %6.2fx the memcpy\n",
                        ("first write of " + std::to_string(int(megabytes)) + " MB fresh, " + std::to_string(threads) +
                         (threads == 1 ? " thread" : " threads"))
                            .c_str(),
                        fresh, fresh / copy);
    }
    double load[3] = {0, 0, 0};
    if (getloadavg(load, 3) == 3) std::printf("  load average %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    if (again > 0)
        printGoal("Create relief within 3x the memcpy", again / copy, 3.0);
    else
        printGoalNotMeasured("Create relief within 3x the memcpy", 3.0, "the second build was left out");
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
