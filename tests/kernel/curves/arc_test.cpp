// The Arc record's builders.

#include "kernel/curves/arc.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "kernel/foundation/csys.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/tolerance.h"
#include "tests/kernel/kernel_test_support.h"

using namespace kestrova_test;

namespace {

// A record whose every field holds a marker, to see what a builder writes.
Arc markedArc()
{
    Arc arc;
    arc.centre = {-7, -7, -7};
    arc.normal = {11, 12, 13};
    arc.refDir = {21, 22, 23};
    arc.startAngle = -5;
    arc.endAngle = -6;
    arc.radius = -1;
    arc.clockwise = 9;
    return arc;
}

class ArcBuild : public ::testing::Test {
protected:
    void SetUp() override { TOLLoadPreset(0); }
};

struct ThreePointCase {
    const char* name;
    Point3 p0, p1, p2;
    Point3 centre;
    double radius, start, end;
    int clockwise;
};

class ArcFrom3Points2D : public ::testing::TestWithParam<ThreePointCase> {
protected:
    void SetUp() override { TOLLoadPreset(0); }
};

TEST_P(ArcFrom3Points2D, Table)
{
    const ThreePointCase& c = GetParam();
    Arc arc = markedArc();
    ASSERT_EQ(ARCFrom3Points2D(&c.p0, &c.p1, &c.p2, &arc), KRT_OK);
    expectPoint(arc.centre, c.centre.x, c.centre.y, c.centre.z);
    EXPECT_NEAR(arc.radius, c.radius, 1e-12);
    EXPECT_NEAR(arc.startAngle, c.start, 1e-12);
    EXPECT_NEAR(arc.endAngle, c.end, 1e-12);
    EXPECT_EQ(arc.clockwise, c.clockwise);
    // The direction slots are never written.
    expectPoint(arc.normal, 11, 12, 13, 0);
    expectPoint(arc.refDir, 21, 22, 23, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ArcFrom3Points2D,
    ::testing::Values(
        // Clockwise: stored with the angles swapped, the start is the angle of the LAST point.
        ThreePointCase{"clockwise", {0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {1, 0, 0}, 1, 0, kPi, 1},
        // The same points reversed: the same angles, only the flag differs.
        ThreePointCase{"counterClockwise", {2, 0, 0}, {1, 1, 0}, {0, 0, 0}, {1, 0, 0}, 1, 0, kPi, 0},
        // The sweep wraps through angle 0.
        ThreePointCase{"wrapping", {0, -1, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0}, 1, 1.5 * kPi, 0.5 * kPi, 0},
        // The centre's z is the mean z of the points.
        ThreePointCase{"meanZ", {0, 0, 0}, {1, 1, 3}, {2, 0, 6}, {1, 0, 3}, 1, 0, kPi, 1},
        ThreePointCase{"offCentre", {5, 2, 0}, {3, 4, 0}, {1, 2, 0}, {3, 2, 0}, 2, 0, kPi, 0}),
    [](const ::testing::TestParamInfo<ThreePointCase>& info) { return std::string(info.param.name); });

TEST_F(ArcBuild, CollinearAndCoincidentPointsFailInBothBuilders)
{
    const Point3 a = {0, 0, 0}, b = {1, 1, 1}, c = {2, 2, 2};
    Arc arc = markedArc();
    Csys frame;
    EXPECT_EQ(ARCFrom3Points2D(&a, &b, &c, &arc), KRT_ERR_COLLINEAR);
    EXPECT_EQ(ARCFrom3Points3D(&a, &b, &c, &arc, &frame), KRT_ERR_COLLINEAR);
    EXPECT_EQ(ARCFrom3Points2D(&a, &a, &c, &arc), KRT_ERR_DEGENERATE);
    EXPECT_EQ(ARCFrom3Points3D(&a, &a, &c, &arc, &frame), KRT_ERR_DEGENERATE);
    EXPECT_EQ(ARCCircleFrom3Points2D(&a, &b, &c, &arc), KRT_ERR_COLLINEAR);
    EXPECT_EQ(ARCCircleFrom3Points3D(&a, &b, &c, &arc, &frame), KRT_ERR_COLLINEAR);
    EXPECT_EQ(arc.radius, -1); // nothing written on failure
    EXPECT_EQ(arc.startAngle, -5);
}

TEST_F(ArcBuild, VerticalPlaneFailsInXYAndSucceedsInSpace)
{
    const Point3 p0 = {0, 0, 0}, p1 = {1, 0, 1}, p2 = {2, 0, 0};
    Arc arc = markedArc();
    EXPECT_LT(ARCFrom3Points2D(&p0, &p1, &p2, &arc), 0);

    Csys frame;
    ASSERT_EQ(ARCFrom3Points3D(&p0, &p1, &p2, &arc, &frame), KRT_OK);
    EXPECT_EQ(arc.clockwise, 0);
    expectPoint(frame.origin, 1, 0, 1, 0); // the middle point
    EXPECT_NEAR(arc.radius, 1, 1e-12);
    EXPECT_EQ(arc.centre.z, 0.0);
    // The centre, taken back to the world, is (1, 0, 0); the ends sit at the start and end angles.
    Point3 world;
    pttoabs(&frame, &arc.centre, &world);
    expectPoint(world, 1, 0, 0);
    const Point3 start = {arc.centre.x + std::cos(arc.startAngle), arc.centre.y + std::sin(arc.startAngle), 0};
    const Point3 end = {arc.centre.x + std::cos(arc.endAngle), arc.centre.y + std::sin(arc.endAngle), 0};
    pttoabs(&frame, &start, &world);
    expectPoint(world, 0, 0, 0);
    pttoabs(&frame, &end, &world);
    expectPoint(world, 2, 0, 0);
}

TEST_F(ArcBuild, SpaceBuilderRunsCounterClockwiseInItsFrameForEitherOrder)
{
    const Point3 p0 = {0, 0, 0}, p1 = {1, 1, 0}, p2 = {2, 0, 0};
    Arc arc = markedArc();
    Csys frame;
    ASSERT_EQ(ARCFrom3Points3D(&p0, &p1, &p2, &arc, &frame), KRT_OK);
    EXPECT_EQ(arc.clockwise, 0);
    EXPECT_NEAR(frame.axes.m[8], -1, 1e-12); // z axis downwards: clockwise seen from +Z
    int down = 0;
    EXPECT_EQ(ARCIsClockwise(&arc, &frame, &down), KRT_OK);
    EXPECT_EQ(down, 1);
    ASSERT_EQ(ARCFrom3Points3D(&p2, &p1, &p0, &arc, &frame), KRT_OK);
    EXPECT_EQ(arc.clockwise, 0);
    EXPECT_EQ(ARCIsClockwise(&arc, &frame, &down), KRT_OK);
    EXPECT_EQ(down, 0);
}

TEST_F(ArcBuild, FullCircles)
{
    // A clockwise triple in XY: the circle begins at the last point.
    const Point3 p0 = {0, 0, 0}, p1 = {1, 1, 0}, p2 = {2, 0, 0};
    Arc arc = markedArc();
    ASSERT_EQ(ARCCircleFrom3Points2D(&p0, &p1, &p2, &arc), KRT_OK);
    EXPECT_EQ(arc.clockwise, 1);
    EXPECT_NEAR(arc.startAngle, 0, 1e-12);
    EXPECT_DOUBLE_EQ(arc.endAngle, arc.startAngle + ARC_TWO_PI);

    Csys frame;
    ASSERT_EQ(ARCCircleFrom3Points3D(&p0, &p1, &p2, &arc, &frame), KRT_OK);
    EXPECT_EQ(arc.clockwise, 0);
    EXPECT_DOUBLE_EQ(arc.endAngle, arc.startAngle + ARC_TWO_PI);
    const Point3 start = {arc.centre.x + std::cos(arc.startAngle), arc.centre.y + std::sin(arc.startAngle), 0};
    Point3 world;
    pttoabs(&frame, &start, &world);
    expectPoint(world, 0, 0, 0); // in space the circle begins at the first point
}

TEST_F(ArcBuild, CenterEnds2DRefusesCoincidentEndsAndEndsOffTheRadius)
{
    const Point3 c = {0, 0, 0}, first = {1, 0, 0}, last = {0, 1, 0}, far = {0, 2, 0};
    const Point3 nearFirst = {1, 5e-7, 0}; // within TOL_DIST (1e-6)
    Arc arc = markedArc();
    EXPECT_EQ(ARCFromCenterEnds2D(&c, &first, &nearFirst, 1, 0, &arc), KRT_ERR_DEGENERATE);
    EXPECT_EQ(ARCFromCenterEnds2D(&c, &first, &far, 1, 0, &arc), KRT_ERR_ARG);
    EXPECT_EQ(ARCFromCenterEnds2D(&c, &first, &last, 1.5, 0, &arc), KRT_ERR_ARG);
    EXPECT_EQ(arc.radius, -1);
    ASSERT_EQ(ARCFromCenterEnds2D(&c, &first, &last, 1, 1, &arc), KRT_OK);
    EXPECT_NEAR(arc.startAngle, kPi / 2, 1e-15); // swapped for the clockwise flag
    EXPECT_EQ(arc.endAngle, 0.0);
    EXPECT_EQ(arc.clockwise, 1);
}

TEST_F(ArcBuild, CenterEnds3D)
{
    const Point3 c = {1, 1, 1}, s = {1, 1, 3}, e = {1, 3, 1};
    Arc arc = markedArc();
    Csys frame;
    ASSERT_EQ(ARCFromCenterEnds3D(0, &c, &s, &e, &arc, &frame), KRT_OK);
    EXPECT_NEAR(arc.radius, 2, 1e-12);
    EXPECT_EQ(arc.startAngle, 0.0);
    EXPECT_NEAR(arc.endAngle, kPi / 2, 1e-12);
    expectPoint(arc.centre, 0, 0, 0);
    expectPoint(frame.origin, 1, 1, 1, 0);
    expectPoint({frame.axes.m[0], frame.axes.m[1], frame.axes.m[2]}, 0, 0, 1); // x toward the start point
    // A caller-given flag is stored as given.
    ASSERT_EQ(ARCFromCenterEnds3D(1, &c, &s, &e, &arc, &frame), KRT_OK);
    EXPECT_EQ(arc.clockwise, 1);
    // Start and end on opposite sides of the centre.
    const Point3 opposite = {1, 1, -1};
    EXPECT_EQ(ARCFromCenterEnds3D(0, &c, &s, &opposite, &arc, &frame), KRT_ERR_COLLINEAR);
    EXPECT_EQ(ARCFromCenterEnds3D(0, &c, &c, &e, &arc, &frame), KRT_ERR_DEGENERATE);
}

TEST_F(ArcBuild, CircleOnDiameter)
{
    Csys frameIn = {{0, 0, 1}, {{1, 0, 0, 0, 1, 0, 0, 0, 1}}};
    const Point3 p0 = {0, 0, 1}, p1 = {2, 0, 1};
    Arc arc = markedArc();
    Csys frameOut;
    ASSERT_EQ(ARCCircleOnDiameter(&p0, &p1, &frameIn, &arc, &frameOut), KRT_OK);
    expectPoint(arc.centre, 1, 0, 0);
    EXPECT_EQ(arc.radius, 1.0);
    EXPECT_EQ(arc.startAngle, 0.0);
    EXPECT_EQ(arc.endAngle, ARC_TWO_PI);
    EXPECT_EQ(arc.clockwise, 0);
    expectPoint(frameOut.origin, 0, 0, 1, 0);
    EXPECT_EQ(ARCCircleOnDiameter(&p0, &p0, &frameIn, &arc, &frameOut), KRT_ERR_DEGENERATE);
}

TEST_F(ArcBuild, CenterNormalInATiltedPlane)
{
    // A circle of radius 2 about (1, 2, 3) in the plane x = 1.
    const Point3 p0 = {1, 4, 3}, p1 = {1, 2, 5}, p2 = {1, 0, 3};
    Point3 centre, normal;
    ASSERT_EQ(ARCCenterNormal3D(&p0, &p1, &p2, &centre, &normal), KRT_OK);
    expectPoint(centre, 1, 2, 3);
    expectPoint(normal, 1, 0, 0); // (0, -2, 2) x (0, -2, -2) points along +x
    const Point3 line = {1, 6, 3};
    EXPECT_EQ(ARCCenterNormal3D(&p0, &p2, &line, &centre, &normal), KRT_ERR_COLLINEAR);
}

TEST_F(ArcBuild, IsClockwiseWithNullArguments)
{
    int out = 7;
    EXPECT_EQ(ARCIsClockwise(nullptr, nullptr, &out), KRT_OK);
    EXPECT_EQ(out, 0);
}

TEST_F(ArcBuild, TurnSense)
{
    const Point3 a = {0, 0, 0}, b = {1, 1, 0}, c = {2, 0, 0}, d = {3, 3, 0};
    EXPECT_EQ(ARCTurnSense(&a, &b, &c), -1);
    EXPECT_EQ(ARCTurnSense(&c, &b, &a), 1);
    EXPECT_EQ(ARCTurnSense(&a, &b, &d), 1); // no turn counts as counter-clockwise
    EXPECT_EQ(ARCTurnSense(&a, &a, &c), 0);
}

} // namespace
