// The arc dimension: radius and diameter labels from a source curve's stored
// circle, the centre of a closed trace, the leader to the right and to the
// left worked out by hand, the stops of the layout, its objects and box.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "database/MCurve.h"
#include "database/MDataBase.h"
#include "dimensions/DimensionArc.h"
#include "framework/KdrDoc.h"
#include "kernel/curves/trace_list.h"
#include "kernel/shapes/trace_shapes.h"
#include "tests/dimensions/dimension_checks.h"

using dimension_test::Narrow;

namespace {

const double kHalfRoot2 = std::sqrt(0.5);

class DimensionArc : public ::testing::Test {
protected:
    DimensionArc()
    {
        // A circle of radius 3 about the origin, as a curve that carries its radius and centre.
        circle.AddTypeFlags(0x200);
        circle.SetRadius(3.0);
        const Point3 origin{0, 0, 0};
        circle.SetCenter(&origin);
    }
    ~DimensionArc() override { TRACEListFree(&traces); }

    // Kind 8 on the circle with P2 as given and normal +z.
    void OnCircle(CDimensionArc& d, Point3 p2, int kind = 8)
    {
        d.m_kind = kind;
        d.m_sourceCurve = &circle;
        d.m_points[2] = p2;
        d.m_points[12] = Point3{0, 0, 1};
    }

    MDataBase db;
    MCurve circle;
    TraceNode* traces = nullptr;
};

TEST_F(DimensionArc, Constructors)
{
    CDimensionArc plain;
    EXPECT_EQ(plain.m_kind, 4);
    EXPECT_EQ(Narrow(plain.m_label), "TEST");
    CDimensionArc onDataBase(&db);
    EXPECT_EQ(onDataBase.GetDataBase(), &db);
    EXPECT_EQ(Narrow(onDataBase.m_label), "");
}

TEST_F(DimensionArc, LabelsOfACircle)
{
    struct Case {
        int kind;
        const char* label;
    } cases[] = {
        {0x8, "R 3.0 in"},
        {0x10, "D 6.0 in"},
        {0x20, "R 3.0 in Center: 0.0, 0.0, 0.0"},
        {0x40, "D 6.0 in Center: 0.0, 0.0, 0.0"},
    };
    for (const Case& c : cases) {
        CDimensionArc d(&db);
        OnCircle(d, Point3{5, 5, 0}, c.kind);
        ASSERT_TRUE(d.ComputeValue());
        EXPECT_EQ(Narrow(d.m_label), c.label);
        EXPECT_DOUBLE_EQ(d.m_value, 3.0);
        EXPECT_DOUBLE_EQ(d.m_radius, 3.0);
    }
    // A curve without the arc or circle flag is not read: without a trace there is no value.
    MCurve plain;
    plain.SetRadius(3.0);
    CDimensionArc d(&db);
    d.m_kind = 8;
    d.m_sourceCurve = &plain;
    d.m_value = 7.0;
    EXPECT_FALSE(d.ComputeValue());
    EXPECT_EQ(Narrow(d.m_label), "NO VALUE");
    EXPECT_EQ(d.m_value, 7.0);
}

TEST_F(DimensionArc, ClosedTraceGivesItsCentreAndOpenTraceNoValue)
{
    // A closed square of side 2 from its corner (0, 0): centre (1, 1), radius the half diagonal.
    const Box square{{0, 0, 0, 2, 2, 0}};
    ASSERT_EQ(SHAPEMakeBoxRectTraceList(&square, &traces), 0);
    CDimensionArc d(&db);
    d.m_kind = 0x20;
    d.m_trace = traces->trace;
    ASSERT_TRUE(d.ComputeValue());
    EXPECT_POINT(d.m_centre, 1, 1, 0);
    EXPECT_NEAR(d.m_radius, std::sqrt(2.0), 1e-9);
    EXPECT_EQ(Narrow(d.m_label), "R 1.4 in Center: 1.0, 1.0, 0.0");

    TraceNode* open = nullptr;
    const Point3 p0{0, 0, 0}, p1{2, 0, 0};
    int status = 0;
    ASSERT_EQ(SHAPEMakeLineTraceList(&p0, &p1, &open, &status), 0);
    CDimensionArc o(&db);
    o.m_kind = 8;
    o.m_trace = open->trace;
    o.m_value = 7.0;
    EXPECT_FALSE(o.ComputeValue());
    EXPECT_EQ(Narrow(o.m_label), "NO VALUE");
    EXPECT_EQ(o.m_value, 7.0);
    TRACEListFree(&open);
}

TEST_F(DimensionArc, LeaderToTheRight)
{
    CDimensionArc d(&db);
    OnCircle(d, Point3{5, 5, 0});
    ASSERT_TRUE(d.ComputeLayout());
    const Point3* p = d.m_points;
    const double r = 3 * kHalfRoot2; // the arc point on the diagonal
    EXPECT_POINT(d.m_arcPoint, r, r, 0);
    EXPECT_POINT(p[3], r, r, 0);
    EXPECT_POINT(p[4], r, r, 0);
    EXPECT_POINT(p[6], -kHalfRoot2, -kHalfRoot2, 0);
    EXPECT_POINT(p[7], -kHalfRoot2, -kHalfRoot2, 0);
    EXPECT_POINT(p[8], -kHalfRoot2, kHalfRoot2, 0); // direction x normal
    EXPECT_POINT(p[9], -kHalfRoot2, kHalfRoot2, 0);
    EXPECT_POINT(p[10], 1, 0, 0);
    EXPECT_POINT(p[11], 0, 1, 0);
    EXPECT_POINT(p[14], 5.2, 5, 0);
    EXPECT_POINT(p[13], 5.2, 5, 0);
}

TEST_F(DimensionArc, LeaderToTheLeft)
{
    CDimensionArc d(&db);
    OnCircle(d, Point3{-5, 5, 0});
    ASSERT_TRUE(d.ComputeLayout());
    const Point3* p = d.m_points;
    EXPECT_POINT(d.m_arcPoint, -3 * kHalfRoot2, 3 * kHalfRoot2, 0);
    EXPECT_POINT(p[6], kHalfRoot2, -kHalfRoot2, 0);
    EXPECT_POINT(p[8], -kHalfRoot2, -kHalfRoot2, 0);
    EXPECT_POINT(p[14], -5.2, 5, 0);
    // The label ("R 3.0 in", 8 characters of 0.5 x 2/3) ends at the landing's end.
    EXPECT_POINT(p[13], -5 - 0.2 - 8 * 0.5 * 2 / 3, 5, 0);
}

TEST_F(DimensionArc, LayoutStopsAtTheCentreAndOnTheArc)
{
    for (const Point3& p2 : {Point3{0, 0, 0}, Point3{3, 0, 0}}) {
        CDimensionArc d(&db);
        OnCircle(d, p2);
        d.m_points[3] = d.m_points[13] = d.m_points[14] = Point3{7, 7, 7};
        EXPECT_FALSE(d.ComputeLayout());
        EXPECT_POINT(d.m_points[3], 7, 7, 7);
        EXPECT_POINT(d.m_points[13], 7, 7, 7);
        EXPECT_POINT(d.m_points[14], 7, 7, 7);
        EXPECT_POINT(d.m_arcPoint, 0, 0, 0);
    }
}

TEST_F(DimensionArc, UpdateMakesLeaderAndLandingAndTheBoxHoldsThem)
{
    CDimensionArc d(&db);
    OnCircle(d, Point3{5, 5, 0});
    ASSERT_TRUE(d.ComputeLayout());
    ASSERT_TRUE(d.Update());
    ASSERT_TRUE(d.Update());
    EXPECT_EQ(d.m_curves.GetCount(), 2);
    EXPECT_EQ(d.m_arrows.GetCount(), 2); // the same head at P3 and P4
    Box box;
    ASSERT_TRUE(d.GetBoundingBox(0, &box));
    EXPECT_POINT(box.minCorner(), 3 * kHalfRoot2, 3 * kHalfRoot2, 0);
    EXPECT_POINT(box.maxCorner(), 5.2, 5, 0);

    // The centre kinds add the circle through P0, P1 and the elbow P2 (here of radius 5 sqrt 2).
    d.m_kind = 0x20;
    d.m_points[0] = Point3{-5, 5, 0};
    d.m_points[1] = Point3{5, -5, 0};
    ASSERT_TRUE(d.ComputeLayout());
    ASSERT_TRUE(d.GetBoundingBox(0, &box));
    const double r = 5 * std::sqrt(2.0);
    // The circle's box from its tessellation: within a chord's height of the true extremes.
    for (int i : {0, 1}) EXPECT_NEAR(box.v[i], -r, 0.05) << i;
    for (int i : {3, 4}) EXPECT_NEAR(box.v[i], r, 0.05) << i;
}

} // namespace
