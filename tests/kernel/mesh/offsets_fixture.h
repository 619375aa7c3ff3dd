#pragma once
// Parts, grids, cutters and random meshes for the tool-offset and grid-query
// tests: owners that free what a failed ASSERT leaves, a ball cutter, random
// height-field meshes (ridges and valleys in every direction) and random
// triangle soups, and plan geometry written apart from the kernel's.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "kernel/foundation/spatial_grid.h"
#include "kernel/mesh/entity_grid.h"
#include "kernel/mesh/mesh_offsets.h"
#include "kernel/mesh/part.h"
#include "kernel/shapes/tool.h"
#include "mesh_fixture.h"

namespace offsettest {

using namespace meshtest;

struct OwnedSpatialGrid {
    SpatialGrid* g = nullptr;
    OwnedSpatialGrid() = default;
    OwnedSpatialGrid(const OwnedSpatialGrid&) = delete;
    OwnedSpatialGrid& operator=(const OwnedSpatialGrid&) = delete;
    ~OwnedSpatialGrid() { SGRIDFree(&g); }
    SpatialGrid* operator->() const { return g; }
};

struct OwnedCutter {
    MTool* t = nullptr;
    OwnedCutter() = default;
    OwnedCutter(const OwnedCutter&) = delete;
    OwnedCutter& operator=(const OwnedCutter&) = delete;
    ~OwnedCutter()
    {
        if (t) TOOLFree(&t);
    }
};

// A ball cutter of the radius.
inline void makeBall(double radius, OwnedCutter* cutter)
{
    ASSERT_EQ(TOOLCreate(L"ball", 1, 2 * radius, radius, 6 * radius, 12 * radius, 0, 0, 0, 0, TOOL_BALL, 0, 0, nullptr,
                         &cutter->t),
              KRT_OK);
}

// A height field of nx x ny quads from (x0, y0) in steps of `step`, heights uniform in zlo..zhi, each quad split
// along a random diagonal.
inline Mesh* terrain(std::mt19937& rng, int nx, int ny, double x0, double y0, double step, double zlo, double zhi)
{
    std::uniform_real_distribution<double> z(zlo, zhi);
    std::bernoulli_distribution flip(0.5);
    Arrays in;
    for (int i = 0; i <= nx; ++i)
        for (int j = 0; j <= ny; ++j) in.points.push_back({x0 + i * step, y0 + j * step, z(rng)});
    auto id = [ny](int i, int j) { return i * (ny + 1) + j; };
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j) {
            const int a = id(i, j), b = id(i + 1, j), c = id(i + 1, j + 1), d = id(i, j + 1);
            const std::vector<int32_t> t =
                flip(rng) ? std::vector<int32_t>{a, b, c, a, c, d} : std::vector<int32_t>{a, b, d, b, c, d};
            in.indices.insert(in.indices.end(), t.begin(), t.end());
        }
    return fromArrays(in);
}

inline Point3 pointOf(const MeshVertex* v) { return {v->x, v->y, v->z}; }

// The plan polygon of an entity other than a disc, as a convex polygon (a segment for an edge).
inline std::vector<Point3> shapeOf(int kind, void* entity)
{
    switch (kind) {
    case GRID_VERTICES: return {pointOf(static_cast<MeshVertex*>(entity))};
    case GRID_EDGES: {
        auto* e = static_cast<MeshEdge*>(entity);
        return {pointOf(e->vert0), pointOf(e->vert1)};
    }
    case GRID_TRIANGLES: {
        MeshVertex* v[3];
        EXPECT_EQ(MESHGetTriangleVertices(static_cast<MeshTriangle*>(entity), v), KRT_OK);
        return {pointOf(v[0]), pointOf(v[1]), pointOf(v[2])};
    }
    case GRID_TRI_OFFSETS: {
        Point3 c[3], m[3];
        EXPECT_EQ(MOFFGetOffsetTriangle(static_cast<TriangleOffset*>(entity), c, m), KRT_OK);
        return {m[0], m[1], m[2]};
    }
    case GRID_EDGE_OFFSETS: {
        Point3 q[4];
        EXPECT_EQ(MOFFGetEdgeOffsetCorners(static_cast<EdgeOffset*>(entity), q), KRT_OK);
        return {q[0], q[1], q[3], q[2]}; // around the rectangle
    }
    default: return {};
    }
}

// Plan distance from c to segment ab, written apart from the kernel.
inline double planDistance(const Point3& c, const Point3& a, const Point3& b)
{
    const double ux = b.x - a.x, uy = b.y - a.y, len2 = ux * ux + uy * uy;
    double t = len2 > 0 ? ((c.x - a.x) * ux + (c.y - a.y) * uy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(a.x + t * ux - c.x, a.y + t * uy - c.y);
}

// Signed doubled area of abc in plan.
inline double turn(const Point3& a, const Point3& b, const Point3& c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// True when c lies in the closed plan triangle t.
inline bool inTriangle(const Point3& c, const Point3 t[3])
{
    const double s0 = turn(t[0], t[1], c), s1 = turn(t[1], t[2], c), s2 = turn(t[2], t[0], c);
    return (s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0);
}

// Plan distance from c to the closed triangle t.
inline double triangleDistance(const Point3& c, const Point3 t[3])
{
    if (inTriangle(c, t)) return 0;
    return std::min({planDistance(c, t[0], t[1]), planDistance(c, t[1], t[2]), planDistance(c, t[2], t[0])});
}

// True when closed segments ab and cd meet in plan.
inline bool segmentsMeet(const Point3& a, const Point3& b, const Point3& c, const Point3& d)
{
    const double d1 = turn(c, d, a), d2 = turn(c, d, b), d3 = turn(a, b, c), d4 = turn(a, b, d);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return true;
    return planDistance(a, c, d) == 0 || planDistance(b, c, d) == 0 || planDistance(c, a, b) == 0 ||
           planDistance(d, a, b) == 0;
}

// Plan distance from the polygon (convex, corners in order) to segment ab: 0 when they meet.
inline double polygonSegmentDistance(const std::vector<Point3>& poly, const Point3& a, const Point3& b)
{
    const size_t n = poly.size();
    double best = HUGE_VAL;
    for (size_t k = 0; k < n; ++k) {
        const Point3& p = poly[k];
        const Point3& q = poly[(k + 1) % n];
        if (segmentsMeet(a, b, p, q)) return 0;
        best = std::min(
            {best, planDistance(p, a, b), planDistance(q, a, b), planDistance(a, p, q), planDistance(b, p, q)});
    }
    // A segment wholly inside the polygon.
    for (size_t k = 2; k < n; ++k) {
        const Point3 t[3] = {poly[0], poly[k - 1], poly[k]};
        if (inTriangle(a, t)) return 0;
    }
    return best;
}

} // namespace offsettest
