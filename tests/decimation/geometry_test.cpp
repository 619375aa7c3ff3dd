// The decimator's vector, plane and index-pair routines.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "decimation/DecimatorGeometry.h"
#include "decimation/DecimatorGrid.h"

namespace {

// Checks the small routines under the decimator against values worked by hand, without running a
// decimation: vector angles and lengths, planes, index pairs and the mapping from plan positions
// to grid nodes. Many cases sit just on either side of a limit, and degenerate input must be
// reported rather than divided by.
TEST(DecimatorGeometry, AnglesBetweenVectors)
{
    struct Case {
        CVec3f a, b;
        double angle; // -1: undefined
    };
    const Case cases[] = {
        {{1, 0, 0}, {0, 2, 0}, M_PI / 2}, {{1, 0, 0}, {-3, 0, 0}, M_PI},
        {{1, 0, 0}, {1, 1e-4f, 0}, 0.0}, // within 1e-6 of parallel: snapped
        {{1, 1, 0}, {1, 0, 0}, M_PI / 4}, {{0, 0, 0}, {1, 0, 0}, -1},
        {{1e-7f, 0, 0}, {1, 0, 0}, -1}, // squared length not above 1e-12
    };
    for (const Case& c : cases) {
        // Both forms must agree: one returns -1 for an undefined angle, the other returns false
        // and leaves its output alone, hence the 42. The snapped case would miss the 1e-12
        // tolerance by far if its true angle of 1e-4 came back.
        EXPECT_NEAR(DECAngleOrMinusOne(c.a, c.b), c.angle, 1e-12);
        double angle = 42.0;
        EXPECT_EQ(DECAngleBetween(c.a, c.b, &angle), c.angle >= 0);
        if (c.angle < 0) {
            EXPECT_EQ(angle, 42.0);
        }
    }
}

TEST(DecimatorGeometry, ParallelTestCodes)
{
    int code = -1;
    EXPECT_TRUE(DECIsParallel(CVec3f(1, 0, 0), CVec3f(2, 0.001f, 0), 0.01, &code));
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(DECIsParallel(CVec3f(1, 0, 0), CVec3f(-2, 0.001f, 0), 0.01, &code));
    EXPECT_EQ(code, 2);
    EXPECT_FALSE(DECIsParallel(CVec3f(1, 0, 0), CVec3f(1, 1, 0), 0.01, &code));
    EXPECT_EQ(code, 0);
}

TEST(DecimatorGeometry, VectorRoutines)
{
    CVec3f v(3, 4, 0);
    EXPECT_FLOAT_EQ(v.Length(), 5.0f);
    EXPECT_TRUE(v.NormalizeAbove(1.0f));
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    CVec3f tiny(1e-4f, 0, 0);
    // A vector no longer than the limit is left unscaled, so the caller must look at the result
    // before using it as a unit vector.
    EXPECT_FALSE(tiny.NormalizeAbove(1e-3f));
    EXPECT_FLOAT_EQ(tiny.x, 1e-4f);
    CVec3f p(1, 1, 1);
    // The direction is normalized first: z goes from 1 to 1 + 2 = 3, not to 21.
    p.MoveAlong(CVec3f(0, 0, 10), 2.0f);
    EXPECT_FLOAT_EQ(p.z, 3.0f);
    p.MoveAlong(CVec3f(0, 0, 1e-9f), 2.0f); // too short a direction: stays
    EXPECT_FLOAT_EQ(p.z, 3.0f);
    EXPECT_TRUE(DECWithinDistance(CVec3f(0, 0, 0), CVec3f(1, 1, 0), 1.5f));
    EXPECT_FALSE(DECWithinDistance(CVec3f(0, 0, 0), CVec3f(1, 1, 0), 1.4f));
    const CVec3f n = CVec3f(1, 0, 0).Cross(CVec3f(0, 1, 0));
    EXPECT_EQ(n.z, 1.0f);
    EXPECT_EQ(CVec3f::FromDoubles(0.1, 0.2, 0.3).y, 0.2f);
}

TEST(DecimatorGeometry, Planes)
{
    // Normal (C - A) x (B - A): for A, B, C counter-clockwise in plan it points down.
    const CPlane3f p = CPlane3f::FromThreePoints({0, 0, 1}, {1, 0, 1}, {0, 1, 1});
    EXPECT_EQ(p.normal.z, -1.0f);
    // Signed distance n . (point - P) with the stored normal.
    EXPECT_FLOAT_EQ(p.SignedDistance({5, 5, 3}), 2.0f);
    CVec3f projected;
    float d = 0;
    EXPECT_TRUE(p.Project({2, 3, 4}, 10.0f, &projected, &d));
    EXPECT_FLOAT_EQ(d, -3.0f);
    EXPECT_FLOAT_EQ(projected.z, 1.0f);
    EXPECT_FALSE(p.Project({2, 3, -9}, 5.0f, &projected, &d)); // d = 10, not below 5
    const std::vector<CVec3f> pts{{0, 0, -3}, {0, 0, 0}, {0, 0, -8}, {0, 0, 1}};
    // The four distances are 4, 1, 9 and 0. The last one above 3 is 9; with none above 50 the
    // answer is -1.
    EXPECT_FLOAT_EQ(p.LastDistanceBeyond(pts, 3.0f), 9.0f);
    EXPECT_FLOAT_EQ(p.LastDistanceBeyond(pts, 50.0f), -1.0f);
    // A normal this short gives no usable direction, so projecting fails.
    const CPlane3f flat = CPlane3f::FromPointNormal({0, 0, 0}, {0, 0, 1e-8f});
    EXPECT_FALSE(flat.Project({0, 0, 1}, 5.0f, &projected, &d));
}

TEST(DecimatorGeometry, IndexPairs)
{
    CIndexPair a, b;
    a.Set(1, 2);
    b.Set(4, 6);
    EXPECT_EQ(a.SquaredDistance(b), 25);
    // The distance is exactly 5 and the limit is exclusive: 6 accepts it, 5 does not.
    EXPECT_TRUE(a.WithinDistance(b, 6));
    EXPECT_FALSE(a.WithinDistance(b, 5));
}

TEST(DecimatorGrid, NodesOfPlanPoints)
{
    std::vector<float> h(12, 0.0f);
    std::vector<int> m(12, 0);
    // Marks node (1, 2) as relief, with four rows to a column.
    m[1 * 4 + 2] = 1;
    CDecimatorGrid g;
    g.SetNx(3);
    g.SetNy(4);
    g.SetCell(0.5);
    g.SetHeights(h.data());
    g.SetMask(m.data());
    g.SetBoxMin(10.0, 20.0, 0.0);
    struct Case {
        double x, y;
        int i, j;
    };
    // An exact half rounds down; past it, up.
    const Case cases[] = {{10.0, 20.0, 0, 0}, {10.25, 20.26, 0, 1}, {10.74, 21.0, 1, 2}, {10.76, 21.49, 2, 3}};
    for (const Case& c : cases) {
        int i = -1, j = -1;
        g.ToNode(c.x, c.y, &i, &j);
        EXPECT_EQ(i, c.i) << c.x;
        EXPECT_EQ(j, c.j) << c.y;
    }
    // (10.6, 21.1) is 1.2 and 2.2 cells from the box minimum and rounds to node (1, 2); at y =
    // 21.3 the 2.6 rounds to row 3, which is flat.
    EXPECT_TRUE(g.IsReliefAt(10.6, 21.1));
    EXPECT_FALSE(g.IsReliefAt(10.6, 21.3));
    EXPECT_EQ(g.X(2), 11.0f);
}

} // namespace
