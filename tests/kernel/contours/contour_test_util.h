#pragma once
// Helpers shared by the contour tests: the elements of a trace, intersection
// arrays that free themselves, and areas of closed traces of lines.

#include <cmath>
#include <vector>

#include "kernel/curves/intersections.h"
#include "kernel/curves/trace_fixture.h"

namespace contourtest {

// The elements of a trace in iterator order.
inline std::vector<TraceEle> elementsOf(Trace* trace)
{
    std::vector<TraceEle> out;
    TraceEle ele{};
    RNode* cursor = nullptr;
    while (TRACENextElement(trace, &cursor, &ele)) out.push_back(ele);
    return out;
}

// An ElemArray of Intersection (capacity 10, grow step 10) freed at the end of the test.
struct OwnedIntersections {
    ElemArray* a = nullptr;
    OwnedIntersections() { ARRCreate(sizeof(Intersection), 10, 10, &a); }
    OwnedIntersections(const OwnedIntersections&) = delete;
    OwnedIntersections& operator=(const OwnedIntersections&) = delete;
    ~OwnedIntersections() { ARRFree(a); }
    int count() const { return a->count; }
    const Intersection& at(int i) const { return static_cast<const Intersection*>(a->data)[i]; }
};

// Signed area (shoelace, XY) of the polygon through a trace's points, closed from its last point to its first.
inline double polygonArea(Trace* trace)
{
    const std::vector<Point3> p = positionsOf(trace);
    double twice = 0.0;
    for (size_t i = 0; i < p.size(); ++i) {
        const Point3& a = p[i];
        const Point3& b = p[(i + 1) % p.size()];
        twice += a.x * b.y - b.x * a.y;
    }
    return twice * 0.5;
}

// The traces of a list in order.
inline std::vector<Trace*> tracesOf(TraceNode* first)
{
    std::vector<Trace*> out;
    if (!first) return out;
    TraceNode* node = first;
    do {
        out.push_back(node->trace);
        node = node->next;
    } while (node != first);
    return out;
}

} // namespace contourtest
