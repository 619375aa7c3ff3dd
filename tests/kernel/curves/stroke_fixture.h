#pragma once
// A trace's outline as plain points for the tests that hand it to a
// reference: lines as they are, arcs and circles stroked at a tolerance.

#include <vector>

#include <gtest/gtest.h>

#include "kernel/curves/arc_stroke.h"
#include "kernel/curves/trace.h"
#include "kernel/foundation/array.h"
#include "kernel/foundation/status.h"

// The outline of the trace from its first point, arcs and circles stroked at tol.
inline std::vector<Point3> strokedOutline(Trace* trace, double tol)
{
    ElemArray* pts = nullptr;
    ARRCreate(sizeof(Point3), 100, 100, &pts);
    std::vector<Point3> outline;
    RNode* cursor = nullptr;
    TraceEle ele{};
    while (TRACENextElement(trace, &cursor, &ele)) {
        if (ele.kind == TELE_LINE) {
            if (outline.empty()) outline.push_back(ele.pts[0]->pos);
            outline.push_back(ele.pts[1]->pos);
            continue;
        }
        const Point3 *p0 = &ele.pts[0]->pos, *p1 = &ele.pts[1]->pos, *p2 = &ele.pts[2]->pos;
        EXPECT_EQ(ele.kind == TELE_ARC ? ARCTessellate(tol, p0, p1, p2, pts)
                                       : ARCTessellateCircle(tol, p0, p1, p2, pts),
                  KRT_OK);
        const Point3* q = static_cast<const Point3*>(pts->data);
        for (int i = outline.empty() ? 0 : 1; i < pts->count; ++i) outline.push_back(q[i]);
    }
    ARRFree(pts);
    return outline;
}
