// Adaptive sampling of parametric curves.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "kernel/curves/curve_sampling.h"
#include "kernel/foundation/status.h"
#include "tests/kernel/kernel_test_support.h"

using namespace kestrova_test;

namespace {

// Runs the curve sampling routines on small evaluators whose shape is known, so the expected
// parameters can be worked out by hand. Most tests go through sample(), which issues one
// SEGTessellateCurve request, copies the returned malloc array into a vector and frees it, leaving
// plain values to compare. The evaluators and cusp functions ignore the curve pointer and depend
// just on the parameters they get. The closing tests call the building blocks directly: adding a
// parameter, the default cusps, the comparison and the flatness check.
constexpr double kTwoPi = 6.283185307179586;

int lineEval(void*, double t, Point3* p)
{
    *p = {3.0 * t, 1.0 + 2.0 * t, 0.0};
    return KRT_OK;
}

// The unit circle, one turn over 0..1: start and end coincide.
int circleEval(void*, double t, Point3* p)
{
    *p = {std::cos(kTwoPi * t), std::sin(kTwoPi * t), 0.0};
    return KRT_OK;
}

// A parabola with a kink at 0.3.
int kinkEval(void*, double t, Point3* p)
{
    *p = {t, std::fabs(t - 0.3) * 4.0, 0.0};
    return KRT_OK;
}

// Hands out a malloc array that no test frees, so the sampler takes it over. The order t1, 0.3, t0
// makes the sampler sort before it can walk from one cusp to the next.
int kinkCusps(void*, double t0, double t1, double** cusps, int* count)
{
    double* a = static_cast<double*>(std::malloc(3 * sizeof(double)));
    a[0] = t1; // delivered unsorted on purpose
    a[1] = 0.3;
    a[2] = t0;
    *cusps = a;
    *count = 3;
    return KRT_OK;
}

// The range end is left unnamed because it is not delivered: for 0..1 the cusps are 0 and 0.5,
// which the sampler must refuse with KRT_ERR_ARG.
int cuspsMissingEnd(void*, double t0, double, double** cusps, int* count)
{
    double* a = static_cast<double*>(std::malloc(2 * sizeof(double)));
    a[0] = t0;
    a[1] = 0.5;
    *cusps = a;
    *count = 2;
    return KRT_OK;
}

// Jumps at 0.5 from the origin onto the unit circle, where the angle turns by a third of a turn each time the
// distance from 0.5 halves: the piece that starts at 0.5 is never flat, however short.
int jumpEval(void*, double t, Point3* p)
{
    // The value 0.5 itself belongs to the origin side, so the logarithm below gets a distance
    // greater than zero.
    if (t <= 0.5) {
        *p = {0.0, 0.0, 0.0};
        return KRT_OK;
    }
    // Halving the distance lowers log2 by 1 and so adds 2 pi / 3 to the angle: t = 1 gives
    // log2(0.5) = -1 and a third of a turn, t = 0.75 gives -2 and two thirds.
    const double angle = -kTwoPi / 3.0 * std::log2(t - 0.5);
    *p = {std::cos(angle), std::sin(angle), 0.0};
    return KRT_OK;
}

// Fails beyond 0.5 but accepts 0.5 itself, so a request over 0..1 starts well and meets the
// failure at its far end or on the way there.
int failingEval(void*, double t, Point3* p)
{
    *p = {t, 0.0, 0.0};
    return t > 0.5 ? KRT_ERR_DEGENERATE : KRT_OK;
}

// Over the 0..1e-7 range used below, the curve is just 1e-11 long, far under the tolerance of
// 0.01.
int tinyEval(void*, double t, Point3* p)
{
    *p = {t * 1e-4, 0.0, 0.0};
    return KRT_OK;
}

// Its address serves as a curve pointer that is not null; a null one is refused with
// KRT_ERR_EMPTY.
int dummyCurve = 0;

struct Sampled {
    int status = 0;
    std::vector<double> params;
};

// A parameter array the sampling routines grow with malloc, freed at the end of the test.
struct OwnedParams {
    double* p = nullptr;
    OwnedParams() = default;
    // A copy would hold the same pointer and free it a second time.
    OwnedParams(const OwnedParams&) = delete;
    OwnedParams& operator=(const OwnedParams&) = delete;
    ~OwnedParams() { std::free(p); }
};

// On failure the params stay empty and the status tells why, so a test checks the status before it
// reads the params.
Sampled sample(SEGCurveEvalFn eval, double t0, double t1, double tol, SEGCurveCuspsFn cusps = nullptr)
{
    double* out = nullptr;
    int count = -1;
    Sampled s;
    s.status = SEGTessellateCurve({&dummyCurve, tol, t0, t1, &out, &count, eval, cusps});
    if (out) s.params.assign(out, out + count);
    std::free(out);
    return s;
}

bool isPowerOfHalf(double gap)
{
    int exp = 0;
    return std::frexp(gap, &exp) == 0.5;
}

TEST(CurveSampling, StraightLineKeepsOnlyItsEnds)
{
    const Sampled s = sample(lineEval, 0.0, 1.0, 0.01);
    ASSERT_EQ(s.status, KRT_OK);
    EXPECT_EQ(s.params, (std::vector<double>{0.0, 1.0}));
}

TEST(CurveSampling, ClosedCircleIsSplitAndEveryPieceIsFlat)
{
    const Sampled s = sample(circleEval, 0.0, 1.0, 0.01);
    ASSERT_EQ(s.status, KRT_OK);
    // The chord over the full turn has practically no length, and SEGIsPieceFlat calls such a
    // piece flat. More than three parameters shows that the sampler does not stop at that answer
    // for a closed curve.
    ASSERT_GT(s.params.size(), 3u);
    EXPECT_EQ(s.params.front(), 0.0);
    EXPECT_EQ(s.params.back(), 1.0);
    bool hasHalf = false;
    for (size_t i = 1; i < s.params.size(); ++i) {
        const double a = s.params[i - 1], b = s.params[i];
        ASSERT_LT(a, b);
        // Repeated halving of 0..1 gives gaps of 1/2, 1/4, 1/8 and so on, all exact in a double,
        // so the test needs no tolerance.
        EXPECT_TRUE(isPowerOfHalf(b - a)) << b - a;
        int flat = 0;
        ASSERT_EQ(SEGIsPieceFlat(&dummyCurve, circleEval, 0.01, a, b, &flat), KRT_OK);
        EXPECT_EQ(flat, 1) << a << " .. " << b;
        hasHalf = hasHalf || a == 0.5;
    }
    EXPECT_TRUE(hasHalf);
}

TEST(CurveSampling, CuspsAreKeptAndNoPieceSpansOne)
{
    const Sampled s = sample(kinkEval, 0.0, 1.0, 0.01, kinkCusps);
    ASSERT_EQ(s.status, KRT_OK);
    bool found = false;
    for (size_t i = 0; i < s.params.size(); ++i) {
        // Exact equality is meant: the cusp has to come back as it was delivered, not as a value
        // bisection lands near.
        found = found || s.params[i] == 0.3;
        if (i > 0) {
            EXPECT_FALSE(s.params[i - 1] < 0.3 && s.params[i] > 0.3);
        }
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(s.params.front(), 0.0);
    EXPECT_EQ(s.params.back(), 1.0);
}

TEST(CurveSampling, EmptyRangeGivesNoArrayAndReleasesTheOldOne)
{
    double* out = static_cast<double*>(std::malloc(4 * sizeof(double))); // freed by the call (ASan checks)
    int count = 4;
    // Equal ends are a valid request with an empty result, unlike reversed ends, which the next
    // test expects to be refused.
    EXPECT_EQ(SEGTessellateCurve({&dummyCurve, 0.01, 0.5, 0.5, &out, &count, lineEval, nullptr}), KRT_OK);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(count, 0);
}

TEST(CurveSampling, RefusedRequestsLeaveNoArray)
{
    // Each row spoils one part of an otherwise good request. The evaluator's own status has to
    // come through unchanged.
    struct Case {
        const char* name;
        void* curve;
        SEGCurveEvalFn eval;
        SEGCurveCuspsFn cusps;
        double t0, t1;
        int status;
    } cases[] = {
        {"no curve", nullptr, lineEval, nullptr, 0, 1, KRT_ERR_EMPTY},
        {"no evaluator", &dummyCurve, nullptr, nullptr, 0, 1, KRT_ERR_EMPTY},
        {"reversed range", &dummyCurve, lineEval, nullptr, 1, 0, KRT_ERR_ARG},
        {"cusps not ending at t1", &dummyCurve, lineEval, cuspsMissingEnd, 0, 1, KRT_ERR_ARG},
        {"evaluator failure", &dummyCurve, failingEval, nullptr, 0, 1, KRT_ERR_DEGENERATE},
    };
    for (const Case& c : cases) {
        // A new array for each row, since the refused call releases it and sets the pointer to
        // null; the test itself frees nothing.
        double* out = static_cast<double*>(std::malloc(sizeof(double)));
        int count = 1;
        EXPECT_EQ(SEGTessellateCurve({c.curve, 0.01, c.t0, c.t1, &out, &count, c.eval, c.cusps}), c.status) << c.name;
        EXPECT_EQ(out, nullptr) << c.name;
        EXPECT_EQ(count, 0) << c.name;
    }
    EXPECT_EQ(SEGTessellateCurve({&dummyCurve, 0.01, 0, 1, nullptr, nullptr, lineEval, nullptr}), KRT_ERR_ARG);
}

TEST(CurveSampling, JumpStopsAtTheDepthLimit)
{
    const Sampled s = sample(jumpEval, 0.0, 1.0, 0.01);
    // Reaching the depth limit is a normal end, not an error, even though the last piece is still
    // not flat.
    ASSERT_EQ(s.status, KRT_OK);
    // Each level below 0.5's right neighbour adds one flat third of a turn: a few dozen samples a level.
    EXPECT_LT(s.params.size(), static_cast<size_t>(100 * SEG_MAX_SUBDIVISION_DEPTH));
    double nearest = 1.0;
    for (size_t i = 1; i < s.params.size(); ++i) {
        ASSERT_LT(s.params[i - 1], s.params[i]);
        // Samples at or left of 0.5 are left out, so nearest ends up as the width of the piece
        // that starts at the jump.
        if (s.params[i] > 0.5) nearest = std::min(nearest, s.params[i] - 0.5);
    }
    // The bisection went down to the limit and no further.
    EXPECT_EQ(nearest, std::ldexp(1.0, -SEG_MAX_SUBDIVISION_DEPTH));
}

TEST(CurveSampling, TinyCurveHandsOutItsCusps)
{
    const Sampled s = sample(tinyEval, 0.0, 1e-7, 0.01);
    ASSERT_EQ(s.status, KRT_OK);
    // With no cusp function the range ends serve as cusps, and both are kept although their points
    // practically coincide. The curve is not split as the closed circle is.
    EXPECT_EQ(s.params, (std::vector<double>{0.0, 1e-7}));
}

TEST(CurveSampling, ZeroToleranceFollowsTheDocumentUnit)
{
    // A tolerance of 0 is replaced by one that depends on the loaded preset: 0.01 here, 0.001
    // after the switch to inches. The same request gives a new result after the switch, so the
    // preset is consulted at the call.
    PresetScope mm(PRESET_MM);
    EXPECT_EQ(sample(circleEval, 0.0, 1.0, 0.0).params, sample(circleEval, 0.0, 1.0, 0.01).params);
    TOLLoadPreset(PRESET_INCH);
    const Sampled inch = sample(circleEval, 0.0, 1.0, 0.0);
    EXPECT_EQ(inch.params, sample(circleEval, 0.0, 1.0, 0.001).params);
    // Shows that the two tolerances really give different samples; otherwise the equalities above
    // would prove nothing.
    EXPECT_GT(inch.params.size(), sample(circleEval, 0.0, 1.0, 0.01).params.size());
}

TEST(CurveSampling, AddParameterSkipsPresentValues)
{
    OwnedParams a;
    int n = 0;
    ASSERT_EQ(SEGAddParameter(0.25, &a.p, &n), KRT_OK);
    ASSERT_EQ(SEGAddParameter(0.75, &a.p, &n), KRT_OK);
    // Adding a present value has to leave the array where it is, as well as its count and
    // contents.
    double* before = a.p;
    ASSERT_EQ(SEGAddParameter(0.25, &a.p, &n), KRT_OK);
    EXPECT_EQ(a.p, before);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(a.p[0], 0.25);
    EXPECT_EQ(a.p[1], 0.75);
}

TEST(CurveSampling, DefaultCuspsAndComparison)
{
    OwnedParams a;
    int n = 0;
    // The curve pointer may be null here, because the default cusps are just the two range ends.
    ASSERT_EQ(SEGDefaultCusps(nullptr, -1.0, 2.0, &a.p, &n), KRT_OK);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(a.p[0], -1.0);
    EXPECT_EQ(a.p[1], 2.0);
    const double x = 1.0, y = 2.0;
    EXPECT_EQ(SEGCompareParameters(&x, &y), -1);
    EXPECT_EQ(SEGCompareParameters(&y, &x), 1);
    EXPECT_EQ(SEGCompareParameters(&x, &x), 0);
}

TEST(CurveSampling, FlatnessUsesTheQuarterPoints)
{
    int flat = -1;
    // A quarter turn: the chord is long and its quarter points lie 0.22 and 0.29 from it.
    ASSERT_EQ(SEGIsPieceFlat(&dummyCurve, circleEval, 0.1, 0.0, 0.25, &flat), KRT_OK);
    // At 45 degrees the arc is 1 - sqrt(0.5) = 0.293 away from the chord between (1, 0) and (0,
    // 1). That exceeds 0.1 but stays within 0.3, so the same piece changes its answer with the
    // tolerance.
    EXPECT_EQ(flat, 0);
    ASSERT_EQ(SEGIsPieceFlat(&dummyCurve, circleEval, 0.3, 0.0, 0.25, &flat), KRT_OK);
    EXPECT_EQ(flat, 1);
    // A chord shorter than the tolerance is flat whatever lies between.
    ASSERT_EQ(SEGIsPieceFlat(&dummyCurve, circleEval, 0.1, 0.0, 1.0, &flat), KRT_OK);
    EXPECT_EQ(flat, 1);
    EXPECT_EQ(SEGIsPieceFlat(&dummyCurve, failingEval, 0.1, 0.0, 1.0, &flat), KRT_ERR_DEGENERATE);
}

} // namespace
