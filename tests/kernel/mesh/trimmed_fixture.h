#pragma once
// Checks shared by the trimmed-face tests: a mesh read back as points and
// vertex triples, the watertight test (every inner edge used once each way,
// the boundary edges closing into the expected number of loops, no vertex
// inside another triangle's edge, no two vertices at one place), the area, and
// the area of regions with holes measured with Shapely.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

#include "kernel/mesh/mesh.h"
#include "kernel/mesh/mesh_finalize.h"
#include "tests/platform/nlib/tess_checks.h"

namespace trimmed_test {

struct Soup {
    std::vector<Point3> points;
    std::vector<std::array<int, 3>> triangles;
};

inline Soup soupOf(const Mesh* mesh)
{
    Soup soup;
    for (int k = 0; k < mesh->vertexcount; ++k)
        soup.points.push_back({mesh->vertices[k].x, mesh->vertices[k].y, mesh->vertices[k].z});
    for (int t = 0; t < mesh->trianglecount; ++t) {
        if (!MESHIsLiveTriangle(&mesh->triangles[t])) continue;
        MeshVertex* corners[3] = {};
        MESHGetTriangleVertices(&mesh->triangles[t], corners);
        soup.triangles.push_back({static_cast<int>(corners[0] - mesh->vertices),
                                  static_cast<int>(corners[1] - mesh->vertices),
                                  static_cast<int>(corners[2] - mesh->vertices)});
    }
    return soup;
}

inline double triangleArea(const Point3& a, const Point3& b, const Point3& c)
{
    const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
    const double vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
    const double cx = uy * vz - uz * vy, cy = uz * vx - ux * vz, cz = ux * vy - uy * vx;
    return 0.5 * std::sqrt(cx * cx + cy * cy + cz * cz);
}

// The signed plan area (counter-clockwise positive) of every triangle.
inline double planArea(const Soup& soup)
{
    double area = 0;
    for (const auto& t : soup.triangles) {
        const Point3 &a = soup.points[t[0]], &b = soup.points[t[1]], &c = soup.points[t[2]];
        area += 0.5 * ((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y));
    }
    return area;
}

inline double surfaceArea(const Soup& soup)
{
    double area = 0;
    for (const auto& t : soup.triangles) area += triangleArea(soup.points[t[0]], soup.points[t[1]], soup.points[t[2]]);
    return area;
}

// Every edge lies in two triangles once each way, or is a boundary edge used once; the boundary edges chain into
// `loops` closed loops; no vertex lies inside another triangle's edge; no two used vertices share a place.
inline void expectWatertight(const Mesh* mesh, int loops)
{
    const Soup soup = soupOf(mesh);
    ASSERT_FALSE(soup.triangles.empty());
    std::vector<tess_check::Pt> points;
    for (const Point3& p : soup.points) points.push_back({p.x, p.y, p.z});
    const tess_check::Watertight result = tess_check::checkWatertight(soup.triangles, points, 1e-9);
    EXPECT_EQ(result.fault, "");
    EXPECT_EQ(result.boundaryLoops, loops);
    std::vector<int> used;
    for (const auto& t : soup.triangles) used.insert(used.end(), t.begin(), t.end());
    std::sort(used.begin(), used.end());
    used.erase(std::unique(used.begin(), used.end()), used.end());
    std::sort(used.begin(), used.end(), [&](int a, int b) { return soup.points[a].x < soup.points[b].x; });
    for (size_t i = 0; i < used.size(); ++i)
        for (size_t j = i + 1; j < used.size() && soup.points[used[j]].x - soup.points[used[i]].x <= 1e-9; ++j) {
            const Point3 &a = soup.points[used[i]], &b = soup.points[used[j]];
            EXPECT_GT(std::hypot(a.x - b.x, a.y - b.y, a.z - b.z), 1e-9)
                << "vertices " << used[i] << " and " << used[j] << " share a place";
        }
}

// A ring of (x, y) points.
using Ring2 = std::vector<std::pair<double, double>>;

// The polygon of n points on a circle, counter-clockwise from angle 0.
inline Ring2 circleRing(double cx, double cy, double r, int n)
{
    Ring2 ring;
    for (int k = 0; k < n; ++k) {
        const double a = 2 * M_PI * k / n;
        ring.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return ring;
}

// The Shapely area of each region (outer ring, then holes); false with the reason when Shapely cannot run.
inline bool shapelyAreas(const std::vector<std::vector<Ring2>>& regions, std::vector<double>* areas, std::string* why)
{
    char path[] = "/tmp/kestrova_region_areaXXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) {
        *why = "no temporary file";
        return false;
    }
    close(fd);
    {
        std::ofstream out(path);
        out.precision(17);
        for (const auto& region : regions) {
            for (const auto& ring : region) {
                for (const auto& [x, y] : ring) out << x << " " << y << "\n";
                out << "\n";
            }
            out << "#\n";
        }
    }
    const std::string cmd = "/usr/bin/python3 " KESTROVA_TEST_TOOLS "/region_area.py " + std::string(path) + " 2>&1";
    FILE* pipe = popen(cmd.c_str(), "r");
    bool ok = pipe != nullptr;
    char line[256];
    while (ok && std::fgets(line, sizeof line, pipe)) {
        char* end = nullptr;
        const double value = std::strtod(line, &end);
        if (end == line) {
            *why = line;
            ok = false;
        } else {
            areas->push_back(value);
        }
    }
    if (pipe && pclose(pipe) != 0 && ok) {
        *why = "region_area.py failed";
        ok = false;
    }
    std::remove(path);
    return ok && areas->size() == regions.size();
}

} // namespace trimmed_test
