// Finalising a mesh of a million triangles added one by one (a wavy height
// field of 500 x 1000 cells, three million corners), beside a sort-based
// NumPy weld of the same corners (lexsort and an inverse map) run in the same
// process. Also the grid vertex merge alone, and a flat sheet, where every
// corner of a cell has one height and the merge's z-sorted walk sees the
// whole cell. Goal: finalisation within 2x the NumPy weld, warm against
// warm: each side the best of three calls in its own process.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "bench_goals.h"
#include "kernel/foundation/status.h"
#include "kernel/mesh/grid_merge.h"
#include "kernel/mesh/mesh.h"
#include "kernel/mesh/mesh_finalize.h"

namespace {

constexpr int kCellsX = 500, kCellsY = 1000; // two triangles per cell: 1 000 000 triangles
constexpr double kSpacing = 0.1;

double wavy(int i, int j) { return 2 * std::sin(i * 0.05) * std::cos(j * 0.031) + 0.5 * std::sin((i + 2 * j) * 0.11); }

// The height field, triangle by triangle, as MESHAddTriangle takes it; flat when asked.
Mesh* buildField(bool flat)
{
    const int32_t capacity = 2 * kCellsX * kCellsY;
    Mesh* mesh = nullptr;
    if (MESHCreate(L"field", &capacity, &mesh) != KRT_OK) std::abort();
    auto node = [flat](int i, int j) { return Point3{i * kSpacing, j * kSpacing, flat ? 0.0 : wavy(i, j)}; };
    const Point3 up{0, 0, 1};
    for (int i = 0; i < kCellsX; ++i)
        for (int j = 0; j < kCellsY; ++j) {
            const Point3 a[3] = {node(i, j), node(i + 1, j), node(i + 1, j + 1)};
            const Point3 b[3] = {node(i, j), node(i + 1, j + 1), node(i, j + 1)};
            MESHAddTriangle(a, &up, mesh);
            MESHAddTriangle(b, &up, mesh);
        }
    return mesh;
}

std::map<std::string, long> g_vertices;
std::map<std::string, double> g_best; // best milliseconds of each benchmark

int liveVertices(const Mesh* mesh)
{
    int n = 0;
    for (int k = 0; k < mesh->vertexcount; ++k) n += (mesh->vertices[k].flags & MESH_VERTEX_DELETED) ? 0 : 1;
    return n;
}

// Times `step` alone on a freshly built mesh per iteration, and keeps the best time, as the NumPy side does.
template <typename Step>
void timeOnFreshMeshes(benchmark::State& state, const char* name, bool flat, Step step)
{
    double best = 0;
    for (auto _ : state) {
        Mesh* mesh = buildField(flat);
        const auto start = std::chrono::steady_clock::now();
        const int status = step(mesh);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        if (status != KRT_OK) state.SkipWithError("the step failed");
        if (best == 0 || seconds < best) best = seconds;
        g_vertices[name] = liveVertices(mesh);
        MESHFree(&mesh);
    }
    g_best[name] = best * 1000.0;
}

void BM_MeshFinalize(benchmark::State& state) { timeOnFreshMeshes(state, "BM_MeshFinalize", false, MESHFinalize); }
void BM_GridMergeAlone(benchmark::State& state)
{
    timeOnFreshMeshes(state, "BM_GridMergeAlone", false, SGRIDMergeMeshVertices);
}
void BM_MeshFinalizeFlatSheet(benchmark::State& state)
{
    timeOnFreshMeshes(state, "BM_MeshFinalizeFlatSheet", true, MESHFinalize);
}

BENCHMARK(BM_MeshFinalize)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_GridMergeAlone)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_MeshFinalizeFlatSheet)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

// NumPy's weld of the wavy field's stored corners, timed inside Python (best of 3); negative when it cannot run.
double numpyMillis(long* distinct)
{
    Mesh* mesh = buildField(false);
    char path[] = "/tmp/kestrova_weldXXXXXX";
    const int fd = mkstemp(path);
    bool written = fd >= 0;
    std::vector<double> chunk;
    chunk.reserve(3 * 65536);
    for (int k = 0; written && k < mesh->vertexcount; ++k) {
        const MeshVertex& v = mesh->vertices[k];
        chunk.insert(chunk.end(), {v.x, v.y, v.z});
        if (chunk.size() == chunk.capacity() || k + 1 == mesh->vertexcount) {
            const size_t bytes = chunk.size() * sizeof(double);
            written = write(fd, chunk.data(), bytes) == static_cast<ssize_t>(bytes);
            chunk.clear();
        }
    }
    if (fd >= 0) close(fd);
    MESHFree(&mesh);
    const std::string cmd = std::string("/usr/bin/python3 ") + KESTROVA_BENCH_DIR + "/numpy_weld.py " + path + " 3";
    FILE* pipe = written ? popen(cmd.c_str(), "r") : nullptr;
    double millis = -1;
    if (pipe) {
        if (std::fscanf(pipe, "%lf %ld", &millis, distinct) != 2) millis = -1;
        if (pclose(pipe) != 0) millis = -1;
    }
    std::remove(path);
    return millis;
}

void printSummary()
{
    const double finalize = g_best["BM_MeshFinalize"];
    if (finalize <= 0) return;
    std::printf("\n%d triangles of a %d x %d height field, %d corners added one by one\n", 2 * kCellsX * kCellsY,
                kCellsX, kCellsY, 6 * kCellsX * kCellsY);
    std::printf("  %-48s %9.1f ms  %ld live vertices\n", "MESHFinalize, wavy field (best of 3)", finalize,
                g_vertices["BM_MeshFinalize"]);
    std::printf("  %-48s %9.1f ms\n", "grid vertex merge alone, wavy field (best of 3)", g_best["BM_GridMergeAlone"]);
    std::printf("  %-48s %9.1f ms  %ld live vertices\n", "MESHFinalize, flat sheet (best of 3)",
                g_best["BM_MeshFinalizeFlatSheet"], g_vertices["BM_MeshFinalizeFlatSheet"]);
    long distinct = 0;
    const double numpy = numpyMillis(&distinct);
    if (numpy < 0) {
        std::printf("  %-48s not run (python3-numpy missing)\n", "NumPy sort-based weld");
        printGoalNotMeasured("mesh finalize within 2x a numpy weld", 2.0, "no NumPy");
        return;
    }
    std::printf("  %-48s %9.1f ms  %ld distinct corners\n", "NumPy sort-based weld (best of 3)", numpy, distinct);
    printGoal("mesh finalize within 2x a numpy weld", finalize / numpy, 2.0);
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
