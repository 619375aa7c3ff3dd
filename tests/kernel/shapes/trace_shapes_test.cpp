// Trace-list shapes: points, lines, quadrilaterals, box rectangles, rounded rectangles, polylines.

#include <gtest/gtest.h>

#include <cmath>

#include "kernel/foundation/array.h"
#include "kernel/foundation/status.h"
#include "kernel/shapes/trace_shapes.h"
#include "tests/kernel/kernel_test_support.h"

using namespace kestrova_test;

namespace {

// Positions and arc flags of the list's only trace.
void expectOnlyTrace(TraceNode* node, const std::vector<TP>& want, double tol = 1e-12)
{
    // A fatal assertion returns from this helper only, so the calling test carries on with its
    // next statement after a failure here.
    ASSERT_NE(node, nullptr);
    // The list is a ring, so a single node must be its own neighbour in both directions.
    EXPECT_EQ(node->next, node);
    EXPECT_EQ(node->prev, node);
    EXPECT_EQ(node->stamp, 0);
    const auto nodes = nodesOf(node->trace);
    // The count must match before the loop, which indexes both sequences with the same i.
    ASSERT_EQ(nodes.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        const TracePt* p = TRACEPointOf(nodes[i]);
        expectPoint(p->pos, want[i].x, want[i].y, want[i].z, tol);
        EXPECT_EQ(p->flags, want[i].mid ? TRACEPT_ARC_MID : 0);
    }
}

TEST(TraceShapes, PointLineAndQuad)
{
    const Point3 a{1, 2, 3}, b{4, 5, 6};
    OwnedList point, line, quad;
    // The 9 is a sentinel: reading 0 afterwards proves that the call wrote the flag and did not
    // just leave it alone.
    int flag = 9;
    ASSERT_EQ(SHAPEMakePointTraceList(&a, &point.first, &flag), KRT_OK);
    EXPECT_EQ(flag, 0);
    expectOnlyTrace(point.first, {{1, 2, 3}});
    flag = 9;
    ASSERT_EQ(SHAPEMakeLineTraceList(&a, &b, &line.first, &flag), KRT_OK);
    EXPECT_EQ(flag, 0);
    expectOnlyTrace(line.first, {{1, 2, 3}, {4, 5, 6}});
    const Point3 q[4] = {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}};
    ASSERT_EQ(SHAPEMakeQuadTraceList(q, &quad.first, &flag), KRT_OK);
    // Four corners give five points, because the first corner is repeated to close the outline.
    expectOnlyTrace(quad.first, {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 1, 0}, {0, 0, 0}});
}

TEST(TraceShapes, BoxRectangleAtMiddleHeight)
{
    const Box box = {{-1, -2, 4, 3, 5, 8}};
    OwnedList list;
    ASSERT_EQ(SHAPEMakeBoxRectTraceList(&box, &list.first), KRT_OK);
    // The box holds its minimum corner, then its maximum, so the height is (4 + 8) / 2 = 6.
    expectOnlyTrace(list.first, {{-1, -2, 6}, {3, -2, 6}, {3, 5, 6}, {-1, 5, 6}, {-1, -2, 6}});
    TraceNode* none = nullptr;
    EXPECT_EQ(SHAPEMakeBoxRectTraceList(nullptr, &none), KRT_ERR_ARG);
    EXPECT_EQ(none, nullptr);
}

TEST(TraceShapes, RoundedRectangle)
{
    const Point3 c[4] = {{0, 0, 0}, {10, 0, 0}, {10, 4, 0}, {0, 4, 0}};
    // This is the 45-degree offset, about 1.414, of a radius 2 arc from its centre. The first
    // corner's centre is (8, 2), which puts the arc's middle point at (8 + h, 2 - h).
    const double h = std::sqrt(0.5) * 2;
    // Radius 5 shrinks to 2; the short sides lose their straight part.
    OwnedList big;
    ASSERT_EQ(SHAPEMakeRoundedRectTraceList(c, 5.0, &big.first), KRT_OK);
    expectOnlyTrace(big.first, {{2, 0, 0},
                                {8, 0, 0},
                                {8 + h, 2 - h, 0, true},
                                {10, 2, 0},
                                {8 + h, 2 + h, 0, true},
                                {8, 4, 0},
                                {2, 4, 0},
                                {2 - h, 2 + h, 0, true},
                                {0, 2, 0},
                                {2 - h, 2 - h, 0, true},
                                {2, 0, 0}});
    // Radius 1: every edge keeps a straight part; 13 points.
    OwnedList small;
    ASSERT_EQ(SHAPEMakeRoundedRectTraceList(c, 1.0, &small.first), KRT_OK);
    // One start point, one end point for each of the four straight edges and two points (middle
    // and end) for each of the four arcs make 1 + 4 + 8 = 13.
    EXPECT_EQ(nodesOf(small.first->trace).size(), 13u);
    const double k = 1 - std::sqrt(0.5);
    // Index 2 follows the start and the end of the bottom edge, so it is the middle of the first
    // arc. With its centre at (9, 1), x is 9 + 0.707 = 10 - k and y is 1 - 0.707 = k.
    expectPoint(TRACEPointOf(nodesOf(small.first->trace)[2])->pos, 10 - k, k, 0);
    // Radius 0: the plain closed rectangle.
    OwnedList plain;
    ASSERT_EQ(SHAPEMakeRoundedRectTraceList(c, 0.0, &plain.first), KRT_OK);
    expectOnlyTrace(plain.first, {{0, 0, 0}, {10, 0, 0}, {10, 4, 0}, {0, 4, 0}, {0, 0, 0}});
}

TEST(TraceShapes, Polyline)
{
    OwnedArray<Point3> pts;
    ASSERT_EQ(ARRCreate(sizeof(Point3), 4, 4, &pts.a), KRT_OK);
    const Point3 p[3] = {{0, 0, 1}, {1, 0, 2}, {1, 1, 3}};
    for (const Point3& q : p) ARRAppend(&q, pts.a);
    const double z = 7;
    OwnedList open, closed, flat;
    int flag = 9;
    // With 0 as the first argument the polyline stays open, and a null height keeps each point's
    // own z.
    ASSERT_EQ(SHAPEMakePolylineTraceList(0, nullptr, pts.a, &open.first, &flag), KRT_OK);
    EXPECT_EQ(flag, 0);
    expectOnlyTrace(open.first, {{0, 0, 1}, {1, 0, 2}, {1, 1, 3}});
    ASSERT_EQ(SHAPEMakePolylineTraceList(1, &z, pts.a, &flat.first, &flag), KRT_OK);
    // The given height replaces the z of every point, the added closing point included.
    expectOnlyTrace(flat.first, {{0, 0, 7}, {1, 0, 7}, {1, 1, 7}, {0, 0, 7}});
    // Already closed in plan (ends differ only in z): no extra point.
    const Point3 back{0, 0, 9};
    ARRAppend(&back, pts.a);
    ASSERT_EQ(SHAPEMakePolylineTraceList(1, nullptr, pts.a, &closed.first, &flag), KRT_OK);
    expectOnlyTrace(closed.first, {{0, 0, 1}, {1, 0, 2}, {1, 1, 3}, {0, 0, 9}});
    ARRClear(pts.a);
    TraceNode* none = nullptr;
    // An empty array is refused just like a null one, and the output pointer must stay null in
    // both cases.
    EXPECT_EQ(SHAPEMakePolylineTraceList(1, nullptr, pts.a, &none, &flag), KRT_ERR_ARG);
    EXPECT_EQ(SHAPEMakePolylineTraceList(1, nullptr, nullptr, &none, &flag), KRT_ERR_ARG);
    EXPECT_EQ(none, nullptr);
}

} // namespace
