#include "kernel/shapes/trim_traces.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "kernel/foundation/status.h"
#include "tests/kernel/curves/surface_fixture.h"
#include "tests/kernel/kernel_test_support.h"
#include "tests/kernel/shapes/surface_curve_fixture.h"
#include "tests/kernel/shapes/trimmed_face_fixture.h"

namespace {

using namespace surface_curve;
using kestrova_test::OwnedTrace;
using kestrova_test::positionsOf;

// A (u, v) curve on the stack.
using CurveMaker = std::function<NlibCurve*(NlibStack*)>;

// A cubic through points of the wave v = v0 + a sin(2 pi t) over u0..u1: a curve that is no polyline and no arc.
NlibCurve* uvWave(NlibStack* stack, double u0, double u1, double v0, double a)
{
    std::vector<NlibPoint> points;
    for (int k = 0; k <= 24; ++k) {
        const double t = k / 24.0;
        points.push_back({u0 + t * (u1 - u0), v0 + a * std::sin(2 * M_PI * t), 0});
    }
    NlibCurve* curve = S_getcus(stack);
    EXPECT_EQ(N_toocde(nlib_test::makePolyline(stack, points), 3, curve, stack, stack), NLIB_OK);
    return curve;
}

struct TraceCase {
    const char* name;
    KdrSurface (*surface)(NlibStack*);
    CurveMaker curve;
    double tolerance;
};

// The 3-D trace of every curve follows S(C(t)) within the tolerance at 4000 samples of the curve, starts and ends
// at the images of the curve's ends and replaces the trace the record held (ASan sees the old one freed).
TEST(TrimCurveTo3DTrace, TraceFollowsTheCurvesImageWithinTheTolerance)
{
    const std::vector<TraceCase> cases{
        {"cylinder iso-v line", surface_test::cylinder,
         [](NlibStack* s) {
             return nlib_test::makePolyline(s, {{4, 0.4, 0}, {9.5, 0.4, 0}});
         },
         0.01},
        {"cylinder helix", surface_test::cylinder,
         [](NlibStack* s) {
             return nlib_test::makePolyline(s, {{3.2, 0.1, 0}, {10.5, 0.9, 0}, {5, 0.5, 0}});
         },
         0.002},
        {"cylinder wave", surface_test::cylinder, [](NlibStack* s) { return uvWave(s, 3.5, 10.5, 0.5, 0.3); }, 0.005},
        {"bump circle", surface_test::bump,
         [](NlibStack* s) {
             return nlib_test::makeCircle(s, {0.5, 0.5, 0}, 0.3);
         },
         0.01},
        {"bump diagonal", surface_test::bump,
         [](NlibStack* s) {
             return nlib_test::makePolyline(s, {{0.05, 0.1, 0}, {0.95, 0.85, 0}});
         },
         0.001},
        {"bump wave", surface_test::bump, [](NlibStack* s) { return uvWave(s, 0, 1, 0.5, 0.35); }, 0.003},
        {"crease across", surface_test::crease,
         [](NlibStack* s) {
             return nlib_test::makePolyline(s, {{0.1, 0.2, 0}, {0.9, 0.7, 0}});
         },
         0.002},
    };
    for (const TraceCase& c : cases) {
        SCOPED_TRACE(c.name);
        surface_test::OwnedStack stack;
        const KdrSurface surface = c.surface(stack);
        KdrCurve curve{};
        curve.curve = c.curve(stack);
        curve.xyzTrace = kestrova_test::makePolyline({{0, 0, 0}, {1, 1, 1}});
        ASSERT_EQ(NLIBTrimCurveTo3DTrace(c.tolerance, &surface, &curve), KRT_OK);
        OwnedTrace owned(curve.xyzTrace);
        const std::vector<Point3> trace = positionsOf(owned.t);
        ASSERT_GE(trace.size(), 2u);
        const std::vector<Point3> uv = samplesOf(curve.curve, 4000);
        double largest = 0;
        for (const Point3& q : uv)
            largest = std::max(largest, distanceToPolyline(surface_test::at(surface, q.x, q.y), trace));
        std::printf("[ %s ] largest distance of S(C(t)) from the trace: %.3g (tolerance %g, %zu points)\n", c.name,
                    largest, c.tolerance, trace.size());
        EXPECT_LE(largest, c.tolerance);
        const Point3 start = surface_test::at(surface, uv.front().x, uv.front().y);
        const Point3 end = surface_test::at(surface, uv.back().x, uv.back().y);
        EXPECT_LT(std::hypot(trace.front().x - start.x, trace.front().y - start.y, trace.front().z - start.z), 1e-9);
        EXPECT_LT(std::hypot(trace.back().x - end.x, trace.back().y - end.y, trace.back().z - end.z), 1e-9);
    }
}

// A (u, v) point beyond the domain is clamped onto it before it is lifted: the trace starts on the domain's edge.
TEST(TrimCurveTo3DTrace, PointsBeyondTheDomainAreClampedOntoIt)
{
    surface_test::OwnedStack stack;
    const KdrSurface surface = surface_test::bump(stack);
    KdrCurve curve{};
    curve.curve = nlib_test::makePolyline(stack, {{-0.2, 0.5, 0}, {0.6, 0.5, 0}});
    ASSERT_EQ(NLIBTrimCurveTo3DTrace(0.01, &surface, &curve), KRT_OK);
    OwnedTrace owned(curve.xyzTrace);
    const Point3 edge = surface_test::at(surface, 0.0, 0.5);
    const Point3 first = positionsOf(owned.t).front();
    EXPECT_LT(std::hypot(first.x - edge.x, first.y - edge.y, first.z - edge.z), 1e-9);
}

// Missing records and bad tolerances are refused and the record keeps the trace it held.
TEST(TrimCurveTo3DTrace, RefusalsLeaveTheRecordsTraceInPlace)
{
    surface_test::OwnedStack stack;
    const KdrSurface surface = surface_test::bump(stack);
    const KdrSurface bare{};
    NlibCurve* line = nlib_test::makePolyline(stack, {{0.1, 0.1, 0}, {0.9, 0.9, 0}});
    struct Case {
        const char* name;
        const KdrSurface* surface;
        bool withCurve;
        double tolerance;
        int status;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"no surface", nullptr, true, 0.01, KRT_ERR_EMPTY},
        {"surface record without NLib surface", &bare, true, 0.01, KRT_ERR_EMPTY},
        {"compound curve (no NLib curve)", &surface, false, 0.01, KRT_ERR_EMPTY},
        {"zero tolerance", &surface, true, 0.0, KRT_ERR_ARG},
        {"negative tolerance", &surface, true, -0.01, KRT_ERR_ARG},
        {"NaN tolerance", &surface, true, nan, KRT_ERR_ARG},
        {"infinite tolerance", &surface, true, HUGE_VAL, KRT_ERR_ARG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KdrCurve curve{};
        curve.curve = c.withCurve ? line : nullptr;
        OwnedTrace before(kestrova_test::makePolyline({{0, 0, 0}, {1, 0, 0}}));
        curve.xyzTrace = before.t;
        EXPECT_EQ(NLIBTrimCurveTo3DTrace(c.tolerance, c.surface, &curve), c.status);
        EXPECT_EQ(curve.xyzTrace, before.t);
    }
    EXPECT_EQ(NLIBTrimCurveTo3DTrace(0.01, &surface, nullptr), KRT_ERR_EMPTY);
}

// A tolerance no surface point can meet would halve forever: the halving stops 50 levels deep with
// KRT_ERR_REBUILD, the record keeps its trace, and a segment that needs no split is kept even at the last level.
TEST(Refine3DSegment, MoreThanFiftyNestedRefinementsFail)
{
    surface_test::OwnedStack stack;
    const KdrSurface surface = surface_test::cylinder(stack);
    KdrCurve curve{};
    curve.curve = nlib_test::makePolyline(stack, {{4, 0.5, 0}, {6, 0.5, 0}});
    OwnedTrace before(kestrova_test::makePolyline({{0, 0, 0}, {1, 0, 0}}));
    curve.xyzTrace = before.t;
    EXPECT_EQ(NLIBTrimCurveTo3DTrace(1e-200, &surface, &curve), KRT_ERR_REBUILD);
    EXPECT_EQ(curve.xyzTrace, before.t);

    // The polyline's parameters run 0..1 from (4, 0.5) to (6, 0.5).
    const Point3 a = surface_test::at(surface, 4, 0.5), b = surface_test::at(surface, 6, 0.5);
    struct Case {
        double tolerance;
        int depth;
        int status;
        size_t points; // appended on success
    };
    const Case cases[] = {
        {1e-200, 0, KRT_ERR_REBUILD, 0},
        {1e-200, NLIB_TRACE_MAX_DEPTH, KRT_ERR_REBUILD, 0},
        {10.0, NLIB_TRACE_MAX_DEPTH, KRT_OK, 1},               // chord within the tolerance: b at once
        {0.001, NLIB_TRACE_MAX_DEPTH - 3, KRT_ERR_REBUILD, 0}, // needs more than three more levels
        {0.001, 0, KRT_OK, 0},                                 // the same span from the top: many points
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "tolerance " << c.tolerance << " depth " << c.depth);
        OwnedTrace out(kestrova_test::makePolyline({a}));
        EXPECT_EQ(NLIBRefine3DSegment(c.tolerance, surface.surface, curve.curve, 0, &a, 1, &b, c.depth, out.t),
                  c.status);
        if (c.status != KRT_OK) continue;
        const std::vector<Point3> points = positionsOf(out.t);
        if (c.points)
            EXPECT_EQ(points.size(), c.points + 1);
        else
            EXPECT_GT(points.size(), 8u);
        EXPECT_EQ(points.back().x, b.x);
        EXPECT_EQ(points.back().y, b.y);
        EXPECT_EQ(points.back().z, b.z);
    }
}

// The snapped evaluation moves a pair just beyond the domain onto it and refuses one it cannot evaluate.
TEST(EvaluateSurfaceSnapped, PairsBeyondTheDomainAreSnapped)
{
    surface_test::OwnedStack stack;
    const KdrSurface surface = surface_test::bump(stack);
    Point3 p{};
    ASSERT_EQ(NLIBEvaluateSurfaceSnapped(surface.surface, 1.0 + 1e-9, -1e-9, &p), KRT_OK);
    const Point3 corner = surface_test::at(surface, 1.0, 0.0);
    EXPECT_LT(std::hypot(p.x - corner.x, p.y - corner.y, p.z - corner.z), 1e-9);
    EXPECT_EQ(NLIBEvaluateSurfaceSnapped(surface.surface, std::numeric_limits<double>::quiet_NaN(), 0.5, &p),
              KRT_ERR_NLIB);
    EXPECT_EQ(NLIBEvaluateSurfaceSnapped(nullptr, 0.5, 0.5, &p), KRT_ERR_EMPTY);
}

class LoopChecks : public face_test::TrimmedFaceTest {};

// Every trim's curve goes through NLib's input check under the face-loop routine name; the first failure is
// returned with its report.
TEST_F(LoopChecks, FirstFailingTrimCurveIsReportedUnderTheRoutineName)
{
    useSurface(surface_test::plane(stack));
    EXPECT_EQ(NLIBCheckLoopCurves(nullptr), KRT_ERR_EMPTY);
    addLoop({square(0.1, 0.1, 0.9, 0.9)});
    addLoop({circle(0.5, 0.5, 0.2), square(0.2, 0.2, 0.3, 0.3)});
    EXPECT_EQ(NLIBCheckLoopCurves(face.loops), KRT_OK);

    KdrCurve* broken = plain({{0.4, 0.4, 0}, {0.6, 0.4, 0}, {0.6, 0.6, 0}});
    broken->curve->knots->U[2] = broken->curve->knots->U[1] - 1; // knots decrease
    addLoop({square(0.6, 0.6, 0.7, 0.7), broken});
    EXPECT_EQ(NLIBCheckLoopCurves(face.loops), NLIB_FAILED);
    EXPECT_NE(std::wcsstr(E_report(), L"ResolveFaceLoopTopology: "), nullptr) << E_report();
}

TEST_F(LoopChecks, TrimWithoutAPlainCurveFailsTheCheck)
{
    useSurface(surface_test::plane(stack));
    addLoop({compound({square(0.1, 0.1, 0.9, 0.9)})});
    EXPECT_EQ(NLIBCheckLoopCurves(face.loops), NLIB_FAILED);
    EXPECT_EQ(std::wstring(E_report()).rfind(L"ResolveFaceLoopTopology: ", 0), 0u) << E_report();
}

TEST(FaceSurfaceCheck, SurfaceGoesThroughTheInputCheck)
{
    surface_test::OwnedStack stack;
    KdrSurface surface = surface_test::bump(stack);
    EXPECT_EQ(NLIBCheckFaceSurface(nullptr), KRT_ERR_EMPTY);
    EXPECT_EQ(NLIBCheckFaceSurface(&surface), KRT_OK);
    surface.surface->U->U[4] = -1; // knots decrease
    EXPECT_EQ(NLIBCheckFaceSurface(&surface), NLIB_FAILED);
    EXPECT_EQ(std::wstring(E_report()).rfind(L"ResolveFaceLoopTopology: ", 0), 0u) << E_report();
    const KdrSurface bare{};
    EXPECT_EQ(NLIBCheckFaceSurface(&bare), NLIB_FAILED);
}

} // namespace
