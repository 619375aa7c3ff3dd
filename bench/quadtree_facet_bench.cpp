// Faceting a bicubic patch with one local bump at a chord tolerance: the
// parameter-domain quadtree (build, balance, crack-free fans, mesh) against
// the coarsest uniform iso-parameter grid whose measured largest deviation is
// no larger than the quadtree mesh's. Both deviations are measured the same
// way (every triangle sampled on a barycentric grid, the surface at the
// interpolated (u, v) against the flat triangle). Goal: the quadtree needs at
// most half the grid's triangles; a count, not a time (the times beside it are
// each the mean of repeated warm calls, for information).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "bench_goals.h"
#include "kernel/curves/quadtree.h"
#include "kernel/foundation/status.h"
#include "kernel/mesh/quad_mesh.h"
#include "kernel/mesh/surface_grid.h"
#include "platform/nlib/nlib.h"
#include "tests/kernel/mesh/facet_deviation.h"

namespace {

constexpr double kTolerance = 0.005;
constexpr int kNet = 24; // control points per direction

// A tilted, otherwise flat 10 x 10 bicubic patch with a bump of height 0.8 near one corner.
struct Patch {
    NlibStack stack{};
    KdrSurface surface{};
    Patch()
    {
        N_inurbs(&stack);
        NlibHPoint** net = S_getc2d(kNet - 1, kNet - 1, &stack);
        for (int i = 0; i < kNet; ++i)
            for (int j = 0; j < kNet; ++j) {
                const double x = 10.0 * i / (kNet - 1), y = 10.0 * j / (kNet - 1);
                const double z = 0.05 * x + 0.02 * y + 0.8 * std::exp(-((x - 7) * (x - 7) + (y - 3) * (y - 3)) / 0.8);
                net[i][j] = {x, y, z, 1.0};
            }
        std::vector<double> knots(4, 0.0);
        for (int k = 1; k < kNet - 3; ++k) knots.push_back(double(k) / (kNet - 3));
        knots.insert(knots.end(), 4, 1.0);
        surface.surface = S_getsus(&stack);
        const int m = int(knots.size()) - 1;
        if (U_maksu2(surface.surface, net, kNet - 1, kNet - 1, 3, 3, knots.data(), knots.data(), m, m, &stack) !=
            NLIB_OK)
            std::abort();
    }
    ~Patch() { N_enurbs(&stack); }
};

Patch& patch()
{
    static Patch p;
    return p;
}

struct Result {
    int triangles = 0;
    double deviation = 0.0;
    double millis = 0.0;
};
Result g_quad, g_grid;
int g_gridCells = 0;

std::vector<double> uniform(int cells)
{
    std::vector<double> values;
    for (int k = 0; k <= cells; ++k) values.push_back(double(k) / cells);
    return values;
}

// The grid's triangles as the grid mesh makes them, with their (u, v) pairs.
double gridDeviation(int cells)
{
    const std::vector<double> values = uniform(cells);
    const int n = cells + 1;
    std::vector<double> uv;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) uv.insert(uv.end(), {values[j], values[i]});
    std::vector<int> ids;
    for (int i = 0; i < n - 1; ++i)
        for (int j = 0; j < n - 1; ++j) {
            const int t = i * n + j;
            ids.insert(ids.end(), {t, t + 1, t + 1 + n, t, t + n + 1, t + n});
        }
    return facet_deviation::largestDeviation(patch().surface.surface, uv, ids, 4);
}

void BM_QuadtreeFacet(benchmark::State& state)
{
    const KdrSurface& s = patch().surface;
    for (auto _ : state) {
        QuadNode* root = nullptr;
        Mesh* mesh = nullptr;
        if (FACETBuildUntrimmedQuadtree(kTolerance, &s, &root) != KRT_OK) std::abort();
        if (FACETMeshUntrimmedQuadtree(L"TestMesh", &s, root, &mesh) != KRT_OK) std::abort();
        g_quad.triangles = mesh->trianglecount;
        MESHFree(&mesh);
        FACETFreeQuadtree(&root);
    }
    // The deviation of the last tree, measured once outside the timing.
    QuadNode* root = nullptr;
    FACETBuildUntrimmedQuadtree(kTolerance, &s, &root);
    FACETQuadBalance(root);
    int vertices = 0, triangles = 0;
    ElemArray* uv = nullptr;
    ElemArray* indices = nullptr;
    FACETQuadNumberVertices(root, &vertices, &uv);
    FACETQuadTriangles(root, &triangles, &indices);
    const std::vector<double> uvs(static_cast<double*>(uv->data), static_cast<double*>(uv->data) + uv->count);
    const std::vector<int> ids(static_cast<int*>(indices->data), static_cast<int*>(indices->data) + indices->count);
    g_quad.deviation = facet_deviation::largestDeviation(s.surface, uvs, ids, 4);
    ARRFree(uv);
    ARRFree(indices);
    FACETFreeQuadtree(&root);
    state.counters["triangles"] = g_quad.triangles;
}

// The coarsest uniform grid no worse than the quadtree: doubling, then bisection on the cell count (the deviation
// of a uniform grid falls as it is refined).
int coarsestGrid(double limit)
{
    int hi = 2;
    while (gridDeviation(hi) > limit && hi < 4096) hi *= 2;
    int lo = hi / 2;
    while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        (gridDeviation(mid) > limit ? lo : hi) = mid;
    }
    return hi;
}

void BM_UniformGrid(benchmark::State& state)
{
    if (g_gridCells == 0) {
        g_gridCells = coarsestGrid(g_quad.deviation > 0 ? g_quad.deviation : kTolerance);
        g_grid.deviation = gridDeviation(g_gridCells);
    }
    const KdrSurface& s = patch().surface;
    ElemArray* values = nullptr;
    ARRCreate(sizeof(double), g_gridCells + 1, 1, &values);
    for (double v : uniform(g_gridCells)) ARRAppend(&v, values);
    for (auto _ : state) {
        Mesh* mesh = nullptr;
        if (FACETMeshSurfaceGrid(L"Grid", &s, values, values, &mesh) != KRT_OK) std::abort();
        g_grid.triangles = mesh->trianglecount;
        MESHFree(&mesh);
    }
    ARRFree(values);
    state.counters["triangles"] = g_grid.triangles;
    state.counters["cells"] = g_gridCells;
}

BENCHMARK(BM_QuadtreeFacet)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_UniformGrid)->Unit(benchmark::kMillisecond)->MinTime(0.5);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    g_quad.millis = reporter.time("BM_QuadtreeFacet");
    g_grid.millis = reporter.time("BM_UniformGrid");
    if (g_quad.triangles == 0 || g_grid.triangles == 0) return 0;
    std::printf("\nbicubic patch with a local bump, chord tolerance %g\n", kTolerance);
    std::printf("  %-34s %8d triangles  %8.2f ms  largest deviation %.4g\n", "quadtree (build + mesh)",
                g_quad.triangles, g_quad.millis, g_quad.deviation);
    std::printf("  %-34s %8d triangles  %8.2f ms  largest deviation %.4g (%d x %d cells)\n",
                "coarsest uniform grid no worse", g_grid.triangles, g_grid.millis, g_grid.deviation, g_gridCells,
                g_gridCells);
    printGoal("quadtree triangles within 0.5 of the uniform grid's", double(g_quad.triangles) / g_grid.triangles, 0.5);
    return 0;
}
