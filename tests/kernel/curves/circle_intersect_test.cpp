// Circle-circle, arc-arc, arc-first line and line-ellipse crossings.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "kernel/curves/arc_eval.h"
#include "kernel/curves/arc_line_intersect.h"
#include "kernel/curves/circle_intersect.h"
#include "kernel/curves/line_arc_intersect.h"
#include "kernel/curves/line_ellipse_intersect.h"
#include "kernel/foundation/status.h"
#include "tests/kernel/curves/curve_test_util.h"
#include "tests/kernel/kernel_test_support.h"

using namespace kestrova_test;

namespace {

// Checks where circles, arcs, segments and ellipses cross, along with the parameter of each
// crossing on both curves. Curves are given by centres and radii, by three points or by angle
// spans, and the results are collected in a Pairs preset to markers. The table tests compare the
// count first, because it decides which result slots hold anything to compare. Parameters are
// fractions of a segment, a span or a turn, though on the line through an ellipse they may leave
// 0..1. Separate tests cover the argument order, the angle tolerance and degenerate input.
const double kS3 = std::sqrt(3.0) / 2.0; // sin 60 degrees

// Result pairs preset to a marker, so that a slot the routine must not write can be checked.
struct Pairs {
    // No expected value in the tables is 9, so a leftover marker cannot pass for a result.
    Point3 p1{9, 9, 9}, p2{9, 9, 9};
    // u belongs to the curve passed first and w to the one passed second, whichever kinds they
    // are.
    double u1 = 9, w1 = 9, u2 = 9, w2 = 9;
    // -1 is no valid count, so a call that leaves it unset is caught.
    int count = -1, ends = -1;
};

void expectUnwritten(const Point3& p, double u, double w, const std::string& name)
{
    // Compared exactly, as an untouched slot still holds the very number it was given.
    EXPECT_EQ(p.x, 9) << name;
    EXPECT_EQ(u, 9) << name;
    EXPECT_EQ(w, 9) << name;
}

// A result pair as expected when it was written (z 0), else still holding the marker.
void expectResult(bool written, const Point3& p, double u, double w, const Point3& ep, double eu, double ew,
                  const std::string& name)
{
    if (!written) {
        expectUnwritten(p, u, w, name);
        // Return here, because the expected values of an unused slot are mere fillers.
        return;
    }
    expectPoint(p, ep.x, ep.y, 0, 1e-9);
    EXPECT_NEAR(u, eu, 1e-9) << name;
    EXPECT_NEAR(w, ew, 1e-9) << name;
}

struct CircleCase {
    const char* name;
    Point3 c1;
    double r1;
    Point3 c2;
    double r2;
    // 0 for no common point, 1 for touching, 2 for a secant and 3 when both are one circle, which
    // has no single points to report.
    int count;
    Point3 p1, p2; // expected points (as many as count says, for counts 1 and 2)
};

// Radii of 1 unless said; parameters are checked against the points' polar angles.
const CircleCase kCircleCases[] = {
    {"secant, upper point first", {0, 0, 0}, 1, {1, 0, 0}, 1, 2, {0.5, kS3, 0}, {0.5, -kS3, 0}},
    {"secant, second centre inside the first",
     {0, 0, 0},
     2,
     {1.5, 0, 0},
     1,
     2,
     {1.75, std::sqrt(0.9375), 0},
     {1.75, -std::sqrt(0.9375), 0}},
    {"secant, first centre inside the second",
     {1.5, 0, 0},
     1,
     {0, 0, 0},
     2,
     2,
     {1.75, std::sqrt(0.9375), 0},
     {1.75, -std::sqrt(0.9375), 0}},
    {"touching from outside", {0, 0, 0}, 1, {2, 0, 0}, 1, 1, {1, 0, 0}, {}},
    {"second touches the first from inside", {0, 0, 0}, 2, {1, 0, 0}, 1, 1, {2, 0, 0}, {}},
    {"first touches the second from inside", {0, 0, 0}, 1, {1, 0, 0}, 2, 1, {-1, 0, 0}, {}},
    {"apart", {0, 0, 0}, 1, {5, 0, 0}, 1, 0, {}, {}},
    {"nested without touching", {0, 0, 0}, 3, {0.5, 0, 0}, 1, 0, {}, {}},
    {"concentric, different radii", {1, 1, 0}, 1, {1, 1, 0}, 2, 0, {}, {}},
    {"one circle", {1, 1, 0}, 2, {1, 1, 0}, 2, 3, {}, {}},
};

// Polar angle of p about c as a fraction of a turn, counter-clockwise from +x. For (0.5, -kS3)
// about the origin atan2 gives -60 degrees, which becomes 300 and then 5/6.
double turnOf(const Point3& p, const Point3& c)
{
    double a = std::atan2(p.y - c.y, p.x - c.x);
    if (a < 0) a += 2 * kPi;
    return a / (2 * kPi);
}

TEST(CircleIntersect, CircleCircleRadiiTable)
{
    for (const CircleCase& c : kCircleCases) {
        // The radii go in as arguments, so the records serve for their centres and their own
        // radius and angles stay 0.
        const Arc a1 = recordAt(c.c1, 0, 0, 0, 0), a2 = recordAt(c.c2, 0, 0, 0, 0);
        Pairs r;
        ASSERT_EQ(ISECTCircleCircleRadii(&a1, c.r1, &a2, c.r2, &r.p1, &r.u1, &r.w1, &r.p2, &r.u2, &r.w2, &r.count),
                  KRT_OK)
            << c.name;
        // Stop on a wrong count, since it chooses the slots checked next.
        ASSERT_EQ(r.count, c.count) << c.name;
        if (c.count == 1 || c.count == 2) {
            expectPoint(r.p1, c.p1.x, c.p1.y, 0);
            // The expected parameter comes from the table's point, not from r.p1, so a wrong point
            // cannot vouch for its own parameter.
            EXPECT_NEAR(r.u1, turnOf(c.p1, c.c1), 1e-12) << c.name;
            EXPECT_NEAR(r.w1, turnOf(c.p1, c.c2), 1e-12) << c.name;
        }
        if (c.count == 2) {
            expectPoint(r.p2, c.p2.x, c.p2.y, 0);
            EXPECT_NEAR(r.u2, turnOf(c.p2, c.c1), 1e-12) << c.name;
            EXPECT_NEAR(r.w2, turnOf(c.p2, c.c2), 1e-12) << c.name;
            // Two crossings come in order of growing angle on the first circle: in the first row
            // 60 degrees, 1/6, before 300 degrees, 5/6.
            EXPECT_LT(r.u1, r.u2) << c.name;
        } else {
            expectUnwritten(r.p2, r.u2, r.w2, c.name);
        }
        // One and the same circle counts as 3 but writes no pair here, unlike the arc routine,
        // which reports the ends of the shared stretch.
        if (c.count == 0 || c.count == 3) expectUnwritten(r.p1, r.u1, r.w1, c.name);
    }
}

// Two arcs, each through three points, and the pairs expected where they meet. When both lie on
// one circle the count is 3, and ends says how many pairs hold ends of the shared stretch.
struct ArcCase {
    const char* name;
    Point3 a0, a1, a2; // first arc
    Point3 b0, b1, b2; // second arc
    int count, ends;   // ends only for count 3
    Point3 p1;
    // Fractions of each arc's own sweep from its first point. In the first row (0.5, kS3) is 60 of
    // 180 degrees along the first arc, so 1/3, and 120 of 180 along the second, so 2/3. Running
    // the second arc the other way makes that 60 of 180, again 1/3.
    double u1, w1;
    Point3 p2;
    double u2, w2;
};

// A crossing has to lie on both spans. In the fourth row (0.5, kS3) is at 60 degrees on the first
// arc, inside 0 to 90, but at 120 on the second, so it is not counted. In the third row the first
// span, from 300 to 60, is 120 degrees long and has a crossing at each end: the one at 300 comes
// first with 0.0, then the one at 60 with 1.0.
const ArcCase kArcCases[] = {
    {"upper halves cross once",
     polar(0, 0, 1, 0),
     polar(0, 0, 1, 90),
     polar(0, 0, 1, 180),
     polar(1, 0, 1, 0),
     polar(1, 0, 1, 90),
     polar(1, 0, 1, 180),
     1,
     0,
     {0.5, kS3, 0},
     1.0 / 3,
     2.0 / 3,
     {},
     0,
     0},
    {"clockwise second arc runs from its first point",
     polar(0, 0, 1, 0),
     polar(0, 0, 1, 90),
     polar(0, 0, 1, 180),
     polar(1, 0, 1, 180),
     polar(1, 0, 1, 90),
     polar(1, 0, 1, 0),
     1,
     0,
     {0.5, kS3, 0},
     1.0 / 3,
     1.0 / 3,
     {},
     0,
     0},
    {"span wrapping through 0 meets the other at both its ends",
     polar(0, 0, 1, 300),
     polar(0, 0, 1, 0),
     polar(0, 0, 1, 60),
     polar(1, 0, 1, 90),
     polar(1, 0, 1, 180),
     polar(1, 0, 1, 270),
     2,
     0,
     {0.5, -kS3, 0},
     0.0,
     5.0 / 6,
     {0.5, kS3, 0},
     1.0,
     1.0 / 6},
    {"circle crossings off both spans",
     polar(0, 0, 1, 0),
     polar(0, 0, 1, 45),
     polar(0, 0, 1, 90),
     polar(1, 0, 1, 0),
     polar(1, 0, 1, 45),
     polar(1, 0, 1, 90),
     0,
     0,
     {},
     0,
     0,
     {},
     0,
     0},
    {"tangent arcs",
     polar(0, 0, 1, -90),
     polar(0, 0, 1, 0),
     polar(0, 0, 1, 90),
     polar(2, 0, 1, 90),
     polar(2, 0, 1, 180),
     polar(2, 0, 1, 270),
     1,
     0,
     {1, 0, 0},
     0.5,
     0.5,
     {},
     0,
     0},
    {"one circle, overlapping spans", polar(0, 0, 1, 0), polar(0, 0, 1, 45), polar(0, 0, 1, 90), polar(0, 0, 1, 45),
     polar(0, 0, 1, 90), polar(0, 0, 1, 135), 3, 2, polar(0, 0, 1, 45), 0.5, 0.0, polar(0, 0, 1, 90), 1.0, 0.5},
    {"one circle, second span inside the first", polar(0, 0, 1, 0), polar(0, 0, 1, 90), polar(0, 0, 1, 180),
     polar(0, 0, 1, 45), polar(0, 0, 1, 60), polar(0, 0, 1, 90), 3, 2, polar(0, 0, 1, 45), 0.25, 0.0,
     polar(0, 0, 1, 90), 0.5, 1.0},
    // The touching point is found as the second arc's start and again as the first arc's end.
    {"one circle, touching end to end", polar(0, 0, 1, 0), polar(0, 0, 1, 45), polar(0, 0, 1, 90), polar(0, 0, 1, 90),
     polar(0, 0, 1, 135), polar(0, 0, 1, 180), 3, 2, polar(0, 0, 1, 90), 1.0, 0.0, polar(0, 0, 1, 90), 1.0, 0.0},
    {"one circle, apart",
     polar(0, 0, 1, 0),
     polar(0, 0, 1, 45),
     polar(0, 0, 1, 90),
     polar(0, 0, 1, 180),
     polar(0, 0, 1, 225),
     polar(0, 0, 1, 270),
     3,
     0,
     {},
     0,
     0,
     {},
     0,
     0},
};

TEST(CircleIntersect, ArcArcTable)
{
    for (const ArcCase& c : kArcCases) {
        Pairs r;
        ASSERT_EQ(ISECTArcArc(&c.a0, &c.a1, &c.a2, &c.b0, &c.b1, &c.b2, &r.p1, &r.u1, &r.w1, &r.p2, &r.u2, &r.w2,
                              &r.count, &r.ends),
                  KRT_OK)
            << c.name;
        ASSERT_EQ(r.count, c.count) << c.name;
        // For count 3 the number of pairs comes from ends: arcs lying apart on one circle give
        // count 3 with ends 0, so both slots must keep the marker.
        const int written = c.count == 3 ? c.ends : c.count;
        if (c.count == 3) {
            EXPECT_EQ(r.ends, c.ends) << c.name;
        }
        expectResult(written >= 1, r.p1, r.u1, r.w1, c.p1, c.u1, c.w1, c.name);
        expectResult(written >= 2, r.p2, r.u2, r.w2, c.p2, c.u2, c.w2, c.name);
    }
}

TEST(CircleIntersect, ArcBuilderFailureEndsWithCountZero)
{
    const Point3 a{0, 0, 0}, b{1, 0, 0}, c{2, 0, 0};
    const Point3 q0 = polar(0, 0, 1, 0), q1 = polar(0, 0, 1, 90), q2 = polar(0, 0, 1, 180);
    Pairs r;
    EXPECT_EQ(ISECTArcArc(&a, &b, &c, &q0, &q1, &q2, &r.p1, &r.u1, &r.w1, &r.p2, &r.u2, &r.w2, &r.count, nullptr),
              KRT_ERR_COLLINEAR);
    // The count must go from -1 to 0 in spite of the error, so a caller looking at the count alone
    // finds no crossings.
    EXPECT_EQ(r.count, 0);
    // This time the collinear triple stands for the second circle and the first one is sound.
    EXPECT_EQ(ISECTCircleCircle(&q0, &q1, &q2, &a, &b, &c, &r.p1, &r.u1, &r.w1, &r.p2, &r.u2, &r.w2, &r.count),
              KRT_ERR_COLLINEAR);
    EXPECT_EQ(r.count, 0);
    expectUnwritten(r.p1, r.u1, r.w1, "collinear");
}

TEST(CircleIntersect, CircleParametersFromEachCirclesStart)
{
    // Circle 1 starts at the top of the unit circle, circle 2 at the right of its own.
    const Point3 a0 = polar(0, 0, 1, 90), a1 = polar(0, 0, 1, 180), a2 = polar(0, 0, 1, 270);
    const Point3 b0 = polar(1, 0, 1, 0), b1 = polar(1, 0, 1, 90), b2 = polar(1, 0, 1, 180);
    Pairs r;
    ASSERT_EQ(ISECTCircleCircle(&a0, &a1, &a2, &b0, &b1, &b2, &r.p1, &r.u1, &r.w1, &r.p2, &r.u2, &r.w2, &r.count),
              KRT_OK);
    ASSERT_EQ(r.count, 2);
    expectPoint(r.p1, 0.5, kS3, 0, 1e-12);
    EXPECT_NEAR(r.u1, 11.0 / 12, 1e-12); // 60 degrees is 330 degrees on from 90
    // About (1, 0) the two points lie at 120 and 240 degrees, and this circle starts at 0, hence
    // 1/3 and 2/3.
    EXPECT_NEAR(r.w1, 1.0 / 3, 1e-12);
    expectPoint(r.p2, 0.5, -kS3, 0, 1e-12);
    // 300 degrees is 210 on from 90, so 7/12. The pairs keep the order of the plain angles, 60
    // before 300, although the first has the larger parameter when measured from this circle's
    // start.
    EXPECT_NEAR(r.u2, 7.0 / 12, 1e-12);
    EXPECT_NEAR(r.w2, 2.0 / 3, 1e-12);

    // One circle: both ends of the shared stretch are written and measured alike.
    ASSERT_EQ(ISECTCircleCircle(&a0, &a1, &a2, &a1, &a2, &a0, &r.p1, &r.u1, &r.w1, &r.p2, &r.u2, &r.w2, &r.count),
              KRT_OK);
    ASSERT_EQ(r.count, 3);
    // The parameters are held to one turn, with a little room above 1 for rounding.
    for (double u : {r.u1, r.u2, r.w1, r.w2}) {
        EXPECT_GE(u, 0.0);
        EXPECT_LT(u, 1.0 + 1e-14);
    }
    Point3 back{};
    // A full turn from the top, so feeding u2 back must give p2 again. That works only if u2 was
    // measured from a0 at 90 degrees.
    const Arc fromTop = recordAt({0, 0, 0}, 1, kPi / 2, kPi / 2 + 2 * kPi, 0);
    ASSERT_EQ(ARCPointAtParam(&fromTop, 1, fromTop.startAngle, fromTop.endAngle, 0, r.u2, &back), KRT_OK);
    expectPoint(back, r.p2.x, r.p2.y, 0, 1e-9);
}

TEST(CircleIntersect, SegmentAgainstArcSpansTable)
{
    struct Case {
        const char* name;
        Point3 a0, a1;
        // The span runs counter-clockwise from start to end and passes through 0 when end is the
        // smaller: from 270 to 90 degrees is half a turn, with angle 0 in its middle at 0.5.
        double start, end;
        // 1 keeps the same span and turns the arc parameter u into 1 - u, so the middle stays at
        // 0.5.
        int cw;
        int count;
        Point3 p1;
        // t1 is the fraction along the segment and u1 the one along the span. The segment ending
        // at (0, -1) has t1 1.0, so its end counts; 270 degrees is 90 of the 135 degrees from 180
        // to 315, which is 2/3.
        double t1, u1;
    } cases[] = {
        {"span wrapping through 0 holds angle 0",
         {0, 0, 0},
         {2, 0, 0},
         1.5 * kPi,
         0.5 * kPi,
         0,
         1,
         {1, 0, 0},
         0.5,
         0.5},
        {"span wrapping through 0 misses angle pi", {0, 0, 0}, {-2, 0, 0}, 1.5 * kPi, 0.5 * kPi, 0, 0, {}, 0, 0},
        {"crossing at the span's start snaps to 0", {0, 0, 0}, {0, 2, 0}, 0.5 * kPi, kPi, 0, 1, {0, 1, 0}, 0.5, 0.0},
        {"crossing at 2 pi is the start of a span from 0",
         {0, 0, 0},
         {2, 0, 0},
         0,
         0.5 * kPi,
         0,
         1,
         {1, 0, 0},
         0.5,
         0.0},
        {"clockwise span reverses the arc parameter",
         {0, 0, 0},
         {2, 0, 0},
         1.5 * kPi,
         0.5 * kPi,
         1,
         1,
         {1, 0, 0},
         0.5,
         0.5},
        {"segment ending on the arc", {0, 0, 0}, {0, -1, 0}, kPi, 1.75 * kPi, 0, 1, {0, -1, 0}, 1.0, 2.0 / 3},
        {"crossings off the span", {-2, -2, 0}, {2, 2, 0}, 0, 0.2 * kPi, 0, 0, {}, 0, 0},
    };
    // One record serves the whole table: the span goes in as arguments, so its own angles stay 0.
    const Arc arc = recordAt({0, 0, 0}, 1, 0, 0, 0);
    for (const Case& c : cases) {
        Pairs r;
        ASSERT_EQ(ISECTSegmentArcSpan(&c.a0, &c.a1, &arc, 1.0, c.start, c.end, c.cw, &r.p1, &r.u1, &r.w1, &r.p2, &r.u2,
                                      &r.w2, &r.count),
                  KRT_OK)
            << c.name;
        ASSERT_EQ(r.count, c.count) << c.name;
        if (c.count == 1) {
            expectPoint(r.p1, c.p1.x, c.p1.y, c.p1.z);
            EXPECT_NEAR(r.u1, c.t1, 1e-12) << c.name;
            EXPECT_NEAR(r.w1, c.u1, 1e-12) << c.name;
        }
    }
}

TEST(CircleIntersect, ArcLineTurnsTheParametersRound)
{
    const Point3 q0 = polar(0, 0, 1, 0), q1 = polar(0, 0, 1, 90), q2 = polar(0, 0, 1, 180);
    // At height 0.5 the line meets the upper half circle at x = -0.866 and 0.866, both inside the
    // segment.
    const Point3 a0{-2, 0.5, 0}, a1{2, 0.5, 0};
    Pairs line, arc;
    ASSERT_EQ(
        ISECTLineArc(&a0, &a1, &q0, &q1, &q2, &line.p1, &line.u1, &line.w1, &line.p2, &line.u2, &line.w2, &line.count),
        KRT_OK);
    ASSERT_EQ(ISECTArcLine(&q0, &q1, &q2, &a0, &a1, &arc.p1, &arc.u1, &arc.w1, &arc.p2, &arc.u2, &arc.w2, &arc.count),
              KRT_OK);
    ASSERT_EQ(line.count, 2);
    ASSERT_EQ(arc.count, 2);
    // Compared exactly: the arc-first call must hand back the same numbers with the two parameters
    // swapped, and the pairs still in their order along the segment.
    EXPECT_EQ(arc.u1, line.w1);
    EXPECT_EQ(arc.w1, line.u1);
    EXPECT_EQ(arc.u2, line.w2);
    EXPECT_EQ(arc.w2, line.u2);
    EXPECT_NEAR(arc.u1, 5.0 / 6, 1e-12); // (-0.866, 0.5) at 150 degrees comes first along the segment

    // One crossing on the segment: the first pair carries it, arc parameter first.
    const Point3 b0{0, 0.5, 0}, b1{2, 0.5, 0};
    Pairs one;
    ASSERT_EQ(ISECTArcLine(&q0, &q1, &q2, &b0, &b1, &one.p1, &one.u1, &one.w1, &one.p2, &one.u2, &one.w2, &one.count),
              KRT_OK);
    ASSERT_EQ(one.count, 1);
    // (0.866, 0.5) is 30 of 180 degrees along the arc and 0.866 of 2 along the segment. The
    // circle's other crossing at this height lies before b0.
    EXPECT_NEAR(one.u1, 1.0 / 6, 1e-12);
    EXPECT_NEAR(one.w1, kS3 / 2, 1e-12);
}

TEST(CircleIntersect, AngleInSpanWithTheAngleTolerance)
{
    struct Case {
        // The span runs counter-clockwise from a to b, and g is the angle to test. From 5 to 1 it
        // wraps through 0, so 0.5 is inside and 3 is not; 2 pi counts as 0. Past an end, 5e-10 is
        // still accepted and 2e-9 is not.
        double a, b, g;
        int in;
    } cases[] = {
        {5, 1, 0.5, 1},      {5, 1, 3, 0},         {0, 1, 2 * kPi, 1},         {1, 2, 2 + 5e-10, 1},
        {1, 2, 2 + 2e-9, 0}, {1, 2, 1 - 5e-10, 1}, {2 * kPi - 1e-10, 1, 0, 1},
    };
    for (const Case& c : cases) {
        int in = -1;
        ASSERT_EQ(ISECTAngleInSpanTol(c.a, c.b, c.g, &in), KRT_OK);
        EXPECT_EQ(in, c.in) << c.a << " " << c.b << " " << c.g;
    }
    // The fixed-tolerance test does not reach as far.
    int in = -1;
    ASSERT_EQ(ISECTAngleInSpan(1, 2, 2 + 5e-10, &in), KRT_OK);
    EXPECT_EQ(in, 0);
}

TEST(CircleIntersect, LineEllipseTable)
{
    struct Case {
        const char* name;
        Point3 a0, a1, centre;
        // The y radius comes before the x radius, in the table as in the call. phi turns the
        // ellipse, so a quarter turn lays the x radius along world y.
        double ry, rx, phi;
        int count;
        Point3 p1;
        // t counts along the line through a0 and a1 without being limited to the stretch between
        // them: going from (0, 5) to (0, 4), y = -1 is reached at 6. e is a fraction of a turn
        // from the ellipse's own x axis, so (0, -1) is at 0.75. In the rows with two crossings the
        // larger t comes first.
        double t1, e1;
        Point3 p2;
        double t2, e2;
    } cases[] = {
        {"secant along the major axis",
         {-3, 0, 0},
         {3, 0, 0},
         {0, 0, 0},
         1,
         2,
         0,
         2,
         {2, 0, 0},
         5.0 / 6,
         0.0,
         {-2, 0, 0},
         1.0 / 6,
         0.5},
        {"tangent at the top", {-3, 1, 0}, {3, 1, 0}, {0, 0, 0}, 1, 2, 0, 1, {0, 1, 0}, 0.5, 0.25, {}, 0, 0},
        {"missing", {-3, 2, 0}, {3, 2, 0}, {0, 0, 0}, 1, 2, 0, 0, {}, 0, 0, {}, 0, 0},
        {"line beyond the points",
         {0, 5, 0},
         {0, 4, 0},
         {0, 0, 0},
         1,
         2,
         0,
         2,
         {0, -1, 0},
         6.0,
         0.75,
         {0, 1, 0},
         4.0,
         0.25},
        {"rotated and moved",
         {10, 15, 0},
         {10, 16, 0},
         {10, 10, 0},
         1,
         2,
         kPi / 2,
         2,
         {10, 12, 0},
         -3.0,
         0.0,
         {10, 8, 0},
         -7.0,
         0.5},
    };
    for (const Case& c : cases) {
        Pairs r;
        ASSERT_EQ(ISECTLineEllipse(&c.a0, &c.a1, &c.centre, c.ry, c.rx, c.phi, &r.p1, &r.u1, &r.w1, &r.p2, &r.u2, &r.w2,
                                   &r.count),
                  KRT_OK)
            << c.name;
        ASSERT_EQ(r.count, c.count) << c.name;
        expectResult(c.count >= 1, r.p1, r.u1, r.w1, c.p1, c.t1, c.e1, c.name);
        expectResult(c.count == 2, r.p2, r.u2, r.w2, c.p2, c.t2, c.e2, c.name);
    }
}

TEST(CircleIntersect, LineEllipseRefusesDegenerateInput)
{
    const Point3 a{1, 0, 0}, b{3, 0, 0}, centre{0, 0, 0};
    Pairs r;
    // Equal ends give the line no direction.
    EXPECT_EQ(ISECTLineEllipse(&a, &a, &centre, 1, 2, 0, &r.p1, &r.u1, &r.w1, &r.p2, &r.u2, &r.w2, &r.count),
              KRT_ERR_DEGENERATE);
    EXPECT_EQ(r.count, 0);
    // The line from a to b would pass through (2, 0) on an ellipse of x radius 2, so the zero y
    // radius alone is the reason to refuse.
    EXPECT_EQ(ISECTLineEllipse(&a, &b, &centre, 0, 2, 0, &r.p1, &r.u1, &r.w1, &r.p2, &r.u2, &r.w2, &r.count),
              KRT_ERR_DEGENERATE);
    EXPECT_EQ(r.count, 0);
    expectUnwritten(r.p1, r.u1, r.w1, "degenerate");
}

} // namespace
