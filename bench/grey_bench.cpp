// The relief converter's weighted grey of a 4096 x 4096 RGB picture, beside a
// memcpy of the picture's bytes (the least a pass that reads and writes them
// all can cost) and beside numpy's formula on the same picture, checked to
// give the same greys. Goals: faster than numpy, within 3x the memcpy.
// Warm against warm: the memcpy and the conversion write into the same grey
// picture, written once before the runs, and repeat as the benchmark library
// decides; numpy's time is the best of five calls inside one process.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_goals.h"
#include "project/RasterImage.h"
#include "project/ReliefObject.h"

namespace {

constexpr DWORD kSide = 4096;
constexpr int kRed = 200, kGreen = 150, kBlue = 100;

// A picture of smooth gradients and fine detail, 24 bits.
struct Scene {
    CRasterImage source, grey;
    Scene()
    {
        if (!source.Create(kSide, kSide, 24)) std::abort();
        for (DWORD y = 0; y < kSide; ++y) {
            BYTE* row = source.GetBits(y);
            for (DWORD x = 0; x < kSide; ++x) {
                row[3 * x] = BYTE(x * 255 / kSide + (y & 7));
                row[3 * x + 1] = BYTE(y * 255 / kSide ^ (x & 15));
                row[3 * x + 2] = BYTE((x + 3 * y) * 7);
            }
        }
        grey.Copy(source);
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
    for (auto _ : state) {
        std::memcpy(s.grey.GetBits(0), s.source.GetBits(0), s.source.GetSize());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * s.source.GetSize());
}

void BM_MakeGrayImage(benchmark::State& state)
{
    Scene& s = scene();
    CReliefObject relief;
    relief.SetSourceImage(&s.source);
    relief.SetGrayImage(&s.grey);
    relief.SetWeights(kRed, kGreen, kBlue);
    for (auto _ : state) {
        if (!relief.MakeGrayImage(0)) state.SkipWithError("grey conversion failed");
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * s.source.GetSize());
}

BENCHMARK(BM_MemcpyPicture)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MakeGrayImage)->Unit(benchmark::kMillisecond);

// numpy's formula on the same picture, timed inside python; its greys are compared with ours.
// Negative when it cannot run; `same` tells whether every grey agreed.
double numpyMillis(bool* same)
{
    Scene& s = scene();
    char in[] = "/tmp/kestrova_benchgreyXXXXXX";
    const int fd = mkstemp(in);
    if (fd < 0) return -1;
    // numpy reads rows top first, red first.
    std::vector<BYTE> rgb(size_t(kSide) * kSide * 3);
    for (DWORD r = 0; r < kSide; ++r) {
        const BYTE* row = s.source.GetBits(kSide - 1 - r);
        for (DWORD x = 0; x < kSide; ++x) {
            BYTE* p = &rgb[(size_t(r) * kSide + x) * 3];
            p[0] = row[3 * x + 2], p[1] = row[3 * x + 1], p[2] = row[3 * x];
        }
    }
    const bool written = write(fd, rgb.data(), rgb.size()) == ssize_t(rgb.size());
    close(fd);
    const std::string out = std::string(in) + ".grey";
    const std::string cmd = std::string("/usr/bin/python3 ") + KESTROVA_BENCH_DIR + "/numpy_grey.py " + in + " " +
                            std::to_string(kSide) + " " + std::to_string(kSide) + " " + std::to_string(kRed) + " " +
                            std::to_string(kGreen) + " " + std::to_string(kBlue) + " 5 " + out;
    FILE* pipe = written ? popen(cmd.c_str(), "r") : nullptr;
    double millis = -1;
    if (pipe) {
        if (std::fscanf(pipe, "%lf", &millis) != 1) millis = -1;
        if (pclose(pipe) != 0) millis = -1;
    }
    std::remove(in);
    *same = false;
    if (FILE* f = std::fopen(out.c_str(), "rb")) {
        std::vector<BYTE> grey(size_t(kSide) * kSide);
        if (std::fread(grey.data(), 1, grey.size(), f) == grey.size()) {
            // Run the conversion once more so the grey picture holds its result, whatever ran last.
            CReliefObject relief;
            relief.SetSourceImage(&s.source);
            relief.SetGrayImage(&s.grey);
            relief.SetWeights(kRed, kGreen, kBlue);
            relief.MakeGrayImage(0);
            *same = true;
            for (DWORD r = 0; r < kSide && *same; ++r) {
                const BYTE* row = s.grey.GetBits(kSide - 1 - r);
                for (DWORD x = 0; x < kSide; ++x)
                    if (row[3 * x] != grey[size_t(r) * kSide + x]) *same = false;
            }
        }
        std::fclose(f);
    }
    std::remove(out.c_str());
    return millis;
}

void printSummary(const RecordingReporter& reporter)
{
    const double copy = reporter.time("BM_MemcpyPicture"), grey = reporter.time("BM_MakeGrayImage");
    if (copy <= 0 || grey <= 0) return;
    std::printf("\n%u x %u RGB picture, weights (%d, %d, %d)\n", kSide, kSide, kRed, kGreen, kBlue);
    std::printf("  %-40s %9.2f ms\n", "memcpy of the picture's bytes", copy);
    std::printf("  %-40s %9.2f ms  %6.2fx the memcpy\n", "grey conversion", grey, grey / copy);
    bool same = false;
    const double numpy = numpyMillis(&same);
    if (numpy < 0) {
        std::printf("  numpy's formula                          not run (python3-numpy missing)\n");
    } else {
        std::printf("  %-40s %9.2f ms  %6.2fx the memcpy, greys %s\n", "numpy's formula (best of 5)", numpy,
                    numpy / copy, same ? "equal to ours" : "DIFFER from ours");
        printGoal("grey faster than numpy", grey / numpy, 1.0);
    }
    printGoal("grey within 3x the memcpy", grey / copy, 3.0);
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
