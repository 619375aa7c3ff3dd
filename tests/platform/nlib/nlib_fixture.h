#pragma once
// Stacks, curves and surfaces for the NLib tests: a stack that is released
// when the test ends, builders from Euclidean points and weights, and the
// rational quadratic arcs and circles.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/nlib/nlib.h"

namespace nlib_test {

constexpr double kPi = 3.14159265358979323846;

// A stack prepared for a test and released at its end.
class OwnedStack {
public:
    OwnedStack() { N_inurbs(&stack_); }
    ~OwnedStack() { N_enurbs(&stack_); }
    OwnedStack(const OwnedStack&) = delete;
    OwnedStack& operator=(const OwnedStack&) = delete;
    NlibStack* get() { return &stack_; }
    operator NlibStack*() { return &stack_; }

    // Blocks on one chain.
    int BlocksOn(int chain) const
    {
        int count = 0;
        for (const NlibAllocNode* b = stack_.lists[chain]; b; b = b->next) ++count;
        return count;
    }
    // Blocks on all chains.
    int Blocks() const
    {
        int count = 0;
        for (int chain = 0; chain < NLIB_STACK_LISTS; ++chain) count += BlocksOn(chain);
        return count;
    }

private:
    NlibStack stack_{};
};

inline NlibHPoint weighted(const NlibPoint& p, double w) { return {w * p.x, w * p.y, w * p.z, w}; }

// A curve on the stack of degree p from Euclidean points, their weights (none: all 1) and knots.
inline NlibCurve* makeCurve(NlibStack* stack, int p, const std::vector<double>& knots,
                            const std::vector<NlibPoint>& points, const std::vector<double>& weights = {})
{
    std::vector<NlibHPoint> Pw;
    for (size_t i = 0; i < points.size(); ++i) Pw.push_back(weighted(points[i], weights.empty() ? 1.0 : weights[i]));
    NlibCurve* curve = S_getcus(stack);
    EXPECT_NE(curve, nullptr);
    EXPECT_EQ(U_makcu2(curve, Pw.data(), static_cast<int>(Pw.size()) - 1, static_cast<int16_t>(p), knots.data(),
                       static_cast<int>(knots.size()) - 1, stack),
              NLIB_OK);
    return curve;
}

// A degree-1 curve through the points with knots 0, 0, 1, ..., n - 1, n - 1.
inline NlibCurve* makePolyline(NlibStack* stack, const std::vector<NlibPoint>& points)
{
    std::vector<double> knots = {0.0};
    for (size_t i = 0; i < points.size(); ++i) knots.push_back(static_cast<double>(i));
    knots.push_back(static_cast<double>(points.size() - 1));
    return makeCurve(stack, 1, knots, points);
}

// Rational quadratic arc in the XY plane about the centre: `spans` spans of `spanDegrees` each from
// `startDegrees`, each span's middle point at radius / cos(half span) with weight cos(half span).
inline NlibCurve* makeArc(NlibStack* stack, NlibPoint centre, double radius, double startDegrees, int spans,
                          double spanDegrees)
{
    std::vector<NlibPoint> points;
    std::vector<double> weights;
    std::vector<double> knots = {0.0, 0.0, 0.0};
    const double half = spanDegrees * kPi / 360.0;
    for (int s = 0; s <= spans; ++s) {
        const double a = (startDegrees + s * spanDegrees) * kPi / 180.0;
        if (s > 0) {
            const double mid = a - half;
            points.push_back({centre.x + radius / std::cos(half) * std::cos(mid),
                              centre.y + radius / std::cos(half) * std::sin(mid), centre.z});
            weights.push_back(std::cos(half));
        }
        points.push_back({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a), centre.z});
        weights.push_back(1.0);
        if (s > 0 && s < spans) {
            knots.push_back(s);
            knots.push_back(s);
        }
    }
    knots.insert(knots.end(), {double(spans), double(spans), double(spans)});
    return makeCurve(stack, 2, knots, points, weights);
}

// The 9-point circle: four 90-degree spans from angle 0.
inline NlibCurve* makeCircle(NlibStack* stack, NlibPoint centre, double radius)
{
    return makeArc(stack, centre, radius, 0.0, 4, 90.0);
}

// The point at t; fails the test when evaluation fails.
inline NlibPoint at(const NlibCurve* curve, double t)
{
    NlibPoint p{};
    EXPECT_EQ(N_curevn(curve, t, 1, &p), NLIB_OK) << "t = " << t;
    return p;
}

inline double dist(const NlibPoint& a, const NlibPoint& b) { return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z); }

} // namespace nlib_test
