// Readers of outside input. Region files of 10k, 20k, 40k and 80k blocks
// (one block a trace of one to three points, every eighth block a repeat of
// an earlier one), made by our writer and read back; the goal is a read time
// that grows with the file, not with its square: the 80k read within 12x the
// 10k read of the same run, warm against warm (below). Then the memory a
// trace list read from a stream takes, per point stored.
//
// Two kinds of read are timed. Warm reads find the memory of earlier reads
// kept by the allocator: the reader's own cost, and the goal. Cold reads come
// after the allocator has given all free memory back, so that each maps its
// memory afresh as a first read in a process does. On the virtual machines we
// build on a page fault costs tens of microseconds, and by default the
// allocator keeps the freed memory of a small read but gives a large one back:
// timed as they fall, a 10k read would be warm and an 80k read cold.

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench_goals.h"
#include "kernel/contours/region_file.h"
#include "kernel/curves/trace_list.h"
#include "kernel/curves/trace_stream.h"
#include "kernel/foundation/fio.h"
#include "kernel/foundation/ring.h"
#include "kernel/shapes/trace_build.h"

namespace {

const int kBlockCounts[] = {10000, 20000, 40000, 80000};

std::string FileName(int blocks)
{
    return "/tmp/kestrova_bench_" + std::to_string(getpid()) + "_" + std::to_string(blocks) + ".zrn";
}

std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

Trace* BlockTrace(int index)
{
    Trace* trace = nullptr;
    if (LSTCreate(sizeof(TracePt), &trace) != 0) return nullptr;
    // Every eighth block repeats the block four before it.
    const int shape = index % 8 == 7 ? index - 4 : index;
    for (int k = 0; k <= shape % 3; ++k) {
        TracePt point{};
        point.pos = {shape * 0.125 + k, (shape % 977) * 0.5, k * 0.25};
        LSTAppend(trace, &point);
    }
    return trace;
}

// Writes the file of the given number of blocks with the region file writer; its size in bytes.
long WriteFile(int blocks)
{
    TraceNode* list = nullptr;
    for (int i = 0; i < blocks; ++i) {
        TraceNode* node = nullptr;
        if (SHAPEMakeTraceNode(BlockTrace(i), &node) == 0) LSTNodeAppend(node, &list);
    }
    const std::string name = FileName(blocks);
    RGNFILEWrite(Wide(name).c_str(), list);
    TRACEListFree(&list);
    std::FILE* file = std::fopen(name.c_str(), "rb");
    if (!file) return -1;
    std::fseek(file, 0, SEEK_END);
    const long size = std::ftell(file);
    std::fclose(file);
    return size;
}

std::map<int, long> g_bytes; // file size per block count

// One timed read of the file; the list is counted and freed untimed, as it is the caller's.
void TimedRead(benchmark::State& state, const std::wstring& name, bool cold)
{
    int duplicates = 0;
    int traces = 0;
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            malloc_trim(0);
            state.ResumeTiming();
        }
        TraceNode* list = nullptr;
        if (RGNFILERead(name.c_str(), &list, &duplicates) != 0) state.SkipWithError("read failed");
        state.PauseTiming();
        traces = TRACEListCount(list);
        TRACEListFree(&list);
        state.ResumeTiming();
    }
    state.counters["traces"] = traces;
    state.counters["repeats"] = duplicates;
}

void BM_ReadRegionFile(benchmark::State& state)
{
    const std::wstring name = Wide(FileName(static_cast<int>(state.range(0))));
    // One read before the timed ones maps the memory they reuse.
    TraceNode* list = nullptr;
    int duplicates = 0;
    RGNFILERead(name.c_str(), &list, &duplicates);
    TRACEListFree(&list);
    TimedRead(state, name, false);
}
BENCHMARK(BM_ReadRegionFile)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(40000)
    ->Arg(80000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5);

void BM_ReadRegionFileCold(benchmark::State& state)
{
    TimedRead(state, Wide(FileName(static_cast<int>(state.range(0)))), true);
}
BENCHMARK(BM_ReadRegionFileCold)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(40000)
    ->Arg(80000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3);

// Heap bytes held per point by a trace list of one 100000-point trace read from a memory stream.
double TraceStreamBytesPerPoint(double version, double* streamBytesPerPoint)
{
    constexpr int kPoints = 100000;
    Trace* trace = nullptr;
    LSTCreate(sizeof(TracePt), &trace);
    for (int k = 0; k < kPoints; ++k) {
        TracePt point{};
        point.pos = {k * 1.0, k * 2.0, 0.0};
        LSTAppend(trace, &point);
    }
    TraceNode* list = nullptr;
    TraceNode* node = nullptr;
    SHAPEMakeTraceNode(trace, &node);
    LSTNodeAppend(node, &list);
    std::vector<char> bytes(size_t(kPoints) * 28 + 64);
    std::FILE* stream = fmemopen(bytes.data(), bytes.size(), "w+b");
    TRACEListWrite(version, stream, list);
    TRACEListFree(&list);
    const long written = std::ftell(stream);
    std::rewind(stream);
    const size_t before = mallinfo2().uordblks;
    TRACEListRead(version, stream, &list);
    const size_t after = mallinfo2().uordblks;
    std::fclose(stream);
    TRACEListFree(&list);
    *streamBytesPerPoint = static_cast<double>(written - 8) / kPoints;
    return static_cast<double>(after - before) / kPoints;
}

// The quickest read of each file by one of the two benchmarks, by block count.
std::map<int, double> ReadTimes(const RecordingReporter& reporter, const std::string& benchmark)
{
    std::map<int, double> millis;
    for (int blocks : kBlockCounts) millis[blocks] = reporter.time(benchmark + "/" + std::to_string(blocks));
    return millis;
}

void PrintReads(const char* title, std::map<int, double>& millis)
{
    std::printf("  %s\n", title);
    for (int blocks : kBlockCounts)
        std::printf("    %6d blocks  %6.2f MB  %9.2f ms  %6.2fx the 10k read\n", blocks, g_bytes[blocks] / 1e6,
                    millis[blocks], millis[blocks] / millis[kBlockCounts[0]]);
}

void PrintSummary(const RecordingReporter& reporter)
{
    std::map<int, double> warm = ReadTimes(reporter, "BM_ReadRegionFile");
    std::map<int, double> cold = ReadTimes(reporter, "BM_ReadRegionFileCold");
    if (warm[kBlockCounts[0]] <= 0 || cold[kBlockCounts[0]] <= 0) return;
    std::printf("\nregion files read back (our writer's files, one block per trace)\n");
    PrintReads("warm: memory of earlier reads kept", warm);
    PrintReads("cold: every read maps its memory afresh", cold);
    const double coldRatio = cold[kBlockCounts[3]] / cold[kBlockCounts[0]];
    std::printf("  cold 80k read / cold 10k read: %.2f\n", coldRatio);
    printGoal("region file 80k blocks within 12x 10k", warm[kBlockCounts[3]] / warm[kBlockCounts[0]], 12.0);

    for (double version : {3.0, 4.0}) {
        double stored = 0;
        const double held = TraceStreamBytesPerPoint(version, &stored);
        std::printf("trace stream version %.0f: %.0f heap bytes per point read, %.0f stored (%.1fx)\n", version, held,
                    stored, held / stored);
    }
}

} // namespace

int main(int argc, char** argv)
{
    for (int blocks : kBlockCounts) g_bytes[blocks] = WriteFile(blocks);
    // Freed memory stays with the allocator between warm reads; the cold reads give it back themselves. Small
    // blocks are merged when they are freed, untimed, rather than at the next large allocation, which would put
    // the merging of the last read's list into the timed read.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_MXFAST, 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    PrintSummary(reporter);
    for (int blocks : kBlockCounts) std::remove(FileName(blocks).c_str());
    return 0;
}
