// Trace measures against closed forms.

#include <gtest/gtest.h>

#include <cmath>

#include "tests/kernel/kernel_test_support.h"
#include "kernel/curves/trace_measure.h"

using namespace kestrova_test;

namespace {

// Measures small traces whose lengths, tangents, normals and middle points can be worked out by
// hand, and compares the results with those values. Most measures have a case struct, a fixture
// and a parameterised test that builds the trace from the case's points; separate tests cover
// missing traces, empty traces and node ranges. Outputs are often filled with a marker value
// before a call, so that a test can tell a written zero from an output left alone. The functions
// differ in this, and in the error code they return, so the expectations of one do not carry over
// to another.
struct LengthCase {
    const char* name;
    std::vector<TP> points;
    double length;
    double lengthXY;
};

// GoogleTest picks this up by argument type and shows the case name when a test fails, not the
// bytes of the struct.
void PrintTo(const LengthCase& c, std::ostream* os) { *os << c.name; }

class TraceLengthTest : public ::testing::TestWithParam<LengthCase> {};

TEST_P(TraceLengthTest, MatchesClosedForm)
{
    OwnedTrace trace(GetParam().points);
    // No length is negative, so a result of 0 for the one-point and empty cases proves that the
    // function wrote it.
    double length = -1.0, lengthXY = -1.0;
    EXPECT_EQ(TRACEGetLength(trace.t, &length), KRT_OK);
    EXPECT_EQ(TRACEGetLengthXY(trace.t, &lengthXY), KRT_OK);
    EXPECT_NEAR(length, GetParam().length, 1e-12);
    EXPECT_NEAR(lengthXY, GetParam().lengthXY, 1e-12);
}

// Polyline3D has segments of 5 and 12, so its length is 17 in space and 5 in XY. In ArcLineCircle
// the half circle gives 2 pi, the line from x = -2 to -5 gives 3, and the circle about (-7, 0)
// gives 4 pi. Empty and OnePoint succeed with length 0; a missing trace is an error, as the next
// test shows.
INSTANTIATE_TEST_SUITE_P(
    Traces, TraceLengthTest,
    ::testing::Values(
        LengthCase{"OnePoint", {{1, 2, 3}}, 0, 0}, LengthCase{"Empty", {}, 0, 0},
        LengthCase{"Polyline3D", {{0, 0, 0}, {3, 4, 0}, {3, 4, 12}}, 17, 5},
        LengthCase{"RisingInZOnly", {{1, 1, 0}, {1, 1, 7}}, 7, 0},
        // A half circle of radius 2, a line of 3 and a full circle of radius 2.
        LengthCase{"ArcLineCircle",
                   {{2, 0, 0}, {0, 2, 0, true}, {-2, 0, 0}, {-5, 0, 0}, {-7, 2, 0, true}, {-9, 0, 0, true}, {-5, 0, 0}},
                   2 * kPi + 3 + 4 * kPi,
                   2 * kPi + 3 + 4 * kPi},
        // An arc in a tilted plane keeps its length in space, also for the XY measure.
        LengthCase{
            "TiltedQuarterArc", {{1, 0, 0}, {std::sqrt(0.5), 0, std::sqrt(0.5), true}, {0, 0, 1}}, kPi / 2, kPi / 2}),
    [](const ::testing::TestParamInfo<LengthCase>& info) { return info.param.name; });

// The length is reset to 5 before each call, which shows that it is set to 0 even though the call
// fails.
TEST(TraceMeasure, LengthOfNoTrace)
{
    double length = 5.0;
    EXPECT_EQ(TRACEGetLength(nullptr, &length), KRT_ERR_EMPTY);
    EXPECT_EQ(length, 0.0);
    length = 5.0;
    EXPECT_EQ(TRACEGetLengthXY(nullptr, &length), KRT_ERR_EMPTY);
    EXPECT_EQ(length, 0.0);
    length = 5.0;
    EXPECT_EQ(TRACEGetLengthBetween(nullptr, nullptr, nullptr, &length), KRT_ERR_EMPTY);
    EXPECT_EQ(length, 0.0);
}

// The segments measure 1, 2, 3 and 4. From node 1 to node 3 that is 2 + 3 = 5. A null start node
// means the beginning of the trace, so up to node 1 the length is 1.
TEST(TraceMeasure, LengthBetweenNodes)
{
    OwnedTrace trace({{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {4, 2, 0}, {4, 6, 0}});
    std::vector<RNode*> n = nodesOf(trace.t);
    double length = 0;
    EXPECT_EQ(TRACEGetLengthBetween(trace.t, n[1], n[3], &length), KRT_OK);
    EXPECT_DOUBLE_EQ(length, 5.0);
    EXPECT_EQ(TRACEGetLengthBetween(trace.t, nullptr, n[1], &length), KRT_OK);
    EXPECT_DOUBLE_EQ(length, 1.0);
    EXPECT_EQ(TRACEGetLengthBetween(trace.t, n[2], n[2], &length), KRT_OK);
    // With equal nodes the range is not empty: from node 2 it adds 3 + 4 = 7.
    EXPECT_DOUBLE_EQ(length, 7.0) << "from equal to to runs to the end";
}

struct PointTangentCase {
    const char* name;
    std::vector<TP> points;
    // Tangents have unit length, or are zero where the trace has no direction.
    Point3 start, startTangent, end, endTangent, middle, middleTangent;
};

void PrintTo(const PointTangentCase& c, std::ostream* os) { *os << c.name; }

class PointTangentTest : public ::testing::TestWithParam<PointTangentCase> {};

// The first argument selects the place: 0 is the start, 1 the end and 2 the middle by length.
TEST_P(PointTangentTest, StartEndAndMiddle)
{
    const PointTangentCase& c = GetParam();
    OwnedTrace trace(c.points);
    Point3 p, t;
    ASSERT_EQ(TRACEGetPointTangent(0, trace.t, &p, &t), KRT_OK);
    expectPoint(p, c.start.x, c.start.y, c.start.z);
    expectPoint(t, c.startTangent.x, c.startTangent.y, c.startTangent.z);
    ASSERT_EQ(TRACEGetPointTangent(1, trace.t, &p, &t), KRT_OK);
    expectPoint(p, c.end.x, c.end.y, c.end.z);
    expectPoint(t, c.endTangent.x, c.endTangent.y, c.endTangent.z);
    ASSERT_EQ(TRACEGetPointTangent(2, trace.t, &p, &t), KRT_OK);
    expectPoint(p, c.middle.x, c.middle.y, c.middle.z);
    expectPoint(t, c.middleTangent.x, c.middleTangent.y, c.middleTangent.z);
}

// In ShortFirstAndLastElements the zero-length ends are passed over for the tangents. Its length
// is 4, so the middle falls on the corner (0, 2), and the tangent there is that of the arriving
// line, (0, 1, 0), not of the leaving one. In HalfCircleArc the middle is the top of the arc,
// where the travel is towards -x.
INSTANTIATE_TEST_SUITE_P(
    Traces, PointTangentTest,
    ::testing::Values(
        PointTangentCase{"OnePoint", {{1, 2, 3}}, {1, 2, 3}, {0, 0, 0}, {1, 2, 3}, {0, 0, 0}, {1, 2, 3}, {0, 0, 0}},
        // Lengths 1 and 3: the middle lies 1 unit into the second segment.
        PointTangentCase{"Polyline",
                         {{0, 0, 0}, {1, 0, 0}, {1, 3, 0}},
                         {0, 0, 0},
                         {1, 0, 0},
                         {1, 3, 0},
                         {0, 1, 0},
                         {1, 1, 0},
                         {0, 1, 0}},
        PointTangentCase{"ShortFirstAndLastElements",
                         {{0, 0, 0}, {0, 0, 0}, {0, 2, 0}, {2, 2, 0}, {2, 2, 0}},
                         {0, 0, 0},
                         {0, 1, 0},
                         {2, 2, 0},
                         {1, 0, 0},
                         {0, 2, 0},
                         {0, 1, 0}},
        PointTangentCase{"HalfCircleArc",
                         {{1, 0, 0}, {0, 1, 0, true}, {-1, 0, 0}},
                         {1, 0, 0},
                         {0, 1, 0},
                         {-1, 0, 0},
                         {0, -1, 0},
                         {0, 1, 0},
                         {-1, 0, 0}},
        // A closed trace of one full circle: equal end tangents, the middle opposite the start.
        PointTangentCase{"FullCircle",
                         {{3, 0, 1}, {0, 3, 1, true}, {-3, 0, 1, true}, {3, 0, 1}},
                         {3, 0, 1},
                         {0, 1, 0},
                         {3, 0, 1},
                         {0, 1, 0},
                         {-3, 0, 1},
                         {0, -1, 0}}),
    [](const ::testing::TestParamInfo<PointTangentCase>& info) { return info.param.name; });

TEST(TraceMeasure, PointTangentWithoutTraceOrPoints)
{
    Point3 p{7, 7, 7}, t{7, 7, 7};
    EXPECT_EQ(TRACEGetPointTangent(0, nullptr, &p, &t), KRT_ERR_ARG);
    // Tolerance 0 demands the exact marker value: without a trace the outputs are not touched.
    expectPoint(p, 7, 7, 7, 0);
    OwnedTrace empty(std::vector<TP>{});
    for (int which = 0; which < 3; ++which) {
        // Refilled for each selector, because an empty trace, unlike a missing one, sets both
        // outputs to zero.
        p = t = Point3{7, 7, 7};
        EXPECT_EQ(TRACEGetPointTangent(which, empty.t, &p, &t), KRT_ERR_EMPTY);
        expectPoint(p, 0, 0, 0, 0);
        expectPoint(t, 0, 0, 0, 0);
    }
    OwnedTrace line({{0, 0, 0}, {1, 0, 0}});
    // Selector 5 names no place on the trace; the call still succeeds and returns a zero point and
    // tangent.
    EXPECT_EQ(TRACEGetPointTangent(5, line.t, &p, &t), KRT_OK);
    expectPoint(p, 0, 0, 0, 0);
    expectPoint(t, 0, 0, 0, 0);
}

TEST(TraceMeasure, FrameAtDistanceOnLinesAndArcs)
{
    // The trace is a zero-length line at (5, 5), a line up to (5, 7) and a half circle of radius 1
    // over (6, 8) to (7, 7).
    OwnedTrace trace({{5, 5, 0}, {5, 5, 0}, {5, 7, 0}, {6, 8, 0, true}, {7, 7, 0}});
    std::vector<RNode*> n = nodesOf(trace.t);
    Point3 p, t, nrm;
    // Starting on the zero-length line, the next line answers.
    ASSERT_EQ(TRACEFrameAtDistance(0.3, nullptr, nullptr, n[0], n[1], trace.t, &p, &t, &nrm), KRT_OK);
    expectPoint(p, 5, 5, 0);
    expectPoint(t, 0, 1, 0);
    // The normal is the tangent turned clockwise by a quarter: (tx, ty) becomes (ty, -tx), so (0,
    // 1) gives (1, 0).
    expectPoint(nrm, 1, 0, 0);
    // On the arc about (6, 7) at its middle: travelling +x, the right-hand normal is -y.
    ASSERT_EQ(TRACEFrameAtDistance(0.5, nullptr, nullptr, n[2], n[3], trace.t, &p, &t, &nrm), KRT_OK);
    expectPoint(p, 5, 5, 0); // the point is the trace's first point
    expectPoint(t, 1, 0, 0);
    expectPoint(nrm, 0, -1, 0);

    // As with the tangents, a missing trace leaves the three outputs alone, and an empty one sets
    // them to zero.
    p = t = nrm = Point3{9, 9, 9};
    EXPECT_EQ(TRACEFrameAtDistance(0.5, nullptr, nullptr, nullptr, nullptr, nullptr, &p, &t, &nrm), KRT_ERR_ARG);
    expectPoint(p, 9, 9, 9, 0);
    OwnedTrace empty(std::vector<TP>{});
    EXPECT_EQ(TRACEFrameAtDistance(0.5, nullptr, nullptr, nullptr, nullptr, empty.t, &p, &t, &nrm), KRT_ERR_EMPTY);
    expectPoint(p, 0, 0, 0, 0);
    expectPoint(t, 0, 0, 0, 0);
    expectPoint(nrm, 0, 0, 0, 0);
}

struct MidCase {
    const char* name;
    std::vector<TP> points;
    Point3 mid;
};

void PrintTo(const MidCase& c, std::ostream* os) { *os << c.name; }

class MidPointTest : public ::testing::TestWithParam<MidCase> {};

// The middle is chosen by the number of points, not by length along the path: in
// SkipsRepeatedPoint half the length would be x = 1.5, while the expected answer is 2.
TEST_P(MidPointTest, ByPointCount)
{
    OwnedTrace trace(GetParam().points);
    Point3 mid{};
    EXPECT_EQ(TRACEMidPoint(trace.t, &mid), KRT_OK);
    expectPoint(mid, GetParam().mid.x, GetParam().mid.y, GetParam().mid.z);
}

// With plain points the result is the mean of the two around the middle, so FourPoints gives (1 +
// 2) / 2 = 1.5. In SkipsRepeatedPoint that pair coincides, and the next pair, 1 and 3, gives 2.
// Where the middle falls on an arc's middle point or just behind it, that point is returned
// itself: AfterArcMiddle expects (1, 1), not the mean (1.5, 0.5), which would lie off the arc.
INSTANTIATE_TEST_SUITE_P(
    Traces, MidPointTest,
    ::testing::Values(MidCase{"FourPoints", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, {1.5, 0, 0}},
                      MidCase{"TwoPoints", {{0, 0, 0}, {2, 4, 0}}, {1, 2, 0}},
                      MidCase{"SkipsRepeatedPoint", {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {3, 0, 0}}, {2, 0, 0}},
                      MidCase{"OnArcMiddle", {{0, 0, 0}, {1, 1, 0, true}, {2, 0, 0}}, {1, 1, 0}},
                      MidCase{"AfterArcMiddle", {{0, 0, 0}, {1, 1, 0, true}, {2, 0, 0}, {3, 0, 0}}, {1, 1, 0}}),
    [](const ::testing::TestParamInfo<MidCase>& info) { return info.param.name; });

// An empty trace is an argument error here, whereas the tangent and frame functions report it as
// empty. A single point succeeds without writing a result, so a caller has to fill the output
// beforehand.
TEST(TraceMeasure, MidPointErrors)
{
    Point3 mid{4, 4, 4};
    EXPECT_EQ(TRACEMidPoint(nullptr, &mid), KRT_ERR_ARG);
    OwnedTrace empty(std::vector<TP>{});
    EXPECT_EQ(TRACEMidPoint(empty.t, &mid), KRT_ERR_ARG);
    OwnedTrace point({{1, 1, 1}});
    EXPECT_EQ(TRACEMidPoint(point.t, &mid), KRT_OK);
    expectPoint(mid, 4, 4, 4, 0); // no point apart from its predecessor: output untouched
}

// From node 0 to node 2 the length is 1 + 3 = 4. Half of it is 2, which is 1 unit into the second
// line, at (1, 1). The last point lies beyond the end node and does not count.
TEST(TraceMeasure, PointAtDistanceBetweenNodes)
{
    OwnedTrace trace({{0, 0, 0}, {1, 0, 0}, {1, 3, 0}, {9, 9, 9}});
    std::vector<RNode*> n = nodesOf(trace.t);
    RNode* node = nullptr;
    Point3 p, t;
    Point3 fromPos = TRACEPointOf(n[0])->pos;
    ASSERT_EQ(TRACEPointAtDistance(trace.t, n[0], &fromPos, n[2], nullptr, &node, &p, &t), KRT_OK);
    expectPoint(p, 1, 1, 0);
    expectPoint(t, 0, 1, 0);
    // The node returned is the start of the line that holds the point, not the nearest one.
    EXPECT_EQ(node, n[1]);

    // Start and end coincide, so there is no length to halve: the given position comes back with a
    // zero tangent and the first node.
    OwnedTrace still({{2, 2, 2}, {2, 2, 2}});
    std::vector<RNode*> s = nodesOf(still.t);
    Point3 given{2, 2, 2};
    ASSERT_EQ(TRACEPointAtDistance(still.t, s[0], &given, s[1], nullptr, &node, &p, &t), KRT_OK);
    expectPoint(p, 2, 2, 2, 0);
    expectPoint(t, 0, 0, 0, 0);
    EXPECT_EQ(node, s[0]);
    // A missing trace is reported as empty here, not as an argument error.
    EXPECT_EQ(TRACEPointAtDistance(nullptr, nullptr, &given, nullptr, nullptr, &node, &p, &t), KRT_ERR_EMPTY);
}

// The total is 2 pi + 2 pi + 2, and half of it is 2 pi + 1. The circle uses up 2 pi, which leaves
// 1 unit along the line from (1, 0).
TEST(TraceMeasure, PointAtDistanceOnACircle)
{
    // Radius 1 circle then a line of length 2 pi + 2: the half-way point lies 1 unit into the line.
    OwnedTrace trace({{1, 0, 0}, {0, 1, 0, true}, {-1, 0, 0, true}, {1, 0, 0}, {1, 2 * kPi + 2, 0}});
    RNode* node = nullptr;
    Point3 p, t;
    Point3 fromPos{1, 0, 0};
    std::vector<RNode*> n = nodesOf(trace.t);
    ASSERT_EQ(TRACEPointAtDistance(trace.t, n[0], &fromPos, n[4], nullptr, &node, &p, &t), KRT_OK);
    expectPoint(p, 1, 1, 0, 1e-9);
    expectPoint(t, 0, 1, 0);
    // The circle's end point is also the line's start, and that is the node expected.
    EXPECT_EQ(node, n[3]);
}

struct PlaneCase {
    const char* name;
    std::vector<TP> points;
    double tol;
    int status;
    int planar;
    // Expected even when planar is 0: a bent trace still reports a normal, while a failed call
    // gives the zero vector.
    Point3 normal;
};

void PrintTo(const PlaneCase& c, std::ostream* os) { *os << c.name; }

class PlaneNormalTest : public ::testing::TestWithParam<PlaneCase> {};

TEST_P(PlaneNormalTest, NormalAndPlanarity)
{
    const PlaneCase& c = GetParam();
    OwnedTrace trace(c.points);
    // The markers -1 and 9 differ from what any case expects, so the failing cases also show that
    // both outputs were written.
    int planar = -1;
    Point3 normal{9, 9, 9};
    EXPECT_EQ(TRACEGetPlaneNormal(c.tol, trace.t, &planar, &normal), c.status);
    EXPECT_EQ(planar, c.planar);
    expectPoint(normal, c.normal.x, c.normal.y, c.normal.z);
}

// Lifting one corner by 0.1 tilts a local plane by 1 - 1/sqrt(1.01) = 0.00496 in 1 - |cos|.
const double kLift = 0.1;
// The normal at the start comes from the edges (1, 0, 0) and (0, 1, 0.1). Their cross product is
// (0, -0.1, 1), which these two constants scale to unit length: about -0.0995 and 0.9950.
const double kTiltNy = -kLift / std::sqrt(1 + kLift * kLift);
const double kTiltNz = 1 / std::sqrt(1 + kLift * kLift);

// The direction of travel sets the sign: counter-clockwise gives +z, clockwise -z. The lifted
// square is run with tolerances on either side of its tilt of 0.00496, so 1e-3 rejects it and 1e-2
// accepts it, with the same normal. Two points give the collinear status, yet four points on one
// line give the degenerate one, as do one point and none.
INSTANTIATE_TEST_SUITE_P(
    Traces, PlaneNormalTest,
    ::testing::Values(
        PlaneCase{"CounterClockwiseSquare",
                  {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}},
                  1e-9,
                  KRT_OK,
                  1,
                  {0, 0, 1}},
        PlaneCase{
            "ClockwiseSquare", {{0, 0, 2}, {0, 1, 2}, {1, 1, 2}, {1, 0, 2}, {0, 0, 2}}, 1e-9, KRT_OK, 1, {0, 0, -1}},
        PlaneCase{"LiftedCornerFails",
                  {{0, 0, 0}, {1, 0, 0}, {1, 1, kLift}, {0, 1, 0}, {0, 0, 0}},
                  1e-3,
                  KRT_OK,
                  0,
                  {0, kTiltNy, kTiltNz}},
        PlaneCase{"LiftedCornerWithinTolerance",
                  {{0, 0, 0}, {1, 0, 0}, {1, 1, kLift}, {0, 1, 0}, {0, 0, 0}},
                  1e-2,
                  KRT_OK,
                  1,
                  {0, kTiltNy, kTiltNz}},
        PlaneCase{"RepeatedStart", {{0, 0, 0}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, 1e-9, KRT_OK, 1, {0, 0, 1}},
        PlaneCase{"Collinear", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, 1e-9, KRT_ERR_DEGENERATE, 0, {0, 0, 0}},
        PlaneCase{"AllCoincident", {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}, 1e-9, KRT_ERR_DEGENERATE, 0, {0, 0, 0}},
        PlaneCase{"TwoPoints", {{0, 0, 0}, {1, 0, 0}}, 1e-9, KRT_ERR_COLLINEAR, 0, {0, 0, 0}},
        PlaneCase{"OnePoint", {{0, 0, 0}}, 1e-9, KRT_ERR_DEGENERATE, 0, {0, 0, 0}},
        PlaneCase{"Empty", {}, 1e-9, KRT_ERR_DEGENERATE, 0, {0, 0, 0}}),
    [](const ::testing::TestParamInfo<PlaneCase>& info) { return info.param.name; });

TEST(TraceMeasure, PlaneNormalOfNoTrace)
{
    int planar = 5;
    Point3 normal{9, 9, 9};
    EXPECT_EQ(TRACEGetPlaneNormal(1e-9, nullptr, &planar, &normal), KRT_ERR_ARG);
    // The planar flag is cleared although the call fails.
    EXPECT_EQ(planar, 0);
}

struct StraightCase {
    const char* name;
    std::vector<TP> points;
    double tol;
    int status;
    int straight;
};

void PrintTo(const StraightCase& c, std::ostream* os) { *os << c.name; }

class StraightTest : public ::testing::TestWithParam<StraightCase> {};

// The marker -1 in straight shows that the failing cases write 0 and do not merely leave the
// output as it was.
TEST_P(StraightTest, Straightness)
{
    const StraightCase& c = GetParam();
    OwnedTrace trace(c.points);
    int straight = -1;
    EXPECT_EQ(TRACEIsStraight(c.tol, trace.t, &straight), c.status);
    EXPECT_EQ(straight, c.straight);
}

// Bent has a point 0.01 off the line between its ends, so it fails at 1e-3 and passes at 0.02.
// ToleranceAboveLength has a length of 1 under a tolerance of 2, which leaves no usable direction,
// so it is degenerate rather than straight.
INSTANTIATE_TEST_SUITE_P(
    Traces, StraightTest,
    ::testing::Values(StraightCase{"ThreeCollinear", {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}, 1e-9, KRT_OK, 1},
                      StraightCase{"TwoPoints", {{0, 0, 0}, {5, 0, 0}}, 1e-3, KRT_OK, 1},
                      StraightCase{"Bent", {{0, 0, 0}, {1, 0.01, 0}, {2, 0, 0}}, 1e-3, KRT_OK, 0},
                      StraightCase{"BentWithinTolerance", {{0, 0, 0}, {1, 0.01, 0}, {2, 0, 0}}, 0.02, KRT_OK, 1},
                      // The arc's middle point counts although it is no element boundary.
                      StraightCase{"ArcMiddleOffTheLine", {{0, 0, 0}, {1, 0.5, 0, true}, {2, 0, 0}}, 0.1, KRT_OK, 0},
                      StraightCase{"ToleranceAboveLength", {{0, 0, 0}, {1, 0, 0}}, 2.0, KRT_ERR_DEGENERATE, 0},
                      StraightCase{"OnePoint", {{0, 0, 0}}, 1e-9, KRT_ERR_DEGENERATE, 0}),
    [](const ::testing::TestParamInfo<StraightCase>& info) { return info.param.name; });

// As for planarity, a missing trace is an argument error and the flag is still cleared, so a
// caller that ignores the status reads "not straight".
TEST(TraceMeasure, StraightOfNoTrace)
{
    int straight = 5;
    EXPECT_EQ(TRACEIsStraight(1e-9, nullptr, &straight), KRT_ERR_ARG);
    EXPECT_EQ(straight, 0);
}

} // namespace
