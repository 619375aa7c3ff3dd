// Queries, evaluation at the domain's edges, boxes, scaling, the closed tests
// and the well-formedness checks.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/platform/nlib/nlib_fixture.h"

using namespace nlib_test;

namespace {

// Small shapes with known geometry are built on a test stack, and query results are compared with
// values worked out by hand: exactly where stored numbers come back, within a small tolerance
// where a point is evaluated. Refused calls follow good ones on the same output variable, which
// shows whether a failure overwrites it. The check tests go around the builders or damage a
// finished surface in place; a check answers with a status, and E_report then returns the text of
// the latest failure.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// A bilinear-by-quadratic patch over [0, 2] x [1, 3]: P(i, j) = (i, j, i * j) with weights 1 + j.
NlibSurface* makePatch(NlibStack* stack)
{
    NlibHPoint** net = S_getc2d(1, 2, stack);
    for (int i = 0; i <= 1; ++i)
        for (int j = 0; j <= 2; ++j) net[i][j] = weighted({double(i), double(j), double(i * j)}, 1.0 + j);
    // The highest knot index is the highest point index + degree + 1: 1 + 1 + 1 = 3 in u and 2 + 2
    // + 1 = 5 in v. Each end is repeated degree + 1 times, so the patch passes through its corner
    // control points.
    const double U[] = {0, 0, 2, 2}, V[] = {1, 1, 1, 3, 3, 3};
    NlibSurface* surface = S_getsus(stack);
    EXPECT_EQ(U_maksu2(surface, net, 1, 2, 1, 2, U, V, 3, 5, stack), NLIB_OK);
    return surface;
}

TEST(NlibQuery, KnotsDegreesAndDomains)
{
    OwnedStack stack;
    NlibCurve* curve = makeArc(stack, {0, 0, 0}, 1.0, 0.0, 2, 60.0);
    int m = 0;
    double* U = nullptr;
    int16_t p = 0;
    U_curknt(curve, &m, &U);
    U_curdeg(curve, &p);
    // Two spans give 5 points and the knots 0, 0, 0, 1, 1, 2, 2, 2; m is the highest index, 7, not
    // the count 8.
    EXPECT_EQ(m, 7);
    // Compared as pointers: the caller gets the curve's own array, so writing through U would
    // change the curve.
    EXPECT_EQ(U, curve->knots->U);
    EXPECT_EQ(p, 2);

    NlibSurface* surface = makePatch(stack);
    int mu = 0, mv = 0;
    double *SU = nullptr, *SV = nullptr;
    U_surknt(surface, &mu, &mv, &SU, &SV);
    EXPECT_EQ(mu, 3);
    EXPECT_EQ(mv, 5);
    EXPECT_EQ(SV[3], 3.0);
    int16_t sp = 0, sq = 0;
    U_surdeg(surface, &sp, &sq);
    EXPECT_EQ(sp, 1);
    EXPECT_EQ(sq, 2);
    double umin = 0, umax = 0, vmin = 0, vmax = 0;
    U_surpar(surface, &umin, &umax, &vmin, &vmax);
    EXPECT_EQ(umin, 0.0);
    EXPECT_EQ(umax, 2.0);
    EXPECT_EQ(vmin, 1.0);
    EXPECT_EQ(vmax, 3.0);
    NlibNet* net = nullptr;
    NlibKnots *uk = nullptr, *vk = nullptr;
    int uCount = 0, vCount = 0;
    U_surpku(surface, &net, &uk, &vk, &uCount, &vCount);
    EXPECT_EQ(net, surface->net);
    EXPECT_EQ(uk->m, 3);
    EXPECT_EQ(vk->m, 5);
    EXPECT_EQ(uCount, 2);
    EXPECT_EQ(vCount, 3);
}

TEST(NlibQuery, EvaluationStopsExactlyAtTheDomain)
{
    OwnedStack stack;
    NlibCurve* curve = makeArc(stack, {0, 0, 0}, 2.0, 0.0, 1, 90.0);
    NlibPoint p{7, 7, 7};
    EXPECT_EQ(N_curevn(curve, 0.0, 1, &p), NLIB_OK);
    EXPECT_NEAR(p.x, 2.0, 1e-15);
    EXPECT_EQ(N_curevn(curve, 1.0, 1, &p), NLIB_OK);
    EXPECT_NEAR(p.y, 2.0, 1e-15);
    const NlibPoint unchanged = p;
    // The ends have no tolerance: the nearest double above 1 is already outside. NaN is listed
    // because it compares false with both bounds and would slip through a test for t < 0 or t > 1.
    for (double t : {-1e-300, std::nextafter(1.0, 2.0), kNaN, kInf, -kInf}) {
        EXPECT_EQ(N_curevn(curve, t, 1, &p), NLIB_FAILED) << t;
    }
    EXPECT_EQ(N_curevn(curve, 0.5, 2, &p), NLIB_FAILED); // an option the library does not compute
    EXPECT_EQ(p.x, unchanged.x);
    EXPECT_EQ(p.y, unchanged.y);
    NlibCurve empty{};
    EXPECT_EQ(N_curevn(&empty, 0.0, 1, &p), NLIB_FAILED);
    EXPECT_EQ(N_curevn(nullptr, 0.0, 1, &p), NLIB_FAILED);

    NlibSurface* surface = makePatch(stack);
    NlibPoint s{};
    // Clamped ends put this corner on the last control point, P(1, 2) = (1, 2, 2), whatever its
    // weight.
    ASSERT_EQ(N_surevn(surface, 2.0, 3.0, 1, 2, &s), NLIB_OK);
    EXPECT_NEAR(s.x, 1.0, 1e-15);
    EXPECT_NEAR(s.y, 2.0, 1e-15);
    EXPECT_NEAR(s.z, 2.0, 1e-15);
    // The middle: u 1/2 of the way, v the rational quadratic at its middle (weights 1, 2, 3).
    ASSERT_EQ(N_surevn(surface, 1.0, 2.0, 1, 2, &s), NLIB_OK);
    EXPECT_NEAR(s.x, 0.5, 1e-15);
    // The Bernstein values 1/4, 1/2, 1/4 times the weights 1, 2, 3 give 2.5 / 2 = 1.25; with equal
    // weights the result would be 1.
    EXPECT_NEAR(s.y, (0.25 * 0 + 0.5 * 2 * 1 + 0.25 * 3 * 2) / (0.25 + 1.0 + 0.75), 1e-15);
    const NlibPoint kept = s;
    EXPECT_EQ(N_surevn(surface, -1e-12, 2.0, 1, 2, &s), NLIB_FAILED);
    EXPECT_EQ(N_surevn(surface, 1.0, 3.0 + 1e-12, 1, 2, &s), NLIB_FAILED);
    EXPECT_EQ(N_surevn(surface, kNaN, 2.0, 1, 2, &s), NLIB_FAILED);
    EXPECT_EQ(N_surevn(surface, 1.0, 2.0, 1, 1, &s), NLIB_FAILED);
    // A refused call leaves the output as it was: s still holds the midpoint after four failures.
    EXPECT_EQ(s.y, kept.y);
}

TEST(NlibQuery, BoxesHoldTheControlPoints)
{
    OwnedStack stack;
    NlibCurve* curve = makePolyline(stack, {{1, -2, 3}, {-4, 5, 0}, {2, 0, -6}});
    double box[6];
    ASSERT_EQ(N_curbox(curve, box), NLIB_OK);
    double b[6];
    G_boxbre(box, &b[0], &b[1], &b[2], &b[3], &b[4], &b[5]);
    EXPECT_EQ(std::vector<double>(b, b + 6), (std::vector<double>{-4, 2, -2, 5, -6, 3}));

    ASSERT_EQ(N_surbox(makePatch(stack), box), NLIB_OK);
    // The box is taken over Euclidean points: at j = 2 the stored y is 6 with weight 3, yet the
    // limit is 2.
    EXPECT_EQ(std::vector<double>(box, box + 6), (std::vector<double>{0, 1, 0, 2, 0, 2}));
    NlibCurve empty{};
    EXPECT_EQ(N_curbox(&empty, box), NLIB_FAILED);

    double x = 0, y = 0, z = 0;
    A_extpoc({1.5, -2.5, 3.5}, &x, &y, &z);
    EXPECT_EQ(x, 1.5);
    EXPECT_EQ(y, -2.5);
    EXPECT_EQ(z, 3.5);
}

TEST(NlibQuery, ScalingAboutACentreKeepsTheWeights)
{
    OwnedStack stack;
    NlibCurve* arc = makeArc(stack, {1, 1, 0}, 1.0, 0.0, 1, 90.0);
    const NlibPoint before = at(arc, 0.3);
    ASSERT_EQ(N_cursca(arc, {1, 1, 0}, {2, 3, 1}), NLIB_OK);
    const NlibPoint after = at(arc, 0.3);
    // Scaling the control points about the centre moves the curve point at the same parameter by
    // the same scaling, provided the weights stay as they are; a changed weight would shift the
    // point along the arc.
    EXPECT_NEAR(after.x, 1 + 2 * (before.x - 1), 1e-14);
    EXPECT_NEAR(after.y, 1 + 3 * (before.y - 1), 1e-14);
    EXPECT_NEAR(arc->polygon->Pw[1].w, std::cos(kPi / 4), 1e-15);

    NlibSurface* surface = makePatch(stack);
    ASSERT_EQ(N_sursca(surface, {0, 0, 0}, {0.5, 0.5, 0.5}), NLIB_OK);
    NlibPoint s{};
    ASSERT_EQ(N_surevn(surface, 2.0, 3.0, 1, 2, &s), NLIB_OK);
    EXPECT_NEAR(s.x, 0.5, 1e-15);
    EXPECT_NEAR(s.z, 1.0, 1e-15);
    NlibCurve empty{};
    EXPECT_EQ(N_cursca(&empty, {0, 0, 0}, {1, 1, 1}), NLIB_FAILED);
}

TEST(NlibQuery, ClosedCurvesAndSurfaces)
{
    OwnedStack stack;
    EXPECT_EQ(U_iscurc(makeCircle(stack, {5, 5, 0}, 10.0)), 1);
    EXPECT_EQ(U_iscurc(makeArc(stack, {0, 0, 0}, 1.0, 0.0, 3, 90.0)), 0);
    // Closed is judged with a tolerance: an end gap of 1e-12 still counts as closed, one of 1e-8
    // does not.
    EXPECT_EQ(U_iscurc(makePolyline(stack, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 1e-12}})), 1);
    EXPECT_EQ(U_iscurc(makePolyline(stack, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 1e-8}})), 0);

    // A cylinder: circles in u (the 9-point circle's data per row), straight in v.
    NlibCurve* circle = makeCircle(stack, {0, 0, 0}, 2.0);
    const int hu = circle->polygon->n;
    NlibHPoint** net = S_getc2d(hu, 1, stack);
    for (int i = 0; i <= hu; ++i) {
        const NlibHPoint& c = circle->polygon->Pw[i];
        net[i][0] = c;
        // Stored coordinates carry the factor w, so height 3 is z = 3w. A plain 3 would lift the
        // middle points, whose weight is cos 45 degrees, to about 4.24.
        net[i][1] = {c.x, c.y, c.w * 3.0, c.w};
    }
    const double V[] = {0, 0, 1, 1};
    NlibSurface cylinder{};
    ASSERT_EQ(U_maksu2(&cylinder, net, hu, 1, 2, 1, circle->knots->U, V, circle->knots->m, 3, stack), NLIB_OK);
    // Direction 1 is u, around the circle; 2 is v, from z = 0 to z = 3; 3 is no direction and
    // yields 0.
    EXPECT_EQ(U_issurc(&cylinder, 1), 1);
    EXPECT_EQ(U_issurc(&cylinder, 2), 0);
    EXPECT_EQ(U_issurc(&cylinder, 3), 0);
    EXPECT_EQ(U_issurc(makePatch(stack), 1), 0);
}

// ---- Checks ----

struct CheckCase {
    const char* name;
    std::vector<NlibHPoint> Pw;
    int p;
    std::vector<double> U;
    const wchar_t* reason; // null: well formed
};

// Must stand before kChecks, which copies it: globals of one source file that need dynamic
// initialization are set up in order of definition.
const std::vector<NlibHPoint> kThree = {{0, 0, 0, 1}, {1, 1, 0, 1}, {2, 0, 0, 1}};

// In all rows the knot count is points + degree + 1, so a bad row is not refused for its count.
// The domain runs from U[p] to U[n + 1]: {0, 1, 1, 2} with p = 1 and two points gives U[1] = U[2]
// = 1, hence empty. Degree 3 on three points leaves an empty domain too, so its expected reason
// also fixes that the number of points is judged before the domain.
const CheckCase kChecks[] = {
    {"quadratic Bezier", kThree, 2, {0, 0, 0, 1, 1, 1}, nullptr},
    {"unclamped knots", kThree, 1, {0, 1, 2, 3, 4}, nullptr},
    {"interior knot p + 1 times",
     {{0, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 0, 1}, {2, 1, 0, 1}},
     1,
     {0, 0, 1, 1, 2, 2},
     nullptr},
    {"decreasing knots", kThree, 2, {0, 0, 0, 1, 0.5, 1}, L"knots decrease"},
    {"knot p + 2 times", kThree, 1, {0, 0, 0, 1, 1}, L"knot repeated more than degree + 1 times"},
    {"NaN knot", kThree, 2, {0, 0, 0, kNaN, 1, 1}, L"knot not finite"},
    {"empty domain", {{0, 0, 0, 1}, {1, 0, 0, 1}}, 1, {0, 1, 1, 2}, L"empty parameter domain"},
    {"zero weight", {{0, 0, 0, 1}, {1, 1, 0, 0}, {2, 0, 0, 1}}, 2, {0, 0, 0, 1, 1, 1}, L"weight not positive"},
    {"infinite point",
     {{0, 0, 0, 1}, {kInf, 1, 0, 1}, {2, 0, 0, 1}},
     2,
     {0, 0, 0, 1, 1, 1},
     L"control point not finite"},
    {"degree too high for the points", kThree, 3, {0, 0, 0, 0, 1, 1, 1}, L"too few control points for the degree"},
};

TEST(NlibChecks, CurveTable)
{
    OwnedStack stack;
    for (const CheckCase& c : kChecks) {
        SCOPED_TRACE(c.name);
        // The record is set up by hand: the builders would copy the data but not judge it.
        NlibPolygon polygon{static_cast<int32_t>(c.Pw.size()) - 1, const_cast<NlibHPoint*>(c.Pw.data())};
        NlibKnots knots{static_cast<int32_t>(c.U.size()) - 1, const_cast<double*>(c.U.data())};
        NlibCurve curve{&polygon, static_cast<int16_t>(c.p), &knots};
        const int16_t result = E_curdef(&curve, L"ReadCurve()");
        const int16_t input = E_curinp(&curve, L"ResolveFaceLoopTopology");
        if (!c.reason) {
            EXPECT_EQ(result, NLIB_OK);
            EXPECT_EQ(input, NLIB_OK);
            continue;
        }
        EXPECT_EQ(result, NLIB_FAILED);
        EXPECT_EQ(input, NLIB_FAILED);
        // E_curinp ran last, so its caller name is the one in the report; with the two calls
        // swapped, ReadCurve() would stand there.
        EXPECT_EQ(std::wstring(E_report()), std::wstring(L"ResolveFaceLoopTopology: ") + c.reason);
    }
    EXPECT_EQ(E_curdef(nullptr, L"ReadCurve()"), NLIB_FAILED);
    EXPECT_EQ(std::wstring(E_report()), L"ReadCurve(): no curve");
    NlibCurve empty{};
    EXPECT_EQ(E_curdef(&empty, L"ReadCurve()"), NLIB_FAILED);
}

TEST(NlibChecks, SurfaceChecksBothDirectionsAndEveryRow)
{
    OwnedStack stack;
    NlibSurface* surface = makePatch(stack);
    EXPECT_EQ(E_surdef(surface, L"ReadSurface()"), NLIB_OK);
    EXPECT_EQ(E_surinp(surface, L"ResolveFaceLoopTopology"), NLIB_OK);
    surface->V->U[3] = 0.5; // v knots now decrease
    EXPECT_EQ(E_surdef(surface, L"ReadSurface()"), NLIB_FAILED);
    EXPECT_EQ(std::wstring(E_report()), L"ReadSurface(): knots decrease");
    // Undone before the next damage, otherwise the knots could still be what makes the following
    // check fail.
    surface->V->U[3] = 3.0;
    surface->net->rows[1][2].w = -1.0;
    EXPECT_EQ(E_surinp(surface, L"ResolveFaceLoopTopology"), NLIB_FAILED);
    surface->net->rows[1][2].w = 3.0;
    // The row's memory belongs to the net's block on the stack, so losing this pointer does not
    // keep the block from being released.
    surface->net->rows[1] = nullptr;
    EXPECT_EQ(E_surdef(surface, L"ReadSurface()"), NLIB_FAILED);
    EXPECT_EQ(std::wstring(E_report()), L"ReadSurface(): control net row missing");
    NlibPoint p{};
    EXPECT_EQ(N_surevn(surface, 1.0, 2.0, 1, 2, &p), NLIB_FAILED); // malformed: refused, nothing read
    EXPECT_EQ(E_surdef(nullptr, L"ReadSurface()"), NLIB_FAILED);
}

} // namespace
