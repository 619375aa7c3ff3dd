#pragma once
// Whether triangles given by point indices make a closed, gap-free mesh: every
// edge used once each way except boundary edges, the boundary edges chaining
// into closed loops, and no point lying inside an edge it is not an end of (a
// T-junction). Shared by the tessellator's and the fallback mesher's tests;
// needs no test framework.

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace tess_check {

using Tri = std::array<int, 3>;
using Pt = std::array<double, 3>;

struct Watertight {
    std::string fault;     // empty when sound, else the first fault found
    int boundaryLoops = 0; // closed chains of boundary edges
};

// The distance from p to the inside of segment a-b, or a huge value when p projects onto an end or beyond.
inline double insideEdgeDistance(const Pt& p, const Pt& a, const Pt& b)
{
    double d[3], w[3], dd = 0, dw = 0;
    for (int k = 0; k < 3; ++k) {
        d[k] = b[k] - a[k];
        w[k] = p[k] - a[k];
        dd += d[k] * d[k];
        dw += d[k] * w[k];
    }
    if (dd <= 0) return 1e300;
    const double t = dw / dd;
    if (t <= 1e-9 || t >= 1 - 1e-9) return 1e300;
    double e = 0;
    for (int k = 0; k < 3; ++k) e += (w[k] - t * d[k]) * (w[k] - t * d[k]);
    return std::sqrt(e);
}

// Checks the triangles over the points; `slack` is the distance under which a point counts as on an edge.
inline Watertight checkWatertight(const std::vector<Tri>& tris, const std::vector<Pt>& points, double slack)
{
    Watertight result;
    std::map<std::pair<int, int>, int> directed;
    for (const Tri& t : tris)
        for (int k = 0; k < 3; ++k) {
            const int a = t[k], b = t[(k + 1) % 3];
            if (a == b) {
                result.fault = "a triangle repeats a point";
                return result;
            }
            if (++directed[{a, b}] > 1) {
                result.fault = "edge " + std::to_string(a) + "-" + std::to_string(b) + " used twice the same way";
                return result;
            }
        }
    std::multimap<int, int> boundary; // start -> end of each edge without its reverse
    for (const auto& [edge, count] : directed)
        if (!directed.count({edge.second, edge.first})) boundary.insert({edge.first, edge.second});
    // Walk the boundary edges into closed chains; a chain that cannot go on is open.
    while (!boundary.empty()) {
        const int start = boundary.begin()->first;
        int at = start;
        do {
            auto it = boundary.find(at);
            if (it == boundary.end()) {
                result.fault = "the boundary is open at point " + std::to_string(at);
                return result;
            }
            at = it->second;
            boundary.erase(it);
        } while (at != start);
        ++result.boundaryLoops;
    }
    // No point inside another edge: every edge against every point near its box.
    std::vector<int> used;
    for (const Tri& t : tris) used.insert(used.end(), t.begin(), t.end());
    std::sort(used.begin(), used.end());
    used.erase(std::unique(used.begin(), used.end()), used.end());
    std::sort(used.begin(), used.end(), [&](int x, int y) { return points[x][0] < points[y][0]; });
    for (const auto& [edge, count] : directed) {
        if (edge.first > edge.second && directed.count({edge.second, edge.first})) continue;
        const Pt &a = points[edge.first], &b = points[edge.second];
        const double lo = std::min(a[0], b[0]) - slack, hi = std::max(a[0], b[0]) + slack;
        auto it = std::lower_bound(used.begin(), used.end(), lo, [&](int k, double x) { return points[k][0] < x; });
        for (; it != used.end() && points[*it][0] <= hi; ++it) {
            if (*it == edge.first || *it == edge.second) continue;
            if (insideEdgeDistance(points[*it], a, b) < slack) {
                result.fault = "point " + std::to_string(*it) + " lies inside edge " + std::to_string(edge.first) +
                               "-" + std::to_string(edge.second);
                return result;
            }
        }
    }
    return result;
}

} // namespace tess_check
