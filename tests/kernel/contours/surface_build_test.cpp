// Surfaces and curves built from traces: boundaries lie on the traces they
// come from, whatever order and direction the traces are handed in; fits pass
// their points; refusals are reported with the documented statuses.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "kernel/contours/surface_build.h"
#include "kernel/foundation/nlib_data.h"
#include "kernel/foundation/status.h"
#include "platform/nlib/nlib.h"
#include "tests/kernel/kernel_test_support.h"

using namespace kestrova_test;

namespace {

// A stack released at the end of the test.
struct OwnedNlibStack {
    // Each test declares its stack before its traces and lists. Locals are destroyed in reverse
    // order, so the stack outlives them.
    NlibStack stack{};
    OwnedNlibStack() { N_inurbs(&stack); }
    ~OwnedNlibStack() { N_enurbs(&stack); }
    NlibStack* get() { return &stack; }
};

// A failed evaluation is recorded with its parameters but does not stop the test; the point starts
// out zeroed, so the value returned is still defined.
Point3 on(const NlibSurface* s, double u, double v)
{
    NlibPoint p{};
    EXPECT_EQ(N_surevn(s, u, v, 1, 2, &p), NLIB_OK) << u << ", " << v;
    return {p.x, p.y, p.z};
}

double gap(const Point3& a, const Point3& b) { return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z); }

// Distance from the point to the polyline through the positions.
double toPolyline(const Point3& p, const std::vector<Point3>& line)
{
    // Stays infinite when the line has fewer than two positions, so such a line can never pass as
    // a match.
    double best = INFINITY;
    for (size_t i = 1; i < line.size(); ++i) {
        const Point3 &a = line[i - 1], &b = line[i];
        const Point3 d{b.x - a.x, b.y - a.y, b.z - a.z};
        const double len2 = d.x * d.x + d.y * d.y + d.z * d.z;
        // Parameter of the foot of the perpendicular on the segment, 0 at a and 1 at b. Two equal
        // positions would divide by zero, so they count as the single point a.
        double t = len2 > 0 ? ((p.x - a.x) * d.x + (p.y - a.y) * d.y + (p.z - a.z) * d.z) / len2 : 0.0;
        // Clamping keeps the nearest point on the segment. For p = (3, 1, 0) and a segment from
        // (0, 0, 0) to (2, 0, 0), t = 6/4 = 1.5 becomes 1, and the distance is measured to the end
        // point: about 1.414.
        t = std::fmax(0.0, std::fmin(1.0, t));
        best = std::fmin(best, gap(p, {a.x + t * d.x, a.y + t * d.y, a.z + t * d.z}));
    }
    return best;
}

// The largest distance of the surface's boundary line (u or v fixed at `at`) from the polyline.
double boundaryGap(const NlibSurface* s, bool alongU, double at, const std::vector<Point3>& line)
{
    double worst = 0.0;
    // Takes 401 samples, both ends included, and assumes that the running parameter goes from 0 to
    // 1. The measure is one-way: it shows that the boundary stays on the line, not that it covers
    // the whole line, so a boundary shrunk to part of its trace would pass too.
    for (int i = 0; i <= 400; ++i) {
        const double t = i / 400.0;
        worst = std::fmax(worst, toPolyline(alongU ? on(s, t, at) : on(s, at, t), line));
    }
    return worst;
}

// Takes the vector by value and builds the result from its reverse iterators, so the caller's list
// keeps its order.
std::vector<Point3> reversedPositions(std::vector<Point3> v) { return {v.rbegin(), v.rend()}; }

} // namespace

TEST(SurfaceBuild, RuledSurfaceBoundariesLieOnTheirTraces)
{
    OwnedNlibStack stack;
    // The two traces have four and three points, so the surface has to be ruled between curves
    // with different numbers of control points.
    const std::vector<Point3> a{{0, 0, 0}, {1, 0.5, 0}, {3, 0, 1}, {4, 1, 0}};
    const std::vector<Point3> b{{0, 5, 2}, {2, 6, 2}, {4, 5, 3}};
    OwnedTrace first(makePolyline(a)), second(makePolyline(b));
    KdrSurface surface{};
    ASSERT_EQ(NLIBMakeRuledSurface(first.t, second.t, &surface, stack.get()), 0);
    EXPECT_LT(boundaryGap(surface.surface, true, 0.0, a), 1e-9);
    EXPECT_LT(boundaryGap(surface.surface, true, 1.0, b), 1e-9);
    // The corners fix the directions, which boundaryGap cannot see: u = 1 is the end of the first
    // trace, and u = 0 on the far side is the start of the second.
    EXPECT_LT(gap(on(surface.surface, 1.0, 0.0), a.back()), 1e-12);
    EXPECT_LT(gap(on(surface.surface, 0.0, 1.0), b.front()), 1e-12);
    EXPECT_EQ(NLIBMakeRuledSurface(first.t, nullptr, &surface, stack.get()), KRT_ERR_EMPTY);
    EXPECT_EQ(NLIBMakeRuledSurface(nullptr, second.t, &surface, stack.get()), KRT_ERR_EMPTY);
}

TEST(SurfaceBuild, CoonsSurfaceChainsFourTracesInAnyOrderAndDirection)
{
    // The sides of a warped quad: bottom, right, top, left, each bent.
    const std::vector<Point3> bottom{{0, 0, 0}, {2, -0.5, 1}, {4, 0, 0}};
    // The sides meet exactly at the corners (0,0,0), (4,0,0), (4,3,0) and (0,3,0). Each bends in
    // its own way, so a boundary can lie on one trace only.
    const std::vector<Point3> right{{4, 0, 0}, {4.5, 1, 0.5}, {4.2, 2, -0.5}, {4, 3, 0}};
    const std::vector<Point3> top{{0, 3, 0}, {1, 3.4, -1}, {3, 3.2, 1}, {4, 3, 0}};
    const std::vector<Point3> left{{0, 0, 0}, {-0.5, 1.5, 0.7}, {0, 3, 0}};
    // The same four sides in different orders and directions. Only the first case runs head to
    // tail as given; the others need sides reordered or turned round to form a closed chain.
    struct Case {
        const char* name;
        std::vector<std::vector<Point3>> traces;
    } cases[] = {
        {"in chain order", {bottom, right, reversedPositions(top), reversedPositions(left)}},
        {"scrambled", {reversedPositions(top), left, reversedPositions(bottom), right}},
        {"all reversed", {reversedPositions(bottom), reversedPositions(left), top, reversedPositions(right)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OwnedNlibStack stack;
        OwnedList list;
        for (const auto& points : c.traces) list.add(makePolyline(points));
        KdrSurface surface{};
        ASSERT_EQ(NLIBMakeCoonsSurface(list.first, &surface, stack.get()), 0);
        // Every trace is one boundary of the patch, and every boundary one trace.
        std::vector<int> used(4, 0);
        // Sides 0 and 1 run along u at v = 0 and v = 1; sides 2 and 3 run along v at u = 0 and u =
        // 1.
        for (int side = 0; side < 4; ++side) {
            const bool alongU = side < 2;
            const double at = side % 2 ? 1.0 : 0.0;
            int matches = 0;
            for (int k = 0; k < 4; ++k) {
                if (boundaryGap(surface.surface, alongU, at, c.traces[k]) < 1e-9) {
                    ++matches;
                    ++used[k];
                }
            }
            // One match for each side, together with one use of each trace below, makes the
            // pairing one to one. Which trace lands on which side is left open.
            EXPECT_EQ(matches, 1) << "side " << side;
        }
        for (int k = 0; k < 4; ++k) EXPECT_EQ(used[k], 1) << "trace " << k;
        // The caller's traces keep their points and directions.
        const std::vector<Trace*> traces = tracesOf(list.first);
        for (int k = 0; k < 4; ++k) {
            const std::vector<Point3> kept = positionsOf(traces[k]);
            ASSERT_EQ(kept.size(), c.traces[k].size());
            // Compared with exactly 0, not with a tolerance: chaining may turn a side round for
            // its own use, but the caller's coordinates must not change at all.
            for (size_t i = 0; i < kept.size(); ++i) EXPECT_EQ(gap(kept[i], c.traces[k][i]), 0.0);
        }
    }
    OwnedNlibStack stack;
    KdrSurface surface{};
    EXPECT_EQ(NLIBMakeCoonsSurface(nullptr, &surface, stack.get()), KRT_ERR_EMPTY);
    // Exactly four traces are accepted. Three and five are refused as a bad argument, while a null
    // list counts as empty.
    OwnedList three({makePolyline(bottom), makePolyline(right), makePolyline(top)});
    EXPECT_EQ(NLIBMakeCoonsSurface(three.first, &surface, stack.get()), KRT_ERR_ARG);
    OwnedList five(
        {makePolyline(bottom), makePolyline(right), makePolyline(top), makePolyline(left), makePolyline(left)});
    EXPECT_EQ(NLIBMakeCoonsSurface(five.first, &surface, stack.get()), KRT_ERR_ARG);
}

TEST(SurfaceBuild, CurvesFromTracesAndSurfacesFromCurvesAndCorners)
{
    OwnedNlibStack stack;
    const std::vector<Point3> a{{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}, b{{0, 0, 1}, {0, 2, 1}};
    OwnedList list({makePolyline(a), makePolyline(b)});
    Ring* curves = nullptr;
    ASSERT_EQ(NLIBCurvesFromTraceList(list.first, &curves, stack.get()), KRT_OK);
    ASSERT_EQ(LSTCount(curves), 2);
    std::vector<KdrCurve*> records;
    // The callback receives each slot by reference; what is stored here are copies of the
    // pointers, valid until the curves are freed at the end of the test.
    NLIBForEachSlot<KdrCurve>(curves, [&](KdrCurve*& c) { records.push_back(c); });
    ASSERT_NE(records[0]->curve, nullptr);
    // The polygon's n is the highest index, not the count: three points give 2 and two points give
    // 1.
    EXPECT_EQ(records[0]->curve->polygon->n, 2);
    EXPECT_EQ(records[1]->curve->polygon->n, 1);

    // Swept: the first curve moved to where its start meets (1, 1, 5).
    KdrSurface swept{};
    const Point3 end{1, 1, 5};
    ASSERT_EQ(NLIBMakeTabulatedCylinder(records[0], &end, &swept, stack.get()), NLIB_OK);
    // The start (0, 0, 0) moves to (1, 1, 5), so the whole curve shifts by that much, and its
    // middle point (1, 1, 0) lands on (2, 2, 5).
    EXPECT_LT(gap(on(swept.surface, 0.5, 1.0), {2, 2, 5}), 1e-12);
    // Turned about the z axis by a half turn: (1, 1, 0) goes to (-1, -1, 0).
    KdrSurface turned{};
    const Point3 z0{0, 0, 0}, z1{0, 0, 1};
    ASSERT_EQ(NLIBMakeRevolvedSurface(records[0], 0.0, M_PI, &z0, &z1, &turned, stack.get()), NLIB_OK);
    // The second parameter of the turned surface is the angle in radians, so the end of the half
    // turn is at M_PI and not at 1. The domain is 1 by pi, which is the diagonal checked below.
    EXPECT_LT(gap(on(turned.surface, 0.5, M_PI), {-1, -1, 0}), 1e-12);
    double diagonal = 0.0;
    ASSERT_EQ(NLIBSurfaceDomainDiagonal(turned.surface, &diagonal), KRT_OK);
    EXPECT_NEAR(diagonal, std::hypot(1.0, M_PI), 1e-12);
    EXPECT_EQ(NLIBSurfaceDomainDiagonal(nullptr, &diagonal), KRT_ERR_EMPTY);

    KdrSurface flat{};
    // The corners are passed going round the patch, so p11 comes third and p01 last. Evaluating
    // (1, 1) and (0, 1) would expose a swap of these two. p11 is raised to z = 1, so the patch is
    // warped despite its name.
    const Point3 p00{0, 0, 0}, p10{2, 0, 0}, p11{2, 3, 1}, p01{0, 3, 0};
    ASSERT_EQ(NLIBMakeBilinearSurface(&p00, &p10, &p11, &p01, &flat, stack.get()), NLIB_OK);
    EXPECT_LT(gap(on(flat.surface, 1, 1), p11), 1e-15);
    EXPECT_LT(gap(on(flat.surface, 0, 1), p01), 1e-15);
    EXPECT_LT(gap(on(flat.surface, 1, 0), p10), 1e-15);

    // The curves are freed through their slots before the ring is destroyed, because the ring is
    // what leads to them. The pointers in records dangle from here on.
    NLIBForEachSlot<KdrCurve>(curves, [](KdrCurve*& c) { NLIBFreeCurve(c); });
    LSTDestroy(&curves);
    EXPECT_EQ(NLIBCurvesFromTraceList(nullptr, &curves, stack.get()), KRT_ERR_EMPTY);
    KdrCurve record{};
    // A null trace is no error for a single curve: the call succeeds and leaves the record without
    // a curve. The list version above reports an empty input instead.
    EXPECT_EQ(NLIBCurveFromTrace(nullptr, 0.01, &record, stack.get()), KRT_OK);
    EXPECT_EQ(record.curve, nullptr);
}

TEST(SurfaceBuild, FitWithTangentsPassesItsPointsAndRefusesBadInput)
{
    OwnedNlibStack stack;
    const Point3 points[] = {{0, 0, 0}, {1, 1, 0}, {3, 1, 0}, {4, 0, 0}};
    const Point3 up{0, 1, 0}, down{0, -1, 0};
    NlibCurve* curve = nullptr;
    ASSERT_EQ(NLIBFitCurveWithTangents(stack.get(), 3, 4, points, &up, &down, &curve), KRT_OK);
    NlibPoint p{};
    ASSERT_EQ(N_curevn(curve, 0.0, 1, &p), NLIB_OK);
    EXPECT_LT(gap({p.x, p.y, p.z}, points[0]), 1e-12);
    ASSERT_EQ(N_curevn(curve, 1.0, 1, &p), NLIB_OK);
    EXPECT_LT(gap({p.x, p.y, p.z}, points[3]), 1e-12);
    // Leaving upwards and arriving downwards: the first and last control legs.
    const NlibHPoint* P = curve->polygon->Pw;
    const int n = curve->polygon->n;
    // At a clamped end the curve leaves along its first control leg, so the leg must have no x
    // part and a positive y part to follow the tangent (0, 1, 0). The last leg mirrors this for
    // (0, -1, 0).
    EXPECT_NEAR(P[1].x - P[0].x, 0.0, 1e-12);
    EXPECT_GT(P[1].y - P[0].y, 0.0);
    EXPECT_NEAR(P[n].x - P[n - 1].x, 0.0, 1e-12);
    EXPECT_LT(P[n].y - P[n - 1].y, 0.0);

    EXPECT_EQ(NLIBFitCurveWithTangents(nullptr, 3, 4, points, &up, &down, &curve), KRT_ERR_ARG);
    // A null stack is a bad argument, while a value of 1 in place of the 3 or the 4 is reported
    // with the library's error status.
    EXPECT_EQ(NLIBFitCurveWithTangents(stack.get(), 3, 1, points, &up, &down, &curve), KRT_ERR_NLIB);
    EXPECT_EQ(NLIBFitCurveWithTangents(stack.get(), 1, 4, points, &up, &down, &curve), KRT_ERR_NLIB);
}

TEST(SurfaceBuild, ResmoothedTraceFollowsTheDampedPointsWithinTolerance)
{
    const std::vector<Point3> zigzag{{0, 0, 0}, {1, 1, 0}, {2, -1, 0}, {3, 1, 0}, {4, -1, 0}, {5, 0, 0}};
    OwnedTrace trace(makePolyline(zigzag));
    const double tol = 1e-3;
    Trace* raw = nullptr;
    ASSERT_EQ(NLIBResmoothTrace(tol, trace.t, &raw), KRT_OK);
    // Takes over the result at once, so that it is released even if a later assertion leaves the
    // test early.
    OwnedTrace out(raw);
    const std::vector<Point3> smooth = positionsOf(out.t);
    ASSERT_GE(smooth.size(), 6u);
    EXPECT_LT(gap(smooth.front(), zigzag.front()), 1e-12);
    EXPECT_LT(gap(smooth.back(), zigzag.back()), 1e-12);
    // The interpolant passes through every damped point, so the trace lies within tol of each.
    for (size_t i = 1; i + 1 < zigzag.size(); ++i) {
        // Each inner point is averaged with the original point before it, not with an already
        // damped one: (1, 1) gives (0.5, 0.5) and (2, -1) gives (1.5, 0). The two end points stay
        // where they are.
        const Point3 damped{(zigzag[i].x + zigzag[i - 1].x) / 2, (zigzag[i].y + zigzag[i - 1].y) / 2, 0};
        EXPECT_LT(toPolyline(damped, smooth), tol) << i;
    }
    Trace* none = nullptr;
    EXPECT_EQ(NLIBResmoothTrace(tol, nullptr, &none), KRT_ERR_ARG);
    OwnedTrace empty(makePolyline({}));
    EXPECT_EQ(NLIBResmoothTrace(tol, empty.t, &none), KRT_ERR_ARG);
    OwnedTrace single(makePolyline({{1, 1, 1}}));
    EXPECT_EQ(NLIBResmoothTrace(tol, single.t, &none), KRT_ERR_NLIB);
    // None of the refused calls produced a trace, so there is nothing to release.
    EXPECT_EQ(none, nullptr);
}
