// Mesh decimation of a 2048 x 2048 relief (a puffed cushion and swept ridges
// on a flat base) as one mesh, against the npm package delatin on the same
// heights. With the aspect ratio off and the limiting length beyond the grid's
// diagonal only the chordal deviation binds; the decimated mesh's largest
// vertical node error E is measured, and delatin meshes the same heights (as
// rows) down to the maximum error E in the same run. The goal: at most 1.5
// times delatin's triangles. For information: delatin down to the chordal
// deviation itself (our deviation is measured across the surface, delatin's
// error vertically, so on steep walls E is many times the deviation), and the
// default settings. The goal counts triangles, not time: the times beside it
// (ours the mean of two calls, delatin's in a process of its own) are for
// information only.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "bench_goals.h"
#include "decimation/MeshDecimator.h"
#include "kernel/curves/trace_list.h"
#include "kernel/foundation/array.h"
#include "kernel/foundation/ring.h"
#include "kernel/heightgrid/gbuff.h"
#include "kernel/heightgrid/puff.h"
#include "kernel/heightgrid/sweep.h"
#include "kernel/shapes/trace_shapes.h"

namespace {

constexpr int kSide = 2048;
constexpr double kCell = 0.05; // millimetres: the relief is 102.35 mm across
constexpr double kGoal = 1.5;  // largest accepted ratio of our triangles to delatin's

// Appends the polyline through the points (closed when `close`) to the trace list; false when it cannot be made.
bool AddPolyline(const std::vector<Point3>& pts, int close, TraceNode** list)
{
    ElemArray* points = nullptr;
    if (ARRCreate(sizeof(Point3), static_cast<int>(pts.size()), 16, &points) != 0) return false;
    bool made = true;
    for (const Point3& p : pts) made = made && ARRAppend(&p, points) == 0;
    TraceNode* node = nullptr;
    int status = 0;
    made = made && SHAPEMakePolylineTraceList(close, nullptr, points, &node, &status) == 0;
    ARRFree(points);
    if (made) LSTNodeAppend(node, list);
    return made;
}

// A star of `tips` points about (cx, cy) between radii r0 and r1.
std::vector<Point3> Star(double cx, double cy, double r0, double r1, int tips)
{
    std::vector<Point3> pts;
    for (int k = 0; k < 2 * tips; ++k) {
        const double a = M_PI * k / tips + M_PI / 2.0;
        const double r = k % 2 == 0 ? r1 : r0;
        pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a), 0.0});
    }
    return pts;
}

// A ring about (cx, cy) whose radius r swings by `wave` seven times around.
std::vector<Point3> WavyRing(double cx, double cy, double r, double wave, int segments)
{
    std::vector<Point3> pts;
    for (int k = 0; k < segments; ++k) {
        const double a = 2.0 * M_PI * k / segments;
        const double rr = r + wave * std::sin(7.0 * a);
        pts.push_back({cx + rr * std::cos(a), cy + rr * std::sin(a), 0.0});
    }
    return pts;
}

// The relief: a cushion with a round hole and a crease, a star plateau with a rounded rim and a zig-zag ridge.
GBuff* BuildRelief()
{
    const double len = (kSide - 1) * kCell;
    const Box box{{0.0, 0.0, 0.0, len, len, 10.0}};
    GBuff* grid = nullptr;
    if (GBUFFBuildExactRangeBuff(&box, Point3{}, 0.01, kCell, len, len, &grid) != 0) return nullptr;
    TraceNode *borders = nullptr, *details = nullptr, *rails = nullptr;
    bool made = AddPolyline(WavyRing(38, 42, 26, 3, 400), 1, &borders) &&
                AddPolyline(WavyRing(38, 42, 6, 0, 96), 1, &borders) &&
                AddPolyline({{13, 42, 0}, {26, 42, 0}}, 0, &details) &&
                AddPolyline(Star(78, 72, 9, 18, 5), 1, &rails) &&
                AddPolyline({{66, 8, 0}, {76, 30, 0}, {86, 10, 0}, {96, 34, 0}}, 0, &rails);
    int status = made ? RELIEFBuildPuff(grid, borders, details, PUFF_ELLIPSOIDAL, 0, 25.0, 50.0, nullptr, 5.0) : -7;
    const double a[3] = {1.5, 0.0, 0.0};
    const double b[3] = {0.0, 0.0, 3.0};
    if (status == 0) status = RELIEFBuildSweep(grid, rails, nullptr, a, b, SECTION_CONVEX_ARC, 0, 1);
    TRACEListFree(&borders);
    TRACEListFree(&details);
    TRACEListFree(&rails);
    if (status != 0) GBUFFFree(&grid);
    return grid;
}

struct Setting {
    const char* name;
    double aspect, length, deviation;
    bool goal; // compared with delatin against the goal
};

const double kDiagonal = std::sqrt(2.0) * (kSide - 1) * kCell;
const Setting kSettings[] = {
    {"deviation 0.01 mm", 0.0, 2 * kDiagonal, 0.01, true},
    {"deviation 0.05 mm", 0.0, 2 * kDiagonal, 0.05, true},
    {"default: aspect 0.25, length 0.5 mm, deviation 0.001 mm", 0.25, 0.5, 0.001, false},
};

GBuff* g_grid = nullptr;
std::vector<int> g_mask;

struct Outcome {
    double millis = -1;
    int vertices = 0, triangles = 0;
    double worst = 0; // largest vertical node error
};
std::map<int, Outcome> g_outcomes;

// Largest vertical distance of a node from the triangle above or below it (node units in plan, exact).
double LargestVerticalError(const CMeshDecimator& d, const GBuff* grid)
{
    std::vector<double> v(3 * static_cast<std::size_t>(d.GetVertexCount()));
    std::vector<int> t(3 * static_cast<std::size_t>(d.GetTriangleCount()));
    d.GetVertices(v.data());
    d.GetTriangleIndices(t.data());
    std::vector<long long> node(d.GetVertexCount());
    for (int k = 0; k < d.GetVertexCount(); ++k)
        node[k] = std::llround(v[3 * k] / kCell) * grid->ny + std::llround(v[3 * k + 1] / kCell);
    double worst = 0;
    for (std::size_t k = 0; k < t.size(); k += 3) {
        long long ai = node[t[k]] / grid->ny, aj = node[t[k]] % grid->ny;
        long long bi = node[t[k + 1]] / grid->ny, bj = node[t[k + 1]] % grid->ny;
        long long ci = node[t[k + 2]] / grid->ny, cj = node[t[k + 2]] % grid->ny;
        const long long area = (bi - ai) * (cj - aj) - (bj - aj) * (ci - ai);
        if (area <= 0) continue;
        const double za = v[3 * t[k] + 2], zb = v[3 * t[k + 1] + 2], zc = v[3 * t[k + 2] + 2];
        for (long long i = std::min({ai, bi, ci}); i <= std::max({ai, bi, ci}); ++i)
            for (long long j = std::min({aj, bj, cj}); j <= std::max({aj, bj, cj}); ++j) {
                const long long wa = (bi - i) * (cj - j) - (bj - j) * (ci - i);
                const long long wb = (ci - i) * (aj - j) - (cj - j) * (ai - i);
                const long long wc = (ai - i) * (bj - j) - (aj - j) * (bi - i);
                if (wa < 0 || wb < 0 || wc < 0) continue;
                const double z = (wa * za + wb * zb + wc * zc) / double(area);
                worst = std::max(worst, std::fabs(z - grid->heights[i * grid->ny + j]));
            }
    }
    return worst;
}

void BM_Decimate(benchmark::State& state)
{
    const Setting& s = kSettings[state.range(0)];
    state.SetLabel(s.name);
    Outcome& out = g_outcomes[static_cast<int>(state.range(0))];
    for (auto _ : state) {
        CMeshDecimator d(s.aspect, s.length, s.deviation, true);
        const double xmax = (kSide - 1) * kCell;
        if (d.DecimateGrid(kCell, g_grid->heights, g_mask.data(), kSide, kSide, 0, 0, 0, xmax, xmax, 10) != KRT_OK) {
            state.SkipWithError("decimation failed");
            return;
        }
        state.PauseTiming();
        out.vertices = d.GetVertexCount();
        out.triangles = d.GetTriangleCount();
        if (out.worst == 0) out.worst = LargestVerticalError(d, g_grid);
        state.ResumeTiming();
    }
    state.counters["triangles"] = out.triangles;
}
BENCHMARK(BM_Decimate)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(2);

struct Reference {
    int triangles = -1;
    double millis = -1, reached = 0;
};

// delatin on the same heights (rows, x fastest) down to each maximum error; empty when it cannot run.
std::map<double, Reference> Delatin(const std::vector<double>& errors)
{
    std::map<double, Reference> out;
    char path[] = "/tmp/kestrova_delatin_XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return out;
    std::vector<float> rows(static_cast<std::size_t>(kSide) * kSide);
    for (int j = 0; j < kSide; ++j)
        for (int i = 0; i < kSide; ++i) rows[static_cast<std::size_t>(j) * kSide + i] = g_grid->heights[i * kSide + j];
    const std::size_t bytes = rows.size() * sizeof(float);
    const bool written = write(fd, rows.data(), bytes) == static_cast<ssize_t>(bytes);
    close(fd);
    std::string cmd = std::string(KESTROVA_BENCH_DIR) + "/delatin_mesh.sh " + path + " " + std::to_string(kSide) + " " +
                      std::to_string(kSide) + " 2";
    char e[64];
    for (double err : errors) {
        std::snprintf(e, sizeof e, " %.17g", err);
        cmd += e;
    }
    FILE* pipe = written ? popen(cmd.c_str(), "r") : nullptr;
    std::vector<Reference> refs;
    if (pipe) {
        double err = 0, vertices = 0;
        Reference r;
        while (std::fscanf(pipe, "%lf %d %lf %lf %lf", &err, &r.triangles, &vertices, &r.millis, &r.reached) == 5)
            refs.push_back(r);
        if (pclose(pipe) != 0) refs.clear();
    }
    std::remove(path);
    if (refs.size() == errors.size())
        for (std::size_t k = 0; k < errors.size(); ++k) out[errors[k]] = refs[k];
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    g_grid = BuildRelief();
    if (!g_grid) {
        std::fprintf(stderr, "the relief could not be built\n");
        return 1;
    }
    g_mask.assign(static_cast<std::size_t>(kSide) * kSide, 1); // one mesh of everything, as delatin makes
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    for (auto& [k, o] : g_outcomes) {
        const double millis = reporter.time("BM_Decimate/" + std::to_string(k));
        if (millis > 0) o.millis = millis;
    }

    std::vector<double> errors;
    for (const auto& [k, o] : g_outcomes) {
        if (o.millis >= 0 && o.worst > 0) errors.push_back(o.worst);
        if (o.millis >= 0 && kSettings[k].goal) errors.push_back(kSettings[k].deviation);
    }
    const std::map<double, Reference> refs = Delatin(errors);
    float top = 0;
    for (int k = 0; k < kSide * kSide; ++k) top = std::max(top, g_grid->heights[k]);
    std::printf("\n%d x %d relief (cushion, star plateau, ridge on a flat base), cell %.2f mm, heights up to %.2f mm, "
                "one mesh\n",
                kSide, kSide, kCell, double(top));
    std::printf("  %-58s %10s %10s %12s %10s %10s\n", "settings", "triangles", "ms", "E (mm)", "delatin", "ms");
    for (const auto& [k, o] : g_outcomes) {
        const Setting& s = kSettings[k];
        if (o.millis < 0) continue;
        auto ref = refs.find(o.worst);
        std::printf("  %-58s %10d %10.1f %12.6f", s.name, o.triangles, o.millis, o.worst);
        if (ref == refs.end()) {
            std::printf(" %10s\n", "not run");
            continue;
        }
        std::printf(" %10d %10.1f\n", ref->second.triangles, ref->second.millis);
        const double ratio = double(o.triangles) / ref->second.triangles;
        const double time = o.millis / ref->second.millis;
        std::printf("    triangles / delatin's %.3f, time / delatin's %.3f\n", ratio, time);
        auto same = refs.find(s.deviation);
        if (s.goal && same != refs.end())
            std::printf("    for information, delatin down to %g mm: %d triangles in %.1f ms; ours / delatin's %.3f\n",
                        s.deviation, same->second.triangles, same->second.millis,
                        double(o.triangles) / same->second.triangles);
        if (s.goal) {
            char name[64];
            std::snprintf(name, sizeof name, "decimation_triangles_dev_%g", s.deviation);
            printGoal(name, ratio, kGoal);
        }
    }
    if (refs.empty()) std::printf("  delatin did not run (node or npm missing, or the install failed)\n");
    GBUFFFree(&g_grid);
    return 0;
}
