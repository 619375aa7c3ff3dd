// Element queries: lengths, middle and quadrant points, normals, appending.

#include <gtest/gtest.h>

#include <cmath>

#include "kernel/curves/trace_element.h"
#include "tests/kernel/kernel_test_support.h"

using namespace kestrova_test;

namespace {

// Tests queries on single elements, which are points, lines, arcs or circles read from a trace by
// a cursor walk. Lengths and end normals are table-driven, with each table row becoming a named
// test; the middle and quadrant points are checked one by one. The last tests append elements to
// another trace, which may not exist yet, and compare the copied points with the source. Arcs are
// given by a start, a flagged middle point and an end, circles by two flagged points between start
// and end.
const double kRootHalf = std::sqrt(0.5);

// The first element of a trace.
TraceEle firstElement(Trace* trace)
{
    TraceEle ele{};
    RNode* cursor = nullptr;
    EXPECT_EQ(TRACENextElement(trace, &cursor, &ele), 1);
    return ele;
}

struct ElementLengthCase {
    const char* name;
    std::vector<TP> points;
    double length;
};

// GoogleTest finds this overload by argument lookup and prints the case name on failure instead of
// the raw bytes.
void PrintTo(const ElementLengthCase& c, std::ostream* os) { *os << c.name; }

class ElementLengthTest : public ::testing::TestWithParam<ElementLengthCase> {};

TEST_P(ElementLengthTest, MatchesClosedForm)
{
    OwnedTrace trace(GetParam().points);
    TraceEle ele = firstElement(trace.t);
    // No length is negative, so the zero expected for a point element must really have been
    // written.
    double length = -1.0;
    EXPECT_EQ(TRACEElementLength(&ele, &length), KRT_OK);
    EXPECT_NEAR(length, GetParam().length, 1e-12);
}

// Worked lengths: the line has steps 1, 2 and 2, so 3; the quarter arc is 2 * pi/2 = pi; the
// circle is 2 * pi * 3. The arc through collinear points has no centre and falls back to its chord
// of 4. The names become part of the test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Elements, ElementLengthTest,
    ::testing::Values(ElementLengthCase{"Point", {{1, 2, 3}}, 0.0}, ElementLengthCase{"Line3D", {{1, 1, 1}, {2, 3, 3}}, 3.0},
                      ElementLengthCase{
                          "QuarterArcRadius2", {{2, 0, 0}, {2 * kRootHalf, 2 * kRootHalf, 0, true}, {0, 2, 0}}, kPi},
                      ElementLengthCase{"ClockwiseHalfArc", {{-1, 0, 5}, {0, 1, 5, true}, {1, 0, 5}}, kPi},
                      // The fourth point of a circle does not change its length.
                      ElementLengthCase{"CircleRadius3", {{3, 0, 0}, {0, 3, 0, true}, {-3, 0, 0, true}, {7, 7, 7}}, 6 * kPi},
                      ElementLengthCase{"CollinearArcIsItsChord", {{0, 0, 0}, {1, 0, 0, true}, {4, 0, 0}}, 4.0}),
    [](const ::testing::TestParamInfo<ElementLengthCase>& info) { return info.param.name; });

TEST(TraceElement, LengthOfNoElementIsZero)
{
    double length = 5.0;
    // A null element is no error: it succeeds and overwrites the old length with 0.
    EXPECT_EQ(TRACEElementLength(nullptr, &length), KRT_OK);
    EXPECT_EQ(length, 0.0);
}

TEST(TraceElement, HasArcs)
{
    OwnedTrace lines({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
    OwnedTrace withArc({{0, 0, 0}, {1, 0, 0}, {2, 1, 0, true}, {3, 0, 0}});
    OwnedTrace withCircle(makeCircle(0, 0, 1));
    OwnedTrace openArc({{0, 0, 0}, {1, 0, 0}, {2, 1, 0, true}});
    EXPECT_EQ(TRACEHasArcs(nullptr), 0);
    EXPECT_EQ(TRACEHasArcs(lines.t), 0);
    EXPECT_EQ(TRACEHasArcs(withArc.t), 1);
    EXPECT_EQ(TRACEHasArcs(withCircle.t), 1);
    EXPECT_EQ(TRACEHasArcs(openArc.t), 0) << "an arc cut off at the end is no element";
}

TEST(TraceElement, Midpoints)
{
    OwnedTrace line({{0, 0, 0}, {2, 4, 6}});
    // The flagged point sits at 135 degrees on the unit circle about (1, 0), a quarter of the way
    // along the arc. The middle is (1, 1), so it has to be computed from the arc and cannot be the
    // stored point.
    OwnedTrace arc({{0, 0, 0}, {1 - kRootHalf, kRootHalf, 0, true}, {2, 0, 0}});
    OwnedTrace circle(makeCircle(0, 0, 1, 2));
    OwnedTrace point({{3, 3, 3}});
    Point3 mid{};
    TraceEle ele = firstElement(line.t);
    EXPECT_EQ(TRACEElementMidpoint(&ele, &mid), KRT_OK);
    expectPoint(mid, 1, 2, 3);
    ele = firstElement(arc.t);
    EXPECT_EQ(TRACEElementMidpoint(&ele, &mid), KRT_OK);
    expectPoint(mid, 1, 1, 0);
    ele = firstElement(circle.t);
    EXPECT_EQ(TRACEElementMidpoint(&ele, &mid), KRT_OK);
    // Halfway round from the start at (1, 0), at the height z = 2 of the circle.
    expectPoint(mid, -1, 0, 2);
    // A point element succeeds without writing a midpoint, so callers must set the output
    // beforehand.
    Point3 untouched{9, 9, 9};
    ele = firstElement(point.t);
    EXPECT_EQ(TRACEElementMidpoint(&ele, &untouched), KRT_OK);
    expectPoint(untouched, 9, 9, 9, 0);
}

TEST(TraceElement, QuadrantPoints)
{
    // Both ends lie exactly on an axis direction from the centre, and both are counted: quadrant
    // points at the ends of an arc belong to it.
    OwnedTrace quarter({{1, 0, 0}, {kRootHalf, kRootHalf, 0, true}, {0, 1, 0}});
    OwnedTrace circle(makeCircle(1, 1, 1));
    OwnedTrace line({{0, 0, 0}, {1, 0, 0}});
    // Four is the most an element can have, reached by a full circle.
    Point3 pts[4];
    int count = -1;
    TraceEle ele = firstElement(quarter.t);
    EXPECT_EQ(TRACEElementQuadrantPoints(&ele, pts, &count), KRT_OK);
    ASSERT_EQ(count, 2);
    expectPoint(pts[0], 1, 0, 0);
    expectPoint(pts[1], 0, 1, 0);

    ele = firstElement(circle.t);
    EXPECT_EQ(TRACEElementQuadrantPoints(&ele, pts, &count), KRT_OK);
    ASSERT_EQ(count, 4);
    // The order follows the angle about the centre (1, 1): 0, 90, 180, then 270 degrees.
    expectPoint(pts[0], 2, 1, 0);
    expectPoint(pts[1], 1, 2, 0);
    expectPoint(pts[2], 0, 1, 0);
    expectPoint(pts[3], 1, 0, 0);

    ele = firstElement(line.t);
    // The count still holds 4 from the circle; resetting it shows that a line writes 0.
    count = -1;
    EXPECT_EQ(TRACEElementQuadrantPoints(&ele, pts, &count), KRT_OK);
    EXPECT_EQ(count, 0);
}

// Normals and tangents lie in the XY plane and have unit length, or are zero where the element has
// no direction there.
struct NormalCase {
    const char* name;
    std::vector<TP> points;
    Point3 startNormal, endNormal, startTangent, endTangent;
};

void PrintTo(const NormalCase& c, std::ostream* os) { *os << c.name; }

class ElementNormalsTest : public ::testing::TestWithParam<NormalCase> {};

TEST_P(ElementNormalsTest, NormalIsLeftOfTravel)
{
    const NormalCase& c = GetParam();
    OwnedTrace trace(c.points);
    TraceEle ele = firstElement(trace.t);
    Point3 sn{9, 9, 9}, en{9, 9, 9}, st{9, 9, 9}, et{9, 9, 9};
    // The outputs are preset to 9 so that zero vectors have to be written for elements without a
    // direction.
    TRACEElementNormals(&ele, &sn, &en, &st, &et);
    expectPoint(sn, c.startNormal.x, c.startNormal.y, c.startNormal.z);
    expectPoint(en, c.endNormal.x, c.endNormal.y, c.endNormal.z);
    expectPoint(st, c.startTangent.x, c.startTangent.y, c.startTangent.z);
    expectPoint(et, c.endTangent.x, c.endTangent.y, c.endTangent.z);
}

// The left normal of a tangent (x, y) is (-y, x): the counter-clockwise arc starts along (0, 1),
// so its normal is (-1, 0), towards the centre. The clockwise arc also starts along (0, 1) and
// gets (-1, 0), which there points outwards, so the normal follows travel and not the centre. The
// line's rise of 5 in z does not enter its tangent.
INSTANTIATE_TEST_SUITE_P(
    Elements, ElementNormalsTest,
    ::testing::Values(
        NormalCase{"LineAlongX", {{0, 0, 0}, {2, 0, 5}}, {0, 1, 0}, {0, 1, 0}, {1, 0, 0}, {1, 0, 0}},
        NormalCase{"VerticalLineHasNone", {{1, 1, 0}, {1, 1, 3}}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
        NormalCase{"CounterClockwiseArc",
                   {{1, 0, 0}, {0, 1, 0, true}, {-1, 0, 0}},
                   {-1, 0, 0},
                   {1, 0, 0},
                   {0, 1, 0},
                   {0, -1, 0}},
        NormalCase{
            "ClockwiseArc", {{-1, 0, 0}, {0, 1, 0, true}, {1, 0, 0}}, {-1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}},
        NormalCase{"CircleEndsAsItStarts",
                   {{1, 0, 0}, {0, 1, 0, true}, {-1, 0, 0, true}, {1, 0, 0}},
                   {-1, 0, 0},
                   {-1, 0, 0},
                   {0, 1, 0},
                   {0, 1, 0}},
        NormalCase{"PointHasNone", {{1, 2, 3}}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}),
    [](const ::testing::TestParamInfo<NormalCase>& info) { return info.param.name; });

TEST(TraceElement, AppendElementCopiesPointsAndWritesNormals)
{
    OwnedTrace source({{0, 0, 0}, {1, 1, 0, true}, {2, 0, 0}, {3, 0, 0}, {4, 1, 0, true}, {3, 2, 0, true}, {3, 0, 0}});
    OwnedTrace out(nullptr);
    const Point3 sn{1, 0, 0}, en{0, 1, 0};
    TraceEle ele{};
    RNode* cursor = nullptr;
    ASSERT_EQ(TRACENextElement(source.t, &cursor, &ele), 1); // the arc
    TRACEAppendElement(&ele, &sn, &en, &out.t);
    ASSERT_NE(out.t, nullptr) << "a null output trace is created";
    ASSERT_EQ(LSTCount(out.t), 3);
    ASSERT_EQ(TRACENextElement(source.t, &cursor, &ele), 1); // the line
    ASSERT_EQ(TRACENextElement(source.t, &cursor, &ele), 1); // the circle
    TRACEAppendElement(&ele, &sn, &en, &out.t);
    // The line was stepped over and not appended, so the output holds 3 arc points and 4 circle
    // points. These match the seven source points in order because point 3 opens the circle.
    ASSERT_EQ(LSTCount(out.t), 7);

    std::vector<RNode*> src = nodesOf(source.t);
    std::vector<RNode*> got = nodesOf(out.t);
    for (int i = 0; i < 7; ++i) {
        const TracePt* want = TRACEPointOf(src[i]);
        const TracePt* have = TRACEPointOf(got[i]);
        EXPECT_EQ(have->flags, want->flags) << i;
        expectPoint(have->pos, want->pos.x, want->pos.y, want->pos.z, 0);
        // Appending writes the normals into the source points too, so the copy is compared with
        // the source as it stands afterwards.
        expectPoint(have->normal, want->normal.x, want->normal.y, want->normal.z, 0);
    }
    // Start points take the start normal, end points the end normal, middle points keep theirs.
    expectPoint(TRACEPointOf(src[0])->normal, 1, 0, 0, 0);
    expectPoint(TRACEPointOf(src[1])->normal, 0, 0, 0, 0);
    expectPoint(TRACEPointOf(src[2])->normal, 0, 1, 0, 0);
    // Point 3 is the circle's start and takes the start normal; point 2 kept the arc's end normal
    // because the line was never appended.
    expectPoint(TRACEPointOf(src[3])->normal, 1, 0, 0, 0);
    expectPoint(TRACEPointOf(src[5])->normal, 0, 0, 0, 0);
    expectPoint(TRACEPointOf(src[6])->normal, 0, 1, 0, 0);
}

TEST(TraceElement, AppendPointElementAndNoOutput)
{
    OwnedTrace source({{4, 5, 6}});
    TraceEle ele = firstElement(source.t);
    const Point3 sn{1, 0, 0}, en{0, 1, 0};
    // With no place to put the output the call has to return without doing anything that fails.
    TRACEAppendElement(&ele, &sn, &en, nullptr);
    OwnedTrace out(nullptr);
    TRACEAppendElement(&ele, &sn, &en, &out.t);
    ASSERT_NE(out.t, nullptr);
    // A point element has one point, so it is added once and not again as an end.
    ASSERT_EQ(LSTCount(out.t), 1);
    expectPoint(TRACEPointOf(out.t->head)->pos, 4, 5, 6, 0);
}

} // namespace
