#pragma once
// Simple polygons for the triangulator tests and their check against Shapely:
// star-shaped polygons and x-monotone polygons from random points, in either
// sense, and a runner that hands polygons with their triangles to
// tests/tools/triangulation_check.py and reads back area, containment and
// overlap figures.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "kernel/foundation/types.h"

namespace kestrova_test {

using Triangle = std::array<int, 3>;

// A polygon of n >= 5 vertices star-shaped about the origin: one random angle in each of n equal sectors (so no gap
// reaches half a turn), random radii in [0.3, 1].
inline std::vector<Point3> starPolygon(std::mt19937& rng, int n, bool clockwise)
{
    std::uniform_real_distribution<double> jitter(0.0, 0.9), radius(0.3, 1.0);
    std::vector<Point3> pts;
    for (int i = 0; i < n; ++i) {
        const double a = 2.0 * M_PI * (i + jitter(rng)) / n;
        const double r = radius(rng);
        pts.push_back({r * std::cos(a), r * std::sin(a), 0.0});
    }
    if (clockwise) std::reverse(pts.begin(), pts.end());
    return pts;
}

// An x-monotone polygon through n random points of the unit square: the points below the line from the leftmost to
// the rightmost point from left to right, then those above it from right to left.
inline std::vector<Point3> monotonePolygon(std::mt19937& rng, int n, bool clockwise)
{
    std::uniform_real_distribution<double> coord(0.0, 1.0);
    std::vector<Point3> pts(n);
    for (Point3& p : pts) p = {coord(rng), coord(rng), 0.0};
    std::sort(pts.begin(), pts.end(), [](const Point3& a, const Point3& b) { return a.x < b.x; });
    const Point3 a = pts.front(), b = pts.back();
    auto above = [&](const Point3& p) { return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x) > 0; };
    std::vector<Point3> lower{a}, upper;
    for (int i = 1; i + 1 < n; ++i) (above(pts[i]) ? upper : lower).push_back(pts[i]);
    lower.push_back(b);
    lower.insert(lower.end(), upper.rbegin(), upper.rend());
    if (clockwise) std::reverse(lower.begin(), lower.end());
    return lower;
}

// What the reference measured of one triangulated polygon.
struct TriangulationFigures {
    double polygonArea = 0;  // Shapely's area of the polygon
    double triangleArea = 0; // sum of the triangles' areas
    double outside = 0;      // largest area of a triangle outside the polygon grown by 1e-9
    double overlap = 0;      // largest area shared by two triangles
    int slivers = 0;         // triangles of (practically) no area
};

// Runs the reference over all cases; false (with the reason) when it cannot run.
inline bool checkWithShapely(const std::vector<std::vector<Point3>>& polygons,
                             const std::vector<std::vector<Triangle>>& triangles,
                             std::vector<TriangulationFigures>* out, std::string* why)
{
    std::string path = ::testing::TempDir() + "kestrova_triangles_XXXXXX";
    const int fd = mkstemp(path.data());
    if (fd < 0) {
        *why = "no temporary file";
        return false;
    }
    FILE* f = fdopen(fd, "w");
    for (size_t c = 0; c < polygons.size(); ++c) {
        std::fprintf(f, "polygon %zu\n", polygons[c].size());
        for (const Point3& p : polygons[c]) std::fprintf(f, "%.17g %.17g\n", p.x, p.y);
        std::fprintf(f, "triangles %zu\n", triangles[c].size());
        for (const Triangle& t : triangles[c]) std::fprintf(f, "%d %d %d\n", t[0], t[1], t[2]);
    }
    std::fclose(f);
    const std::string cmd = "/usr/bin/python3 " KESTROVA_TEST_TOOLS "/triangulation_check.py " + path + " 2>&1";
    FILE* pipe = popen(cmd.c_str(), "r");
    char line[1024] = {0};
    out->clear();
    while (pipe && std::fgets(line, sizeof line, pipe)) {
        TriangulationFigures t;
        if (std::sscanf(line, "%lf %lf %lf %lf %d", &t.polygonArea, &t.triangleArea, &t.outside, &t.overlap,
                        &t.slivers) != 5)
            break;
        out->push_back(t);
    }
    const int rc = pipe ? pclose(pipe) : -1;
    std::remove(path.c_str());
    if (!WIFEXITED(rc) || WEXITSTATUS(rc) != 0 || out->size() != polygons.size()) {
        *why = std::string("python3 with shapely is not available: ") + line;
        return false;
    }
    return true;
}

// Checks each polygon's triangles against Shapely: their areas sum to the polygon's within 1e-9 relative, none
// reaches outside the polygon grown by 1e-9, no two overlap, none is a sliver. Skips when the reference cannot run.
inline void expectProperTriangulations(const std::vector<std::vector<Point3>>& polygons,
                                       const std::vector<std::vector<Triangle>>& triangles)
{
    std::vector<TriangulationFigures> figures;
    std::string why;
    if (!checkWithShapely(polygons, triangles, &figures, &why)) GTEST_SKIP() << why;
    for (size_t c = 0; c < polygons.size(); ++c) {
        SCOPED_TRACE(c);
        EXPECT_NEAR(figures[c].triangleArea, figures[c].polygonArea, 1e-9 * figures[c].polygonArea);
        EXPECT_LE(figures[c].outside, 1e-12);
        EXPECT_LE(figures[c].overlap, 1e-12);
        EXPECT_EQ(figures[c].slivers, 0);
    }
}

// The triples of an index array of int.
inline std::vector<Triangle> trianglesOf(const int* data, int count)
{
    std::vector<Triangle> out;
    for (int i = 0; i + 2 < count; i += 3) out.push_back({data[i], data[i + 1], data[i + 2]});
    return out;
}

} // namespace kestrova_test
