#pragma once
// Grids and decimation runs shared by the decimator tests.

#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "decimation/MeshDecimator.h"

namespace dectest {

// A grid as the export hands it over: node (i, j) at i * ny + j.
struct Grid {
    int nx = 0, ny = 0;
    double cell = 1.0, xmin = 0.0, ymin = 0.0;
    std::vector<float> heights;
    std::vector<int> mask;

    float& h(int i, int j) { return heights[static_cast<std::size_t>(i) * ny + j]; }
    int& m(int i, int j) { return mask[static_cast<std::size_t>(i) * ny + j]; }
    double xmax() const { return xmin + (nx - 1) * cell; }
    double ymax() const { return ymin + (ny - 1) * cell; }
};

// nx x ny nodes with heights z(i, j) and the export's mask: relief where |z| > 1e-14.
inline Grid makeGrid(int nx, int ny, double cell, const std::function<double(int, int)>& z, double xmin = 0.0,
                     double ymin = 0.0)
{
    Grid g;
    g.nx = nx;
    g.ny = ny;
    g.cell = cell;
    g.xmin = xmin;
    g.ymin = ymin;
    g.heights.resize(static_cast<std::size_t>(nx) * ny);
    g.mask.resize(g.heights.size());
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j) {
            g.h(i, j) = static_cast<float>(z(i, j));
            g.m(i, j) = std::fabs(g.h(i, j)) > 1e-14 ? 1 : 0;
        }
    return g;
}

// The three tolerances of a decimator.
struct Settings {
    double aspect = 0.25, length = 0.5, deviation = 0.001;
};

// A small deterministic generator (xorshift), so that "random" grids are the same on every run.
struct Random {
    uint64_t state;
    explicit Random(uint64_t seed) : state(seed * 2654435761u + 1) {}
    uint64_t next()
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return state;
    }
    double uniform() { return (next() >> 11) * (1.0 / 9007199254740992.0); }
};

// Small random grids with random masks and settings; among them a boundary seed on the last rows whose columns
// passed a kind stop and would have grown across the face beside it.
struct RandomCase {
    Grid grid;
    Settings settings;
};

inline RandomCase randomCase(uint64_t seed)
{
    Random r(seed);
    const int nx = 2 + r.next() % 30, ny = 2 + r.next() % 30;
    const int kind = r.next() % 5;
    const double freq = 0.1 + r.uniform();
    std::vector<double> noise(static_cast<std::size_t>(nx) * ny);
    for (double& v : noise) v = r.uniform();
    auto terrace = [&](int i, int j) { return std::floor(3 * std::sin(freq * i) * std::cos(freq * j)) * 0.5; };
    Grid g = makeGrid(nx, ny, 1.0, [&](int i, int j) {
        switch (kind) {
        case 0: return std::sin(freq * i) * std::cos(freq * 0.7 * j) + 1.5;
        case 1: return noise[i * ny + j];
        case 2: return std::max(terrace(i, j), 0.0);
        case 3: return 0.3 * i - 0.2 * j + 5;
        default: return noise[i * ny + j] < 0.5 ? 0.0 : noise[i * ny + j];
        }
    });
    const int maskKind = r.next() % 3;
    for (int& m : g.mask)
        if (maskKind == 1)
            m = r.uniform() < 0.5;
        else if (maskKind == 2)
            m = 1;
    Settings s{(r.next() % 4) * 0.25, 1.0 + r.uniform() * 15, 0.01 + r.uniform() * 0.5};
    if (r.next() % 4 == 0) s.aspect = 0;
    return {g, s};
}

// What one decimator hands out, and the structure behind it.
struct Result {
    int status = 0;
    std::vector<double> vertices;
    std::vector<int> indices;
    std::vector<std::array<int, 4>> faces;   // i0 j0 i1 j1
    std::vector<std::array<int, 5>> slivers; // triangle index, then its face's i0 j0 i1 j1
    int triangles() const { return static_cast<int>(indices.size() / 3); }
};

inline std::array<int, 4> faceRect(const CDecimatorFace& f)
{
    return {f.LowerLeft()->i, f.LowerLeft()->j, f.UpperRight()->i, f.UpperRight()->j};
}

inline Result collect(const CMeshDecimator& d, int status)
{
    Result r;
    r.status = status;
    r.vertices.resize(3 * static_cast<std::size_t>(d.GetVertexCount()));
    r.indices.resize(3 * static_cast<std::size_t>(d.GetTriangleCount()));
    d.GetVertices(r.vertices.data());
    d.GetTriangleIndices(r.indices.data());
    for (const CDecimatorFace* f : d.GetFaces()) r.faces.push_back(faceRect(*f));
    const CSliverList& s = d.GetSlivers();
    for (int k = 0; k < s.Count(); ++k) {
        const std::array<int, 4> f = faceRect(*s.Face(k));
        r.slivers.push_back({s.Index(k), f[0], f[1], f[2], f[3]});
    }
    return r;
}

// Decimates the grid for one part.
inline Result decimate(const Grid& g, const Settings& s, bool part, const std::function<bool()>& abort = {})
{
    CMeshDecimator d(s.aspect, s.length, s.deviation, part);
    const int status = d.DecimateGrid(g.cell, g.heights.data(), g.mask.data(), g.nx, g.ny, g.xmin, g.ymin, 0.0,
                                      g.xmax(), g.ymax(), 1.0, abort);
    return collect(d, status);
}

inline void writeArray(std::FILE* f, const std::vector<double>& v)
{
    for (double x : v) std::fprintf(f, "%.17g ", x);
    std::fprintf(f, "\n");
}

inline void writeInts(std::FILE* f, const int* v, std::size_t n)
{
    for (std::size_t k = 0; k < n; ++k) std::fprintf(f, "%d ", v[k]);
    std::fprintf(f, "\n");
}

// One case of the property checker tools/decimation_properties.py: grid, settings, both parts, faces, slivers.
inline void writeCase(std::FILE* f, const std::string& name, const Grid& g, const Settings& s, const Result& relief,
                      const Result& flat)
{
    std::fprintf(f, "case %s\ngrid %d %d %.17g %.17g %.17g %.17g %.17g %.17g\nheights ", name.c_str(), g.nx, g.ny,
                 g.cell, g.xmin, g.ymin, s.aspect, s.length, s.deviation);
    for (float h : g.heights) std::fprintf(f, "%.9g ", double(h));
    std::fprintf(f, "\nmask ");
    writeInts(f, g.mask.data(), g.mask.size());
    for (const auto& [part, r] : {std::pair<const char*, const Result*>{"relief", &relief}, {"flat", &flat}}) {
        std::fprintf(f, "part %s %zu %d\n", part, r->vertices.size() / 3, r->triangles());
        writeArray(f, r->vertices);
        writeInts(f, r->indices.data(), r->indices.size());
    }
    std::fprintf(f, "faces %zu\n", relief.faces.size());
    for (const auto& face : relief.faces) std::fprintf(f, "%d %d %d %d ", face[0], face[1], face[2], face[3]);
    std::fprintf(f, "\n");
    for (const auto& [part, r] : {std::pair<const char*, const Result*>{"relief", &relief}, {"flat", &flat}}) {
        std::fprintf(f, "slivers %s %zu\n", part, r->slivers.size());
        for (const auto& s5 : r->slivers) writeInts(f, s5.data(), 5);
        if (r->slivers.empty()) std::fprintf(f, "\n");
    }
    std::fprintf(f, "end\n");
}

// Runs the checker over the file; the verdict per case name, or empty with *why when it cannot run.
inline std::map<std::string, std::string> runChecker(const std::string& path, std::string* why)
{
    const std::string cmd = "/usr/bin/python3 " KESTROVA_TEST_TOOLS "/decimation_properties.py " + path + " 2>&1";
    FILE* pipe = popen(cmd.c_str(), "r");
    std::map<std::string, std::string> verdicts;
    std::string output;
    char line[4096];
    while (pipe && std::fgets(line, sizeof line, pipe)) {
        output += line;
        std::string text(line);
        if (!text.empty() && text.back() == '\n') text.pop_back();
        const std::size_t space = text.find(' ');
        if (space != std::string::npos) verdicts[text.substr(0, space)] = text.substr(space + 1);
    }
    const int rc = pipe ? pclose(pipe) : -1;
    if (!WIFEXITED(rc) || WEXITSTATUS(rc) != 0) {
        *why = "the checker did not run: " + output;
        verdicts.clear();
    }
    return verdicts;
}

} // namespace dectest
