#pragma once
// Checks of fitted traces for the fitting tests: the distance from a point to
// the nearest element of a trace (lines and arcs worked in XY), and the signed
// area of a trace stroked finely.

#include <cmath>
#include <limits>
#include <vector>

#include "kernel/curves/arc.h"
#include "kernel/curves/trace_convert.h"
#include "tests/kernel/kernel_test_support.h"

namespace kestrova_test {

// Plan distance from p to the arc a-m-b (or the full circle through them).
inline double arcDistance(const Point3& p, const Point3& a, const Point3& m, const Point3& b, bool circle)
{
    // Centre from the perpendicular bisectors of a-m and m-b.
    const double ax = m.x - a.x, ay = m.y - a.y, bx = b.x - m.x, by = b.y - m.y;
    const double det = ax * by - ay * bx;
    if (std::fabs(det) < 1e-14) return segmentDistanceXY(p, a, b);
    const double ca = (ax * (a.x + m.x) + ay * (a.y + m.y)) / 2, cb = (bx * (m.x + b.x) + by * (m.y + b.y)) / 2;
    const double cx = (ca * by - ay * cb) / det, cy = (ax * cb - ca * bx) / det;
    const double r = std::hypot(a.x - cx, a.y - cy);
    const double radial = std::fabs(std::hypot(p.x - cx, p.y - cy) - r);
    if (circle) return radial;
    // Inside the sweep from a through m to b when the angle of p lies between, in the arc's own sense.
    const double sense = det > 0 ? 1.0 : -1.0;
    auto ang = [&](const Point3& q) {
        double v = sense * (std::atan2(q.y - cy, q.x - cx) - std::atan2(a.y - cy, a.x - cx));
        while (v < 0) v += 2 * M_PI;
        return v;
    };
    if (ang(p) <= ang(b)) return radial;
    return std::fmin(std::hypot(p.x - a.x, p.y - a.y), std::hypot(p.x - b.x, p.y - b.y));
}

// Plan distance from p to the nearest element of the trace.
inline double traceDistance(Trace* trace, const Point3& p)
{
    double best = std::numeric_limits<double>::max();
    RNode* cursor = nullptr;
    TraceEle ele{};
    while (TRACENextElement(trace, &cursor, &ele)) {
        double d = best;
        if (ele.kind == TELE_LINE) d = segmentDistanceXY(p, ele.pts[0]->pos, ele.pts[1]->pos);
        if (ele.kind == TELE_ARC || ele.kind == TELE_CIRCLE)
            d = arcDistance(p, ele.pts[0]->pos, ele.pts[1]->pos, ele.pts[2]->pos, ele.kind == TELE_CIRCLE);
        if (ele.kind == TELE_POINT) d = std::hypot(p.x - ele.pts[0]->pos.x, p.y - ele.pts[0]->pos.y);
        best = std::fmin(best, d);
    }
    return best;
}

// Signed plan area (counter-clockwise positive) of the trace stroked at 1e-4.
inline double signedArea(Trace* trace)
{
    Trace* stroked = nullptr;
    EXPECT_EQ(TRACEStroke(1e-4, trace, &stroked), 0);
    const auto pts = positionsOf(stroked);
    LSTDestroy(&stroked);
    double sum = 0.0;
    for (size_t i = 1; i < pts.size(); ++i) sum += pts[i - 1].x * pts[i].y - pts[i].x * pts[i - 1].y;
    return sum / 2;
}

// Element kinds of the trace in order.
inline std::vector<int> elementKinds(Trace* trace)
{
    std::vector<int> kinds;
    RNode* cursor = nullptr;
    TraceEle ele{};
    while (TRACENextElement(trace, &cursor, &ele)) kinds.push_back(ele.kind);
    return kinds;
}

// Root-mean-square plan deviation from the circle of radius r about (cx, cy), sampled evenly along the
// finely stroked trace (ten samples per stroked segment).
inline double sampledCircleDeviation(Trace* trace, double cx, double cy, double r)
{
    Trace* stroked = nullptr;
    EXPECT_EQ(TRACEStroke(1e-3, trace, &stroked), KRT_OK);
    const auto pts = positionsOf(stroked);
    LSTDestroy(&stroked);
    double squares = 0.0, weight = 0.0;
    for (size_t i = 1; i < pts.size(); ++i) {
        const double length = std::hypot(pts[i].x - pts[i - 1].x, pts[i].y - pts[i - 1].y);
        for (int k = 0; k < 10; ++k) {
            const double f = (k + 0.5) / 10;
            const double x = pts[i - 1].x + f * (pts[i].x - pts[i - 1].x),
                         y = pts[i - 1].y + f * (pts[i].y - pts[i - 1].y);
            const double d = std::hypot(x - cx, y - cy) - r;
            squares += d * d * length / 10;
            weight += length / 10;
        }
    }
    return std::sqrt(squares / weight);
}

} // namespace kestrova_test
