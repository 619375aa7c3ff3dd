#pragma once
// Curves on surfaces for the tests of trim traces: a (u, v) curve's image
// S(C(t)) sampled densely, NLib curves through such images, and the distance
// from a point to a polyline.

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <vector>

#include "kernel/curves/nlib_records.h"
#include "kernel/curves/segment.h"
#include "platform/nlib/nlib.h"
#include "tests/kernel/curves/surface_fixture.h"

namespace surface_curve {

// A (u, v) curve over [0, 1].
using UVCurve = std::function<Point3(double t)>;

// The (u, v) segment from (u0, v0) to (u1, v1).
inline UVCurve uvLine(double u0, double v0, double u1, double v1)
{
    return [=](double t) { return Point3{u0 + t * (u1 - u0), v0 + t * (v1 - v0), 0}; };
}

// The (u, v) arc about (cu, cv) from `from` to `to` radians.
inline UVCurve uvArc(double cu, double cv, double r, double from, double to)
{
    return [=](double t) {
        const double a = from + t * (to - from);
        return Point3{cu + r * std::cos(a), cv + r * std::sin(a), 0};
    };
}

// S(C(t)) at n + 1 even steps of t.
inline std::vector<Point3> imageOf(const KdrSurface& s, const UVCurve& c, int n)
{
    std::vector<Point3> points;
    for (int k = 0; k <= n; ++k) {
        const Point3 uv = c(double(k) / n);
        points.push_back(surface_test::at(s, uv.x, uv.y));
    }
    return points;
}

// The NLib curve's points at n + 1 even steps over its domain.
inline std::vector<Point3> samplesOf(const NlibCurve* curve, int n)
{
    std::vector<Point3> points;
    const double t0 = curve->knots->U[curve->degree], t1 = curve->knots->U[curve->knots->m - curve->degree];
    for (int k = 0; k <= n; ++k) {
        NlibPoint p{};
        EXPECT_EQ(N_curevn(curve, t0 + (t1 - t0) * k / n, 1, &p), NLIB_OK);
        points.push_back({p.x, p.y, p.z});
    }
    return points;
}

// A cubic through S(C(t)) at n + 1 even steps, on the stack: an edge lying on the surface within the
// interpolation's error (far below the tolerances of the tests for n of 60 or more).
inline NlibCurve* edgeOnSurface(NlibStack* stack, const KdrSurface& s, const UVCurve& c, int n = 80)
{
    std::vector<NlibPoint> points;
    for (const Point3& p : imageOf(s, c, n)) points.push_back({p.x, p.y, p.z});
    NlibCurve* copious = nlib_test::makePolyline(stack, points);
    NlibCurve* curve = S_getcus(stack);
    EXPECT_EQ(N_toocde(copious, 3, curve, stack, stack), NLIB_OK);
    return curve;
}

// The distance from p to the nearest point of the polyline.
inline double distanceToPolyline(const Point3& p, const std::vector<Point3>& polyline)
{
    if (polyline.size() == 1) return std::hypot(p.x - polyline[0].x, p.y - polyline[0].y, p.z - polyline[0].z);
    double best = DBL_MAX;
    for (size_t k = 0; k + 1 < polyline.size(); ++k) {
        Point3 foot{};
        double t = 0, d = 0;
        SEGClosestPoint3D(&p, &polyline[k], &polyline[k + 1], &foot, &t, &d);
        best = std::min(best, d);
    }
    return best;
}

} // namespace surface_curve
