// Builders, copies and the IGES-style constructions: what they build, what
// they refuse, and that clamping leaves the geometry as it was.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <vector>

#include "tests/platform/nlib/nlib_fixture.h"

using namespace nlib_test;

namespace {

// Each test builds curves or surfaces on its own OwnedStack, then checks the returned status, the
// stored knots and control points, and, where shape matters, points evaluated on the result. Sizes
// follow one convention throughout: n and m are highest indices, not counts, and a valid curve of
// degree p has m = n + p + 1. The clamping tests feed the same spline data to the IGES routine and
// to a plain builder, then measure the gap between the two results. The refusal tests look at the
// output record, and mostly also at the block count of the stack, which a failed call must leave
// as they were.
std::vector<double> knotsOf(const NlibCurve* c) { return {c->knots->U, c->knots->U + c->knots->m + 1}; }

// Largest distance between two curves at n + 1 parameters spread over [a, b].
double largestGap(const NlibCurve* c1, const NlibCurve* c2, double a, double b, int n = 200)
{
    double gap = 0.0;
    for (int i = 0; i <= n; ++i) {
        const double t = a + (b - a) * i / n;
        // Sampling gives a lower bound on the true gap, and both ends of the range are among the
        // samples.
        gap = std::max(gap, dist(at(c1, t), at(c2, t)));
    }
    return gap;
}

TEST(NlibBuild, BuildersCopyTheirInput)
{
    OwnedStack stack;
    // These are homogeneous points, with coordinates already multiplied by the weight: {2, 2, 0,
    // 2} stands for the point (1, 1, 0) with weight 2.
    std::vector<NlibHPoint> Pw = {{0, 0, 0, 1}, {2, 2, 0, 2}, {2, 0, 0, 1}};
    std::vector<double> U = {0, 0, 0, 1, 1, 1};
    NlibCurve curve{};
    ASSERT_EQ(U_makcu2(&curve, Pw.data(), 2, 2, U.data(), 5, stack), NLIB_OK);
    // The caller's arrays are overwritten after the build, so a curve that had kept pointers to
    // them would now show 9 and 7 below.
    Pw[1] = {9, 9, 9, 9};
    U[3] = 7.0;
    EXPECT_EQ(curve.polygon->Pw[1].x, 2.0);
    EXPECT_EQ(curve.polygon->Pw[1].w, 2.0);
    EXPECT_EQ(knotsOf(&curve), (std::vector<double>{0, 0, 0, 1, 1, 1}));

    // Weighted coordinates and weights in four arrays give the same curve.
    const double wx[] = {0, 2, 2}, wy[] = {0, 2, 0}, wz[] = {0, 0, 0}, w[] = {1, 2, 1};
    const double knots[] = {0, 0, 0, 1, 1, 1};
    NlibCurve fromArrays{};
    ASSERT_EQ(U_makcu3(&fromArrays, wx, wy, wz, w, 2, 2, knots, 5, stack), NLIB_OK);
    // Exactly zero is asked for, not a tolerance: both builders must store the same numbers, so
    // evaluation rounds the same way.
    EXPECT_EQ(largestGap(&curve, &fromArrays, 0.0, 1.0), 0.0);
    // The rational middle point: (0.25 * 0 + 0.5 * 2 + 0.25 * 2) / (0.25 + 1 + 0.25) = 1, y = 1 / 1.5.
    EXPECT_NEAR(at(&curve, 0.5).x, 1.0, 1e-15);
    EXPECT_NEAR(at(&curve, 0.5).y, 2.0 / 3.0, 1e-15);
}

TEST(NlibBuild, BuildersRefuseMismatchedSizesAndLeaveTheRecord)
{
    OwnedStack stack;
    const NlibHPoint Pw[] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {2, 0, 0, 1}};
    // Seven knots are supplied so that the call with m = 6 still describes a real array; n = 2 and
    // p = 2 need m = 5.
    const double U[] = {0, 0, 0, 1, 1, 1, 1};
    NlibCurve curve{};
    EXPECT_EQ(U_makcu2(&curve, Pw, 2, 2, U, 6, stack), NLIB_FAILED); // one knot too many
    // Here m = 3 does equal n + p + 1 = 2 + 0 + 1, so only the degree can cause the refusal. The
    // next call likewise has m = 2 = -1 + 2 + 1 and fails on n alone.
    EXPECT_EQ(U_makcu2(&curve, Pw, 2, 0, U, 3, stack), NLIB_FAILED); // degree 0
    EXPECT_EQ(U_makcu2(&curve, Pw, -1, 2, U, 2, stack), NLIB_FAILED);
    EXPECT_EQ(U_makcu2(&curve, nullptr, 2, 2, U, 5, stack), NLIB_FAILED);
    EXPECT_EQ(curve.polygon, nullptr);
    EXPECT_EQ(stack.Blocks(), 0);
}

TEST(NlibBuild, CopiesAreDeepAndOnTheGivenStack)
{
    OwnedStack first;
    OwnedStack second;
    NlibCurve* curve = makeArc(first, {1, 2, 3}, 2.0, 0.0, 1, 90.0);
    NlibCurve copy{};
    ASSERT_EQ(U_curcop(curve, &copy, second), NLIB_OK);
    EXPECT_GT(second.Blocks(), 0);
    EXPECT_NE(copy.polygon->Pw, curve->polygon->Pw);
    // Only the source is changed. The copy is then compared with a fresh arc made from the same
    // arguments, which stands for the source before the change.
    curve->polygon->Pw[1].x += 5.0;
    EXPECT_EQ(largestGap(&copy, makeArc(first, {1, 2, 3}, 2.0, 0.0, 1, 90.0), 0.0, 1.0), 0.0);

    // A value-initialised record has null polygon and knot pointers, so there is nothing to copy
    // and the target must stay null too.
    NlibCurve empty{};
    NlibCurve untouched{};
    EXPECT_EQ(U_curcop(&empty, &untouched, second), NLIB_FAILED);
    EXPECT_EQ(untouched.polygon, nullptr);

    // The sizes are highest indices, so this net has 2 rows of 3 points.
    NlibHPoint** net = S_getc2d(1, 2, first);
    for (int i = 0; i <= 1; ++i)
        for (int j = 0; j <= 2; ++j) net[i][j] = {double(i), double(j), double(i * j), 1.0};
    const double U[] = {0, 0, 1, 1}, V[] = {0, 0, 0, 1, 1, 1};
    NlibSurface surface{};
    ASSERT_EQ(U_maksu2(&surface, net, 1, 2, 1, 2, U, V, 3, 5, first), NLIB_OK);
    NlibSurface surfaceCopy{};
    ASSERT_EQ(U_surcop(&surface, &surfaceCopy, second), NLIB_OK);
    // net[1][2].z was set to 1 * 2 = 2, the value the copy must still hold after the source
    // becomes 40.
    surface.net->rows[1][2].z = 40.0;
    EXPECT_EQ(surfaceCopy.net->rows[1][2].z, 2.0);
    EXPECT_EQ(surfaceCopy.p, 1);
    EXPECT_EQ(surfaceCopy.q, 2);
    EXPECT_EQ(surfaceCopy.V->m, 5);
}

TEST(NlibBuild, PlanarCurveLosesItsHeight)
{
    OwnedStack stack;
    // The heights 4 and -3 average to 0.5 at the middle, so a z of 0 there can't come from the
    // original curve. The y of 1 shows that the other coordinates are kept.
    NlibCurve* curve = makePolyline(stack, {{0, 0, 4}, {1, 2, -3}});
    U_cur3t2(curve);
    EXPECT_EQ(at(curve, 0.5).z, 0.0);
    EXPECT_EQ(at(curve, 0.5).y, 1.0);
}

TEST(NlibBuild, CopiousDataIsAPolylineByChordLength)
{
    OwnedStack stack;
    // The chords are 5, 5 and 10 long, 20 in total, so the points fall at parameters 0, 0.25, 0.5
    // and 1. Degree 1 repeats each end knot twice.
    const NlibPoint points[] = {{0, 0, 0}, {3, 4, 0}, {3, 4, 5}, {3, 4, 15}};
    NlibCurve curve{};
    ASSERT_EQ(N_igs106(3, points, 6, &curve, stack), NLIB_OK);
    EXPECT_EQ(curve.degree, 1);
    EXPECT_EQ(knotsOf(&curve), (std::vector<double>{0, 0, 0.25, 0.5, 1, 1}));
    // 0.375 lies halfway between the knots 0.25 and 0.5, so z is halfway between 0 and 5.
    EXPECT_EQ(at(&curve, 0.375).z, 2.5);

    // A repeated point would repeat a knot: the parameters are then even.
    const NlibPoint repeated[] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    NlibCurve even{};
    ASSERT_EQ(N_igs106(3, repeated, 6, &even, stack), NLIB_OK);
    EXPECT_EQ(knotsOf(&even), (std::vector<double>{0, 0, 1.0 / 3, 2.0 / 3, 1, 1}));
    EXPECT_EQ(E_curdef(&even, L"test"), NLIB_OK);

    NlibCurve refused{};
    EXPECT_EQ(N_igs106(3, points, 2, &refused, stack), NLIB_FAILED);
    EXPECT_EQ(N_igs106(0, points, 6, &refused, stack), NLIB_FAILED);
    EXPECT_EQ(refused.polygon, nullptr);
}

TEST(NlibBuild, PointCurve)
{
    OwnedStack stack;
    NlibCurve curve{};
    ASSERT_EQ(N_curpoi({1, 2, 3}, 2, 2, &curve, stack), NLIB_OK);
    EXPECT_EQ(curve.degree, 2);
    ASSERT_EQ(curve.polygon->n, 2);
    for (int i = 0; i <= 2; ++i) {
        EXPECT_EQ(curve.polygon->Pw[i].x, 1.0);
        EXPECT_EQ(curve.polygon->Pw[i].y, 2.0);
        EXPECT_EQ(curve.polygon->Pw[i].z, 3.0);
        EXPECT_EQ(curve.polygon->Pw[i].w, 1.0);
    }
    EXPECT_EQ(knotsOf(&curve), (std::vector<double>{0, 0, 0, 1, 1, 1}));
    EXPECT_EQ(E_curdef(&curve, L"test"), NLIB_OK);
    // All control points coincide, so the start equals the end and the curve counts as closed.
    EXPECT_EQ(U_iscurc(&curve), 1);

    NlibCurve longer{};
    ASSERT_EQ(N_curpoi({0, 0, 0}, 4, 2, &longer, stack), NLIB_OK);
    // With n = 4 and p = 2 there are n - p = 2 inner knots, which split [0, 1] evenly into three
    // spans.
    EXPECT_EQ(knotsOf(&longer), (std::vector<double>{0, 0, 0, 1.0 / 3, 2.0 / 3, 1, 1, 1}));

    // The stack already holds the two curves above, so the refusals are checked against this count
    // and not against zero.
    const int blocks = stack.Blocks();
    NlibCurve refused{};
    EXPECT_EQ(N_curpoi({0, 0, 0}, 1, 2, &refused, stack), NLIB_FAILED); // fewer points than degree + 1
    EXPECT_EQ(N_curpoi({0, 0, 0}, -3, 2, &refused, stack), NLIB_FAILED);
    // The size sums n + 1 and n + p + 1 don't fit in an int here, so the call must be refused
    // before such a size is used.
    EXPECT_EQ(N_curpoi({0, 0, 0}, INT_MAX, 2, &refused, stack), NLIB_FAILED);
    EXPECT_EQ(N_curpoi({0, 0, 0}, 2, -2, &refused, stack), NLIB_FAILED);
    EXPECT_EQ(N_curpoi({std::numeric_limits<double>::quiet_NaN(), 0, 0}, 2, 2, &refused, stack), NLIB_FAILED);
    EXPECT_EQ(stack.Blocks(), blocks);
    EXPECT_EQ(refused.polygon, nullptr);
}

// ---- Entity 126 ----

struct Spline {
    int p;
    // Must hold points.size() + p + 1 knots.
    std::vector<double> T;
    // One weight per point. The points below are plain coordinates, not multiplied by their
    // weights.
    std::vector<double> weights;
    std::vector<NlibPoint> points;
};

// A closed periodic cubic: uniform knots, the last three control points repeat the first three.
Spline periodicCubic()
{
    Spline s{3, {}, {}, {{0, 0, 0}, {4, -1, 1}, {6, 3, 0}, {3, 6, -1}, {-1, 4, 2}}};
    // The braced list copies the three points before the insertion starts, so it is unaffected if
    // the vector reallocates as it grows.
    s.points.insert(s.points.end(), {s.points[0], s.points[1], s.points[2]});
    // The last three weights repeat the first three as well; with different weights the curve
    // would not close even though the points repeat.
    s.weights = {1, 2, 0.5, 1, 1.5, 1, 2, 0.5};
    // Eight points of degree 3 need 12 knots, here -2 to 9.
    for (int i = 0; i < static_cast<int>(s.points.size()) + s.p + 1; ++i) s.T.push_back(i - 2.0);
    return s;
}

// The same data built as it stands (unclamped), to evaluate as the reference.
NlibCurve* asItStands(NlibStack* stack, const Spline& s) { return makeCurve(stack, s.p, s.T, s.points, s.weights); }

// The knot count is not passed on, so s.T must have the length that the points and degree imply.
int16_t build126(NlibStack* stack, const Spline& s, double a, double b, NlibCurve* out)
{
    const double range[] = {a, b};
    return N_igs126(static_cast<int>(s.points.size()) - 1, static_cast<int16_t>(s.p), s.T.data(), s.weights.data(),
                    s.points.data(), range, out, stack);
}

TEST(NlibIges126, PeriodicCurveIsClampedToItsRangeUnchanged)
{
    OwnedStack stack;
    const Spline s = periodicCubic();
    const int K = static_cast<int>(s.T.size());
    // The domain runs from T[p] to T[K - p - 1], here T[3] = 1 to T[8] = 6. Outside it fewer than
    // p + 1 basis functions are present.
    const double a = s.T[s.p], b = s.T[K - s.p - 1];
    NlibCurve clamped{};
    ASSERT_EQ(build126(stack, s, a, b, &clamped), NLIB_OK);
    EXPECT_EQ(E_curdef(&clamped, L"test"), NLIB_OK);
    const std::vector<double> U = knotsOf(&clamped);
    for (int i = 0; i <= s.p; ++i) {
        EXPECT_EQ(U[i], a);
        EXPECT_EQ(U[U.size() - 1 - i], b);
    }
    // The knot vector has m + 1 entries, so n = m - p - 1 becomes size - p - 2.
    EXPECT_EQ(clamped.polygon->n, static_cast<int>(U.size()) - s.p - 2);
    EXPECT_LT(largestGap(&clamped, asItStands(stack, s), a, b), 1e-12);
    // Clamped ends: the curve starts at its first control point, and being periodic it closes.
    const NlibHPoint& first = clamped.polygon->Pw[0];
    EXPECT_LT(dist(at(&clamped, a), {first.x / first.w, first.y / first.w, first.z / first.w}), 1e-12);
    EXPECT_EQ(U_iscurc(&clamped), 1);
}

TEST(NlibIges126, SubRangeAndClampedInput)
{
    OwnedStack stack;
    const Spline s = periodicCubic();
    NlibCurve part{};
    // Both ends fall inside knot spans, between 1 and 2 and between 3 and 4, so the new end knots
    // match none of the given ones.
    ASSERT_EQ(build126(stack, s, 1.3, 3.6, &part), NLIB_OK);
    EXPECT_EQ(knotsOf(&part).front(), 1.3);
    EXPECT_EQ(knotsOf(&part).back(), 3.6);
    EXPECT_LT(largestGap(&part, asItStands(stack, s), 1.3, 3.6), 1e-12);

    // Host-style clamped data (end knots repeated p + 1 times) comes back as it was given.
    const Spline clampedData{2, {0, 0, 0, 0.4, 1, 1, 1}, {1, 1, 1, 1}, {{0, 0, 0}, {1, 2, 0}, {3, 2, 1}, {4, 0, 0}}};
    NlibCurve same{};
    ASSERT_EQ(build126(stack, clampedData, 0.0, 1.0, &same), NLIB_OK);
    EXPECT_EQ(knotsOf(&same), clampedData.T);
    ASSERT_EQ(same.polygon->n, 3);
    // The weights are all 1, so the stored homogeneous x can be compared directly with the plain
    // x.
    for (int i = 0; i <= 3; ++i) EXPECT_EQ(same.polygon->Pw[i].x, clampedData.points[i].x);
}

TEST(NlibIges126, RefusesBadData)
{
    OwnedStack stack;
    const Spline good = periodicCubic();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        Spline s;
        double a, b;
    };
    Spline zeroWeight = good, nanPoint = good, decreasing = good, tooFew = good;
    zeroWeight.weights[3] = 0.0;
    nanPoint.points[2].y = nan;
    // T[4] becomes 4 while T[5] is still 3, so the sequence drops there.
    decreasing.T[4] = decreasing.T[6];
    tooFew.points.resize(3);
    tooFew.weights.resize(3);
    // Three points with 7 knots still satisfy 3 + 3 + 1, so the sizes agree and the curve is short
    // only of the 4 points a cubic needs.
    tooFew.T.resize(7);
    // The good knots give the domain [1, 6]. The first two ranges, 0 to 6 and 1 to 7, each
    // overstep it by one knot at one end, while the cases with bad data keep a plausible range.
    const Case cases[] = {
        {"range before the domain", good, good.T[2], good.T[8]},
        {"range past the domain", good, good.T[3], good.T[9]},
        {"empty range", good, 2.0, 2.0},
        {"reversed range", good, 3.0, 2.0},
        {"NaN range", good, nan, 2.0},
        {"zero weight", zeroWeight, 1.0, 4.0},
        {"NaN point", nanPoint, 1.0, 4.0},
        {"decreasing knots", decreasing, 1.0, 2.0},
        {"fewer points than degree + 1", tooFew, 1.0, 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NlibCurve curve{};
        EXPECT_EQ(build126(stack, c.s, c.a, c.b, &curve), NLIB_FAILED);
        EXPECT_EQ(curve.polygon, nullptr);
    }
    // Checked once after all the cases, so a block left behind by any one of the refusals would
    // show up here.
    EXPECT_EQ(stack.Blocks(), 0);
}

// ---- Entity 128 ----

TEST(NlibIges128, SurfaceIsClampedInBothDirectionsUnchanged)
{
    OwnedStack stack;
    const int hu = 5, hv = 3, p = 3, q = 2;
    std::vector<double> S, T = {0, 0, 0, 0.3, 1, 1, 1};
    // The loop gives hu + p + 2 = 10 knots, 0 to 4.5, with no repeats at the ends. T is already
    // clamped for hv = 3 and q = 2.
    for (int i = 0; i <= hu + p + 1; ++i) S.push_back(i * 0.5); // unclamped in u
    double** weights = S_getr2d(hu, hv, stack);
    NlibPoint** points = S_getp2d(hu, hv, stack);
    NlibHPoint** net = S_getc2d(hu, hv, stack);
    for (int i = 0; i <= hu; ++i) {
        for (int j = 0; j <= hv; ++j) {
            weights[i][j] = 1.0 + 0.25 * ((i + 2 * j) % 3);
            points[i][j] = {double(i), double(j), std::sin(i + 0.7 * j)};
            // The reference surface takes points and weights joined in one net, while N_igs128
            // takes them as separate arrays.
            net[i][j] = weighted(points[i][j], weights[i][j]);
        }
    }
    // The u domain runs from S[3] = 1.5 to S[6] = 3, and v uses its full range.
    const double urange[] = {S[p], S[hu + 1]}, vrange[] = {0.0, 1.0};
    NlibSurface clamped{};
    ASSERT_EQ(N_igs128(hu, hv, p, q, S.data(), T.data(), weights, points, urange, vrange, &clamped, stack), NLIB_OK);
    EXPECT_EQ(E_surdef(&clamped, L"test"), NLIB_OK);
    for (int i = 0; i <= p; ++i) {
        EXPECT_EQ(clamped.U->U[i], urange[0]);
        EXPECT_EQ(clamped.U->U[clamped.U->m - i], urange[1]);
    }
    NlibSurface original{};
    ASSERT_EQ(U_maksu2(&original, net, hu, hv, p, q, S.data(), T.data(), hu + p + 1, hv + q + 1, stack), NLIB_OK);
    double gap = 0.0;
    for (int i = 0; i <= 20; ++i) {
        for (int j = 0; j <= 20; ++j) {
            // The grid has 21 by 21 parameter pairs and includes the borders, where the clamped
            // knots take effect.
            const double u = urange[0] + (urange[1] - urange[0]) * i / 20.0, v = j / 20.0;
            NlibPoint a{}, b{};
            ASSERT_EQ(N_surevn(&clamped, u, v, 1, 2, &a), NLIB_OK);
            ASSERT_EQ(N_surevn(&original, u, v, 1, 2, &b), NLIB_OK);
            gap = std::max(gap, dist(a, b));
        }
    }
    EXPECT_LT(gap, 1e-12);

    // Starts at S[2] = 1, one knot before the u domain begins at 1.5. Everything else matches the
    // accepted call, so the range alone causes the refusal.
    const double badRange[] = {S[p - 1], S[hu + 1]};
    NlibSurface refused{};
    EXPECT_EQ(N_igs128(hu, hv, p, q, S.data(), T.data(), weights, points, badRange, vrange, &refused, stack),
              NLIB_FAILED);
    EXPECT_EQ(refused.net, nullptr);
}

} // namespace
