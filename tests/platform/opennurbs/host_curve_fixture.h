#pragma once
// Host NURBS curves for tests: built from Euclidean points, host knots and,
// when given, weights.

#include <gtest/gtest.h>

#include <vector>

#include "platform/opennurbs/opennurbs.h"

namespace host_test {

// A host NURBS curve of the dimension and order through the points (z ignored in 2-D) with the host knots
// (order + count - 2 of them) and, when given, the weights (the curve is then rational).
inline ON_NurbsCurve hostCurve(int dimension, int order, const std::vector<ON_3dPoint>& points,
                               const std::vector<double>& knots, const std::vector<double>& weights = {})
{
    ON_NurbsCurve curve(dimension, !weights.empty(), order, static_cast<int>(points.size()));
    for (int i = 0; i < curve.CVCount(); ++i) {
        const double w = weights.empty() ? 1.0 : weights[i];
        const double cv[4] = {points[i].x, points[i].y, dimension == 2 ? w : points[i].z, w};
        EXPECT_TRUE(curve.SetCV(i, ON::euclidean_rational, cv)) << "control point " << i;
    }
    EXPECT_EQ(curve.KnotCount(), static_cast<int>(knots.size())) << "host knot count";
    for (int i = 0; i < curve.KnotCount() && i < static_cast<int>(knots.size()); ++i) curve.SetKnot(i, knots[i]);
    return curve;
}

} // namespace host_test
