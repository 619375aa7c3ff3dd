// The polygon dimension: a note's label box, a leader's box from its
// vertices, transforms that reach every vertex, and copies that keep the
// borrowed point list; and the copies every kind makes of its own inputs.

#include <gtest/gtest.h>

#include <string>

#include "database/MCurve.h"
#include "database/MDataBase.h"
#include "dimensions/DimensionAngle.h"
#include "dimensions/DimensionArc.h"
#include "dimensions/DimensionLinear.h"
#include "dimensions/DimensionPolygon.h"
#include "kernel/curves/trace_list.h"
#include "kernel/foundation/array.h"
#include "kernel/shapes/trace_shapes.h"
#include "tests/dimensions/dimension_checks.h"

using dimension_test::Narrow;

namespace {

// The fixture owns the point list that a leader only borrows. The dimensions are locals of the
// test bodies, so they are destroyed before the destructor here frees the list.
class DimensionPolygon : public ::testing::Test {
protected:
    ~DimensionPolygon() override { ARRFree(vertices); }

    // A leader through the given vertices.
    void Leader(CDimensionPolygon& d, std::initializer_list<Point3> points)
    {
        // Frees the list of an earlier call, so a dimension still holding that list must be given
        // the new one, as the assignment to m_pointList does when the same dimension is passed
        // again.
        ARRFree(vertices);
        // Cleared before the creation: if that fails, the assertion returns from here and the
        // destructor must not free the old list a second time.
        vertices = nullptr;
        ASSERT_EQ(ARRCreate(sizeof(Point3), 4, 4, &vertices), 0);
        for (const Point3& p : points) ARRAppend(&p, vertices);
        d.m_kind = 0x1000;
        d.m_pointList = vertices;
    }
    // Reads the list's current data pointer at each call, so it shows what a transform wrote
    // through the borrowed pointer. The index is not checked against the list's length.
    Point3 Vertex(int i) const { return static_cast<const Point3*>(vertices->data)[i]; }

    MDataBase db;
    ElemArray* vertices = nullptr;
};

TEST_F(DimensionPolygon, NoteLabelBoxes)
{
    struct Case {
        int kind;
        // The expected corners fit points 13, 10 and 11 as origin, character step and line height.
        // Lower is 13 - 10 - half of 11 = (0.5, 0.5); upper is 13 + n * 10 + 1.5 * 11, so (2, 2.5)
        // for two characters and (1, 2.5) for none.
        const wchar_t* label;
        Point3 upper;
    } cases[] = {{0x400, L"AB", {2, 2.5, 0}}, {0x800, L"AB", {2, 2.5, 0}}, {0x400, L"", {1, 2.5, 0}}};
    for (const Case& c : cases) {
        CDimensionPolygon d(&db);
        d.m_kind = c.kind;
        d.m_label = c.label;
        d.m_points[13] = Point3{1, 1, 0};
        d.m_points[10] = Point3{0.5, 0, 0};
        d.m_points[11] = Point3{0, 1, 0};
        Box box;
        ASSERT_TRUE(d.GetBoundingBox(0, &box));
        EXPECT_POINT(box.minCorner(), 0.5, 0.5, 0);
        EXPECT_POINT(box.maxCorner(), c.upper.x, c.upper.y, c.upper.z);
        // GetBoundingBox also stores the two corners in points 0 and 1 of the dimension.
        EXPECT_POINT(d.m_points[0], 0.5, 0.5, 0);
        EXPECT_POINT(d.m_points[1], c.upper.x, c.upper.y, c.upper.z);
    }
}

TEST_F(DimensionPolygon, LeaderBoxAndMove)
{
    CDimensionPolygon d(&db);
    EXPECT_EQ(Narrow(d.m_label), "");
    Leader(d, {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}});
    Box box;
    ASSERT_TRUE(d.GetBoundingBox(0, &box));
    EXPECT_POINT(box.minCorner(), 0, 0, 0);
    EXPECT_POINT(box.maxCorner(), 2, 1, 0);

    // A different x in each point makes a skipped index show.
    for (int i = 0; i < 15; ++i) d.m_points[i] = Point3{double(i), 0, 0};
    const Point3 offset{1, 0, 0};
    d.Move(&offset);
    for (int i = 0; i < 15; ++i) EXPECT_POINT(d.m_points[i], i + 1.0, 0, 0);
    EXPECT_POINT(Vertex(0), 1, 0, 0);
    EXPECT_POINT(Vertex(1), 3, 0, 0);
    EXPECT_POINT(Vertex(2), 3, 1, 0);

    // The other transforms reach the vertices too.
    const Point3 base{0, 0, 0};
    // The transforms build on one another: the last vertex (3, 1, 0) goes to -3 in x, is doubled
    // to -6, turned by half a circle to (6, -1, 0) and raised by 5.
    d.Mirror(&base, 2);
    EXPECT_POINT(Vertex(2), -3, 1, 0);
    d.Scale(2, 1, 1);
    EXPECT_POINT(Vertex(2), -6, 1, 0);
    const Point3 zAxis{0, 0, 1};
    d.Rotate(&base, &zAxis, M_PI);
    EXPECT_POINT(Vertex(2), 6, -1, 0);
    const Csys moved{{0, 0, 5}, {{1, 0, 0, 0, 1, 0, 0, 0, 1}}};
    d.Transform(1, &moved);
    EXPECT_POINT(Vertex(2), 6, -1, 5);

    // One vertex: no segment, the box stays empty.
    Leader(d, {{1, 1, 0}});
    // The box still holds the previous leader's extents, so the call has to reset it. It returns
    // true even for an empty box, which is recognised by its minimum x lying above its maximum.
    ASSERT_TRUE(d.GetBoundingBox(0, &box));
    EXPECT_GT(box.v[0], box.v[3]);
}

TEST_F(DimensionPolygon, CopiesKeepTheirInputs)
{
    CDimensionPolygon leader(&db), leaderCopy(&db);
    Leader(leader, {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}});
    leader.m_label = L"note";
    leader.m_points[3] = Point3{4, 4, 4};
    leader.CopyTo(&leaderCopy);
    EXPECT_EQ(leaderCopy.m_kind, 0x1000);
    EXPECT_EQ(Narrow(leaderCopy.m_label), "note");
    EXPECT_EQ(leaderCopy.m_pointList, vertices);
    EXPECT_POINT(leaderCopy.m_points[3], 4, 4, 4);
    // The test sets no point 14 on either object; the value comes from the list.
    EXPECT_POINT(leaderCopy.m_points[14], 2, 1, 0); // the last vertex
    Box box;
    ASSERT_TRUE(leaderCopy.GetBoundingBox(0, &box));
    EXPECT_POINT(box.maxCorner(), 2, 1, 0);

    MCurve circle;
    TraceNode* lines = nullptr;
    TraceNode* more = nullptr;
    const Point3 a{0, 0, 0}, b{1, 0, 0};
    int status = 0;
    ASSERT_EQ(SHAPEMakeLineTraceList(&a, &b, &lines, &status), 0);
    // A second line, so that exchanged legs show in the angle's copy.
    ASSERT_EQ(SHAPEMakeLineTraceList(&b, &a, &more, &status), 0);
    Trace* trace = lines->trace;
    Trace* other = more->trace;
    CDimensionArc arc(&db), arcCopy(&db);
    arc.m_kind = 0x20;
    arc.m_value = 3.0;
    arc.m_label = L"R 3.0 in";
    arc.m_sourceCurve = &circle;
    arc.m_trace = trace;
    arc.m_centre = Point3{1, 2, 3};
    arc.CopyTo(&arcCopy);
    EXPECT_EQ(arcCopy.m_kind, 0x20);
    EXPECT_EQ(arcCopy.m_value, 3.0);
    EXPECT_EQ(Narrow(arcCopy.m_label), "R 3.0 in");
    EXPECT_EQ(arcCopy.m_sourceCurve, &circle);
    EXPECT_EQ(arcCopy.m_trace, trace);
    EXPECT_POINT(arcCopy.m_centre, 1, 2, 3);

    CDimensionAngle angle(&db), angleCopy(&db);
    angle.m_kind = 0x200;
    angle.m_legA = trace;
    angle.m_legB = other;
    angle.m_vertex = Point3{5, 6, 7};
    angle.m_frame.origin = Point3{0, 0, 9};
    angle.CopyTo(&angleCopy);
    EXPECT_EQ(angleCopy.m_kind, 0x200);
    EXPECT_EQ(angleCopy.m_legA, trace);
    EXPECT_EQ(angleCopy.m_legB, other);
    EXPECT_POINT(angleCopy.m_vertex, 5, 6, 7);
    EXPECT_POINT(angleCopy.m_frame.origin, 0, 0, 9);
    // The dimensions and their copies still hold these trace pointers when their destructors run
    // at the end of the test, so the destructors must not read through them.
    TRACEListFree(&lines);
    TRACEListFree(&more);
}

} // namespace
