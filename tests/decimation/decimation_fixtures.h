#pragma once
// Grids and decimation runs shared by the decimator tests.

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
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

} // namespace dectest
