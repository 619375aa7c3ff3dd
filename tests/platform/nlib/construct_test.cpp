// Surfaces and curves built from curves, checked by the properties that define
// them, sampled densely: boundaries reproduce their curves, revolved points
// keep their distance from the axis, interpolants pass their points.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/platform/nlib/nlib_fixture.h"

using namespace nlib_test;

namespace {

// Uses EXPECT instead of ASSERT because ASSERT returns without a value and so cannot stand in a
// function that returns a point. A failed evaluation is reported with its parameters and the
// caller goes on; p starts zeroed so its coordinates are never indeterminate.
NlibPoint on(const NlibSurface* s, double u, double v)
{
    NlibPoint p{};
    EXPECT_EQ(N_surevn(s, u, v, 1, 2, &p), NLIB_OK) << u << ", " << v;
    return p;
}

// Length of the cross product of the axis direction with the vector from a to p, divided by the
// length of the axis. With a = (0,0,0), b = (0,0,2) and p = (3,4,5), the cross product is
// (-8,6,0), so 10 / 2 = 5. The points a and b must differ, or the division is 0 / 0.
double axisDistance(const NlibPoint& p, const NlibPoint& a, const NlibPoint& b)
{
    const NlibPoint d{b.x - a.x, b.y - a.y, b.z - a.z}, w{p.x - a.x, p.y - a.y, p.z - a.z};
    const NlibPoint c{d.y * w.z - d.z * w.y, d.z * w.x - d.x * w.z, d.x * w.y - d.y * w.x};
    return std::hypot(c.x, c.y, c.z) / std::hypot(d.x, d.y, d.z);
}

// Signed length of the projection of p - a onto the axis, measured from a and negative behind it.
// For the axis (0,0,0) to (0,0,2) and p = (3,4,5) it is 10 / 2 = 5.
double axisPosition(const NlibPoint& p, const NlibPoint& a, const NlibPoint& b)
{
    const NlibPoint d{b.x - a.x, b.y - a.y, b.z - a.z};
    return ((p.x - a.x) * d.x + (p.y - a.y) * d.y + (p.z - a.z) * d.z) / std::hypot(d.x, d.y, d.z);
}

// A cubic over [2, 5] with an inner knot of multiplicity 2.
NlibCurve* wavyCubic(NlibStack* stack)
{
    // Ten knots and degree 3 require 10 - 3 - 1 = 6 control points. The domain does not start at 0
    // or have length 1, so code that assumes a unit domain fails on this curve.
    return makeCurve(stack, 3, {2, 2, 2, 2, 3, 3, 5, 5, 5, 5},
                     {{0, 0, 0}, {1, 2, 0.5}, {2, -1, 1}, {3, 1, 0}, {4, 3, -1}, {5, 0, 2}});
}

// The field m is the index of the last knot, not their number. For the wavy cubic m is 9, so the
// domain runs from U[3] = 2 to U[6] = 5.
double lo(const NlibCurve* c) { return c->knots->U[c->degree]; }
double hi(const NlibCurve* c) { return c->knots->U[c->knots->m - c->degree]; }
// The curve at the fraction s of its domain.
NlibPoint atFraction(const NlibCurve* c, double s) { return at(c, s >= 1.0 ? hi(c) : lo(c) + s * (hi(c) - lo(c))); }

} // namespace

TEST(NlibConstruct, RuledSurfaceReproducesBothCurvesAndRulesStraight)
{
    OwnedStack curves, surfaces;
    NlibCurve* first = wavyCubic(curves);
    // An arc of 150 degrees in three spans, paired with a cubic. The two differ in degree, knots
    // and weights, so the ruled surface has to bring them to a common form first.
    NlibCurve* second = makeArc(curves, {1, 1, 4}, 3.0, 10.0, 3, 50.0);
    NlibSurface* s = S_getsus(surfaces);
    ASSERT_EQ(N_igs118(first, second, s, curves, surfaces), NLIB_OK);
    double worst = 0.0;
    for (int i = 0; i <= 200; ++i) {
        const double u = i / 200.0;
        // Both curves are taken at the same fraction of their own domains, which fixes how the
        // rulings pair points: equal parameter, not equal arc length.
        const NlibPoint a = atFraction(first, u), b = atFraction(second, u);
        worst = std::max({worst, dist(on(s, u, 0.0), a), dist(on(s, u, 1.0), b)});
        // Lines between the curves are straight: rational rows make them so only in homogeneous space,
        // so the interior point is checked to lie on the chord.
        const NlibPoint m = on(s, u, 0.4);
        // The two partial distances add up to the chord only if m lies on the segment from a to b.
        // Where on the segment it lies is left open, since weights shift it.
        EXPECT_NEAR(dist(a, m) + dist(m, b), dist(a, b), 1e-9) << u;
    }
    EXPECT_LT(worst, 1e-9);
    EXPECT_EQ(N_igs118(first, nullptr, s, curves, surfaces), NLIB_FAILED);
}

TEST(NlibConstruct, RevolvedPointsKeepAxisDistanceAndSpansStayWithinQuarterTurn)
{
    OwnedStack stack;
    NlibCurve* g = wavyCubic(stack);
    // The axis misses the origin, is parallel to no coordinate axis and is not of unit length, so
    // a missing translation or normalisation shows up in the distances.
    const NlibPoint a{0.5, -1, 0.2}, b{1.5, 0.5, 2.0};
    // The field spans is the expected number of pieces of at most a quarter turn: 200 degrees
    // needs 3, and exactly 90 degrees must still give 1 in spite of rounding. One case has
    // negative angles.
    struct Case {
        double start, end;
        int spans;
    } cases[] = {{0.0, 2 * kPi, 4}, {0.3, 0.3 + 200.0 * kPi / 180.0, 3}, {-1.0, -0.5, 1}, {0.0, kPi / 2, 1}};
    for (const Case& c : cases) {
        NlibSurface* s = S_getsus(stack);
        ASSERT_EQ(N_igs120(a, b, g, c.start, c.end, s, stack), NLIB_OK);
        // Asserted, not just expected, because the knot count and the index range below hold only
        // for degree 2 in v.
        ASSERT_EQ(s->q, 2);
        // Three knots at each end and a double knot at each joint between spans: a full turn in 4
        // spans has 6 + 2 * 3 = 12 knots.
        EXPECT_EQ(s->V->m + 1, 6 + 2 * (c.spans - 1)) << c.end - c.start;
        // The v knots are the angles themselves, in radians. The range skips the repeated end
        // knots; a double inner knot gives a zero step, which passes.
        for (int k = 2; k < s->V->m - 2; ++k) EXPECT_LE(s->V->U[k + 1] - s->V->U[k], kPi / 2 + 1e-12);
        double worst = 0.0;
        for (int i = 0; i <= 60; ++i) {
            // The last sample takes the domain end itself, so rounding in the sum cannot step past
            // it. The angle below is handled the same way.
            const double t = i == 60 ? hi(g) : lo(g) + i * (hi(g) - lo(g)) / 60.0;
            const NlibPoint p = at(g, t);
            for (int j = 0; j <= 40; ++j) {
                const double v = j == 40 ? c.end : c.start + j * (c.end - c.start) / 40.0;
                const NlibPoint q = on(s, t, v);
                // A rotation about the axis changes neither the distance from it nor the position
                // along it. This pair does not see the angle itself, which is why the check at
                // angle zero follows the loop.
                worst = std::max({worst, std::fabs(axisDistance(q, a, b) - axisDistance(p, a, b)),
                                  std::fabs(axisPosition(q, a, b) - axisPosition(p, a, b))});
            }
        }
        EXPECT_LT(worst, 1e-9);
    }
    // The start angle turns the generatrix: a quarter turn from zero moves it off itself, zero keeps it.
    NlibSurface* s = S_getsus(stack);
    ASSERT_EQ(N_igs120(a, b, g, 0.0, kPi, s, stack), NLIB_OK);
    EXPECT_LT(dist(on(s, 2.5, 0.0), at(g, 2.5)), 1e-12);
    // The refused inputs are an axis of zero length, an empty sweep, and a sweep of 7 radians,
    // which is more than a full turn of about 6.283.
    EXPECT_EQ(N_igs120(a, a, g, 0.0, 1.0, s, stack), NLIB_FAILED);
    EXPECT_EQ(N_igs120(a, b, g, 1.0, 1.0, s, stack), NLIB_FAILED);
    EXPECT_EQ(N_igs120(a, b, g, 0.0, 7.0, s, stack), NLIB_FAILED);
}

TEST(NlibConstruct, TabulatedCylinderMovesTheDirectrixByTheGenerator)
{
    OwnedStack stack;
    for (NlibCurve* c : {wavyCubic(stack), makeArc(stack, {2, 0, 1}, 1.5, 30.0, 2, 80.0)}) {
        // The call takes the end point of the generator, not a vector. The translation is that
        // point minus the start of the directrix, so for the wavy cubic, which starts at the
        // origin, it is (7, -2, 3.5).
        const NlibPoint start = atFraction(c, 0.0), end{7.0, -2.0, 3.5};
        NlibSurface* s = S_getsus(stack);
        ASSERT_EQ(N_igs122(c, end.x, end.y, end.z, s, stack), NLIB_OK);
        for (int i = 0; i <= 100; ++i) {
            const double t = i == 100 ? hi(c) : lo(c) + i * (hi(c) - lo(c)) / 100.0;
            const NlibPoint p0 = on(s, t, 0.0), p1 = on(s, t, 1.0);
            EXPECT_LT(dist(p0, at(c, t)), 1e-9);
            EXPECT_LT(
                dist({p1.x - p0.x, p1.y - p0.y, p1.z - p0.z}, {end.x - start.x, end.y - start.y, end.z - start.z}),
                1e-9);
        }
    }
}

TEST(NlibConstruct, BilinearSurfaceHitsItsCornersAndBlendsBetween)
{
    OwnedStack stack;
    // The four corners are not in one plane, so the surface is truly twisted and a flat patch
    // cannot pass.
    const NlibPoint p00{0, 0, 0}, p10{4, 0, 1}, p01{0, 3, -1}, p11{5, 4, 2};
    NlibSurface* s = S_getsus(stack);
    ASSERT_EQ(N_cmsbil(p00, p10, p01, p11, s, stack), NLIB_OK);
    EXPECT_LT(dist(on(s, 0, 0), p00), 1e-15);
    EXPECT_LT(dist(on(s, 1, 0), p10), 1e-15);
    EXPECT_LT(dist(on(s, 0, 1), p01), 1e-15);
    EXPECT_LT(dist(on(s, 1, 1), p11), 1e-15);
    // Unequal parameters reveal swapped directions. Here x is 0.5 * 1 + 0.5 * 1.25 = 1.125; with u
    // and v exchanged it would be 2.125.
    const NlibPoint mid = on(s, 0.25, 0.5);
    EXPECT_NEAR(mid.x, 0.5 * (0.75 * 0 + 0.25 * 4) + 0.5 * (0.75 * 0 + 0.25 * 5), 1e-14);
    EXPECT_NEAR(mid.y, 0.5 * 0 + 0.5 * (0.75 * 3 + 0.25 * 4), 1e-14);
}

TEST(NlibConstruct, CoonsSurfaceReproducesFourBoundariesOfMixedDegrees)
{
    OwnedStack stack;
    // Corners (0,0,0) (4,0,0) (0,3,0) (4,3,0), each side bent out of the plane differently.
    NlibCurve* c0 = makeCurve(stack, 3, {0, 0, 0, 0, 0.4, 1, 1, 1, 1},
                              {{0, 0, 0}, {1, -0.5, 1}, {2, 0.3, -1}, {3, 0, 0.5}, {4, 0, 0}});
    NlibCurve* c1 = makePolyline(stack, {{0, 3, 0}, {1.5, 3.5, 1}, {3, 2.8, -0.5}, {4, 3, 0}});
    // This side has the domain [5, 8], while c0 runs over [0, 1]. The boundaries are therefore
    // compared by fraction of the domain, as the surface runs over the unit square.
    NlibCurve* d0 = makeCurve(stack, 2, {5, 5, 5, 6, 8, 8, 8}, {{0, 0, 0}, {-1, 1, 2}, {0.5, 2, -1}, {0, 3, 0}});
    NlibCurve* d1 = makePolyline(stack, {{4, 0, 0}, {4.5, 1.5, 0.7}, {4, 3, 0}});
    const NlibCurve* us[2] = {c0, c1};
    const NlibCurve* vs[2] = {d0, d1};
    NlibSurface* s = S_getsus(stack);
    ASSERT_EQ(N_ascblc(us, vs, s, stack), NLIB_OK);
    double worst = 0.0;
    for (int i = 0; i <= 300; ++i) {
        const double t = i / 300.0;
        worst = std::max({worst, dist(on(s, t, 0.0), atFraction(c0, t)), dist(on(s, t, 1.0), atFraction(c1, t)),
                          dist(on(s, 0.0, t), atFraction(d0, t)), dist(on(s, 1.0, t), atFraction(d1, t))});
    }
    EXPECT_LT(worst, 1e-9);

    // Corners that do not meet, and rational sides, are refused.
    NlibCurve* off = makePolyline(stack, {{4, 0, 0.1}, {4, 3, 0}});
    const NlibCurve* apart[2] = {d0, off};
    EXPECT_EQ(N_ascblc(us, apart, s, stack), NLIB_FAILED);
    NlibCurve* arc = makeArc(stack, {2, 0, 0}, 2.0, 180.0, 2, 90.0); // (0,0,0) to (4,0,0) through (2,-2,0)
    // The arc meets the corners exactly, so the refusal can only come from its weights.
    const NlibCurve* rational[2] = {arc, c1};
    EXPECT_EQ(N_ascblc(rational, vs, s, stack), NLIB_FAILED);
}

TEST(NlibConstruct, FitWithTangentsPassesItsPointsWithTheGivenEndDirections)
{
    OwnedStack stack;
    const std::vector<NlibPoint> points{{0, 0, 0}, {1, 2, 0}, {3, 2.5, 1}, {4, 0, 1}, {6, 1, -1}};
    const NlibPoint t0{0, 1, 0}, t1{1, 0, 1};
    for (int16_t p : {2, 3, 5}) {
        NlibCurve* c = S_getcus(stack);
        // The 4 is the index of the last point, not the number of points.
        ASSERT_EQ(N_fitgcd(points.data(), 4, p, t0, t1, 2, c, stack), NLIB_OK) << p;
        EXPECT_EQ(c->degree, p);
        // Five points and two end directions are seven conditions, hence control points 0 to 6.
        // That also bounds the degree: 5 fits, while the 7 tried below does not.
        EXPECT_EQ(c->polygon->n, 6);
        // Every point is met at its chord-length parameter.
        double total = 0.0, acc = 0.0;
        for (size_t i = 1; i < points.size(); ++i) total += dist(points[i - 1], points[i]);
        for (size_t i = 0; i < points.size(); ++i) {
            if (i > 0) acc += dist(points[i - 1], points[i]);
            EXPECT_LT(dist(at(c, i + 1 == points.size() ? 1.0 : acc / total), points[i]), 1e-9) << p << " " << i;
        }
        // The end directions, by the first and last control legs.
        const NlibHPoint* P = c->polygon->Pw;
        // The curve starts along its first control leg and ends along its last, so these legs show
        // the end directions. Only direction and sense are checked, not length.
        const NlibPoint l0{P[1].x - P[0].x, P[1].y - P[0].y, P[1].z - P[0].z};
        const NlibPoint l1{P[6].x - P[5].x, P[6].y - P[5].y, P[6].z - P[5].z};
        EXPECT_NEAR(l0.x, 0.0, 1e-12);
        EXPECT_NEAR(l0.z, 0.0, 1e-12);
        EXPECT_GT(l0.y, 0.0);
        EXPECT_NEAR(l1.x, l1.z, 1e-12);
        EXPECT_NEAR(l1.y, 0.0, 1e-12);
        EXPECT_GT(l1.x, 0.0);
    }
    NlibCurve* c = S_getcus(stack);
    const std::vector<NlibPoint> same{{1, 1, 1}, {1, 1, 1}};
    // Each row spoils one argument: too few points, degree too low, degree too high, zero start
    // direction, unknown option, coincident points with no chord length, and null points.
    struct Bad {
        const NlibPoint* pts;
        int n;
        int16_t p;
        NlibPoint t0;
        int option;
    } bad[] = {{points.data(), 0, 2, t0, 2}, {points.data(), 4, 1, t0, 2},
               {points.data(), 4, 7, t0, 2}, {points.data(), 4, 2, {0, 0, 0}, 2},
               {points.data(), 4, 2, t0, 3}, {same.data(), 1, 2, t0, 2},
               {nullptr, 4, 2, t0, 2}};
    for (const Bad& b : bad) EXPECT_EQ(N_fitgcd(b.pts, b.n, b.p, b.t0, t1, b.option, c, stack), NLIB_FAILED);
    // One curve serves all the refused calls, so this shows that none of them left a polygon
    // behind.
    EXPECT_EQ(c->polygon, nullptr);
}

TEST(NlibConstruct, CopiousDataBecomesAQuadraticThroughEveryDistinctPoint)
{
    OwnedStack stack;
    const std::vector<NlibPoint> points{{0, 0, 0}, {1, 1, 0}, {1, 1, 0}, {2, 0.5, 1}, {3, 2, 0}, {5, 2, 0}};
    NlibCurve* copious = S_getcus(stack);
    ASSERT_EQ(N_igs106(5, points.data(), 6, copious, stack), NLIB_OK);
    NlibCurve* c = S_getcus(stack);
    ASSERT_EQ(N_toocde(copious, 2, c, stack, stack), NLIB_OK);
    EXPECT_EQ(c->degree, 2);
    // Six points with one repeated leave five distinct ones, and the fit has one control point for
    // each.
    EXPECT_EQ(c->polygon->n, 4);
    // Each distinct point is met at its chord-length parameter among the distinct points.
    const std::vector<NlibPoint> distinct{points[0], points[1], points[3], points[4], points[5]};
    // Running chord lengths, divided by the total when used. A repeated point would add a zero
    // chord and give two data points the same parameter.
    std::vector<double> u{0.0};
    for (size_t i = 1; i < distinct.size(); ++i) u.push_back(u.back() + dist(distinct[i - 1], distinct[i]));
    for (size_t i = 0; i < distinct.size(); ++i)
        EXPECT_LT(dist(at(c, i + 1 == distinct.size() ? 1.0 : u[i] / u.back()), distinct[i]), 1e-9) << i;
    EXPECT_LT(dist(at(c, 0.0), points.front()), 1e-12);
    EXPECT_LT(dist(at(c, 1.0), points.back()), 1e-12);
    // Two points give the straight line, whatever degree is asked.
    NlibCurve* two = makePolyline(stack, {{0, 0, 0}, {2, 2, 2}});
    ASSERT_EQ(N_toocde(two, 2, c, stack, stack), NLIB_OK);
    // Two points cannot carry degree 2, so the requested degree is lowered instead of the call
    // being refused.
    EXPECT_EQ(c->degree, 1);
    EXPECT_LT(dist(at(c, 0.5), {1, 1, 1}), 1e-12);
    // Only degree-1 curves are copious data.
    EXPECT_EQ(N_toocde(makeCircle(stack, {0, 0, 0}, 1.0), 2, c, stack, stack), NLIB_FAILED);
}
