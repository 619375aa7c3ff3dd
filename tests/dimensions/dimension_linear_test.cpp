// The linear dimension: values and labels of the three kinds, the layout of
// the horizontal and the aligned kind worked out by hand, the aligned
// failures, the objects an update makes and the box.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "database/MCurve.h"
#include "database/MDataBase.h"
#include "database/MSurface.h"
#include "dimensions/DimensionLinear.h"
#include "dimensions/DimensionStyle.h"
#include "framework/KdrDoc.h"
#include "kernel/foundation/box.h"
#include "tests/dimensions/dimension_checks.h"

using dimension_test::Narrow;

namespace {

class DimensionLinear : public ::testing::Test {
protected:
    void TearDown() override { CKdrDoc::GetInstance()->m_metricUnits = 0; }

    // P0 (0, 0, 0), P1 (3, 4, 0), P2 as given, normal +z.
    void Define(CDimensionLinear& d, int kind, Point3 p2)
    {
        d.m_kind = kind;
        d.m_points[0] = Point3{0, 0, 0};
        d.m_points[1] = Point3{3, 4, 0};
        d.m_points[2] = p2;
        d.m_points[12] = Point3{0, 0, 1};
    }

    MDataBase db;
};

TEST_F(DimensionLinear, ConstructedHorizontalWithTestLabel)
{
    CDimensionLinear d(&db);
    EXPECT_EQ(d.m_kind, 1);
    EXPECT_EQ(Narrow(d.m_label), "TEST");
    EXPECT_EQ(d.GetTypeFlags(), 0x3f000u);
}

TEST_F(DimensionLinear, ValuesAndLabelsOfTheThreeKinds)
{
    struct Case {
        int kind;
        int metric;
        double value;
        const char* label;
    } cases[] = {
        {1, 0, 3, "3.0 in"}, {2, 0, 4, "4.0 in"}, {4, 0, 5, "5.0 in"}, {4, 1, 5, "5.0 mm"}, {1, 1, 3, "3.0 mm"},
    };
    for (const Case& c : cases) {
        CKdrDoc::GetInstance()->m_metricUnits = c.metric;
        CDimensionLinear d(&db);
        Define(d, c.kind, Point3{0, 6, 0});
        ASSERT_TRUE(d.ComputeValue()) << c.kind;
        EXPECT_DOUBLE_EQ(d.m_value, c.value) << c.kind;
        EXPECT_EQ(Narrow(d.m_label), c.label) << c.kind;
        EXPECT_DOUBLE_EQ(d.m_labelWidth, 6 * 0.5 * 2.0 / 3.0) << c.kind;
    }
    // The axis kinds measure between the feet on the frame's axis: P0 at the origin is its own foot.
    CDimensionLinear d(&db);
    Define(d, 1, Point3{0, 6, 0});
    ASSERT_TRUE(d.ComputeValue());
    EXPECT_POINT(d.m_points[0], 0, 0, 0);
    EXPECT_POINT(d.m_points[1], 3, 0, 0);
    EXPECT_POINT(d.m_points[10], 1, 0, 0);
    EXPECT_POINT(d.m_points[11], 0, 1, 0);
}

TEST_F(DimensionLinear, HorizontalLayout)
{
    CDimensionLinear d(&db);
    Define(d, 1, Point3{0, 6, 0});
    ASSERT_TRUE(d.ComputeValue());
    ASSERT_TRUE(d.ComputeLayout());
    const Point3* p = d.m_points;
    EXPECT_POINT(p[3], 0, 6, 0);
    EXPECT_POINT(p[4], 3, 6, 0);
    EXPECT_POINT(p[6], -1.5, 0, 0);
    EXPECT_POINT(p[7], 1.5, 0, 0);
    EXPECT_POINT(p[8], 0, 1, 0);
    EXPECT_POINT(p[9], 0, 1, 0);
    EXPECT_POINT(p[10], 1, 0, 0);
    EXPECT_POINT(p[11], 0, 1, 0);
    // Middle (1.5, 6) + 0.1 up - half the label width (2) along x.
    EXPECT_POINT(p[13], 0.5, 6.1, 0);
    EXPECT_POINT(p[5], 0.5, 6.1, 0);
    EXPECT_POINT(d.DrawAnchor(), 0.5, 6.1, 0);

    Point3 arrow[3];
    ASSERT_TRUE(d.MakeArrowTriangle(&p[3], &p[6], &p[8], arrow));
    EXPECT_POINT(arrow[0], 0, 6, 0);
    EXPECT_POINT(arrow[1], 0.3, 5.85, 0);
    EXPECT_POINT(arrow[2], 0.3, 6.15, 0);
    ASSERT_TRUE(d.MakeArrowTriangle(&p[4], &p[7], &p[9], arrow));
    EXPECT_POINT(arrow[1], 2.7, 5.85, 0);
    EXPECT_POINT(arrow[2], 2.7, 6.15, 0);

    // Extension lines start 0.2 off the measured point and run 0.2 past the dimension line.
    Point3 start, end;
    d.ExtensionLine(p[0], p[3], &start, &end);
    EXPECT_POINT(start, 0, 0.2, 0);
    EXPECT_POINT(end, 0, 6.2, 0);
    d.ExtensionLine(p[1], p[4], &start, &end);
    EXPECT_POINT(start, 3, 0.2, 0);
    EXPECT_POINT(end, 3, 6.2, 0);

    // Below the measured points the offset still turns up the frame's y axis; the line ends follow P2.
    Define(d, 1, Point3{0, -2, 0});
    ASSERT_TRUE(d.ComputeLayout());
    EXPECT_POINT(p[3], 0, -2, 0);
    EXPECT_POINT(p[4], 3, -2, 0);
    EXPECT_POINT(p[11], 0, 1, 0);
}

TEST_F(DimensionLinear, AlignedLayout)
{
    CDimensionLinear d(&db);
    Define(d, 4, Point3{-0.5, 3.5, 0});
    ASSERT_TRUE(d.ComputeValue());
    ASSERT_TRUE(d.ComputeLayout());
    const Point3* p = d.m_points;
    // P2's foot on the line is (1.5, 2): the offset (-2, 1.5) carries both ends.
    EXPECT_POINT(p[3], -2, 1.5, 0);
    EXPECT_POINT(p[4], 1, 5.5, 0);
    EXPECT_POINT(p[10], 0.6, 0.8, 0);
    EXPECT_POINT(p[11], -0.8, 0.6, 0); // not reversed
    EXPECT_POINT(p[6], -1.5, -2, 0);
    EXPECT_POINT(p[7], 1.5, 2, 0);
    // Middle (-0.5, 3.5) + 0.1 (-0.8, 0.6) - 1.0 (0.6, 0.8).
    EXPECT_POINT(p[13], -1.18, 2.76, 0);
    EXPECT_POINT(p[5], -1.18, 2.76, 0);
    Point3 start, end;
    d.ExtensionLine(p[0], p[3], &start, &end);
    EXPECT_POINT(start, -0.16, 0.12, 0);
    EXPECT_POINT(end, -2.16, 1.62, 0);
}

TEST_F(DimensionLinear, AlignedFailuresChangeNoDrawingPoint)
{
    struct Case {
        const char* name;
        Point3 p1, p2;
    } cases[] = {
        {"P2 on the line", {3, 4, 0}, {6, 8, 0}},
        {"P2 at P0", {3, 4, 0}, {0, 0, 0}},
        {"P0 = P1", {0, 0, 0}, {1, 1, 0}},
    };
    for (const Case& c : cases) {
        CDimensionLinear d(&db);
        Define(d, 4, c.p2);
        d.m_points[1] = c.p1;
        d.m_points[3] = Point3{7, 7, 7};
        EXPECT_FALSE(d.ComputeLayout()) << c.name;
        EXPECT_POINT(d.m_points[3], 7, 7, 7);
    }
    // The axis kinds fail when the dimension line runs through both measured points.
    CDimensionLinear d(&db);
    Define(d, 1, Point3{0, 0, 0});
    d.m_points[1] = Point3{3, 0, 0};
    EXPECT_FALSE(d.ComputeLayout());
}

TEST_F(DimensionLinear, UpdateReplacesItsLinesAndArrows)
{
    CDimensionLinear d(&db);
    Define(d, 1, Point3{0, 6, 0});
    ASSERT_TRUE(d.ComputeValue());
    ASSERT_TRUE(d.ComputeLayout());
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(d.Update());
        ASSERT_EQ(d.m_curves.GetCount(), 3) << "round " << round;
        ASSERT_EQ(d.m_arrows.GetCount(), 2) << "round " << round;
    }
    // Lines P0-P3, P3-P4 and P4-P1 in this order, each a line curve.
    const Point3 expected[3][2] = {{{0, 0, 0}, {0, 6, 0}}, {{0, 6, 0}, {3, 6, 0}}, {{3, 6, 0}, {3, 0, 0}}};
    int i = 0;
    for (POSITION pos = d.m_curves.GetHeadPosition(); pos; ++i) {
        auto* curve = dynamic_cast<MCurve*>(d.m_curves.GetNext(pos));
        ASSERT_NE(curve, nullptr);
        EXPECT_TRUE(curve->GetTypeFlags() & 0x40);
        Box box;
        BOXInit(&box);
        curve->GetBoundingBox(&box);
        EXPECT_NEAR(box.v[0], std::min(expected[i][0].x, expected[i][1].x), 1e-9) << i;
        EXPECT_NEAR(box.v[3], std::max(expected[i][0].x, expected[i][1].x), 1e-9) << i;
        EXPECT_NEAR(box.v[1], std::min(expected[i][0].y, expected[i][1].y), 1e-9) << i;
        EXPECT_NEAR(box.v[4], std::max(expected[i][0].y, expected[i][1].y), 1e-9) << i;
    }
    for (POSITION pos = d.m_arrows.GetHeadPosition(); pos;) {
        auto* arrow = dynamic_cast<MSurface*>(d.m_arrows.GetNext(pos));
        ASSERT_NE(arrow, nullptr);
        EXPECT_TRUE(arrow->GetTypeFlags() & 0x400);
    }
}

TEST_F(DimensionLinear, BoundingBox)
{
    CDimensionLinear d(&db);
    Define(d, 4, Point3{-0.5, 3.5, 0});
    ASSERT_TRUE(d.ComputeLayout());
    Box box;
    ASSERT_TRUE(d.GetBoundingBox(0, &box));
    EXPECT_POINT(box.minCorner(), -2, 0, 0);
    EXPECT_POINT(box.maxCorner(), 3, 5.5, 0);
}

} // namespace
