#pragma once
// Rail and border curves for the relief builder tests, and the section and
// distance formulas the builders' results are checked against.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "kernel/curves/trace.h"
#include "kernel/curves/trace_list.h"
#include "kernel/foundation/ring.h"
#include "kernel/heightgrid/gbuff.h"

namespace relieftest {

// A polyline trace through the points (closed when the caller repeats the first point).
inline Trace* Polyline(const std::vector<Point3>& pts)
{
    Trace* trace = nullptr;
    EXPECT_EQ(LSTCreate(sizeof(TracePt), &trace), 0);
    for (const Point3& p : pts) {
        TracePt pt{};
        pt.pos = p;
        EXPECT_EQ(LSTAppend(trace, &pt), 0);
    }
    return trace;
}

// Axis-aligned rectangle x0..x1, y0..y1 at z 0, counter-clockwise, closed.
inline Trace* Rectangle(double x0, double y0, double x1, double y1)
{
    return Polyline({{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}, {x0, y0, 0}});
}

// Owns a trace list built from traces; freed with every trace at the end of the test.
struct OwnedList {
    TraceNode* head = nullptr;
    explicit OwnedList(const std::vector<Trace*>& traces)
    {
        for (Trace* t : traces) {
            auto* node = static_cast<TraceNode*>(std::calloc(1, sizeof(TraceNode)));
            node->next = node;
            node->prev = node;
            node->trace = t;
            LSTNodeAppend(node, &head);
        }
    }
    OwnedList(const OwnedList&) = delete;
    OwnedList& operator=(const OwnedList&) = delete;
    ~OwnedList() { TRACEListFree(&head); }
};

inline void ExpectAllFinite(const GBuff* g)
{
    for (int n = 0; n < g->nx * g->ny; ++n) ASSERT_TRUE(std::isfinite(g->heights[n])) << "node " << n;
}

inline float HeightAt(const GBuff* g, double x, double y)
{
    const int i = static_cast<int>(std::lround((x - g->range[0]) / g->dx));
    const int j = static_cast<int>(std::lround((y - g->range[2]) / g->dy));
    return g->heights[GBUFFNodeOffset(g, i, j)];
}

// Distance in XY from p to segment a..b.
inline double SegmentDistance(const Point3& p, const Point3& a, const Point3& b)
{
    const double ex = b.x - a.x, ey = b.y - a.y;
    const double len2 = ex * ex + ey * ey;
    double t = len2 > 0 ? ((p.x - a.x) * ex + (p.y - a.y) * ey) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - a.x - t * ex, p.y - a.y - t * ey);
}

} // namespace relieftest
