#pragma once
// Staircase contours as a raster tracer makes them: the boundary of a set of
// unit pixels, run counter-clockwise around the set, with one point at the
// middle of every pixel edge on it (the marching-squares contour of the
// pixels' centres), closed by repeating its first point.

#include <cmath>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "tests/kernel/kernel_test_support.h"

namespace kestrova_test {

// The closed staircase around the pixels (i, j) in [0, n)^2 that `inside` accepts; one component without saddles.
inline std::vector<TP> staircaseContour(int n, const std::function<bool(int, int)>& inside)
{
    auto in = [&](int i, int j) { return i >= 0 && j >= 0 && i < n && j < n && inside(i, j); };
    // Directed boundary edges keyed by their start corner; the pixel lies on their left.
    std::map<std::pair<int, int>, std::pair<int, int>> next;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            if (!in(i, j)) continue;
            if (!in(i, j - 1)) next[{i, j}] = {i + 1, j};
            if (!in(i + 1, j)) next[{i + 1, j}] = {i + 1, j + 1};
            if (!in(i, j + 1)) next[{i + 1, j + 1}] = {i, j + 1};
            if (!in(i - 1, j)) next[{i, j + 1}] = {i, j};
        }
    std::vector<TP> points;
    if (next.empty()) return points;
    const std::pair<int, int> start = next.begin()->first;
    std::pair<int, int> at = start;
    do {
        const std::pair<int, int> to = next[at];
        points.push_back({(at.first + to.first) / 2.0, (at.second + to.second) / 2.0, 0.0});
        at = to;
    } while (at != start && points.size() < next.size() + 1);
    points.push_back(points.front());
    return points;
}

// The staircase of the disk of radius r about (c, c): the pixels whose centres lie inside it.
inline std::vector<TP> staircaseDisk(int n, double c, double r)
{
    return staircaseContour(n, [c, r](int i, int j) { return std::hypot(i + 0.5 - c, j + 0.5 - c) < r; });
}

// Largest and root-mean-square deviation of the trace's points from the circle of radius r about (cx, cy).
inline std::pair<double, double> circleDeviation(Trace* trace, double cx, double cy, double r)
{
    double largest = 0.0, squares = 0.0;
    const auto pts = positionsOf(trace);
    for (const Point3& p : pts) {
        const double d = std::fabs(std::hypot(p.x - cx, p.y - cy) - r);
        largest = std::max(largest, d);
        squares += d * d;
    }
    return {largest, pts.empty() ? 0.0 : std::sqrt(squares / pts.size())};
}

} // namespace kestrova_test
