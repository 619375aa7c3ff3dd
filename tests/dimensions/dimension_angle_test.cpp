// The angle dimension: the right angle and a 120 degree angle between two
// line legs, the orientation sign, the vertex of legs that only share an end
// or do not touch, parallel legs, and the stops at the vertex.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "database/MCurve.h"
#include "database/MDataBase.h"
#include "dimensions/DimensionAngle.h"
#include "kernel/curves/trace_list.h"
#include "kernel/shapes/trace_shapes.h"
#include "tests/dimensions/dimension_checks.h"

using dimension_test::Narrow;

namespace {

const double r2 = std::sqrt(2.0);
const double a = std::sqrt(0.5);

class DimensionAngle : public ::testing::Test {
protected:
    ~DimensionAngle() override
    {
        TRACEListFree(&legA);
        TRACEListFree(&legB);
    }

    // Line legs a0-a1 and b0-b1, P2 as given, the drawn arc P3 (sqrt 2, 0), P5 (1, 1), P4 (0, sqrt 2) with
    // arrow directions along it, normal +z; Update has run.
    bool Make(CDimensionAngle& d, Point3 a0, Point3 a1, Point3 b0, Point3 b1, Point3 p2, int kind = 0x100)
    {
        TRACEListFree(&legA);
        TRACEListFree(&legB);
        int status = 0;
        EXPECT_EQ(SHAPEMakeLineTraceList(&a0, &a1, &legA, &status), 0);
        EXPECT_EQ(SHAPEMakeLineTraceList(&b0, &b1, &legB, &status), 0);
        d.m_kind = kind;
        d.m_legA = legA->trace;
        d.m_legB = legB->trace;
        Point3* p = d.m_points;
        p[2] = p[13] = p2;
        p[3] = Point3{r2, 0, 0};
        p[4] = Point3{0, r2, 0};
        p[5] = Point3{1, 1, 0};
        p[6] = Point3{0, -1, 0};
        p[7] = Point3{-1, 0, 0};
        p[12] = Point3{0, 0, 1};
        return d.Update();
    }

    MDataBase db;
    TraceNode* legA = nullptr;
    TraceNode* legB = nullptr;
};

TEST_F(DimensionAngle, RightAngleOfLegsFromTheOrigin)
{
    CDimensionAngle d(&db);
    ASSERT_TRUE(Make(d, {0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 1, 0}, {1, 1, 0}));
    EXPECT_POINT(d.m_vertex, 0, 0, 0);
    EXPECT_NEAR(d.m_value, 90.0, 1e-9);
    EXPECT_EQ(Narrow(d.m_label), "90.0 deg");
    EXPECT_EQ(d.m_orientation, 1);
    ASSERT_TRUE(d.ComputeLayout());
    const Point3* p = d.m_points;
    EXPECT_POINT(p[0], r2, 0, 0);
    EXPECT_POINT(p[1], 0, r2, 0);
    EXPECT_NEAR(d.m_radius, r2, 1e-9);
    EXPECT_POINT(p[8], 1, 0, 0);
    EXPECT_POINT(p[9], 0, 1, 0);
    EXPECT_POINT(p[13], (r2 + 0.1) * a, (r2 + 0.1) * a, 0); // on the bisector, a text gap beyond the arc
    EXPECT_POINT(p[10], a, -a, 0);
    EXPECT_POINT(p[11], a, a, 0);

    // One arc object through P0, P2, P1 carrying the radius and centre of the drawn arc; two arrow heads.
    ASSERT_EQ(d.m_curves.GetCount(), 1);
    auto* arc = dynamic_cast<MCurve*>(d.m_curves.GetHead());
    ASSERT_NE(arc, nullptr);
    EXPECT_TRUE(arc->GetTypeFlags() & 0x100);
    EXPECT_NEAR(arc->GetRadius(), r2, 1e-9);
    Point3 centre;
    arc->GetCenter(&centre);
    EXPECT_POINT(centre, 0, 0, 0);
    EXPECT_EQ(d.m_arrows.GetCount(), 2);

    Box box;
    ASSERT_TRUE(d.GetBoundingBox(0, &box));
    // The arc's box from its tessellation, widened by the arc tolerance (0.001).
    EXPECT_NEAR(box.v[0], 0, 0.0011);
    EXPECT_NEAR(box.v[1], 0, 0.0011);
    EXPECT_NEAR(box.v[3], r2, 0.01);
    EXPECT_NEAR(box.v[4], r2, 0.01);
}

TEST_F(DimensionAngle, ValuesAndOrientation)
{
    const double c = std::cos(2 * M_PI / 3), s = std::sin(2 * M_PI / 3);
    struct Case {
        const char* name;
        Point3 a0, a1, b0, b1, p2;
        double value;
        int orientation;
        const char* label;
    } cases[] = {
        {"120 degrees", {0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {c, s, 0}, {0.5, s, 0}, 120.0, 1, "120.0 deg"},
        {"leg B drawn towards the vertex", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, {1, 1, 0}, 90.0, -1,
         "90.0 deg"},
        {"both legs towards the vertex", {1, 0, 0}, {0, 0, 0}, {0, 1, 0}, {0, 0, 0}, {1, 1, 0}, 90.0, 1,
         "90.0 deg"},
        // Legs that do not touch: the vertex is where their lines meet, (2, 2, 0).
        {"apart", {3, 2, 0}, {5, 2, 0}, {2, 3, 0}, {2, 6, 0}, {3, 3, 0}, 90.0, 1, "90.0 deg"},
        {"45 degrees", {0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {1, 1, 0}, {2, 1, 0}, 45.0, 1, "45.0 deg"},
    };
    for (const Case& t : cases) {
        CDimensionAngle d(&db);
        ASSERT_TRUE(Make(d, t.a0, t.a1, t.b0, t.b1, t.p2)) << t.name;
        EXPECT_NEAR(d.m_value, t.value, 1e-9) << t.name;
        EXPECT_EQ(d.m_orientation, t.orientation) << t.name;
        EXPECT_EQ(Narrow(d.m_label), t.label) << t.name;
    }
    CDimensionAngle d(&db);
    ASSERT_TRUE(Make(d, {3, 2, 0}, {5, 2, 0}, {2, 3, 0}, {2, 6, 0}, {3, 3, 0}));
    EXPECT_POINT(d.m_vertex, 2, 2, 0);
}

TEST_F(DimensionAngle, ParallelLegsChangeNothing)
{
    CDimensionAngle d(&db);
    d.m_vertex = Point3{7, 7, 7};
    d.m_value = 5.0;
    EXPECT_FALSE(Make(d, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {3, 1, 0}, {1, 1, 0}));
    EXPECT_POINT(d.m_vertex, 7, 7, 7);
    EXPECT_EQ(d.m_value, 5.0);
    EXPECT_EQ(Narrow(d.m_label), "TEST");
    EXPECT_EQ(d.m_curves.GetCount(), 0);
    EXPECT_EQ(d.m_arrows.GetCount(), 0);
}

TEST_F(DimensionAngle, StopsAtTheVertex)
{
    CDimensionAngle d(&db);
    ASSERT_TRUE(Make(d, {0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 1, 0}, {1, 1, 0}));
    // P13 at the vertex: no value.
    d.m_points[13] = Point3{0, 0, 0};
    d.m_value = 5.0;
    EXPECT_FALSE(d.ComputeValue());
    EXPECT_EQ(Narrow(d.m_label), "NO VALUE");
    EXPECT_EQ(d.m_value, 5.0);
    // P2 at the vertex: the layout stops and the arc ends stay.
    d.m_points[2] = Point3{0, 0, 0};
    d.m_points[0] = Point3{7, 7, 7};
    EXPECT_FALSE(d.ComputeLayout());
    EXPECT_POINT(d.m_points[0], 7, 7, 7);
}

TEST_F(DimensionAngle, ValueFromTheDrawnArcPoints)
{
    CDimensionAngle d(&db);
    d.m_kind = 0x100;
    Point3* p = d.m_points;
    p[3] = Point3{0, 0, 0};
    p[4] = Point3{1, 0, 0};
    p[5] = Point3{1, 1, 0};
    ASSERT_TRUE(d.ComputeValueFromPoints());
    EXPECT_NEAR(d.m_value, 45.0, 1e-9);
    EXPECT_EQ(Narrow(d.m_label), "45.0 deg");
    p[5] = Point3{2, 0, 0};
    EXPECT_FALSE(d.ComputeValueFromPoints());
}

} // namespace
