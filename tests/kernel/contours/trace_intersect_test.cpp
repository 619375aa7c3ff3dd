/*
 * Checks where traces meet, first for single pairs of elements, then for whole traces, and last
 * for the call that appends one result. Element calls return up to two points with a parameter on
 * each element; trace calls append records to an array, each naming a place on both traces by
 * node, index and parameter. Parameters run from 0 to 1 along an element, and most expected values
 * follow from simple proportions. The array is cleared between trace pairs so that each count
 * belongs to one pair.
 */
#include "kernel/contours/trace_intersect.h"

#include <gtest/gtest.h>

#include <cmath>

#include "../curves/trace_fixture.h"

namespace {

// Owns the result array for one test. Access through at() has no range check, so the tests assert
// the count first, which ends the test before a missing record is read.
struct Found {
    ElemArray* arr = nullptr;
    Found() { ARRCreate(sizeof(Intersection), 10, 10, &arr); }
    ~Found() { ARRFree(arr); }
    const Intersection& at(int i) const { return static_cast<const Intersection*>(arr->data)[i]; }
};

TEST(TraceIntersect, ElementPairs)
{
    OwnedTrace tr({{0, 0, 1}, {4, 0, 1}, {2, 2, 0, true}, {0, 0, 0}});
    OwnedTrace cut({{1, -1, 5}, {1, 3, 5}, {3, 3, 5}, {3, -1, 5}});
    RNode* ca = nullptr;
    TraceEle line{}, arc{};
    ASSERT_TRUE(TRACENextElement(tr.t, &ca, &line));
    // The walk goes on from the same cursor with a copy of the first element, so that line itself
    // stays unchanged for the check below.
    arc = line;
    ASSERT_TRUE(TRACENextElement(tr.t, &ca, &arc));
    RNode* cb = nullptr;
    TraceEle up{};
    ASSERT_TRUE(TRACENextElement(cut.t, &cb, &up));
    Point3 p1{}, p2{};
    double s1 = 0, t1 = 0, s2 = 0, t2 = 0;
    // Starts at a value no call should return, so a count that was never written shows up.
    int count = -1;
    // Line against line: one crossing, z from the first element.
    ASSERT_EQ(TRCQIntersectElements(&line, &up, &p1, &s1, &t1, &p2, &s2, &t2, &count), KRT_OK);
    ASSERT_EQ(count, 1);
    // The z is 1 as on the first element; the cutting line runs at z = 5.
    expectPoint(p1, 1, 0, 1, 1e-14);
    EXPECT_NEAR(s1, 0.25, 1e-14);
    EXPECT_NEAR(t1, 0.25, 1e-14);
    // Arc (upper half circle about (2,0), radius 2, run clockwise from (4,0)) against the line x = 1.
    ASSERT_EQ(TRCQIntersectElements(&arc, &up, &p1, &s1, &t1, &p2, &s2, &t2, &count), KRT_OK);
    ASSERT_EQ(count, 1);
    EXPECT_NEAR(p1.y, std::sqrt(3.0), 1e-12);
    // The arc goes from (4, 0) over (2, 2) to (0, 0), which is 180 degrees. At x = 1 the cosine is
    // (1 - 2) / 2 = -0.5, so the angle is 120 degrees and the parameter 120 / 180.
    EXPECT_NEAR(s1, 2.0 / 3.0, 1e-12);
    EXPECT_NEAR(t1, (1 + std::sqrt(3.0)) / 4, 1e-12);
    // Collinear points make no arc: nothing crosses, no failure.
    OwnedTrace flat({{0, 0, 0}, {1, 0, 0, true}, {2, 0, 0}});
    // A null cursor starts the walk at the first element; the old value still points into the
    // other trace.
    cb = nullptr;
    TraceEle flatArc{};
    ASSERT_TRUE(TRACENextElement(flat.t, &cb, &flatArc));
    ASSERT_EQ(TRCQIntersectElements(&flatArc, &up, &p1, &s1, &t1, &p2, &s2, &t2, &count), KRT_OK);
    EXPECT_EQ(count, 0);
}

TEST(TraceIntersect, TracesVertexCrossingsAndOverlaps)
{
    // A line through the vertex (2, 0) of a polyline is reported once per element, at equal places.
    OwnedTrace poly({{0, 0, 0}, {2, 0, 0}, {4, 0, 0}});
    OwnedTrace through({{2, -1, 0}, {2, 1, 0}});
    Found f;
    ASSERT_EQ(TRCQIntersectTraces(poly.t, through.t, f.arr), KRT_OK);
    ASSERT_EQ(f.arr->count, 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(f.at(i).kind, 1);
        EXPECT_EQ(f.at(i).first.startNode, nodesOf(poly.t)[1]);
        // The first element is met at its end, which would be parameter 1. It is stored as
        // parameter 0 of the next node, so both records name the vertex in the same way.
        EXPECT_EQ(f.at(i).first.param, 0.0);
        EXPECT_EQ(f.at(i).first.index, 1);
        EXPECT_EQ(f.at(i).second.trace, through.t);
        EXPECT_NEAR(f.at(i).second.param, 0.5, 1e-14);
    }
    // A crossing at the very end of the last element names the trace's end.
    OwnedTrace atEnd({{4, -1, 0}, {4, 1, 0}});
    ARRClear(f.arr);
    ASSERT_EQ(TRCQIntersectTraces(poly.t, atEnd.t, f.arr), KRT_OK);
    ASSERT_EQ(f.arr->count, 1);
    // Three points make elements 0 and 1, so index 2 with parameter 0 stands for the last point,
    // where no element begins.
    EXPECT_EQ(f.at(0).first.index, 2);
    EXPECT_EQ(f.at(0).first.param, 0.0);
    // Collinear overlapping lines: the two ends of the shared stretch; touching end to end: none.
    OwnedTrace overlap({{1, 0, 0}, {3, 0, 0}});
    ARRClear(f.arr);
    // These two lines are perpendicular, so this is a plain crossing at (2, 0), compared without
    // tolerance.
    ASSERT_EQ(TRCQIntersectTraces(through.t, overlap.t, f.arr), KRT_OK);
    ASSERT_EQ(f.arr->count, 1);
    expectPoint(f.at(0).first.point, 2, 0, 0, 0.0);
    OwnedTrace first({{0, 0, 0}, {2, 0, 0}});
    ARRClear(f.arr);
    ASSERT_EQ(TRCQIntersectTraces(first.t, overlap.t, f.arr), KRT_OK);
    // The lines cover x from 0 to 2 and from 1 to 3, so the shared stretch runs from 1 to 2 and
    // gives two records.
    EXPECT_EQ(f.arr->count, 2);
    OwnedTrace touching({{2, 0, 0}, {3, 0, 0}}), before({{0, 5, 0}, {2, 5, 0}}), after({{2, 5, 0}, {3, 5, 0}});
    ARRClear(f.arr);
    ASSERT_EQ(TRCQIntersectTraces(before.t, after.t, f.arr), KRT_OK);
    EXPECT_EQ(f.arr->count, 0);

    int flag = -1;
    EXPECT_EQ(TRCQTracesCross(1e-14, poly.t, through.t, &flag), KRT_OK);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(TRCQTracesCross(1e-14, poly.t, before.t, &flag), KRT_OK);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(TRCQTracesCross(1e-14, nullptr, before.t, &flag), KRT_OK);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(TRCQIntersectTraces(nullptr, poly.t, f.arr), KRT_OK);
}

TEST(TraceIntersect, TangentLineAndCircle)
{
    // Two middle points in a row make a full circle, a single element that begins and ends at (1,
    // 0).
    OwnedTrace circle({{1, 0, 0}, {0, 1, 0, true}, {-1, 0, 0, true}, {1, 0, 0}});
    OwnedTrace tangent({{-2, 1, 0}, {2, 1, 0}});
    Found f;
    ASSERT_EQ(TRCQIntersectTraces(circle.t, tangent.t, f.arr), KRT_OK);
    // Touching counts as one meeting, not as two equal ones.
    ASSERT_EQ(f.arr->count, 1);
    expectPoint(f.at(0).first.point, 0, 1, 0, 1e-12);
    // The top is a quarter of the way round from (1, 0): 90 / 360 = 0.25.
    EXPECT_NEAR(f.at(0).first.param, 0.25, 1e-12);
}

TEST(TraceIntersect, AddIntersectionChecksItsPlaces)
{
    OwnedTrace tr({{0, 0, 0}, {1, 0, 0}});
    Found f;
    const Point3 p{0.5, 0, 0};
    // The second place has no trace, so the call fails and must append nothing.
    EXPECT_EQ(TRCQAddIntersection(&p, tr.t, tr.t->head, 0.5, 0, &p, nullptr, tr.t->head, 0, 0, f.arr),
              KRT_ERR_EMPTY);
    EXPECT_EQ(f.arr->count, 0);
    ASSERT_EQ(TRCQAddIntersection(&p, tr.t, tr.t->head, 0.5, 0, &p, tr.t, tr.t->head, 0.25, 3, f.arr), KRT_OK);
    ASSERT_EQ(f.arr->count, 1);
    // The index is stored as given, although this trace has only two points.
    EXPECT_EQ(f.at(0).second.index, 3);
    EXPECT_EQ(f.at(0).second.param, 0.25);
}

} // namespace
