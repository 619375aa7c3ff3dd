// Curve classification: arcs and circles with their frame, radius and sweep;
// curves near a circle but beyond the tolerance; curves that are not arcs.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "tests/platform/nlib/nlib_fixture.h"

using namespace nlib_test;

namespace {

struct Kind {
    int16_t kind = -1;
    NlibPoint centre{}, normal{}, x{}, y{};
    double radius = 0.0, sweep = 0.0;
};

Kind classify(const NlibCurve* curve, double tol)
{
    Kind k;
    EXPECT_EQ(N_curtyp(curve, tol, &k.centre, &k.normal, &k.x, &k.y, &k.radius, &k.sweep, &k.kind), NLIB_OK);
    return k;
}

double dot(const NlibPoint& a, const NlibPoint& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The point at an angle (degrees) of the reported arc.
NlibPoint onArc(const Kind& k, double degrees)
{
    const double a = degrees * kPi / 180.0;
    const double c = k.radius * std::cos(a), s = k.radius * std::sin(a);
    return {k.centre.x + c * k.x.x + s * k.y.x, k.centre.y + c * k.x.y + s * k.y.y, k.centre.z + c * k.x.z + s * k.y.z};
}

// Turns every control point of the curve about the x axis by the angle (radians), weights kept.
void tilt(NlibCurve* curve, double angle)
{
    for (int i = 0; i <= curve->polygon->n; ++i) {
        NlibHPoint& h = curve->polygon->Pw[i];
        const double y = h.y, z = h.z;
        h.y = std::cos(angle) * y - std::sin(angle) * z;
        h.z = std::sin(angle) * y + std::cos(angle) * z;
    }
}

struct ArcCase {
    const char* name;
    std::function<NlibCurve*(NlibStack*)> make;
    NlibPoint centre;
    double radius, sweep;
};

const ArcCase kArcs[] = {
    {"quarter circle",
     [](NlibStack* s) {
         return makeArc(s, {1, 2, 0}, 2.0, 30.0, 1, 90.0);
     },
     {1, 2, 0},
     2.0,
     90.0},
    {"270 degrees in three spans",
     [](NlibStack* s) {
         return makeArc(s, {0, 0, 0}, 3.0, 0.0, 3, 90.0);
     },
     {0, 0, 0},
     3.0,
     270.0},
    {"9-point circle",
     [](NlibStack* s) {
         return makeCircle(s, {5, 5, 0}, 10.0);
     },
     {5, 5, 0},
     10.0,
     360.0},
    {"clockwise 120 degrees",
     [](NlibStack* s) {
         return makeArc(s, {0, 0, 0}, 1.0, 90.0, 2, -60.0);
     },
     {0, 0, 0},
     1.0,
     120.0},
    {"tilted semicircle",
     [](NlibStack* s) {
         NlibCurve* c = makeArc(s, {0, 0, 0}, 4.0, 0.0, 2, 90.0);
         tilt(c, 0.6);
         return c;
     },
     {0, 0, 0},
     4.0,
     180.0},
};

TEST(NlibCurveType, ArcsReportTheirFrameRadiusAndSweep)
{
    for (const ArcCase& c : kArcs) {
        SCOPED_TRACE(c.name);
        OwnedStack stack;
        NlibCurve* curve = c.make(stack);
        const Kind k = classify(curve, 1e-6);
        ASSERT_EQ(k.kind, NLIB_KIND_ARC);
        EXPECT_LT(dist(k.centre, c.centre), 1e-12);
        EXPECT_NEAR(k.radius, c.radius, 1e-12);
        EXPECT_NEAR(k.sweep, c.sweep, 1e-9);
        EXPECT_NEAR(dot(k.x, k.x), 1.0, 1e-12);
        EXPECT_NEAR(dot(k.y, k.y), 1.0, 1e-12);
        EXPECT_NEAR(dot(k.x, k.y), 0.0, 1e-12);
        EXPECT_NEAR(dot(k.normal, k.x), 0.0, 1e-12);
        EXPECT_NEAR(dot(k.normal, k.y), 0.0, 1e-12);
        // x toward the start, y turning toward the end: the frame rebuilds the curve's ends and middle.
        const double lo = curve->knots->U[0], hi = curve->knots->U[curve->knots->m];
        EXPECT_LT(dist(onArc(k, 0.0), at(curve, lo)), 1e-12);
        EXPECT_LT(dist(onArc(k, k.sweep), at(curve, hi)), 1e-9);
        if (k.sweep < 360.0) {
            EXPECT_LT(dist(onArc(k, k.sweep / 2), at(curve, 0.5 * (lo + hi))), 1e-9);
        }
    }
}

// Pushes control point `index` of the curve away from the centre by delta, its weight kept.
void push(NlibCurve* curve, int index, NlibPoint centre, double delta)
{
    NlibHPoint& h = curve->polygon->Pw[index];
    NlibPoint p{h.x / h.w, h.y / h.w, h.z / h.w};
    const double d = dist(p, centre);
    p = {p.x + delta * (p.x - centre.x) / d, p.y + delta * (p.y - centre.y) / d, p.z + delta * (p.z - centre.z) / d};
    h = weighted(p, h.w);
}

// Largest distance of the curve from the circle, over dense samples.
double deviation(const NlibCurve* curve, NlibPoint centre, double radius)
{
    double worst = 0.0;
    const double hi = curve->knots->U[curve->knots->m];
    for (int i = 0; i <= 4000; ++i) worst = std::max(worst, std::fabs(dist(at(curve, hi * i / 4000), centre) - radius));
    return worst;
}

// A 9-point circle of radius 10 whose last span bulges out by `bulge`: its corner control point is pushed out
// until the largest deviation is the bulge. The span does not hold the three points that define the circle
// (start, one third, two thirds), so the deviation from the fitted circle is the bulge.
NlibCurve* bulgingCircle(NlibStack* stack, double bulge)
{
    const NlibPoint centre{0, 0, 0};
    double lo = 0.0, hi = 20.0 * bulge;
    for (int i = 0; i < 40; ++i) {
        const double mid = 0.5 * (lo + hi);
        OwnedStack scratch;
        NlibCurve* trial = makeCircle(scratch, centre, 10.0);
        push(trial, 7, centre, mid);
        (deviation(trial, centre, 10.0) < bulge ? lo : hi) = mid;
    }
    NlibCurve* curve = makeCircle(stack, centre, 10.0);
    push(curve, 7, centre, 0.5 * (lo + hi));
    EXPECT_NEAR(deviation(curve, centre, 10.0), bulge, 1e-4 * bulge);
    return curve;
}

TEST(NlibCurveType, ACircleIsAnArcOnlyWithinTheTolerance)
{
    const double tol = 0.01;
    OwnedStack stack;
    const Kind within = classify(bulgingCircle(stack, 0.5 * tol), tol);
    EXPECT_EQ(within.kind, NLIB_KIND_ARC);
    EXPECT_NEAR(within.radius, 10.0, 1e-12);
    EXPECT_NEAR(within.sweep, 360.0, 1e-9);
    EXPECT_NE(classify(bulgingCircle(stack, 1.5 * tol), tol).kind, NLIB_KIND_ARC);
}

struct NotArcCase {
    const char* name;
    std::function<NlibCurve*(NlibStack*)> make;
    double tol;
    int16_t kind;
};

NlibCurve* parabola(NlibStack* s) { return makeCurve(s, 2, {0, 0, 0, 1, 1, 1}, {{-1, 1, 0}, {0, -1, 0}, {1, 1, 0}}); }

NlibCurve* unitSquare(NlibStack* s) { return makePolyline(s, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}); }

// Along a circle to 180 degrees and back to 90: every point on the circle, but not one arc.
NlibCurve* doublingBack(NlibStack* s)
{
    const double w = std::cos(kPi / 4);
    return makeCurve(s, 2, {0, 0, 0, 1, 1, 2, 2, 3, 3, 3},
                     {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {-1, 1, 0}, {-1, 0, 0}, {-1, 1, 0}, {0, 1, 0}},
                     {1, w, 1, w, 1, w, 1});
}

const NotArcCase kNotArcs[] = {
    {"parabola at 0.1", parabola, 0.1, NLIB_KIND_FREEFORM},
    {"parabola at 0.05", parabola, 0.05, NLIB_KIND_FREEFORM},
    {"degree-1 square at 0.1", unitSquare, 0.1, NLIB_KIND_FREEFORM},
    {"degree-1 square at 0.05", unitSquare, 0.05, NLIB_KIND_FREEFORM},
    {"circle doubling back", doublingBack, 1e-6, NLIB_KIND_FREEFORM},
    {"degree-1 chord",
     [](NlibStack* s) {
         return makePolyline(s, {{1, 0, 0}, {0, 1, 0}});
     },
     0.5, NLIB_KIND_LINE},
    {"straight quadratic",
     [](NlibStack* s) {
         return makeCurve(s, 2, {0, 0, 0, 1, 1, 1}, {{0, 0, 0}, {1, 1, 1}, {3, 3, 3}});
     },
     1e-9, NLIB_KIND_LINE},
    {"point curve",
     [](NlibStack* s) {
         NlibCurve* c = S_getcus(s);
         N_curpoi({1, 2, 3}, 2, 2, c, s);
         return c;
     },
     1e-9, NLIB_KIND_POINT},
    {"circle smaller than the tolerance",
     [](NlibStack* s) {
         return makeCircle(s, {0, 0, 0}, 0.4);
     },
     1.0, NLIB_KIND_POINT},
    {"quarter circle at tolerance 0",
     [](NlibStack* s) {
         return makeArc(s, {0, 0, 0}, 1.0, 0.0, 1, 90.0);
     },
     0.0, NLIB_KIND_FREEFORM},
    {"quarter circle at a NaN tolerance",
     [](NlibStack* s) {
         return makeArc(s, {0, 0, 0}, 1.0, 0.0, 1, 90.0);
     },
     std::nan(""), NLIB_KIND_FREEFORM},
};

TEST(NlibCurveType, CurvesThatAreNotArcs)
{
    for (const NotArcCase& c : kNotArcs) {
        SCOPED_TRACE(c.name);
        OwnedStack stack;
        EXPECT_EQ(classify(c.make(stack), c.tol).kind, c.kind);
    }
}

TEST(NlibCurveType, TheKindIsAlwaysWritten)
{
    NlibCurve empty{};
    int16_t kind = 99;
    double radius = -1.0;
    EXPECT_EQ(N_curtyp(&empty, 0.1, nullptr, nullptr, nullptr, nullptr, &radius, nullptr, &kind), NLIB_FAILED);
    EXPECT_EQ(kind, NLIB_KIND_FREEFORM);
    EXPECT_EQ(radius, -1.0);
    kind = 99;
    OwnedStack stack;
    EXPECT_EQ(N_curtyp(unitSquare(stack), 0.1, nullptr, nullptr, nullptr, nullptr, &radius, nullptr, &kind), NLIB_OK);
    EXPECT_EQ(kind, NLIB_KIND_FREEFORM);
    EXPECT_EQ(radius, -1.0); // only an arc writes its shape
}

} // namespace
