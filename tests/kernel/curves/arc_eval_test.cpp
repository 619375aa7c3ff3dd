// Arc parameters, evaluation and lengths.

#include "kernel/curves/arc_eval.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "kernel/foundation/status.h"
#include "kernel/foundation/tolerance.h"
#include "tests/kernel/curves/curve_test_util.h"
#include "tests/kernel/kernel_test_support.h"

using namespace kestrova_test;

namespace {

const double kR2 = std::sqrt(0.5);

// The tolerance preset is state outside the test, so it is loaded afresh before each one; the
// near-zero angles and radii tried below are judged under preset 0.
class ArcEval : public ::testing::Test {
protected:
    void SetUp() override { TOLLoadPreset(0); }
};

// The arc through (0,0), (1,1), (2,0) runs clockwise; both evaluators walk it from the first point.
struct ThreePointEvalCase {
    double t;
    // Tangents are unit vectors in the direction of travel, so they also tell the two senses
    // apart.
    Point3 point, tangent;
};

class ArcEvalThreePoints : public ::testing::TestWithParam<ThreePointEvalCase> {
protected:
    void SetUp() override { TOLLoadPreset(0); }
};

TEST_P(ArcEvalThreePoints, InSpaceAndInXY)
{
    const ThreePointEvalCase& c = GetParam();
    const Point3 p0 = {0, 0, 0}, p1 = {1, 1, 0}, p2 = {2, 0, 0};
    Point3 point, tangent;
    // All three points have z 0, so the spatial and the XY evaluator must agree on the same
    // expected values.
    ASSERT_EQ(ARCEvalPointTangent(ARC_KIND_ARC, &p0, &p1, &p2, c.t, &point, &tangent), KRT_OK);
    expectPoint(point, c.point.x, c.point.y, c.point.z, 1e-6);
    expectPoint(tangent, c.tangent.x, c.tangent.y, c.tangent.z, 1e-6);
    ASSERT_EQ(ARCEvalPointTangent2D(ARC_KIND_ARC, &p0, &p1, &p2, c.t, &point, &tangent), KRT_OK);
    expectPoint(point, c.point.x, c.point.y, c.point.z, 1e-6);
    expectPoint(tangent, c.tangent.x, c.tangent.y, c.tangent.z, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Params, ArcEvalThreePoints,
                         ::testing::Values(ThreePointEvalCase{0, {0, 0, 0}, {0, 1, 0}},
                                           ThreePointEvalCase{0.25, {0.292893, 0.707107, 0}, {0.707107, 0.707107, 0}},
                                           ThreePointEvalCase{0.5, {1, 1, 0}, {1, 0, 0}},
                                           ThreePointEvalCase{1, {2, 0, 0}, {0, -1, 0}}));

TEST_F(ArcEval, EvalAtParamCounterClockwiseAndClockwise)
{
    const Arc arc = recordAt({1, 2, 5}, 2, 0, kPi / 2, 0);
    Point3 point, tangent;
    double angle = 0;
    // Radius, angles and sense are passed beside the record, which lets the same record be walked
    // both ways below. The middle of 0 to pi / 2 is 45 degrees, where the counter-clockwise
    // tangent is (-sin, cos).
    ASSERT_EQ(ARCEvalAtParam(&arc, 2, 0, kPi / 2, 0, 0.5, &point, &tangent, &angle), KRT_OK);
    EXPECT_NEAR(angle, kPi / 4, 1e-15);
    expectPoint(point, 1 + 2 * kR2, 2 + 2 * kR2, 0, 1e-12); // z 0: in the arc's plane
    expectPoint(tangent, -kR2, kR2, 0, 1e-12);
    // Clockwise: the same point at the middle, and t = 0 at the end angle heading clockwise.
    ASSERT_EQ(ARCEvalAtParam(&arc, 2, 0, kPi / 2, 1, 0.5, &point, &tangent, &angle), KRT_OK);
    expectPoint(point, 1 + 2 * kR2, 2 + 2 * kR2, 0, 1e-12);
    ASSERT_EQ(ARCEvalAtParam(&arc, 2, 0, kPi / 2, 1, 0, &point, &tangent, &angle), KRT_OK);
    EXPECT_NEAR(angle, kPi / 2, 1e-15);
    expectPoint(tangent, 1, 0, 0, 1e-12);
}

TEST_F(ArcEval, WrappingSweepReducesTheAngleAndMapsBack)
{
    // The end angle is below the start, so the sweep runs through 0: from 270 degrees over 180
    // degrees to 90. At t = 0.75 that is 270 + 135 = 405, reported as 45 degrees.
    const Arc arc = recordAt({0, 0, 0}, 1, 1.5 * kPi, 0.5 * kPi, 0);
    Point3 point, tangent;
    double angle = 0;
    ASSERT_EQ(ARCEvalAtParam(&arc, 1, arc.startAngle, arc.endAngle, 0, 0.75, &point, &tangent, &angle), KRT_OK);
    EXPECT_NEAR(angle, kPi / 4, 1e-12);
    double t = 0;
    const Point3 at45 = {kR2, kR2, 0};
    ASSERT_EQ(ARCParamAtPoint(&arc, arc.startAngle, arc.endAngle, 0, &at45, &t), KRT_OK);
    EXPECT_NEAR(t, 0.75, 1e-12);
    // Only the direction from the centre counts.
    const Point3 far45 = {3, 3, 7};
    ASSERT_EQ(ARCParamAtPoint(&arc, arc.startAngle, arc.endAngle, 0, &far45, &t), KRT_OK);
    EXPECT_NEAR(t, 0.75, 1e-12);
    // Before angle 0 on the same sweep.
    const Point3 at315 = {kR2, -kR2, 0};
    // 315 degrees lies 45 past the start of a 180 degree sweep, which gives 0.25 with no turn
    // added.
    ASSERT_EQ(ARCParamAtPoint(&arc, arc.startAngle, arc.endAngle, 0, &at315, &t), KRT_OK);
    EXPECT_NEAR(t, 0.25, 1e-12);
}

TEST_F(ArcEval, ParamAtPointRoundTripsOnAClockwiseArc)
{
    const Point3 p0 = {0, 0, 0}, p1 = {1, 1, 0}, p2 = {2, 0, 0};
    Arc arc = {};
    // The record built from the three points must describe the same walk as the evaluator that
    // takes the points themselves; otherwise t would come back as 1 - t on this clockwise arc.
    ASSERT_EQ(ARCFrom3Points2D(&p0, &p1, &p2, &arc), KRT_OK);
    for (double t : {0.1, 0.25, 0.6, 0.9}) {
        Point3 point, tangent;
        ASSERT_EQ(ARCEvalPointTangent2D(ARC_KIND_ARC, &p0, &p1, &p2, t, &point, &tangent), KRT_OK);
        double back = -1;
        ASSERT_EQ(ARCParamAtPoint(&arc, arc.startAngle, arc.endAngle, arc.clockwise, &point, &back), KRT_OK);
        EXPECT_NEAR(back, t, 1e-12);
    }
    // The ends are compared exactly, unlike the inner parameters, so a value a rounding error away
    // from 0 or 1 fails.
    double t = -1;
    ASSERT_EQ(ARCParamAtPoint(&arc, arc.startAngle, arc.endAngle, arc.clockwise, &p0, &t), KRT_OK);
    EXPECT_EQ(t, 0.0);
    ASSERT_EQ(ARCParamAtPoint(&arc, arc.startAngle, arc.endAngle, arc.clockwise, &p2, &t), KRT_OK);
    EXPECT_EQ(t, 1.0);
}

struct AngleCase {
    const char* name;
    // Start angle, end angle, the angle asked for, and the parameter expected.
    double a0, a1, c, t;
};

class ArcAngleToParam : public ::testing::TestWithParam<AngleCase> {
protected:
    void SetUp() override { TOLLoadPreset(0); }
};

TEST_P(ArcAngleToParam, Table)
{
    const AngleCase& c = GetParam();
    double t = -99;
    ASSERT_EQ(ARCAngleToParam(c.a0, c.a1, c.c, &t), KRT_OK);
    EXPECT_NEAR(t, c.t, 1e-12);
}

// The raw ratio is (c - a0) / (a1 - a0), so 3 on the span 1 to 2 gives 2, unclamped. An angle
// equal to an end up to a whole turn snaps to that end: 0 against an end of 2 pi gives 1, not a
// negative value. When a1 is below a0 a turn is added: (45 + 360 - 270) / 180 = 0.75.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArcAngleToParam,
    ::testing::Values(AngleCase{"middle", 0, kPi, kPi / 2, 0.5},
                      AngleCase{"fullTurnCountsAsStart", 0, kPi, ARC_TWO_PI - 1e-10, 0},
                      AngleCase{"zeroCountsAsEnd", 1, ARC_TWO_PI, 0, 1}, AngleCase{"outsideIsNotClamped", 1, 2, 3, 2},
                      AngleCase{"wrapAfterZero", 1.5 * kPi, 0.5 * kPi, 0.25 * kPi, 0.75},
                      AngleCase{"wrapBeforeZero", 1.5 * kPi, 0.5 * kPi, 1.75 * kPi, 0.25},
                      AngleCase{"fullCircleIsNotWrapped", 1, 1 + ARC_TWO_PI, 0.5, -0.5 / ARC_TWO_PI}),
    [](const ::testing::TestParamInfo<AngleCase>& info) { return std::string(info.param.name); });

TEST_F(ArcEval, FullCircleParameterOfAPointIsNegativeBeforeTheStart)
{
    const Arc arc = recordAt({0, 0, 0}, 1, 1, 1 + ARC_TWO_PI, 0);
    const Point3 p = {std::cos(0.5), std::sin(0.5), 0};
    double t = 0;
    // The angle 0.5 lies before the start at 1 and is not moved on by a turn, so the result is
    // about -0.08. Callers that need a value in 0 to 1 on a full circle must wrap it themselves.
    ASSERT_EQ(ARCParamAtPoint(&arc, arc.startAngle, arc.endAngle, 0, &p, &t), KRT_OK);
    EXPECT_NEAR(t, (0.5 - 1) / ARC_TWO_PI, 1e-12);
}

TEST_F(ArcEval, CoincidentAnglesAndZeroRadiusAreRefusedWithOutputsUntouched)
{
    const Arc arc = recordAt({0, 0, 3}, 1, 1, 1, 0);
    // The -99 and -9 values are sentinels: they show that a refused call has written none of the
    // outputs checked.
    double t = -99;
    EXPECT_EQ(ARCAngleToParam(1, 1 + 1e-10, 0.5, &t), KRT_ERR_DEGENERATE);
    const Point3 p = {1, 0, 0};
    EXPECT_EQ(ARCParamAtPoint(&arc, 1, 1 + 1e-7, 0, &p, &t), KRT_ERR_DEGENERATE);
    EXPECT_EQ(t, -99);
    Point3 point = {-9, -9, -9}, tangent = {-9, -9, -9};
    double angle = -9;
    EXPECT_EQ(ARCEvalAtParam(&arc, 1, 1, 1, 0, 0.5, &point, &tangent, &angle), KRT_ERR_DEGENERATE);
    EXPECT_EQ(point.x, -9);
    EXPECT_EQ(tangent.x, -9);
    EXPECT_EQ(angle, -9);
    EXPECT_EQ(ARCPointAtParam(&arc, 1, 1, 1, 0, 0.5, &point), KRT_ERR_DEGENERATE);
    // Here the angles span a full radian, so the radius of 1e-7 alone causes the refusal.
    EXPECT_EQ(ARCPointAtParam(&arc, 1e-7, 0, 1, 0, 0.5, &point), KRT_ERR_DEGENERATE);
    EXPECT_EQ(point.x, -9);
}

TEST_F(ArcEval, PointAtParamKeepsTheCentreZ)
{
    const Arc arc = recordAt({1, 1, 3}, 2, 0, kPi, 1);
    Point3 point;
    // Clockwise parameters count from the end angle, so t = 0.25 is pi - 0.25 pi = 0.75 pi. Unlike
    // ARCEvalAtParam, which gave z 0 above, this function returns the centre's z.
    ASSERT_EQ(ARCPointAtParam(&arc, 2, 0, kPi, 1, 0.25, &point), KRT_OK);
    expectPoint(point, 1 + 2 * std::cos(0.75 * kPi), 1 + 2 * std::sin(0.75 * kPi), 3, 1e-12);
}

TEST_F(ArcEval, CollinearPointsFallBackToTheChord)
{
    const Point3 p0 = {0, 0, 1}, p1 = {2, 0, 3}, p2 = {4, 0, 5};
    Point3 point, tangent, normal = {-9, -9, -9};
    // The fallback returns KRT_OK, so the status does not tell a caller that there was no arc. A
    // quarter of the chord (4, 0, 4) added to p0 gives (1, 0, 2).
    ASSERT_EQ(ARCEvalPointTangent(ARC_KIND_ARC, &p0, &p1, &p2, 0.25, &point, &tangent), KRT_OK);
    expectPoint(point, 1, 0, 2, 1e-12);
    const double len = std::sqrt(32.0);
    expectPoint(tangent, 4 / len, 0, 4 / len, 1e-12);
    // The side normal is not written on the chord.
    ASSERT_EQ(ARCEvalPointTangentNormal(ARC_KIND_CIRCLE, &p0, &p1, &p2, 0.25, &point, &tangent, &normal), KRT_OK);
    EXPECT_EQ(normal.x, -9);
    // In XY the chord's direction is flat and the point keeps p0's z.
    ASSERT_EQ(ARCEvalPointTangent2D(ARC_KIND_ARC, &p0, &p1, &p2, 0.25, &point, &tangent), KRT_OK);
    expectPoint(point, 1, 0, 1, 1e-12);
    expectPoint(tangent, 1, 0, 0, 1e-12);
    // Coincident first and last points: a zero chord direction is left as it is.
    ASSERT_EQ(ARCEvalPointTangent(ARC_KIND_ARC, &p0, &p1, &p0, 0.5, &point, &tangent), KRT_OK);
    expectPoint(point, 0, 0, 1, 0);
    expectPoint(tangent, 0, 0, 0, 0);
}

TEST_F(ArcEval, SideNormalIsTheRightHandNormalOfTheTangent)
{
    const Point3 p0 = {2, 0, 0}, p1 = {1, 1, 0}, p2 = {0, 0, 0};
    Point3 point, tangent, normal;
    // The triple runs counter-clockwise about (1, 0). For a tangent (x, y) the right-hand normal
    // is (y, -x), so (-1, 0) gives (0, 1), pointing away from the centre.
    ASSERT_EQ(ARCEvalPointTangentNormal(ARC_KIND_ARC, &p0, &p1, &p2, 0.5, &point, &tangent, &normal), KRT_OK);
    expectPoint(point, 1, 1, 0, 1e-12);
    expectPoint(tangent, -1, 0, 0, 1e-12);
    expectPoint(normal, 0, 1, 0, 1e-12);
}

TEST_F(ArcEval, FullCircleStartsAtTheFirstPointInSpaceAndTheLastInXYForAClockwiseTriple)
{
    const Point3 p0 = {0, 0, 0}, p1 = {1, 1, 0}, p2 = {2, 0, 0};
    Point3 point, tangent;
    ASSERT_EQ(ARCEvalPointTangent(ARC_KIND_CIRCLE, &p0, &p1, &p2, 0, &point, &tangent), KRT_OK);
    expectPoint(point, 0, 0, 0, 1e-12);
    ASSERT_EQ(ARCEvalPointTangent(ARC_KIND_CIRCLE, &p0, &p1, &p2, 0.5, &point, &tangent), KRT_OK);
    expectPoint(point, 2, 0, 0, 1e-12);
    ASSERT_EQ(ARCEvalPointTangent(ARC_KIND_CIRCLE, &p0, &p1, &p2, 0.75, &point, &tangent), KRT_OK);
    expectPoint(point, 1, -1, 0, 1e-12);
    // The same triple and t give opposite points in the two evaluators, so full-circle parameters
    // from one must not be fed to the other.
    ASSERT_EQ(ARCEvalPointTangent2D(ARC_KIND_CIRCLE, &p0, &p1, &p2, 0, &point, &tangent), KRT_OK);
    expectPoint(point, 2, 0, 0, 1e-12);
}

TEST_F(ArcEval, Lengths)
{
    const Point3 p0 = {0, 0, 0}, p1 = {1, 1, 0}, p2 = {2, 0, 0}, line = {4, 4, 0};
    double length = -1;
    EXPECT_EQ(ARCGetLength(ARC_KIND_ARC, &p0, &p1, &p2, &length), KRT_OK);
    EXPECT_NEAR(length, kPi, 1e-12);
    EXPECT_EQ(ARCGetLength(ARC_KIND_CIRCLE, &p0, &p1, &p2, &length), KRT_OK);
    EXPECT_NEAR(length, ARC_TWO_PI, 1e-12);
    // Three collinear points measure as their chord, still with status 0.
    EXPECT_EQ(ARCGetLength(ARC_KIND_ARC, &p0, &p1, &line, &length), KRT_OK);
    EXPECT_NEAR(length, std::sqrt(32.0), 1e-12);
    // A three-quarter arc of radius 2.
    const Point3 q0 = {2, 0, 0}, q1 = {-2, 0, 0}, q2 = {0, -2, 0};
    // From (2, 0) through (-2, 0) to (0, -2) is 270 degrees counter-clockwise, and 2 * 1.5 pi = 3
    // pi. The middle point is what rules out the short quarter the other way.
    EXPECT_EQ(ARCGetLength(ARC_KIND_ARC, &q0, &q1, &q2, &length), KRT_OK);
    EXPECT_NEAR(length, 3 * kPi, 1e-12);
    EXPECT_EQ(ARCGetLengthXY(&q0, &q1, &q2, &length), KRT_OK);
    EXPECT_NEAR(length, 3 * kPi, 1e-12);
    // In XY, no arc leaves the length untouched and reports why.
    length = -1;
    EXPECT_EQ(ARCGetLengthXY(&p0, &p1, &line, &length), KRT_ERR_COLLINEAR);
    EXPECT_EQ(length, -1);
}

TEST_F(ArcEval, SpanLengthOfEqualAnglesIsAFullCircle)
{
    double length = 0;
    // Equal angles mean a whole turn here, while ARCEvalAtParam refuses them as degenerate.
    Arc arc = recordAt({0, 0, 0}, 1, 2, 2, 0);
    EXPECT_EQ(ARCSpanLength(&arc, &length), KRT_OK);
    EXPECT_DOUBLE_EQ(length, ARC_TWO_PI);
    // The span wraps through 0: 0.5 pi + 2 pi - 1.5 pi = pi, times radius 3.
    arc = recordAt({0, 0, 0}, 3, 1.5 * kPi, 0.5 * kPi, 1);
    EXPECT_EQ(ARCSpanLength(&arc, &length), KRT_OK);
    EXPECT_NEAR(length, 3 * kPi, 1e-12);
}

} // namespace
