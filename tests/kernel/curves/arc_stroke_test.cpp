// Arc stroking, tessellation and boxes.

#include "kernel/curves/arc_stroke.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "kernel/curves/arc_eval.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/tolerance.h"
#include "tests/kernel/curves/curve_test_util.h"
#include "tests/kernel/kernel_test_support.h"

using namespace kestrova_test;

namespace {

constexpr double kInchTol = 0.001;
constexpr double kMillimetreTol = 0.01;

// Points (capacity 10, grow step 10) owned by one test.
struct Points : OwnedArray<Point3> {
    Points() { ARRCreate(sizeof(Point3), 10, 10, &a); }
};

double distance(const Point3& a, const Point3& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// Largest distance of a stroked point from the circle of the given centre and radius.
double worstRadialError(const Points& pts, const Point3& centre, double radius)
{
    double worst = 0;
    for (int i = 0; i < pts.count(); ++i) worst = std::fmax(worst, std::fabs(distance(pts[i], centre) - radius));
    return worst;
}

// Largest sagitta (gap between chord middle and circle) of consecutive stroked points.
double worstSagitta(const Points& pts, const Point3& centre, double radius)
{
    double worst = 0;
    for (int i = 1; i < pts.count(); ++i) {
        const Point3 mid = {(pts[i - 1].x + pts[i].x) / 2, (pts[i - 1].y + pts[i].y) / 2,
                            (pts[i - 1].z + pts[i].z) / 2};
        worst = std::fmax(worst, radius - distance(mid, centre));
    }
    return worst;
}

class ArcStroke : public ::testing::Test {
protected:
    void SetUp() override { TOLLoadPreset(0); }
    Points pts;
};

// A quarter arc of radius 1 under each preset's TOL_ARC.
struct QuarterCase {
    int preset;
    int segments;
};

class ArcStrokeQuarter : public ::testing::TestWithParam<QuarterCase> {};

TEST_P(ArcStrokeQuarter, SegmentCountFollowsThePresetsArcTolerance)
{
    TOLLoadPreset(GetParam().preset);
    double tol = 0;
    ASSERT_EQ(TOLGet(TOL_ARC, &tol), KRT_OK);
    Points pts;
    const Point3 centre = {3, -2, 0.5};
    const Point3 p0 = {4, -2, 0.5}, p1 = {3 + std::sqrt(0.5), -2 + std::sqrt(0.5), 0.5}, p2 = {3, -1, 0.5};
    ASSERT_EQ(ARCTessellate(tol, &p0, &p1, &p2, pts.a), KRT_OK);
    ASSERT_EQ(pts.count(), GetParam().segments + 1);
    EXPECT_LE(distance(pts[0], p0), 1e-12);
    EXPECT_LE(distance(pts[pts.count() - 1], p2), 1e-12);
    EXPECT_LE(worstRadialError(pts, centre, 1), 1e-12);
    EXPECT_LE(worstSagitta(pts, centre, 1), tol);

    const Arc arc = recordAt(centre, 1, 0, kPi / 2, 0);
    ASSERT_EQ(ARCStrokeSpan(tol, &arc, 1, 0, kPi / 2, pts.a), KRT_OK);
    EXPECT_EQ(pts.count(), GetParam().segments + 1);
    TOLLoadPreset(0);
}

INSTANTIATE_TEST_SUITE_P(Presets, ArcStrokeQuarter, ::testing::Values(QuarterCase{1, 16}, QuarterCase{0, 52}),
                         [](const ::testing::TestParamInfo<QuarterCase>& info) {
                             return std::string(info.param.preset == 1 ? "millimetre" : "inch");
                         });

TEST_F(ArcStroke, LargeFullCircleIsCappedAt99Segments)
{
    TOLLoadPreset(1);
    const Point3 centre = {10, 20, 0};
    const Arc arc = recordAt(centre, 1000, 0, 0, 0);
    ASSERT_EQ(ARCStrokeCircle(kMillimetreTol, 1000, &arc, pts.a), KRT_OK);
    ASSERT_EQ(pts.count(), 100);
    EXPECT_LE(worstRadialError(pts, centre, 1000), 1e-12 * 1000);
    EXPECT_LE(distance(pts[0], pts[99]), 1e-9); // closes onto the first point
    // The cap binds: the chords leave the tolerance far behind.
    EXPECT_GT(worstSagitta(pts, centre, 1000), kMillimetreTol);

    const Point3 p0 = {1010, 20, 0}, p1 = {10, 1020, 0}, p2 = {-990, 20, 0};
    ASSERT_EQ(ARCTessellateCircle(kMillimetreTol, &p0, &p1, &p2, pts.a), KRT_OK);
    EXPECT_EQ(pts.count(), 100);
}

TEST_F(ArcStroke, CountRuleClampsAndTruncates)
{
    const Arc arc = recordAt({0, 0, 0}, 1, 0, 0, 0);
    // sqrt(10 / 0.0005) x (pi/2 x 0.75) = 166.6, capped at 99.
    ASSERT_EQ(ARCStrokeSpan(kInchTol, &arc, 10, 0, kPi / 2, pts.a), KRT_OK);
    EXPECT_EQ(pts.count(), 100);
    // sqrt(200) x 0.075 = 1.06, raised to 15.
    ASSERT_EQ(ARCStrokeSpan(kMillimetreTol, &arc, 1, 0, 0.1, pts.a), KRT_OK);
    EXPECT_EQ(pts.count(), 16);
    // sqrt(89.78 / 0.005) = 134.0, x 0.75 gives a computed count of exactly 100: capped to 99.
    const double r = 0.005 * 134.0 * 134.0;
    ASSERT_EQ(ARCStrokeSpan(kMillimetreTol, &arc, r, 0, 1, pts.a), KRT_OK);
    EXPECT_EQ(pts.count(), 100);
    // A tiny circle: count 0 raised to 5, the last point back on the first.
    ASSERT_EQ(ARCStrokeCircle(kMillimetreTol, 0.0001, &arc, pts.a), KRT_OK);
    ASSERT_EQ(pts.count(), 6);
    EXPECT_LE(distance(pts[0], pts[5]), 1e-15);
    // A circle of radius 1 under the millimetre preset: sqrt(200) x 4.712 = 66.6.
    ASSERT_EQ(ARCStrokeCircle(kMillimetreTol, 1, &arc, pts.a), KRT_OK);
    EXPECT_EQ(pts.count(), 67);
}

TEST_F(ArcStroke, DegenerateToleranceStillGivesACountInRange)
{
    const Arc arc = recordAt({0, 0, 0}, 1, 0, 0, 0);
    ASSERT_EQ(ARCStrokeSpan(0.0, &arc, 1, 0, 1, pts.a), KRT_OK);
    EXPECT_EQ(pts.count(), 100);
    ASSERT_EQ(ARCStrokeSpan(-1.0, &arc, 1, 0, 1, pts.a), KRT_OK);
    EXPECT_EQ(pts.count(), 16);
}

TEST_F(ArcStroke, RecurrencePointsSitAtTheirAnglesAndAddTheWholeCentre)
{
    const Point3 centre = {1, 2, 3};
    const Arc arc = recordAt(centre, 2, 0, 0, 0);
    const double start = 5.5, sweep = 2.0; // wraps through angle 0
    ASSERT_EQ(ARCStrokeSpan(kMillimetreTol, &arc, 2, start, sweep, pts.a), KRT_OK);
    const int n = pts.count() - 1;
    ASSERT_GE(n, 15);
    for (int i = 0; i <= n; ++i) {
        const double a = start + i * sweep / n;
        EXPECT_NEAR(pts[i].x, 1 + 2 * std::cos(a), 1e-12);
        EXPECT_NEAR(pts[i].y, 2 + 2 * std::sin(a), 1e-12);
        EXPECT_EQ(pts[i].z, 3.0);
    }
}

TEST_F(ArcStroke, RadiusOneArcsStayOnTheCircleAndWithinTheTolerance)
{
    const Point3 centre = {0, 0, 0};
    for (double tol : {kInchTol, kMillimetreTol, 0.1}) {
        for (double sweep : {0.3, kPi / 2, kPi, 1.9 * kPi}) {
            const Arc arc = recordAt(centre, 1, 0, 0, 0);
            ASSERT_EQ(ARCStrokeSpan(tol, &arc, 1, 0.7, sweep, pts.a), KRT_OK);
            EXPECT_LE(worstRadialError(pts, centre, 1), 1e-12) << tol << " " << sweep;
            if (pts.count() < 100) {
                EXPECT_LE(worstSagitta(pts, centre, 1), tol) << tol << " " << sweep;
            }
        }
    }
}

TEST_F(ArcStroke, ByCountAndCirclePoints)
{
    const Point3 centre = {1, 1, 0};
    ASSERT_EQ(ARCStrokeSpanByCount(123.0, &centre, 2, 0, kPi, 4, pts.a), KRT_OK);
    ASSERT_EQ(pts.count(), 5);
    EXPECT_NEAR(pts[2].x, 1, 1e-12);
    EXPECT_NEAR(pts[2].y, 3, 1e-12);
    EXPECT_NEAR(pts[4].x, -1, 1e-12);
    ASSERT_EQ(ARCStrokeSpanByCount(0, &centre, 2, 0, kPi, 200, pts.a), KRT_OK);
    EXPECT_EQ(pts.count(), 100);
    ASSERT_EQ(ARCCirclePoints(0, 2, &centre, 150, pts.a), KRT_OK);
    EXPECT_EQ(pts.count(), 151); // no cap
    EXPECT_LE(distance(pts[0], pts[150]), 1e-12);
    // A count below 1 would divide the sweep by nothing: refused, the array untouched.
    EXPECT_EQ(ARCStrokeSpanByCount(0, &centre, 2, 0, kPi, 0, pts.a), KRT_ERR_ARG);
    EXPECT_EQ(ARCCirclePoints(0, 2, &centre, -3, pts.a), KRT_ERR_ARG);
    EXPECT_EQ(pts.count(), 151);
}

TEST_F(ArcStroke, InFrameGoesToWorldAndIgnoresTheClockwiseFlag)
{
    const Point3 p0 = {0, 0, 0}, p1 = {1, 1, 0}, p2 = {2, 0, 0};
    Arc arc = {};
    Csys frame;
    ASSERT_EQ(ARCFrom3Points3D(&p0, &p1, &p2, &arc, &frame), KRT_OK);
    arc.clockwise = 1;
    ASSERT_EQ(ARCStrokeInFrame(kInchTol, &arc, &frame, pts.a), KRT_OK);
    EXPECT_LE(distance(pts[0], p0), 1e-12);
    EXPECT_LE(distance(pts[pts.count() - 1], p2), 1e-12);
    ASSERT_EQ(ARCStrokeCircleInFrame(kInchTol, &arc, &frame, pts.a), KRT_OK);
    EXPECT_LE(worstRadialError(pts, {1, 0, 0}, 1), 1e-12);
    for (int i = 0; i < pts.count(); ++i) EXPECT_NEAR(pts[i].z, 0, 1e-12);
}

TEST_F(ArcStroke, TessellateInATiltedPlane)
{
    // Radius 2 about (1, 2, 3) in the plane x + z = 4, from p0 through p1 to p2.
    const double s = std::sqrt(0.5);
    const Point3 centre = {1, 2, 3};
    const Point3 p0 = {1 + 2 * s, 2, 3 - 2 * s}, p1 = {1, 4, 3}, p2 = {1 - 2 * s, 2, 3 + 2 * s};
    ASSERT_EQ(ARCTessellate(kInchTol, &p0, &p1, &p2, pts.a), KRT_OK);
    EXPECT_LE(distance(pts[0], p0), 1e-12);
    EXPECT_LE(distance(pts[pts.count() - 1], p2), 1e-12);
    EXPECT_LE(worstRadialError(pts, centre, 2), 1e-12);
    for (int i = 0; i < pts.count(); ++i) EXPECT_NEAR(pts[i].x + pts[i].z, 4, 1e-12);
    // The middle of the polyline is on p1's side.
    EXPECT_GT(pts[pts.count() / 2].y, 3.9);
}

TEST_F(ArcStroke, CollinearPointsTessellateToTheChordButNotToACircle)
{
    const Point3 p0 = {0, 0, 0}, p1 = {1, 1, 1}, p2 = {3, 3, 3};
    ASSERT_EQ(ARCTessellate(kInchTol, &p0, &p1, &p2, pts.a), KRT_OK);
    ASSERT_EQ(pts.count(), 2);
    EXPECT_EQ(distance(pts[0], p0), 0.0);
    EXPECT_EQ(distance(pts[1], p2), 0.0);
    EXPECT_EQ(ARCTessellateCircle(kInchTol, &p0, &p1, &p2, pts.a), KRT_ERR_COLLINEAR);
    EXPECT_EQ(pts.count(), 2); // untouched
    // Coincident points are passed on, the array untouched.
    EXPECT_EQ(ARCTessellate(kInchTol, &p0, &p0, &p2, pts.a), KRT_ERR_DEGENERATE);
    EXPECT_EQ(pts.count(), 2);
}

TEST_F(ArcStroke, TessellatedCircleStartsAndEndsAtTheFirstPoint)
{
    const Point3 p0 = {1, 0, 0}, p1 = {0, 1, 0}, p2 = {-1, 0, 0};
    ASSERT_EQ(ARCTessellateCircle(kMillimetreTol, &p0, &p1, &p2, pts.a), KRT_OK);
    EXPECT_EQ(pts.count(), 67); // the span clamp of a full turn: sqrt(200) x 4.712 = 66.6
    EXPECT_LE(distance(pts[0], p0), 1e-12);
    EXPECT_LE(distance(pts[pts.count() - 1], p0), 1e-12);
    EXPECT_GT(pts[pts.count() / 4].y, 0.99); // passes p1 first
}

TEST_F(ArcStroke, ScratchArrayIsPerThread)
{
    ElemArray* mine = nullptr;
    ARCGetScratchPoints(&mine);
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->elemSize, 24);
    EXPECT_EQ(mine->growStep, 100);
    EXPECT_GE(mine->capacity, 100);
    ElemArray* again = nullptr;
    ARCGetScratchPoints(&again);
    EXPECT_EQ(again, mine);
    ElemArray* other = nullptr;
    std::thread worker([&] {
        ARCGetScratchPoints(&other);
        const Point3 p0 = {1, 0, 0}, p1 = {0, 1, 0}, p2 = {-1, 0, 0};
        Box box;
        ARCGetBox(1, &p0, &p1, &p2, &box);
    });
    worker.join();
    EXPECT_NE(other, nullptr);
    EXPECT_NE(other, mine);
}

void expectBoxBounds(const Box& box, const double (&expected)[6], double tol = 1e-12)
{
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(box.v[i], expected[i], tol) << "bound " << i;
}

TEST_F(ArcStroke, BoxOfAQuarterArcIsWidenedOnItsNonFlatAxes)
{
    TOLLoadPreset(1);
    const Point3 p0 = {1, 0, 2}, p1 = {std::sqrt(0.5), std::sqrt(0.5), 2}, p2 = {0, 1, 2};
    Box box;
    ASSERT_EQ(ARCGetBox(1, &p0, &p1, &p2, &box), KRT_OK);
    expectBoxBounds(box, {-0.01, -0.01, 2, 1.01, 1.01, 2});
    EXPECT_EQ(box.v[2], 2.0);
    EXPECT_EQ(box.v[5], 2.0);
}

// The tessellation box, widened by the tolerance, holds the exact box and exceeds it by at most the tolerance.
void expectCoversWithin(const Box& box, const double (&exact)[6], double tol)
{
    for (int i = 0; i < 3; ++i) {
        EXPECT_LE(box.v[i], exact[i] + 1e-12) << "min " << i;
        EXPECT_GE(box.v[i], exact[i] - tol - 1e-12) << "min " << i;
        EXPECT_GE(box.v[i + 3], exact[i + 3] - 1e-12) << "max " << i;
        EXPECT_LE(box.v[i + 3], exact[i + 3] + tol + 1e-12) << "max " << i;
    }
}

TEST_F(ArcStroke, BoxOfAnArcThatCrossesAnAxisHoldsTheExtreme)
{
    // Over the top of the circle about (1, 0): the highest point (1, 1) is no stroked point.
    const Point3 p0 = {0, 0, 0}, p1 = {0.2, 0.6, 0}, p2 = {2, 0, 0};
    Box box;
    ASSERT_EQ(ARCGetBox(1, &p0, &p1, &p2, &box), KRT_OK);
    expectCoversWithin(box, {0, 0, 0, 2, 1, 0}, kInchTol);
    ASSERT_EQ(ARCGetBox(0, &p0, &p1, &p2, &box), KRT_OK);
    expectCoversWithin(box, {0, -1, 0, 2, 1, 0}, kInchTol);
}

TEST_F(ArcStroke, BoxOfCollinearPoints)
{
    const Point3 p0 = {0, 0, 0}, p1 = {4, 2, 0}, p2 = {2, 1, 0};
    Box box;
    // As an arc: the chord p0, p2, widened on x and y only.
    ASSERT_EQ(ARCGetBox(1, &p0, &p1, &p2, &box), KRT_OK);
    expectBoxBounds(box, {-kInchTol, -kInchTol, 0, 2 + kInchTol, 1 + kInchTol, 0});
    // As a circle: the box of all three points, not widened.
    ASSERT_EQ(ARCGetBox(0, &p0, &p1, &p2, &box), KRT_OK);
    expectBoxBounds(box, {0, 0, 0, 4, 2, 0}, 0);
}

TEST_F(ArcStroke, BoxOfCoincidentPointsIsThePointsBoxWithTheFailure)
{
    // Fill the scratch with another arc first: its points must not leak into this box.
    const Point3 a = {10, 10, 0}, b = {11, 11, 0}, c = {12, 10, 0};
    Box box;
    ASSERT_EQ(ARCGetBox(1, &a, &b, &c, &box), KRT_OK);
    const Point3 p0 = {0, 0, 0}, p2 = {1, 2, 3};
    EXPECT_EQ(ARCGetBox(1, &p0, &p0, &p2, &box), KRT_ERR_DEGENERATE);
    expectBoxBounds(box, {0, 0, 0, 1, 2, 3}, 0);
}

struct BoxXYCase {
    const char* name;
    double start, end;
    double expected[6];
};

class ArcBoxXY : public ::testing::TestWithParam<BoxXYCase> {};

TEST_P(ArcBoxXY, QuadrantExtremes)
{
    const BoxXYCase& c = GetParam();
    const Arc arc = recordAt({1, 2, 7}, 2, c.start, c.end, 0);
    Box box;
    ARCGetBoxXY(&arc, &box);
    expectBoxBounds(box, c.expected);
}

const double kA = 3 * kPi / 2 + 0.1;

INSTANTIATE_TEST_SUITE_P(
    Sweeps, ArcBoxXY,
    ::testing::Values(
        // Passes angle 0 only: max x from the extreme, the rest from the end points.
        BoxXYCase{"passesZero", kA, 0.1, {1 + 2 * std::cos(kA), 2 + 2 * std::sin(kA), 0, 3, 2 + 2 * std::sin(0.1), 0}},
        BoxXYCase{"sameQuadrant",
                  0.1,
                  0.2,
                  {1 + 2 * std::cos(0.2), 2 + 2 * std::sin(0.1), 0, 1 + 2 * std::cos(0.1), 2 + 2 * std::sin(0.2), 0}},
        BoxXYCase{"sameQuadrantWrapping", 0.2, 0.1, {-1, 0, 0, 3, 4, 0}},
        BoxXYCase{"upperHalf", 0, kPi, {-1, 2, 0, 3, 4, 0}},
        BoxXYCase{"fullCircleRecord", 1, 1 + ARC_TWO_PI, {-1, 0, 0, 3, 4, 0}},
        BoxXYCase{"threeQuadrants", kPi / 4, 7 * kPi / 4, {-1, 0, 0, 1 + std::sqrt(2.0), 4, 0}}),
    [](const ::testing::TestParamInfo<BoxXYCase>& info) { return std::string(info.param.name); });

TEST(ArcBoxXYFrom3Points, ArcsThatCrossAnAxisAndThatDoNot)
{
    TOLLoadPreset(0);
    Box box;
    // Over the top of the circle about (1, 0): crosses the vertical through the centre.
    const Point3 p0 = {0, 0, 5}, p1 = {1, 1, 5}, p2 = {2, 0, 5};
    ASSERT_EQ(ARCGetBoxXYFrom3Points(&p0, &p1, &p2, &box), KRT_OK);
    expectBoxBounds(box, {0, 0, 0, 2, 1, 0});
    ASSERT_EQ(ARCGetBoxXYFrom3Points(&p2, &p1, &p0, &box), KRT_OK);
    expectBoxBounds(box, {0, 0, 0, 2, 1, 0});
    // From 30 to 60 degrees about the origin: the end points alone.
    const Point3 q0 = {std::cos(kPi / 6), std::sin(kPi / 6), 0}, q1 = {std::sqrt(0.5), std::sqrt(0.5), 0},
                 q2 = {std::cos(kPi / 3), std::sin(kPi / 3), 0};
    ASSERT_EQ(ARCGetBoxXYFrom3Points(&q0, &q1, &q2, &box), KRT_OK);
    expectBoxBounds(box, {0.5, 0.5, 0, std::cos(kPi / 6), std::sin(kPi / 3), 0});
    // No arc: the box is left alone and the builder's failure reported.
    Box untouched = {{9, 9, 9, 9, 9, 9}};
    const Point3 line = {4, 4, 0};
    EXPECT_EQ(ARCGetBoxXYFrom3Points(&q0, &q0, &line, &untouched), KRT_ERR_DEGENERATE);
    EXPECT_EQ(untouched.v[0], 9.0);
}

} // namespace

namespace {

// The area terms (y(i) - y(i-1)) (x(i) + x(i-1)) / 2 over consecutive points, as the trace area sums take them.
double areaTerms(const Points& pts)
{
    double sum = 0;
    for (int i = 1; i < pts.count(); ++i) sum += (pts[i].y - pts[i - 1].y) * (pts[i].x + pts[i - 1].x) / 2;
    return sum;
}

TEST(ArcStrokeAreaSums, TessellationRunsFromTheFirstPointSoTheSignFollowsTheTrace)
{
    TOLLoadPreset(1);
    Points pts;
    // A half disc of radius 1 about (1, 0): arc over the top, then the diameter back.
    const Point3 right = {2, 0, 0}, top = {1, 1, 0}, left = {0, 0, 0};
    ASSERT_EQ(ARCTessellate(kMillimetreTol, &right, &top, &left, pts.a), KRT_OK);
    const double closingLine = (right.y - left.y) * (right.x + left.x) / 2; // 0: the diameter lies on y = 0
    const double ccw = areaTerms(pts) + closingLine;
    EXPECT_GT(ccw, 0);
    EXPECT_NEAR(ccw, kPi / 2, kMillimetreTol * kPi); // inscribed: short by at most the tolerance over the length
    ASSERT_EQ(ARCTessellate(kMillimetreTol, &left, &top, &right, pts.a), KRT_OK);
    EXPECT_NEAR(areaTerms(pts) + closingLine, -ccw, 1e-12);
    // A full circle through a clockwise triple runs clockwise.
    ASSERT_EQ(ARCTessellateCircle(kMillimetreTol, &left, &top, &right, pts.a), KRT_OK);
    EXPECT_NEAR(areaTerms(pts), -kPi, kMillimetreTol * ARC_TWO_PI);
    TOLLoadPreset(0);
}

} // namespace
