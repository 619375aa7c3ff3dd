// Planar segment intersections.

#include "kernel/curves/seg_intersect.h"

#include <gtest/gtest.h>

#include <string>

#include "kernel/foundation/status.h"

namespace {

// Checks planar intersection routines for segments and lines, mostly through tables of results
// worked out by hand. The table tests fill the outputs with marker values before the call, so a
// row can demand that a slot stays unwritten. Two snap tests then fix how near an end a parameter
// must be to become exact. The codes checked for a point's position on a segment are also the
// input of the collinear overlap calls.
constexpr double kUnset = -99.0;
const Point3 kUnsetPoint = {kUnset, kUnset, kUnset};

// Expected results; fields left at kUnset must stay untouched by the call.
struct SegSegCase {
    // Ends up in the test's name through the lambda after the table, so it must be unique there
    // and hold only letters and digits.
    const char* name;
    Point3 a0, a1, b0, b1;
    // 0 is a crossing within both segments, 1 a crossing of the lines outside at least one, 2
    // parallel without a shared stretch, 3 a shared stretch, -1 point-like input reported as no
    // hit.
    int kind;
    Point3 p;
    double tA, tB;
    Point3 p2;
    double tA2, tB2;
};

class SegmentSegment : public ::testing::TestWithParam<SegSegCase> {};

void expectPointEq(const Point3& actual, const Point3& expected)
{
    EXPECT_DOUBLE_EQ(actual.x, expected.x);
    EXPECT_DOUBLE_EQ(actual.y, expected.y);
    EXPECT_DOUBLE_EQ(actual.z, expected.z);
}

TEST_P(SegmentSegment, Table)
{
    const SegSegCase& c = GetParam();
    Point3 p = kUnsetPoint, p2 = kUnsetPoint;
    double tA = kUnset, tB = kUnset, tA2 = kUnset, tB2 = kUnset;
    // No row expects 42, so a call that leaves the kind unset fails.
    int kind = 42;
    EXPECT_EQ(ISECTSegmentSegment(&c.a0, &c.a1, &c.b0, &c.b1, &p, &tA, &tB, &p2, &tA2, &tB2, &kind), KRT_OK);
    EXPECT_EQ(kind, c.kind);
    expectPointEq(p, c.p);
    EXPECT_DOUBLE_EQ(tA, c.tA);
    EXPECT_DOUBLE_EQ(tB, c.tB);
    expectPointEq(p2, c.p2);
    EXPECT_DOUBLE_EQ(tA2, c.tA2);
    EXPECT_DOUBLE_EQ(tB2, c.tB2);
}

const double U = kUnset;
const Point3 N = kUnsetPoint;

// In linesCrossBeyondBoth, A gives (s, s) and B gives (3 - t, t), equal at s = t = 1.5, past both
// ends. In reversedInside, B runs from x = 3 back to x = 1, so ordering by tA puts x = 1 first,
// with tA = 0.25 but tB = 1.
INSTANTIATE_TEST_SUITE_P(
    Kinds, SegmentSegment,
    ::testing::Values(
        // Kind 0: one crossing inside both.
        SegSegCase{"cross", {0, 0, 0}, {2, 2, 0}, {0, 2, 0}, {2, 0, 0}, 0, {1, 1, 0}, 0.5, 0.5, N, U, U},
        // An end of B on the horizontal A is returned itself, z included.
        SegSegCase{"endOnHorizontal", {0, 0, 0}, {2, 0, 0}, {1, 0, 7}, {1, 5, 0}, 0, {1, 0, 7}, 0.5, 0, N, U, U},
        SegSegCase{"endOnVertical", {1, -1, 0}, {1, 1, 0}, {1, 0.5, 3}, {4, 2, 0}, 0, {1, 0.5, 3}, 0.75, 0, N, U, U},
        // An end of A on a vertical B.
        SegSegCase{"aEndOnVerticalB", {0, 0, 2}, {1, 1, 5}, {1, 3, 0}, {1, -1, 0}, 0, {1, 1, 5}, 1, 0.5, N, U, U},
        // Kind 1: the lines cross outside a segment; the vertical B lends its exact x.
        SegSegCase{"linesCross", {0, 0, 0}, {1, 0, 0}, {2, -1, 0}, {2, 1, 0}, 1, {2, 0, 0}, 2, 0.5, N, U, U},
        SegSegCase{
            "linesCrossBeyondBoth", {0, 0, 0}, {1, 1, 0}, {3, 0, 0}, {2, 1, 0}, 1, {1.5, 1.5, 0}, 1.5, 1.5, N, U, U},
        // An end point on the other's axis-parallel line, but beyond that segment: exact point, kind 1.
        SegSegCase{"exactButOutside", {0, 0, 0}, {2, 0, 0}, {3, 0, 4}, {4, 1, 0}, 1, {3, 0, 4}, 1.5, 0, N, U, U},
        // Kind 2: parallel apart; nothing written.
        SegSegCase{"parallelApart", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, 2, N, U, U, N, U, U},
        SegSegCase{"collinearApart", {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, 2, N, U, U, N, U, U},
        // Kind 2: collinear end to end; the touching point in both slots, second parameters 0.
        SegSegCase{"endToEnd", {0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {2, 0, 0}, 2, {1, 0, 0}, 1, 0, {1, 0, 0}, 0, 0},
        // Kind 3: a shared stretch, ordered by tA.
        SegSegCase{"overlap", {0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {3, 0, 0}, 3, {1, 0, 0}, 0.5, 0, {2, 0, 0}, 1, 0.5},
        SegSegCase{
            "reversedInside", {0, 0, 0}, {4, 0, 0}, {3, 0, 0}, {1, 0, 0}, 3, {1, 0, 0}, 0.25, 1, {3, 0, 0}, 0.75, 0},
        SegSegCase{"identical", {0, 0, 0}, {0, 1, 0}, {0, 0, 0}, {0, 1, 0}, 3, {0, 0, 0}, 0, 0, {0, 1, 0}, 1, 1},
        SegSegCase{
            "verticalOverlap", {0, 0, 0}, {0, 2, 0}, {0, 1, 0}, {0, 5, 0}, 3, {0, 1, 0}, 0.5, 0, {0, 2, 0}, 1, 0.25},
        // Kind -1 and 0 for point-like segments.
        SegSegCase{"pointOnB", {1, 1, 0}, {1, 1, 0}, {0, 0, 0}, {2, 2, 0}, 0, {1, 1, 0}, 0, 0.5, N, U, U},
        SegSegCase{"pointOnA", {0, 0, 0}, {2, 2, 0}, {1, 1, 0}, {1, 1, 0}, 0, {1, 1, 0}, 0.5, 0, N, U, U},
        // The projection that was tried is left in the first point and tB.
        SegSegCase{"pointOffB", {1, 2, 0}, {1, 2, 0}, {0, 0, 0}, {2, 0, 0}, -1, {1, 0, 0}, U, 0.5, N, U, U},
        SegSegCase{"bothPoints", {1, 1, 0}, {1, 1, 0}, {1, 1, 0}, {1, 1, 0}, -1, N, U, U, N, U, U}),
    [](const ::testing::TestParamInfo<SegSegCase>& info) { return std::string(info.param.name); });

// B follows x + y = 3e-14 and so meets the diagonal A at x = 1.5e-14, which is tA before the snap.
// The point must move along with the parameter, hence the exact comparisons with 0.
TEST(SegmentSegmentSnap, ACrossingNearTheStartSnapsToIt)
{
    // The lines meet 1.5e-14 along A: within the snap, so tA is exactly 0 and the point A's start.
    const Point3 a0 = {0, 0, 0}, a1 = {1, 1, 0}, b0 = {-1, 1 + 3e-14, 0}, b1 = {1, -1 + 3e-14, 0};
    Point3 p, p2;
    double tA = 1, tB = 0, tA2 = 0, tB2 = 0;
    int kind = 9;
    ISECTSegmentSegment(&a0, &a1, &b0, &b1, &p, &tA, &tB, &p2, &tA2, &tB2, &kind);
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(tA, 0.0);
    EXPECT_NEAR(tB, 0.5, 1e-13);
    EXPECT_EQ(p.x, 0.0);
    EXPECT_EQ(p.y, 0.0);
}

// Doubling the shift to 6e-14 puts the crossing at tA = 3e-14. Together with the test above this
// holds the snap limit between 1.5e-14 and 3e-14.
TEST(SegmentSegmentSnap, ParametersBeyondTheSnapAreKept)
{
    const Point3 a0 = {0, 0, 0}, a1 = {1, 1, 0}, b0 = {-1, 1 + 6e-14, 0}, b1 = {1, -1 + 6e-14, 0};
    Point3 p, p2;
    double tA = 0, tB = 0, tA2 = 0, tB2 = 0;
    int kind = 0;
    ISECTSegmentSegment(&a0, &a1, &b0, &b1, &p, &tA, &tB, &p2, &tA2, &tB2, &kind);
    EXPECT_EQ(kind, 0);
    EXPECT_NEAR(tA, 3e-14, 1e-15);
    EXPECT_GT(tA, 0.0);
}

struct PointOnSegmentCase {
    const char* name;
    Point3 p;
    int ccw, type;
};

class PointOnSegment : public ::testing::TestWithParam<PointOnSegmentCase> {};

TEST_P(PointOnSegment, Table)
{
    // With the segment on the x axis, the sign of y gives the side and x the place along the line.
    const Point3 a = {0, 0, 0}, b = {2, 0, 0};
    const PointOnSegmentCase& c = GetParam();
    int ccw = 77, type = 77;
    EXPECT_EQ(ISECTPointOnSegment2D(&a, &b, &c.p, &ccw, &type), KRT_OK);
    EXPECT_EQ(ccw, c.ccw);
    EXPECT_EQ(type, c.type);
}

// Type 0 is off the segment, 1 inside, 2 at the start, 3 at the end. ccw is 0 only for points on
// the segment: a collinear point outside still gets a sign, -1 behind the start and 1 beyond the
// end.
INSTANTIATE_TEST_SUITE_P(
    Positions, PointOnSegment,
    ::testing::Values(PointOnSegmentCase{"left", {1, 1, 0}, 1, 0}, PointOnSegmentCase{"right", {1, -1, 0}, -1, 0},
                      PointOnSegmentCase{"behindStart", {-1, 0, 0}, -1, 0},
                      PointOnSegmentCase{"beyondEnd", {3, 0, 0}, 1, 0}, PointOnSegmentCase{"atStart", {0, 0, 5}, 0, 2},
                      PointOnSegmentCase{"atEnd", {2, 0, 0}, 0, 3}, PointOnSegmentCase{"inside", {0.5, 0, 0}, 0, 1}),
    [](const ::testing::TestParamInfo<PointOnSegmentCase>& info) { return std::string(info.param.name); });

// Equal ends give no direction to judge a side by, so the type is -1 even for a point that
// coincides with them. Callers must look at type before ccw, which keeps its old value.
TEST(PointOnSegmentDegenerate, ReportsTypeMinusOneAndLeavesCcw)
{
    const Point3 a = {1, 1, 0}, p = {1, 1, 0};
    int ccw = 77, type = 0;
    ISECTPointOnSegment2D(&a, &a, &p, &ccw, &type);
    EXPECT_EQ(type, -1);
    EXPECT_EQ(ccw, 77);
}

// The four numbers passed are the types of a0 and a1 on B, then of b0 and b1 on A, coded as in
// ISECTPointOnSegment2D. a1 and b0 are the same point, so it counts once; the second slot repeats
// the point, but with both parameters 0.
TEST(CollinearOverlap, OneSharedPointFillsBothSlots)
{
    const Point3 a0 = {0, 0, 0}, a1 = {1, 0, 0}, b0 = {1, 0, 0}, b1 = {2, 0, 0};
    Point3 p, p2;
    double tA, tB, tA2 = 5, tB2 = 5;
    int n = 0;
    // a0 off B, a1 at B's start, b0 at A's end (dropped), b1 off A.
    ISECTCollinearOverlap(&a0, &a1, &b0, &b1, 0, 2, 3, 0, &p, &tA, &tB, &p2, &tA2, &tB2, &n);
    EXPECT_EQ(n, 1);
    EXPECT_EQ(p.x, 1.0);
    EXPECT_EQ(p2.x, 1.0);
    EXPECT_EQ(tA, 1.0);
    EXPECT_EQ(tB, 0.0);
    EXPECT_EQ(tA2, 0.0);
    EXPECT_EQ(tB2, 0.0);
}

// All four types are 0, so only the count is written; n starts at 5 to prove that it is.
TEST(CollinearOverlap, NoSharedPointWritesNothing)
{
    const Point3 a0 = {0, 0, 0}, a1 = {1, 0, 0}, b0 = {2, 0, 0}, b1 = {3, 0, 0};
    Point3 p = kUnsetPoint, p2 = kUnsetPoint;
    double tA = kUnset, tB = kUnset, tA2 = kUnset, tB2 = kUnset;
    int n = 5;
    ISECTCollinearOverlap(&a0, &a1, &b0, &b1, 0, 0, 0, 0, &p, &tA, &tB, &p2, &tA2, &tB2, &n);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(p.x, kUnset);
    EXPECT_EQ(tA, kUnset);
}

struct LineLineCase {
    const char* name;
    Point3 a0, a1, b0, b1;
    int kind;
    double x, y, tA, tB;
};

class LineLine : public ::testing::TestWithParam<LineLineCase> {};

TEST_P(LineLine, Table)
{
    const LineLineCase& c = GetParam();
    Point3 p = {kUnset, kUnset, kUnset};
    double tA = kUnset, tB = kUnset;
    int kind = 42;
    EXPECT_EQ(ISECTLineLine2D(&c.a0, &c.a1, &c.b0, &c.b1, &p, &tA, &tB, &kind), KRT_OK);
    EXPECT_EQ(kind, c.kind);
    EXPECT_DOUBLE_EQ(p.x, c.x);
    EXPECT_DOUBLE_EQ(p.y, c.y);
    EXPECT_EQ(p.z, kUnset); // never written
    EXPECT_DOUBLE_EQ(tA, c.tA);
    EXPECT_DOUBLE_EQ(tB, c.tB);
}

// Parallel lines give -1 here, while ISECTSegmentSegment reports 2 for the same points, so the two
// sets of kinds are not interchangeable. A crossing at an end counts as inside: crossAtStart has
// tA = 0 and kind 0.
INSTANTIATE_TEST_SUITE_P(
    Kinds, LineLine,
    ::testing::Values(LineLineCase{"cross", {0, 0, 0}, {2, 2, 0}, {0, 2, 0}, {2, 0, 0}, 0, 1, 1, 0.5, 0.5},
                      LineLineCase{"outside", {0, 0, 0}, {1, 0, 0}, {2, -1, 0}, {2, 1, 0}, 1, 2, 0, 2, 0.5},
                      LineLineCase{"parallel", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, -1, U, U, U, U},
                      LineLineCase{"crossAtStart", {0, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, 0, 0, 0, 0, 0.5}),
    [](const ::testing::TestParamInfo<LineLineCase>& info) { return std::string(info.param.name); });

} // namespace
