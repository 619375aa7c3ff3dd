// Curves of the geometry library: NURBS storage and styles, superfluous knots,
// closed and periodic tests, and the NURBS forms of lines, arcs and polylines.

#include <gtest/gtest.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "platform/opennurbs/opennurbs.h"
#include "tests/platform/opennurbs/host_curve_fixture.h"

using host_test::hostCurve;

namespace {

double pointGap(const ON_3dPoint& a, const ON_3dPoint& b) { return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z); }

// The smallest curve of an order has as many control points as the order: 4 and 4 is made, order 4
// with 3 points is not. Dimension 0 and order 1 are refused too.
TEST(NurbsCurve, CreateRefusesWhatCannotBeACurve)
{
    struct Case {
        int dimension, order, count;
        bool made;
    } cases[] = {{3, 4, 4, true}, {2, 2, 2, true}, {0, 4, 4, false}, {3, 1, 4, false}, {3, 4, 3, false}};
    for (const Case& c : cases) {
        ON_NurbsCurve curve;
        EXPECT_EQ(curve.Create(c.dimension, true, c.order, c.count), c.made) << c.dimension << c.order << c.count;
        // Order 4 with 4 points has 4 + 4 - 2 = 6 knots. After a refusal the curve must be empty:
        // no knots, and a null first control point.
        EXPECT_EQ(curve.KnotCount(), c.made ? c.order + c.count - 2 : 0);
        EXPECT_EQ(curve.CV(0) != nullptr, c.made);
    }
}

TEST(NurbsCurve, StylesReadAndWriteWeightedPoints)
{
    ON_NurbsCurve rational(3, true, 3, 3);
    const double in[4] = {1.0, 2.0, 3.0, 0.5};
    // The input is the point (1, 2, 3) with weight 0.5, so the stored values are (0.5, 1, 1.5,
    // 0.5).
    ASSERT_TRUE(rational.SetCV(1, ON::euclidean_rational, in));
    // Stored homogeneous: the weighted coordinates, then the weight.
    const double* stored = rational.CV(1);
    EXPECT_DOUBLE_EQ(stored[0], 0.5);
    EXPECT_DOUBLE_EQ(stored[2], 1.5);
    EXPECT_DOUBLE_EQ(stored[3], 0.5);
    double out[4] = {0, 0, 0, 0};
    // Reading in the same style divides by the weight again, so y comes back as 1 / 0.5 = 2.
    ASSERT_TRUE(rational.GetCV(1, ON::euclidean_rational, out));
    EXPECT_DOUBLE_EQ(out[1], 2.0);
    EXPECT_DOUBLE_EQ(out[3], 0.5);
    double euclid[3] = {0, 0, 0};
    // The not_rational style writes the coordinates without the weight, so three doubles are
    // enough for a rational curve in space.
    ASSERT_TRUE(rational.GetCV(1, ON::not_rational, euclid));
    EXPECT_DOUBLE_EQ(euclid[2], 3.0);
    // A point written without weight on a rational curve gets weight 1.
    ASSERT_TRUE(rational.SetCV(0, ON::not_rational, in));
    EXPECT_DOUBLE_EQ(rational.CV(0)[3], 1.0);

    ON_NurbsCurve planar(2, false, 2, 2);
    // On a curve of dimension 2 the weight is the third value, where in holds 3.0. A curve without
    // weights cannot store that, so the call must fail instead of dropping it.
    EXPECT_FALSE(planar.SetCV(0, ON::euclidean_rational, in)) << "a weight other than 1 on a plain curve";
    const double unit[3] = {4.0, 5.0, 1.0};
    ASSERT_TRUE(planar.SetCV(0, ON::euclidean_rational, unit));
    double planarOut[3] = {0, 0, 0};
    ASSERT_TRUE(planar.GetCV(0, ON::euclidean_rational, planarOut));
    EXPECT_DOUBLE_EQ(planarOut[1], 5.0);
    EXPECT_DOUBLE_EQ(planarOut[2], 1.0) << "the weight follows the two coordinates";
    // The curve has control points 0 and 1, so index 2 is one past the end. Bad indices and an
    // unknown style are answered with false, a null pointer or 0.0.
    EXPECT_FALSE(planar.GetCV(2, ON::not_rational, planarOut));
    EXPECT_FALSE(planar.GetCV(0, ON::unknown_point_style, planarOut));
    EXPECT_EQ(planar.CV(-1), nullptr);
    EXPECT_EQ(planar.Knot(7), 0.0);
}

// The library's knot vector lacks the first and last knot of the textbook sequence;
// SuperfluousKnot supplies them. A clamped end repeats its end knot. An unclamped end continues by
// the last spacing: knots ending in 3, 4 give 5.
TEST(NurbsCurve, SuperfluousKnotsRepeatClampedEndsAndExtendOthers)
{
    struct Case {
        int order, count;
        std::vector<double> knots;
        double start, end;
    } cases[] = {
        {2, 4, {0, 1, 2, 3}, 0.0, 3.0},                   // degree 1: every end is clamped
        {4, 4, {0, 0, 0, 1, 1, 1}, 0.0, 1.0},             // cubic Bezier
        {4, 7, {-2, -1, 0, 1, 2, 3, 4, 5, 6}, -3.0, 7.0}, // uniform, unclamped
        {3, 4, {0, 0, 1, 3, 4}, 0.0, 5.0},                // clamped start, unclamped end
    };
    for (const Case& c : cases) {
        // The answer depends on the knots alone, so the points can all be the same; their number
        // must still fit the knots.
        std::vector<ON_3dPoint> points(c.count);
        const ON_NurbsCurve curve = hostCurve(3, c.order, points, c.knots);
        EXPECT_DOUBLE_EQ(curve.SuperfluousKnot(0), c.start) << "order " << c.order;
        EXPECT_DOUBLE_EQ(curve.SuperfluousKnot(1), c.end) << "order " << c.order;
    }
}

// The point at t by the basis functions (Cox-de Boor), over the full knot sequence U: the textbook sum, to hold the
// evaluation's span search and blending against.
ON_3dPoint basisPoint(int order, const std::vector<ON_3dPoint>& points, const std::vector<double>& U, double t)
{
    // U has order + count entries, so the domain runs from U[p] to U[n]. For order 3 with 6 points
    // that is U[2] to U[6] out of 9 entries.
    const int p = order - 1, n = static_cast<int>(points.size());
    // Parameters outside the domain are taken at its nearer end, as is expected of PointAt.
    t = std::min(std::max(t, U[p]), U[n]);
    // The span of t: the last non-empty [U[k], U[k + 1]) with U[k] <= t, within the domain.
    int k = p;
    // Going on to the last match steps over empty spans: with U = {-1, 0, 1, 2, 2, 3, 4, 5, 6}, p
    // = 2 and t = 2, k becomes 4 and not 3. Since j stays below n, the end of the domain falls
    // into the last non-empty span.
    for (int j = p; j < n; ++j)
        if (U[j] < U[j + 1] && U[j] <= t) k = j;
    std::vector<double> N(U.size(), 0.0);
    // At degree 0 a single basis function is 1, the one of the span holding t.
    N[k] = 1.0;
    // Each round raises the degree by one in place. This works because i ascends: N[i + 1] still
    // has its value from the round before when N[i] is computed. After the last round N[0] to N[n
    // - 1] are the finished functions.
    for (int d = 1; d <= p; ++d) {
        for (int i = 0; i + d + 1 < static_cast<int>(U.size()); ++i) {
            // Repeated knots make the denominator 0; such a term counts as 0 by convention, and
            // the test avoids dividing 0 by 0.
            const double left = U[i + d] > U[i] ? (t - U[i]) / (U[i + d] - U[i]) * N[i] : 0.0;
            const double right = U[i + d + 1] > U[i + 1] ? (U[i + d + 1] - t) / (U[i + d + 1] - U[i + 1]) * N[i + 1] : 0.0;
            N[i] = left + right;
        }
    }
    ON_3dPoint sum(0, 0, 0);
    // The sum uses no weights, so it is a reference for non-rational curves alone.
    for (int i = 0; i < n; ++i) sum = ON_3dPoint(sum.x + N[i] * points[i].x, sum.y + N[i] * points[i].y, sum.z + N[i] * points[i].z);
    return sum;
}

TEST(NurbsCurve, PointAtFindsTheSpanOfEveryParameter)
{
    // Repeated interior knots, clamped and unclamped ends; parameters at every knot, between them and outside the
    // domain (taken at its ends).
    struct Case {
        const char* name;
        int order;
        std::vector<double> knots; // host knots
    } cases[] = {
        {"cubic, triple interior knot", 4, {0, 0, 0, 1, 1, 1, 2, 3, 3, 3}},
        {"quadratic, unclamped, double knot", 3, {0, 1, 2, 2, 3, 4, 5}},
        {"degree 1", 2, {0, 0.5, 2, 2.5, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Solves knots = order + count - 2 for the count: 10 knots at order 4 take 8 points.
        const int count = static_cast<int>(c.knots.size()) - c.order + 2;
        std::vector<ON_3dPoint> points;
        // Uneven y and z values keep the points off a common line, so that blending the wrong
        // control points shows up in the result; i = 3 gives (3, 1, 1).
        for (int i = 0; i < count; ++i) points.emplace_back(i, (i * 7) % 5, (i * 3) % 4);
        const ON_NurbsCurve curve = hostCurve(3, c.order, points, c.knots);
        // The reference works on the full sequence, so the two knots the library leaves out are
        // added at the ends. This relies on SuperfluousKnot, which has its own test above.
        std::vector<double> U{curve.SuperfluousKnot(0)};
        U.insert(U.end(), c.knots.begin(), c.knots.end());
        U.push_back(curve.SuperfluousKnot(1));
        // -1 and 99 lie outside the domain of all three curves. The loop adds the knots themselves
        // and a quarter to either side, which covers both sides of a repeated knot.
        std::vector<double> ts{-1.0, 99.0};
        for (double knot : c.knots) ts.insert(ts.end(), {knot, knot + 0.25, knot - 0.25});
        for (double t : ts) {
            const ON_3dPoint got = curve.PointAt(t), want = basisPoint(c.order, points, U, t);
            EXPECT_LT(pointGap(got, want), 1e-12) << "t " << t;
        }
    }
}

TEST(NurbsCurve, PointAtOnALongCurveCostsNoPassOverItsKnots)
{
    // A traced outline of a large picture: a polyline of 200000 points, drawn point by point. Each evaluation
    // that copied or scanned the knots would take the whole run to minutes; found by halving, well under a second.
    const int count = 200000;
    std::vector<ON_3dPoint> points;
    std::vector<double> knots;
    for (int i = 0; i < count; ++i) {
        points.emplace_back(i, i % 2, 0);
        // At order 2 there are as many knots as points, and knot i is the parameter of point i.
        knots.push_back(i);
    }
    const ON_NurbsCurve curve = hostCurve(3, 2, points, knots);
    // The thread's processor time, which a busy machine does not stretch (0.4 s sanitized).
    const auto cpuSeconds = [] {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
    };
    const double start = cpuSeconds();
    double worst = 0.0;
    for (int i = 0; i + 1 < count; ++i) {
        // Halfway between neighbouring points, whose y values are 0 and 1, the curve must be at (i
        // + 0.5, 0.5, 0). Checking the place as well keeps a fast but wrong evaluation from
        // passing.
        const ON_3dPoint p = curve.PointAt(i + 0.5);
        worst = std::max(worst, pointGap(p, ON_3dPoint(i + 0.5, 0.5, 0)));
    }
    const double seconds = cpuSeconds() - start;
    EXPECT_LT(worst, 1e-12);
    EXPECT_LT(seconds, 10.0) << "each evaluation passes over the curve's knots";
}

TEST(NurbsCurve, ClosedAndPeriodic)
{
    const std::vector<ON_3dPoint> square = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}};
    const ON_NurbsCurve closedSquare = hostCurve(3, 2, square, {0, 1, 2, 3, 4});
    EXPECT_TRUE(closedSquare.IsClosed());
    EXPECT_FALSE(closedSquare.IsPeriodic());

    // The same square without its repeated last point: it stops at (0, 1, 0), so its ends differ.
    const ON_NurbsCurve openSquare = hostCurve(3, 2, {square.begin(), square.end() - 1}, {0, 1, 2, 3});
    EXPECT_FALSE(openSquare.IsClosed());

    const ON_NurbsCurve backAndForth = hostCurve(3, 2, {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}}, {0, 1, 2});
    EXPECT_FALSE(backAndForth.IsClosed()) << "a segment run back encloses nothing";

    // A uniform cubic whose last three control points repeat the first three closes smoothly.
    std::vector<ON_3dPoint> ring = {{2, 0, 0}, {0, 2, 0}, {-2, 0, 0}, {0, -2, 0}};
    // Gives 7 points, which at order 4 need the 9 knots below. Passing an element of the vector to
    // its own push_back is allowed, even when the vector has to grow.
    for (int i = 0; i < 3; ++i) ring.push_back(ring[i]);
    const ON_NurbsCurve periodic = hostCurve(3, 4, ring, {-2, -1, 0, 1, 2, 3, 4, 5, 6});
    EXPECT_TRUE(periodic.IsPeriodic());
    EXPECT_TRUE(periodic.IsClosed());
    // The domain is 0 to 4. At its start the curve is (P0 + 4 P1 + P2) / 6 = (0, 4/3, 0), and at
    // its end the same blend of P4, P5 and P6, which repeat those points.
    EXPECT_LT(pointGap(periodic.PointAtStart(), periodic.PointAtEnd()), 1e-12);

    ON_NurbsCurve uneven = periodic;
    // The last knot moves from 6 to 6.5. It lies outside the domain, which ends at 4, but
    // periodicity covers the spacing of the outer knots too.
    uneven.SetKnot(8, 6.5);
    EXPECT_FALSE(uneven.IsPeriodic()) << "the spacing past the end no longer repeats the start";
    ON_NurbsCurve moved = periodic;
    const double off[3] = {3.0, 3.0, 0.0};
    // Control point 6 must equal control point 2 for the curve to be periodic. It also takes part
    // in the end point, so moving it opens the curve as well.
    moved.SetCV(6, ON::not_rational, off);
    EXPECT_FALSE(moved.IsPeriodic());
    EXPECT_FALSE(moved.IsClosed());
}

TEST(NurbsCurve, CubicBezierMidpointIsDeCasteljaus)
{
    const std::vector<ON_3dPoint> p = {{0, 0, 0}, {1, 3, 0}, {3, 3, 1}, {4, 0, 2}};
    const ON_NurbsCurve bezier = hostCurve(3, 4, p, {0, 0, 0, 1, 1, 1});
    const ON_3dPoint mid = bezier.PointAt(0.5);
    // (P0 + 3 P1 + 3 P2 + P3) / 8
    EXPECT_DOUBLE_EQ(mid.x, (0 + 3 * 1 + 3 * 3 + 4) / 8.0);
    EXPECT_DOUBLE_EQ(mid.y, (0 + 9 + 9 + 0) / 8.0);
    EXPECT_DOUBLE_EQ(mid.z, (0 + 0 + 3 + 2) / 8.0);
}

// An arc is split into the fewest equal spans of at most 90 degrees: 200 degrees takes 3, and a
// thousandth of a degree over 90 already takes 2.
TEST(ArcCurve, NurbFormSpansAreAtMostAQuarterTurn)
{
    struct Case {
        double degrees;
        int spans;
    } cases[] = {{90.0, 1}, {45.0, 1}, {90.0 + 1e-3, 2}, {180.0, 2}, {200.0, 3}, {360.0, 4}};
    for (const Case& c : cases) {
        const ON_ArcCurve arc(ON_3dPoint(1.0, -2.0, 3.0), 2.5, c.degrees * std::numbers::pi / 180.0);
        ON_NurbsCurve nurbs;
        ASSERT_EQ(arc.GetNurbForm(nurbs), 1) << c.degrees;
        EXPECT_EQ(nurbs.Order(), 3);
        EXPECT_TRUE(nurbs.IsRational());
        // The first span has 3 control points and each further one adds 2, as neighbours share an
        // end: a full circle has 9 points and 3 + 9 - 2 = 10 knots.
        EXPECT_EQ(nurbs.CVCount(), 2 * c.spans + 1) << c.degrees;
        EXPECT_EQ(nurbs.KnotCount(), 2 * c.spans + 2);
        // Half the angle of one span, in radians. For 200 degrees it is 200 / 3 / 2 = 33.3
        // degrees, and its cosine is the weight of the span's middle control point.
        const double half = c.degrees * std::numbers::pi / 180.0 / c.spans / 2.0;
        double cv[4];
        nurbs.GetCV(1, ON::euclidean_rational, cv);
        EXPECT_NEAR(cv[3], std::cos(half), 1e-15) << "middle weight";
        // Every point of the form lies on the circle.
        const double t1 = nurbs.Knot(nurbs.KnotCount() - 1);
        for (int k = 0; k <= 400; ++k) {
            const ON_3dPoint q = nurbs.PointAt(t1 * k / 400.0);
            ASSERT_NEAR(std::hypot(q.x - 1.0, q.y + 2.0), 2.5, 1e-12) << c.degrees << " at " << k;
            ASSERT_DOUBLE_EQ(q.z, 3.0);
        }
        const ON_3dPoint end = nurbs.PointAtEnd();
        const double a = c.degrees * std::numbers::pi / 180.0;
        EXPECT_NEAR(end.x, 1.0 + 2.5 * std::cos(a), 1e-12);
        EXPECT_NEAR(end.y, -2.0 + 2.5 * std::sin(a), 1e-12);
        EXPECT_EQ(arc.IsClosed(), c.degrees == 360.0);
        EXPECT_EQ(nurbs.IsClosed(), c.degrees == 360.0);
    }
}

TEST(ArcCurve, ArcsInTiltedPlanesAndRefusals)
{
    const double r = std::sqrt(0.5);
    const ON_ArcCurve tilted(ON_3dPoint(0, 0, 0), ON_3dPoint(r, 0, r), ON_3dPoint(0, 1, 0), 1.0, std::numbers::pi / 2.0);
    ON_NurbsCurve nurbs;
    ASSERT_EQ(tilted.GetNurbForm(nurbs), 1);
    // The parameter is the angle in radians. Halfway through the quarter the point is (x axis + y
    // axis) times r, which is (r * r, r, r * r) = (0.5, r, 0.5).
    const ON_3dPoint mid = nurbs.PointAt(std::numbers::pi / 4.0);
    EXPECT_NEAR(mid.x, 0.5, 1e-12);
    EXPECT_NEAR(mid.y, r, 1e-12);
    EXPECT_NEAR(mid.z, 0.5, 1e-12);

    // In turn: radius 0, angle 0, an angle of 7.0, which is more than a full turn of about 6.283,
    // and a radius that is not a number.
    const ON_ArcCurve refused[] = {ON_ArcCurve(ON_3dPoint(), 0.0, 1.0), ON_ArcCurve(ON_3dPoint(), 1.0, 0.0),
                                   ON_ArcCurve(ON_3dPoint(), 1.0, 7.0), ON_ArcCurve(ON_3dPoint(), NAN, 1.0)};
    for (const ON_ArcCurve& arc : refused) {
        // Order 2 serves as a marker, because the form of an arc would have order 3.
        ON_NurbsCurve untouched(3, false, 2, 2);
        EXPECT_EQ(arc.GetNurbForm(untouched), 0);
        EXPECT_EQ(untouched.Order(), 2) << "the form is left as it was";
    }
}

TEST(LineAndPolyline, DegreeOneForms)
{
    ON_LineCurve line(ON_3dPoint(1, 2, 3), ON_3dPoint(4, 6, 3));
    ON_NurbsCurve nurbs;
    ASSERT_EQ(line.GetNurbForm(nurbs), 1);
    EXPECT_EQ(nurbs.Degree(), 1);
    EXPECT_EQ(nurbs.CVCount(), 2);
    EXPECT_EQ(nurbs.Knot(0), 0.0);
    // The domain of a line is 0 to 1 whatever its length, which is 5 here.
    EXPECT_EQ(nurbs.Knot(1), 1.0);
    EXPECT_FALSE(line.IsClosed());
    EXPECT_NEAR(pointGap(line.PointAtEnd(), ON_3dPoint(4, 6, 3)), 0.0, 1e-15);

    ON_PolylineCurve triangle({{0, 0, 0}, {4, 0, 0}, {0, 3, 0}, {0, 0, 0}});
    // The dimension set on the polyline is carried over into its NURBS form.
    triangle.m_dim = 2;
    ASSERT_EQ(triangle.GetNurbForm(nurbs), 1);
    EXPECT_EQ(nurbs.Dimension(), 2);
    EXPECT_EQ(nurbs.CVCount(), 4);
    // Without parameters of its own the polyline is numbered 0, 1, 2, 3, one per point.
    EXPECT_EQ(nurbs.Knot(3), 3.0);
    EXPECT_TRUE(triangle.IsClosed());
    EXPECT_TRUE(nurbs.IsClosed());

    ON_PolylineCurve stretched = triangle;
    stretched.m_t = {0.0, 0.5, 2.0, 7.0};
    ASSERT_EQ(stretched.GetNurbForm(nurbs), 1);
    EXPECT_EQ(nurbs.Knot(2), 2.0) << "the parameters are the knots";
    // Three parameters are left for four points, and such a mismatch must be refused.
    stretched.m_t.pop_back();
    EXPECT_EQ(stretched.GetNurbForm(nurbs), 0) << "a parameter missing";
    EXPECT_EQ(ON_PolylineCurve({{1, 1, 1}}).GetNurbForm(nurbs), 0) << "one point is no polyline";
    // Start and end coincide, but with three points the path just runs back over itself, so it
    // does not count as closed.
    EXPECT_FALSE(ON_PolylineCurve({{0, 0, 0}, {1, 0, 0}, {0, 0, 0}}).IsClosed());
}

TEST(PolyCurve, SegmentsOwnedCountedAndCopied)
{
    auto chain = std::make_unique<ON_PolyCurve>();
    EXPECT_FALSE(chain->Append(nullptr));
    EXPECT_FALSE(chain->IsClosed());
    chain->Append(new ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(2, 0, 0)));
    // The half circle about (1, 0) starts at (2, 0), where the line ends, and returns to (0, 0),
    // where the line began. The poly-curve owns both segments.
    chain->Append(new ON_ArcCurve(ON_3dPoint(1, 0, 0), 1.0, std::numbers::pi));
    EXPECT_EQ(chain->Count(), 2);
    EXPECT_EQ(chain->SegmentCurve(2), nullptr);
    EXPECT_EQ(chain->SegmentCurve(-1), nullptr);
    // The degree is the higher one of the two segments: 1 for the line, 2 for the arc.
    EXPECT_EQ(chain->Degree(), 2);
    EXPECT_EQ(chain->Dimension(), 3);
    ON_NurbsCurve nurbs;
    EXPECT_EQ(chain->GetNurbForm(nurbs), 0);
    EXPECT_TRUE(chain->IsClosed()) << "a segment and a half circle back to its start";

    const ON_PolyCurve copy(*chain);
    EXPECT_NE(copy.SegmentCurve(0), chain->SegmentCurve(0));
    // The original and its segments are destroyed before the copy is read again. A copy that
    // shared the segments would now hold dangling pointers.
    chain.reset();
    EXPECT_EQ(copy.Count(), 2);
    EXPECT_NEAR(pointGap(copy.PointAtEnd(), ON_3dPoint(0, 0, 0)), 0.0, 1e-12);

    ON_PolyCurve there;
    there.Append(new ON_LineCurve(ON_3dPoint(0, 0, 0), ON_3dPoint(1, 0, 0)));
    there.Append(new ON_LineCurve(ON_3dPoint(1, 0, 0), ON_3dPoint(0, 0, 0)));
    EXPECT_FALSE(there.IsClosed()) << "there and back encloses nothing";
}

TEST(Casts, FollowTheClasses)
{
    // The order of this list is a contract: the curve table and the index comparisons in the loop
    // refer to these positions, so a new object belongs at the end, with an entry in the table.
    std::vector<std::unique_ptr<ON_Object>> objects;
    objects.emplace_back(new ON_NurbsCurve(3, false, 2, 2));
    objects.emplace_back(new ON_PolyCurve);
    objects.emplace_back(new ON_LineCurve);
    objects.emplace_back(new ON_Point(ON_3dPoint(1, 2, 3)));
    objects.emplace_back(new ON_NurbsSurface(3, false, 2, 2, 2, 2));
    objects.emplace_back(new ON_Brep);
    objects.emplace_back(new ON_Mesh);
    const bool curve[] = {true, true, true, false, false, false, false};
    for (size_t i = 0; i < objects.size(); ++i) {
        const ON_Object* o = objects[i].get();
        EXPECT_EQ(ON_Curve::Cast(o) != nullptr, curve[i]) << i;
        EXPECT_EQ(ON_NurbsCurve::Cast(o) != nullptr, i == 0) << i;
        EXPECT_EQ(ON_PolyCurve::Cast(o) != nullptr, i == 1) << i;
        EXPECT_EQ(ON_Point::Cast(o) != nullptr, i == 3) << i;
        // The NURBS surface at index 4 must answer to its base class as well as to its own.
        EXPECT_EQ(ON_Surface::Cast(o) != nullptr, i == 4) << i;
        EXPECT_EQ(ON_NurbsSurface::Cast(o) != nullptr, i == 4) << i;
        EXPECT_EQ(ON_Brep::Cast(o) != nullptr, i == 5) << i;
        EXPECT_EQ(ON_Mesh::Cast(o) != nullptr, i == 6) << i;
    }
    // The static_cast gives the null pointer a type, so that an overload of Cast can be chosen;
    // the result must be null again.
    EXPECT_EQ(ON_Curve::Cast(static_cast<ON_Object*>(nullptr)), nullptr);
    EXPECT_DOUBLE_EQ(ON_Point::Cast(objects[3].get())->point.z, 3.0);
}

} // namespace
