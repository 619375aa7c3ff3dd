// Curves to traces: polygons kept as they are, parabolas within the tolerance,
// arcs and circles as exact elements, cusps, the flatness test and its limits,
// the closed split, and the surface variant.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "kernel/curves/trace_area.h"
#include "kernel/curves/trace_closed.h"
#include "kernel/foundation/memory_budget.h"
#include "kernel/foundation/run_state.h"
#include "kernel/foundation/tolerance.h"
#include "kernel/shapes/curve_approx.h"
#include "tests/kernel/shapes/curve_approx_fixture.h"

using namespace approx_test;

namespace {

// std::hypot of three differences is zero only when a and b agree in each coordinate, so tests
// that expect exactly 0.0 from it demand the very same point, not a near one.
double distance(const Point3& a, const Point3& b) { return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z); }

// The element kinds of a trace in order.
std::vector<int> kindsOf(Trace* trace)
{
    std::vector<int> kinds;
    // A null cursor starts the walk at the first element; each call moves it on and refills ele,
    // and a zero return ends the loop.
    RNode* cursor = nullptr;
    TraceEle ele{};
    while (TRACENextElement(trace, &cursor, &ele)) kinds.push_back(ele.kind);
    return kinds;
}

// The parabola y = x^2 over [-1, 1] as a quadratic Bezier.
ON_NurbsCurve parabola() { return hostCurve(3, 3, {{-1, 1, 0}, {0, -1, 0}, {1, 1, 0}}, {0, 0, 1, 1}); }

// The rational quarter circle of radius 2 about the origin from (2, 0) to (0, 2).
ON_NurbsCurve quarterCircle()
{
    // The middle weight is cos 45°, which makes the conic a true circle. At t = 0.5 both
    // coordinates are (0.25 * 2 + 0.5 * 0.7071 * 2) / (0.5 + 0.5 * 0.7071) = 1.2071 / 0.8536 =
    // 1.4142, which is 2 cos 45°.
    return hostCurve(3, 3, {{2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, {0, 0, 1, 1}, {1.0, std::sqrt(0.5), 1.0});
}

// The 9-point circle of radius 10 about (5, 5), as the host writes it.
ON_NurbsCurve nineHostPointCircle()
{
    std::vector<ON_3dPoint> points;
    std::vector<double> weights;
    const double w = std::sqrt(0.5);
    // Even k lie on the circle with weight 1. Odd k are the corners where the neighbouring
    // tangents meet, 10 / w = 14.142 from the centre with weight w, so each quarter is one
    // rational quadratic span.
    for (int k = 0; k < 9; ++k) {
        const double a = k * nlib_test::kPi / 4.0;
        const double r = k % 2 ? 10.0 / w : 10.0;
        points.push_back({5.0 + r * std::cos(a), 5.0 + r * std::sin(a), 0.0});
        weights.push_back(k % 2 ? w : 1.0);
    }
    // At k = 8 the angle is a rounded 2 pi, whose sine is not quite zero. Copying the first point
    // makes the ends coincide exactly.
    points.back() = points.front();
    // The host stores count + order - 2 knots, here 9 + 3 - 2 = 10, without the extra knot at
    // either end that the NLib form has.
    return hostCurve(3, 3, points, {0, 0, 1, 1, 2, 2, 3, 3, 4, 4}, weights);
}

TEST(CurveApproximation, DegreeOnePolygonKeepsExactlyItsPoints)
{
    OwnedStack stack;
    const ON_NurbsCurve square = hostCurve(2, 2, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {0, 1, 2, 3});
    const KdrCurve record = convert(square, stack);
    ASSERT_NE(record.curve, nullptr);
    const Point3 corners[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    // The sides are 1 long, so the largest tolerance is just under half a side. Even there no
    // corner may be merged or dropped.
    for (double tol : {1e-9, 1e-3, 0.1, 0.25, 0.4999}) {
        OwnedResultTrace trace;
        ASSERT_EQ(NLIBCurveToTrace(tol, &record, &trace.t), KRT_OK) << tol;
        const std::vector<TracePt> points = pointsOf(trace.t);
        ASSERT_EQ(points.size(), 4u) << "tolerance " << tol;
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(points[k].flags, 0);
            // Exact equality is meant: the corners must come through without any rounding from
            // evaluation.
            EXPECT_EQ(distance(points[k].pos, corners[k]), 0.0) << "corner " << k << " at " << tol;
        }
    }
}

TEST(CurveApproximation, ClosedTriangleGivesAClosedTraceOfItsArea)
{
    OwnedStack stack;
    // A right triangle with legs 4 and 3, hence the area 4 * 3 / 2 = 6 expected below. The last
    // point repeats the first, which is what closes the curve.
    const ON_NurbsCurve triangle = hostCurve(3, 2, {{0, 0, 0}, {4, 0, 0}, {0, 3, 0}, {0, 0, 0}}, {0, 1, 2, 3});
    const KdrCurve record = convert(triangle, stack);
    EXPECT_EQ(record.closed, 1);
    OwnedResultTrace trace;
    ASSERT_EQ(NLIBCurveToTrace(0.01, &record, &trace.t), KRT_OK);
    // The closing point is kept as a point of its own, so three corners give four points.
    EXPECT_EQ(pointsOf(trace.t).size(), 4u);
    EXPECT_EQ(TRCQIsClosed(trace.t), 1);
    double area = 0.0;
    ASSERT_EQ(TRACEGetArea(trace.t, &area), KRT_OK);
    EXPECT_NEAR(area, 6.0, 1e-12);
}

TEST(CurveApproximation, ParabolaPointsLieOnItAndWithinTheTolerance)
{
    OwnedStack stack;
    const KdrCurve record = convert(parabola(), stack);
    DeviationBatch batch;
    OwnedResultTrace traces[2];
    const double tolerances[2] = {0.1, 0.05};
    for (int k = 0; k < 2; ++k) {
        ASSERT_EQ(NLIBCurveToTrace(tolerances[k], &record, &traces[k].t), KRT_OK);
        const std::vector<TracePt> points = pointsOf(traces[k].t);
        // Over a width h the parabola leaves its chord by h * h / 4 vertically: 1 for the whole
        // span, 0.25 for a half. Measured square to the half's chord that is 0.25 / 1.414 = 0.18,
        // still over 0.1, so the halves split again and at least four spans, five points, result.
        EXPECT_GT(points.size(), 4u);
        for (const TracePt& p : points) {
            EXPECT_EQ(p.flags, 0);
            // The points are evaluated on the curve and not placed beside it to balance the error,
            // so they satisfy y = x * x up to rounding at either tolerance.
            EXPECT_NEAR(p.pos.y, p.pos.x * p.pos.x, 1e-12);
        }
        EXPECT_EQ(points.front().pos.x, -1.0);
        EXPECT_EQ(points.back().pos.x, 1.0);
        // The label is the key under which the deviation comes back, so it must differ between the
        // cases of a batch.
        batch.add("parabola_" + std::to_string(k), record.curve, traces[k].t);
    }
    // A finer tolerance never gives fewer points.
    EXPECT_GE(pointsOf(traces[1].t).size(), pointsOf(traces[0].t).size());
    std::map<std::string, double> deviations;
    std::string why;
    // The skip leaves the test here, after the checks that need no script have run, so a machine
    // without the script's needs still tests those.
    if (!batch.run(&deviations, &why)) GTEST_SKIP() << why;
    for (int k = 0; k < 2; ++k) {
        // A label absent from the map would read as 0 and pass. That cannot happen unnoticed
        // because run() fails unless it got as many deviations as cases were added.
        const double d = deviations["parabola_" + std::to_string(k)];
        std::printf("parabola at %.2f: largest deviation %.4g\n", tolerances[k], d);
        EXPECT_LE(d, tolerances[k]);
    }
}

TEST(CurveApproximation, ToleranceZeroIsTheArcChordSlot)
{
    OwnedStack stack;
    const KdrCurve record = convert(parabola(), stack);
    // The slot is read when the test runs, so the test holds whatever value the tolerance table
    // has.
    double slot = 0.0;
    ASSERT_EQ(TOLGet(TOL_ARC, &slot), KRT_OK);
    OwnedResultTrace byZero, bySlot;
    ASSERT_EQ(NLIBCurveToTrace(0.0, &record, &byZero.t), KRT_OK);
    ASSERT_EQ(NLIBCurveToTrace(slot, &record, &bySlot.t), KRT_OK);
    const std::vector<TracePt> a = pointsOf(byZero.t), b = pointsOf(bySlot.t);
    ASSERT_EQ(a.size(), b.size());
    for (size_t k = 0; k < a.size(); ++k) EXPECT_EQ(distance(a[k].pos, b[k].pos), 0.0);
}

TEST(CurveApproximation, RefusesBadToleranceAndMissingInput)
{
    OwnedStack stack;
    const KdrCurve record = convert(parabola(), stack);
    const double inf = std::numeric_limits<double>::infinity();
    // Zero is legal, as it selects the slot, so the refusal has to begin right below it, at
    // -1e-300. NaN needs its own case because it compares false with everything and slips through
    // a plain test for negative values.
    for (double tol : {-0.1, -1e-300, std::nan(""), inf, -inf}) {
        // The stack's address serves as a recognisable marker that is compared but not
        // dereferenced. If it is still there after the call, the refusal left the output alone.
        Trace* untouched = reinterpret_cast<Trace*>(&stack);
        EXPECT_EQ(NLIBApproximateCurve(0, tol, record.curve, &untouched), KRT_ERR_ARG) << tol;
        EXPECT_EQ(untouched, reinterpret_cast<Trace*>(&stack));
        // The surface here is no real surface either, so the tolerance has to be refused before
        // the surface is read.
        EXPECT_EQ(
            NLIBApproximateCurveOnSurface(0, tol, record.curve, reinterpret_cast<NlibSurface*>(&stack), &untouched),
            KRT_ERR_ARG);
    }
    Trace* out = nullptr;
    EXPECT_EQ(NLIBApproximateCurve(0, 0.1, nullptr, &out), KRT_ERR_EMPTY);
    EXPECT_EQ(NLIBApproximateCurve(0, 0.1, record.curve, nullptr), KRT_ERR_EMPTY);
    EXPECT_EQ(NLIBCurveToTrace(0.1, nullptr, &out), KRT_ERR_EMPTY);
    // Value-initialised, so its curve pointer is null although the record itself exists.
    const KdrCurve empty{};
    EXPECT_EQ(NLIBCurveToTrace(0.1, &empty, &out), KRT_ERR_EMPTY) << "neither an NLib curve nor sub-curves";
    EXPECT_EQ(out, nullptr);
}

// A huge coordinate makes squared chords overflow, so that no span ever tests flat; a curve far larger than the
// tolerance needs more points than any trace should hold. Both are refused before the halving runs away; a curve
// a kilometre long at the usual tolerance is not.
TEST(CurveApproximation, HugeCurvesAreRefusedAndLargeOnesStillTraced)
{
    struct Case {
        const char* name;
        std::vector<ON_3dPoint> points;
        double tol;
        int status;
    };
    // An S-shaped cubic whose largest coordinate is 3 * size. A size of the bound / 2.9 therefore
    // reaches 3 / 2.9 = 1.03 times the bound, and a size of 1e11 gives the 3e11 in its case's
    // name.
    const auto cubic = [](double size) {
        return std::vector<ON_3dPoint>{{0, 0, 0}, {size, size, 0}, {2 * size, -size, 0}, {3 * size, 0, 0}};
    };
    const Case cases[] = {
        // A hand-drawn border with one mistyped coordinate, as a polyline of degree 1.
        {"border with x 1e160",
         {{2, 2, 0}, {1e160, 2, 0}, {8, 8, 0}, {2, 8, 0}, {2, 2, 0}},
         0.01,
         KRT_ERR_CURVE_TOO_LARGE},
        // A y of 2.0 read through one flipped byte.
        {"cubic with y 5.98e197", {{0, 0, 0}, {1, 5.98e197, 0}, {2, -1, 0}, {3, 0, 0}}, 0.01, KRT_ERR_CURVE_TOO_LARGE},
        {"cubic just past the bound", cubic(NLIB_APPROX_MAX_COORDINATE / 2.9), 0.01, KRT_ERR_CURVE_TOO_LARGE},
        {"cubic of 3e11 at 0.001", cubic(1e11), 0.001, KRT_ERR_CURVE_TOO_LONG},
        {"cubic of 3 km at 0.01", cubic(1e6), 0.01, KRT_OK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A stack for each case, so that what one case allocates is released before the next
        // begins.
        OwnedStack stack;
        // The border is a polyline (order 2), every other case one cubic span (order 4).
        const bool polyline = c.points.size() == 5;
        // Both lists follow the host's count + order - 2: 5 + 2 - 2 = 5 knots for the border and 4
        // + 4 - 2 = 6 for a cubic.
        const std::vector<double> knots =
            polyline ? std::vector<double>{0, 1, 2, 3, 4} : std::vector<double>{0, 0, 0, 1, 1, 1};
        const KdrCurve record = convert(hostCurve(3, polyline ? 2 : 4, c.points, knots), stack);
        // The conversion has to accept even the huge curves, otherwise the status below would not
        // come from the approximation.
        ASSERT_NE(record.curve, nullptr);
        Trace* untouched = reinterpret_cast<Trace*>(&stack);
        Trace* out = untouched;
        const int status = NLIBApproximateCurve(0, c.tol, record.curve, &out);
        EXPECT_EQ(status, c.status);
        if (status != KRT_OK) {
            EXPECT_EQ(out, untouched);
            continue;
        }
        OwnedResultTrace trace;
        // Ownership is taken only after success. Handing out to the owner earlier would make its
        // destructor free the marker address when a curve is refused.
        trace.t = out;
        EXPECT_LT(pointsOf(trace.t).size(), size_t(NLIB_APPROX_MAX_POINTS));
    }
}

// A polyline makes its corners and nothing more. One of more corners than a curve may have points is refused before
// any parameter is taken, one at the cap is traced whole; what the memory share counts for it is its corners, so
// that one fits beside what the projects hold however long it is (counted by its length and spans, a polyline of
// 1000 corners asked for 65 times its points).
TEST(CurveApproximation, APolylineCountsItsCornersAgainstTheCapAndTheShare)
{
    struct Case {
        int corners;
        bool tight; // only the corners' bytes left of the share
        int status;
    };
    // The first two cases sit on either side of the cap, which is itself allowed. The third is far
    // below it and tests the memory share alone.
    const Case cases[] = {
        {NLIB_APPROX_MAX_POINTS + 1, false, KRT_ERR_CURVE_TOO_LONG},
        {NLIB_APPROX_MAX_POINTS, false, KRT_OK},
        {1000, true, KRT_OK},
    };
    // Only the address matters: it identifies who holds the memory, so the later call with 0 gives
    // back what this test took.
    const int holder = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.corners);
        // On a circle of radius 40, the last corner on the first.
        std::vector<ON_3dPoint> points;
        std::vector<double> knots;
        for (int k = 0; k < c.corners; ++k) {
            // The last corner repeats the first, so the circle is divided into corners - 1 steps.
            // Using k = 0 for the last one gives bit-equal ends, which a rounded 2 pi would not.
            const double angle = 2 * nlib_test::kPi * (k == c.corners - 1 ? 0 : k) / (c.corners - 1);
            points.push_back({40 * std::cos(angle), 40 * std::sin(angle), 0});
            knots.push_back(k);
        }
        OwnedStack stack;
        const KdrCurve record = convert(hostCurve(3, 2, points, knots), stack);
        ASSERT_NE(record.curve, nullptr);
        // Leaves exactly corners * NLIB_APPROX_BYTES_PER_POINT of the budget free, so a count of
        // even one point more would not fit. The cast keeps the product in 64 bits.
        if (c.tight)
            KRTHoldMemory(&holder, KRTMemoryBudget() - uint64_t(c.corners) * NLIB_APPROX_BYTES_PER_POINT);
        double* params = nullptr;
        int count = 0;
        const int status = NLIBApproximationParameters(1, 0.01, record.curve, &params, &count);
        // Released before the results are checked and for each case alike, so that the hold cannot
        // shrink the share left to the following cases.
        KRTHoldMemory(&holder, 0);
        EXPECT_EQ(status, c.status);
        // A polyline gives one parameter for each corner; after a refusal the count is still the
        // zero it started with.
        EXPECT_EQ(count, status == KRT_OK ? c.corners : 0);
        // The parameter array belongs to the caller. Freeing a null pointer does nothing, so the
        // refused case needs no branch.
        std::free(params);
    }
}

TEST(CurveApproximation, AnAbortStopsTheHalving)
{
    OwnedStack stack;
    const KdrCurve record = convert(parabola(), stack);
    // The order matters: the abort is requested inside a begun operation, and ending that
    // operation is what lets the second approximation below run to its end.
    KRTBeginOperation();
    KRTRequestAbort();
    Trace* out = nullptr;
    // A tolerance of 1e-6 calls for many halvings of the parabola, so there is real work for the
    // abort to stop.
    EXPECT_EQ(NLIBApproximateCurve(0, 1e-6, record.curve, &out), KRT_ERR_ABORTED);
    KRTEndOperation();
    EXPECT_EQ(out, nullptr);
    ASSERT_EQ(NLIBApproximateCurve(0, 1e-6, record.curve, &out), KRT_OK) << "the next operation runs";
    OwnedResultTrace trace;
    trace.t = out;
}

TEST(CurveApproximation, RationalQuarterCircleIsOneArc)
{
    OwnedStack stack;
    const KdrCurve record = convert(quarterCircle(), stack);
    OwnedResultTrace trace;
    ASSERT_EQ(NLIBCurveToTrace(0.001, &record, &trace.t), KRT_OK);
    const std::vector<TracePt> points = pointsOf(trace.t);
    // Start, arc middle and end. Chords at this tolerance could each span about 0.063 radians of a
    // circle of radius 2, so a polyline would need some 25 of them; three points show that the arc
    // was recognised.
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0].flags, 0);
    EXPECT_EQ(points[1].flags, TRACEPT_ARC_MID);
    EXPECT_EQ(points[2].flags, 0);
    const double r = std::sqrt(2.0);
    const Point3 expected[] = {{2, 0, 0}, {r, r, 0}, {0, 2, 0}};
    for (int k = 0; k < 3; ++k) EXPECT_LT(distance(points[k].pos, expected[k]), 1e-9) << k;
}

TEST(CurveApproximation, NinePointCirclesAreFullCircles)
{
    OwnedStack stack;
    ON_NurbsCurve fromArc;
    // The second circle comes from openNURBS itself, so recognition is not tested solely on the
    // layout that nineHostPointCircle builds by hand.
    ASSERT_EQ(ON_ArcCurve(ON_3dPoint(5, 5, 0), 10.0, 2.0 * nlib_test::kPi).GetNurbForm(fromArc), 1);
    const ON_NurbsCurve circles[] = {nineHostPointCircle(), fromArc};
    DeviationBatch batch;
    OwnedResultTrace traces[2];
    for (int k = 0; k < 2; ++k) {
        const KdrCurve record = convert(circles[k], stack);
        EXPECT_EQ(record.closed, 1);
        ASSERT_EQ(NLIBCurveToTrace(0.01, &record, &traces[k].t), KRT_OK);
        EXPECT_EQ(kindsOf(traces[k].t), std::vector<int>{TELE_CIRCLE}) << "circle " << k;
        // The points that define the circle must lie on it far more closely than the tolerance of
        // 0.01 that was asked for.
        for (const TracePt& p : pointsOf(traces[k].t)) EXPECT_NEAR(distance(p.pos, {5, 5, 0}), 10.0, 1e-9);
        batch.add("circle_" + std::to_string(k), record.curve, traces[k].t);
    }
    std::map<std::string, double> deviations;
    std::string why;
    if (!batch.run(&deviations, &why)) GTEST_SKIP() << why;
    // The bound is rounding error, not the 0.01 passed in, because a circle element reproduces the
    // curve instead of approximating it.
    for (const auto& [label, d] : deviations) EXPECT_LE(d, 1e-9) << label;
}

TEST(CurveApproximation, ArcToTraceBuildsArcsCirclesAndRefusesNoNormal)
{
    Trace* out = nullptr;
    // The two directions are parallel, so their cross product vanishes and no plane is defined for
    // the arc.
    EXPECT_EQ(NLIBArcToTrace({0, 0, 0}, nullptr, {}, {1, 0, 0}, {2, 0, 0}, 1.0, 90.0, &out), KRT_ERR_DEGENERATE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(NLIBArcToTrace({0, 0, 0}, nullptr, {}, {1, 0, 0}, {0, 1, 0}, 1.0, 90.0, nullptr), KRT_ERR_EMPTY);

    struct Case {
        const char* name;
        // The arc starts along xDir and turns towards yDir. Negating yDir flips the normal, which
        // is why the second case ends at (1, -2, 3) instead of (1, 2, 3). In the last case the
        // cross product is 1e-7 * 1e9 = 100, so a normal exists even though xDir is too short.
        Point3 xDir, yDir;
        // In degrees. 720 - 1e-8 is nearly two turns, yet its end falls back on the start, and one
        // circle is expected for it.
        double sweep;
        std::vector<int> kinds;
        Point3 end;
    } cases[] = {
        {"quarter in XY", {1, 0, 0}, {0, 1, 0}, 90.0, {TELE_ARC}, {1, 2, 3}},
        {"quarter turning the other way", {1, 0, 0}, {0, -1, 0}, 90.0, {TELE_ARC}, {1, -2, 3}},
        {"full turn", {1, 0, 0}, {0, 1, 0}, 360.0, {TELE_CIRCLE}, {3, 0, 3}},
        {"ends within 1e-6", {1, 0, 0}, {0, 1, 0}, 720.0 - 1e-8, {TELE_CIRCLE}, {3, 0, 3}},
        // x too short for a frame: the world x and z serve instead.
        {"no frame", {1e-7, 0, 0}, {0, 1e9, 0}, 90.0, {TELE_ARC}, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        OwnedResultTrace trace;
        // Centre (1, 0, 3) and radius 2: the start is (1 + 2, 0, 3) = (3, 0, 3), and a quarter
        // turn towards +y ends at (1, 2, 3).
        ASSERT_EQ(NLIBArcToTrace({1, 0, 3}, nullptr, {}, c.xDir, c.yDir, 2.0, c.sweep, &trace.t), KRT_OK) << c.name;
        EXPECT_EQ(kindsOf(trace.t), c.kinds) << c.name;
        const std::vector<TracePt> points = pointsOf(trace.t);
        EXPECT_LT(distance(points.front().pos, {3, 0, 3}), 1e-12) << c.name << ": starts on the x direction";
        EXPECT_LT(distance(points.back().pos, c.end), 1e-12) << c.name;
        for (const TracePt& p : points) EXPECT_NEAR(distance(p.pos, {1, 0, 3}), 2.0, 1e-12) << c.name;
    }
    OwnedResultTrace quarter;
    ASSERT_EQ(NLIBArcToTrace({0, 0, 0}, nullptr, {}, {1, 0, 0}, {0, 1, 0}, 1.0, 90.0, &quarter.t), KRT_OK);
    // Index 1 is the middle of start, middle, end. It is copied, since the vector it comes from is
    // gone after this statement.
    const TracePt mid = pointsOf(quarter.t)[1];
    EXPECT_EQ(mid.flags, TRACEPT_ARC_MID);
    EXPECT_NEAR(mid.pos.x, std::sqrt(0.5), 1e-15);
    EXPECT_NEAR(mid.pos.y, std::sqrt(0.5), 1e-15);
}

TEST(CurveApproximation, CuspsFromKnotMultiplicity)
{
    OwnedStack stack;
    struct Case {
        const char* name;
        int degree;
        // Full NLib knot vectors with degree + 1 equal knots at each end, unlike the shorter host
        // vectors used with hostCurve.
        std::vector<double> knots;
        // Both ends are always in these lists. Inside, a cubic's knot counts from multiplicity 4
        // and not at 3, while at degree 1 a simple inner knot already counts, since a polygon
        // turns at each corner.
        std::vector<double> cusps;
    } cases[] = {
        {"line", 1, {0, 0, 1, 1}, {0, 1}},
        {"degree 1 polygon", 1, {0, 0, 1, 2, 3, 3}, {0, 1, 2, 3}},
        {"Bezier", 3, {0, 0, 0, 0, 1, 1, 1, 1}, {0, 1}},
        {"interior knot of multiplicity p", 3, {0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2}, {0, 2}},
        {"interior knot of multiplicity p + 1", 3, {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2}, {0, 1, 2}},
        {"quadratic with simple knots", 2, {0, 0, 0, 1, 2, 3, 3, 3}, {0, 3}},
    };
    for (const Case& c : cases) {
        // Knots = points + degree + 1, so the quadratic with 8 knots has 8 - 2 - 1 = 5 points.
        const int count = static_cast<int>(c.knots.size()) - c.degree - 1;
        std::vector<NlibPoint> points;
        // An arbitrary zigzag: the expected values depend on the knots alone, not on where the
        // points lie.
        for (int i = 0; i < count; ++i) points.push_back({double(i), double(i % 2), 0.0});
        const NlibCurve* curve = nlib_test::makeCurve(stack, c.degree, c.knots, points);
        double* cusps = nullptr;
        int n = 0;
        ASSERT_EQ(NLIBCurveCusps(curve, &cusps, &n), KRT_OK) << c.name;
        EXPECT_EQ(std::vector<double>(cusps, cusps + n), c.cusps) << c.name;
        std::free(cusps);
    }

    // Too little to approximate.
    double U[] = {0, 0, 1};
    // The 2 is the highest knot index, so there are three knots, while even a single line of
    // degree 1 needs four. Neither curve has a polygon, so the refusal must come before one is
    // read.
    NlibKnots shortKnots{2, U};
    NlibCurve tooShort{nullptr, 1, &shortKnots};
    NlibCurve noDegree{nullptr, 0, &shortKnots};
    double* cusps = nullptr;
    // A value that no count can have, to show that the refused calls do not write the output.
    int n = -5;
    EXPECT_EQ(NLIBCurveCusps(&tooShort, &cusps, &n), KRT_ERR_TOO_FEW);
    EXPECT_EQ(NLIBCurveCusps(&noDegree, &cusps, &n), KRT_ERR_TOO_FEW);
    EXPECT_EQ(NLIBCurveCusps(nullptr, &cusps, &n), KRT_ERR_EMPTY);
    EXPECT_EQ(cusps, nullptr);
    EXPECT_EQ(n, -5);
}

TEST(CurveApproximation, InsertParameterAppendsOnlyNewValues)
{
    // A null list with count 0 is a valid empty start; the function allocates and grows the array,
    // and the caller frees it.
    double* list = nullptr;
    int count = 0;
    ASSERT_EQ(NLIBInsertParameter(0.5, &list, &count), KRT_OK);
    ASSERT_EQ(NLIBInsertParameter(0.25, &list, &count), KRT_OK);
    ASSERT_EQ(NLIBInsertParameter(0.5, &list, &count), KRT_OK);
    // The next double above 0.5 counts as new, so values are compared exactly and without a
    // tolerance.
    ASSERT_EQ(NLIBInsertParameter(std::nextafter(0.5, 1.0), &list, &count), KRT_OK);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(list[0], 0.5);
    EXPECT_EQ(list[1], 0.25) << "appended at the end, not sorted in";
    EXPECT_EQ(list[2], std::nextafter(0.5, 1.0));
    std::free(list);
    EXPECT_EQ(NLIBInsertParameter(1.0, nullptr, &count), KRT_ERR_EMPTY);
}

TEST(CurveApproximation, SpanFlatness)
{
    OwnedStack stack;
    // A line run out past its end and back: every point lies on the chord's line.
    const NlibCurve* overshoot = nlib_test::makeCurve(stack, 2, {0, 0, 0, 1, 1, 1}, {{0, 0, 0}, {2, 0, 0}, {1, 0, 0}});
    // An arch of height 0.5 over a chord of length 0.02.
    const NlibCurve* arch = nlib_test::makeCurve(stack, 2, {0, 0, 0, 1, 1, 1}, {{0, 0, 0}, {0.01, 1, 0}, {0.02, 0, 0}});
    // The parabola from (-1, 1) to (1, 1), bulging 1 below its chord.
    const NlibCurve* bowl = nlib_test::makeCurve(stack, 2, {0, 0, 0, 1, 1, 1}, {{-1, 1, 0}, {0, -1, 0}, {1, 1, 0}});
    struct Case {
        const char* name;
        const NlibCurve* curve;
        // t0 and t1 are curve parameters. Half the bowl, 0 to 0.5, runs from (-1, 1) to (0, 0) and
        // leaves its chord by at most 0.25 / 1.414 = 0.18, which is within 0.3.
        double tol, t0, t1;
        int flat;
    } cases[] = {
        {"beyond the end on the chord's line", overshoot, 0.01, 0.0, 1.0, 1},
        {"chord shorter than the tolerance, bulge and all", arch, 0.03, 0.0, 1.0, 1},
        {"chord as long as the tolerance: quarter points judge", arch, 0.02, 0.0, 1.0, 0},
        {"bulge 1 at tolerance 0.99", bowl, 0.99, 0.0, 1.0, 0},
        {"every quarter point within 1.01", bowl, 1.01, 0.0, 1.0, 1},
        {"half the bowl", bowl, 0.3, 0.0, 0.5, 1},
    };
    // The overshoot reaches x = 1.3125 at t = 0.75, past its end at 1, and still counts as flat:
    // distance is taken to the chord's whole line, not to the segment. The arch, 0.5 high, passes
    // at 0.03 because its chord of 0.02 is shorter, and fails at 0.02 because equal is not
    // shorter.
    for (const Case& c : cases) {
        int flat = -1;
        // A null surface means that flatness is measured on the curve's own points.
        ASSERT_EQ(NLIBIsSpanFlat(c.curve, nullptr, c.tol, c.t0, c.t1, &flat), KRT_OK) << c.name;
        EXPECT_EQ(flat, c.flat) << c.name;
    }
    int flat = -1;
    EXPECT_EQ(NLIBIsSpanFlat(bowl, nullptr, 0.1, 0.0, 2.0, &flat), KRT_ERR_NLIB) << "an end outside the domain";
    // The failed evaluation leaves the result as it was, so a caller has to look at the status
    // before using flat.
    EXPECT_EQ(flat, -1);
}

TEST(CurveApproximation, PointsWithin1e14AreOne)
{
    OwnedStack stack;
    const NlibCurve* line = nlib_test::makeCurve(stack, 1, {0, 0, 1, 1}, {{0, 0, 0}, {1, 0, 0}});
    // 1e-15 falls onto 0 and the second 1.0 onto the first, while 2e-14 is wide enough to stay
    // apart. Six parameters thus leave four points: 0, 0.5, 0.5 + 2e-14 and 1.
    const double params[] = {0.0, 1e-15, 0.5, 0.5 + 2e-14, 1.0, 1.0};
    OwnedResultTrace trace;
    // The caller creates the list, with elements the size of a TracePt, and
    // NLIBTraceFromParameters fills it.
    ASSERT_EQ(LSTCreate(sizeof(TracePt), &trace.t), KRT_OK);
    ASSERT_EQ(NLIBTraceFromParameters(line, params, 6, trace.t), KRT_OK);
    const std::vector<TracePt> points = pointsOf(trace.t);
    ASSERT_EQ(points.size(), 4u);
    EXPECT_EQ(points[2].pos.x, 0.5 + 2e-14);
    const double outside[] = {0.0, 1.5};
    EXPECT_EQ(NLIBTraceFromParameters(line, outside, 2, trace.t), KRT_ERR_NLIB);
}

TEST(CurveApproximation, ClosedSingleSpanCurveIsSplitAtItsMiddle)
{
    OwnedStack stack;
    // One cubic span that leaves the origin and comes back to it.
    const ON_NurbsCurve loop = hostCurve(3, 4, {{0, 0, 0}, {3, 3, 0}, {-3, 3, 0}, {0, 0, 0}}, {0, 0, 0, 1, 1, 1});
    const KdrCurve record = convert(loop, stack);
    EXPECT_EQ(record.closed, 1);
    OwnedResultTrace closed, open;
    // The leading 1 marks the curve as closed. The split at t = 0.5 falls on (0, 2.25), which
    // gives two spans with real chords that can then be halved further.
    ASSERT_EQ(NLIBApproximateCurve(1, 0.01, record.curve, &closed.t), KRT_OK);
    // Parameters 0 and 1 both evaluate to the origin, and coinciding neighbours become one point,
    // hence the single point expected below.
    ASSERT_EQ(NLIBApproximateCurve(0, 0.01, record.curve, &open.t), KRT_OK);
    EXPECT_GT(pointsOf(closed.t).size(), 10u);
    EXPECT_EQ(TRCQIsClosed(closed.t), 1) << "ends on its start";
    // Without the split the only span runs from a point to itself: its chord is shorter than any tolerance.
    EXPECT_EQ(pointsOf(open.t).size(), 1u);
}

TEST(CurveApproximation, PeriodicClosedCubicGivesAClosedTrace)
{
    OwnedStack stack;
    std::vector<ON_3dPoint> ring = {{3, 0, 0}, {1, 2, 0}, {-2, 2, 0}, {-3, -1, 0}, {0, -3, 0}};
    // A periodic cubic repeats its first three control points at the end. That makes 8 points and,
    // with order 4, 8 + 4 - 2 = 10 knots.
    for (int i = 0; i < 3; ++i) ring.push_back(ring[i]);
    const ON_NurbsCurve periodic = hostCurve(3, 4, ring, {-2, -1, 0, 1, 2, 3, 4, 5, 6, 7});
    // Checks the setup: were the host not to see the curve as periodic, the flags expected below
    // would say nothing about the conversion.
    ASSERT_TRUE(periodic.IsPeriodic());
    const KdrCurve record = convert(periodic, stack);
    EXPECT_EQ(record.periodic, 1);
    EXPECT_EQ(record.closed, 1);
    OwnedResultTrace trace;
    ASSERT_EQ(NLIBCurveToTrace(0.01, &record, &trace.t), KRT_OK);
    const std::vector<TracePt> points = pointsOf(trace.t);
    EXPECT_GT(points.size(), 20u);
    // The two ends are compared with room for rounding and not for exact equality, unlike the
    // corners of a polygon.
    EXPECT_LT(distance(points.front().pos, points.back().pos), 1e-12);
    DeviationBatch batch;
    batch.add("periodic", record.curve, trace.t);
    std::map<std::string, double> deviations;
    std::string why;
    if (!batch.run(&deviations, &why)) GTEST_SKIP() << why;
    EXPECT_LE(deviations["periodic"], 0.01);
}

TEST(CurveApproximation, ThreeQuarterPointsCannotSeeALoopBetweenThem)
{
    OwnedStack stack;
    // x = t, y = c t (t - 1/4)(t - 1/2)(t - 3/4)(t - 1): a quintic through the chord's line at both ends and at the
    // three quarter points, swinging up to about 0.01 c between them. Its Bezier points come from the power form.
    const double c = 100.0;
    const double a[6] = {0.0, -3.0 / 32.0 * c, 25.0 / 32.0 * c, -35.0 / 16.0 * c, 5.0 / 2.0 * c, -c};
    // Power coefficients to Bezier ordinates: b_i = sum_j C(i, j) / C(5, j) a_j.
    const double binomial[6][6] = {{1}, {1, 1}, {1, 2, 1}, {1, 3, 3, 1}, {1, 4, 6, 4, 1}, {1, 5, 10, 10, 5, 1}};
    std::vector<NlibPoint> points;
    for (int i = 0; i <= 5; ++i) {
        double y = 0.0;
        // For example b_1 = a_0 + a_1 / 5 = 0 - 9.375 / 5 = -1.875 with c = 100.
        for (int j = 0; j <= i; ++j) y += binomial[i][j] / binomial[5][j] * a[j];
        // Evenly spaced abscissas i / 5 make x equal to t, so the quarter parameters lie at x =
        // 0.25, 0.5 and 0.75.
        points.push_back({i / 5.0, y, 0.0});
    }
    const NlibCurve* wave = nlib_test::makeCurve(stack, 5, {0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1}, points);
    // The premise of the test: the curve must really cross the chord at the three places where
    // flatness is judged.
    for (double t : {0.25, 0.5, 0.75}) EXPECT_NEAR(nlib_test::at(wave, t).y, 0.0, 1e-12);
    const double tol = 0.1;
    OwnedResultTrace trace;
    ASSERT_EQ(NLIBApproximateCurve(0, tol, wave, &trace.t), KRT_OK);
    EXPECT_EQ(pointsOf(trace.t).size(), 2u) << "the test sees a straight span";
    double worst = 0.0;
    // The chord runs along y = 0, so |y| is the distance from the trace. At t = 0.125 it is 100 *
    // 0.0032 = 0.32, already more than the 0.2 demanded below.
    for (int k = 0; k <= 1000; ++k) worst = std::max(worst, std::fabs(nlib_test::at(wave, k / 1000.0).y));
    EXPECT_GT(worst, 2.0 * tol) << "the trace leaves the curve's swings out";
}

// A quadratic tube in u over [0, 1] x [0, 1]: the v line at u maps onto an arch in x-z.
NlibSurface* arch(OwnedStack& stack)
{
    // The arguments are highest indices, so the net has 3 by 2 points; the 5 and 3 passed to
    // U_maksu2 count the knots the same way.
    NlibHPoint** net = S_getc2d(2, 1, stack);
    // x grows evenly as 10 u, while z = 20 u (1 - u) rises to 5 at u = 0.5. In v the surface is
    // straight.
    const double xz[3][2] = {{0, 0}, {5, 10}, {10, 0}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j) net[i][j] = {xz[i][0], double(j), xz[i][1], 1.0};
    const double U[] = {0, 0, 0, 1, 1, 1}, V[] = {0, 0, 1, 1};
    NlibSurface* surface = S_getsus(stack);
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_EQ(U_maksu2(surface, net, 2, 1, 2, 1, U, V, 5, 3, stack), NLIB_OK);
    return surface;
}

TEST(CurveApproximation, OnASurfaceFlatnessIsJudgedInSpaceButTheTraceStaysInTheDomain)
{
    OwnedStack stack;
    const NlibSurface* surface = arch(stack);
    // The curve lives in the parameter domain: its x is read as u and its y as v, so this is the
    // line v = 0.5 from u = 0 to 1.
    const NlibCurve* across = nlib_test::makeCurve(stack, 1, {0, 0, 1, 1}, {{0, 0.5, 0}, {1, 0.5, 0}});
    OwnedResultTrace inDomain, plain;
    ASSERT_EQ(NLIBApproximateCurveOnSurface(0, 0.01, across, surface, &inDomain.t), KRT_OK);
    ASSERT_EQ(NLIBApproximateCurve(0, 0.01, across, &plain.t), KRT_OK);
    EXPECT_EQ(pointsOf(plain.t).size(), 2u) << "straight in the domain";
    const std::vector<TracePt> points = pointsOf(inDomain.t);
    // Over a width h in u the arch rises 5 h * h above its chord. At h = 1/16 that is 0.0195, too
    // much near the top where the chord is almost level, so spans there are halved to 1/32.
    EXPECT_GT(points.size(), 20u) << "curved on the surface";
    for (const TracePt& p : points) {
        EXPECT_EQ(p.pos.y, 0.5);
        EXPECT_GE(p.pos.x, 0.0);
        EXPECT_LE(p.pos.x, 1.0);
    }
    // The surface point at each span's middle parameter lies within the tolerance of the span's chord line.
    for (size_t k = 0; k + 1 < points.size(); ++k) {
        NlibPoint a{}, b{}, m{};
        N_surevn(surface, points[k].pos.x, 0.5, 1, 2, &a);
        N_surevn(surface, points[k + 1].pos.x, 0.5, 1, 2, &b);
        N_surevn(surface, 0.5 * (points[k].pos.x + points[k + 1].pos.x), 0.5, 1, 2, &m);
        const double dx = b.x - a.x, dz = b.z - a.z;
        // The cross product of chord and offset divided by the chord's length is the distance to
        // the chord's line. y is left out because it is 0.5 at all three points.
        const double off = std::fabs(dx * (m.z - a.z) - dz * (m.x - a.x)) / std::hypot(dx, dz);
        EXPECT_LE(off, 0.01) << "span " << k;
    }
}

TEST(CurveApproximation, OnASurfacePairsOutsideTheDomainAreSnapped)
{
    OwnedStack stack;
    const NlibSurface* surface = arch(stack);
    // Starts a hair before u = 0, where the surface cannot be evaluated until the pair is snapped.
    const NlibCurve* early = nlib_test::makeCurve(stack, 1, {0, 0, 1, 1}, {{-1e-13, 0.5, 0}, {1, 0.5, 0}});
    OwnedResultTrace trace;
    ASSERT_EQ(NLIBApproximateCurveOnSurface(0, 0.01, early, surface, &trace.t), KRT_OK);
    // Snapping serves the surface evaluation alone; the trace keeps the start exactly as the curve
    // gives it, slightly outside the domain.
    EXPECT_EQ(pointsOf(trace.t).front().pos.x, -1e-13) << "the curve's own point";

    // A surface without extent has no knot tolerance to snap with: its failure comes back.
    NlibHPoint** net = S_getc2d(1, 1, stack);
    // The four control points coincide, so the whole surface collapses to the point (1, 1, 1).
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) net[i][j] = {1, 1, 1, 1};
    const double U[] = {0, 0, 1, 1};
    NlibSurface* point = S_getsus(stack);
    ASSERT_EQ(U_maksu2(point, net, 1, 1, 1, 1, U, U, 3, 3, stack), NLIB_OK);
    Trace* none = nullptr;
    EXPECT_EQ(NLIBApproximateCurveOnSurface(0, 0.01, early, point, &none), KRT_ERR_DEGENERATE);
    EXPECT_EQ(none, nullptr);
}

} // namespace

namespace {

TEST(CurveApproximationAgainstDenseSampling, RandomSmoothCurvesStayNearTheTolerance)
{
    // A fixed seed repeats the same curves from run to run, so a failing label can be looked at
    // again. Adding, removing or reordering draws changes the curves that follow.
    std::mt19937 random(20240611);
    std::uniform_real_distribution<double> height(-3.0, 3.0), step(0.4, 1.6), weight(0.5, 2.0);
    OwnedStack stack;
    DeviationBatch batch;
    // The owners can be neither copied nor moved, so a growing vector has to hold them through
    // pointers.
    std::vector<std::unique_ptr<OwnedResultTrace>> traces;
    std::map<std::string, double> tolerances;
    for (int degree = 2; degree <= 3; ++degree) {
        // Odd variants are rational, variants 0, 3 and 6 leave the plane z = 0, and each step adds
        // a control point and with it a span.
        for (int variant = 0; variant < 8; ++variant) {
            // An x-monotone control polygon, uniform clamped knots, weights of either kind.
            const int count = degree + 2 + variant;
            std::vector<ON_3dPoint> points;
            std::vector<double> weights;
            double x = 0.0;
            for (int i = 0; i < count; ++i) {
                // Steps of at least 0.4 keep x strictly increasing, so no curve loops back between
                // the points where flatness is judged.
                x += step(random);
                points.push_back({x, height(random), variant % 3 == 0 ? height(random) : 0.0});
                weights.push_back(variant % 2 ? weight(random) : 1.0);
            }
            // The host form again: degree equal knots at each end and whole numbers between.
            // Degree 2 with 4 points gives 0, 0, 1, 2, 2, which is 4 + 3 - 2 = 5 knots.
            std::vector<double> knots(degree, 0.0);
            for (int k = 1; k < count - degree; ++k) knots.push_back(k);
            knots.insert(knots.end(), degree, double(count - degree));
            const ON_NurbsCurve host =
                hostCurve(3, degree + 1, points, knots, variant % 2 ? weights : std::vector<double>{});
            const KdrCurve record = convert(host, stack);
            ASSERT_NE(record.curve, nullptr);
            for (double tol : {0.1, 0.01}) {
                traces.push_back(std::make_unique<OwnedResultTrace>());
                ASSERT_EQ(NLIBCurveToTrace(tol, &record, &traces.back()->t), KRT_OK);
                // The label must be free of spaces, as the script's output is read back as one
                // word followed by a number.
                const std::string label = "degree" + std::to_string(degree) + "_variant" + std::to_string(variant) +
                                          "_tol" + std::to_string(tol);
                // Fewer samples than the default 20001, since this batch holds 2 * 8 * 2 = 32
                // traces.
                batch.add(label, record.curve, traces.back()->t, 4001);
                tolerances[label] = tol;
            }
        }
    }
    std::map<std::string, double> deviations;
    std::string why;
    if (!batch.run(&deviations, &why)) GTEST_SKIP() << why;
    double worst = 0.0;
    std::string worstLabel;
    for (const auto& [label, d] : deviations) {
        // Dividing by the tolerance makes the cases at 0.1 and 0.01 comparable, so a single bound
        // and a single worst case serve both.
        const double ratio = d / tolerances[label];
        if (ratio > worst) {
            worst = ratio;
            worstLabel = label;
        }
        // The bound is above 1 because flatness is judged at three points of a span, and between
        // them the curve may stray a little further than the tolerance.
        EXPECT_LT(ratio, 1.5) << label;
    }
    std::printf("largest deviation over tolerance: %.4f (%s)\n", worst, worstLabel.c_str());
}

} // namespace
