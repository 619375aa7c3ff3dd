#include "kernel/curves/trace_centroid.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/kernel/kernel_test_support.h"

using namespace kestrova_test;

namespace {

TEST(TraceCentroid, PolygonsOpenTracesAndPoints)
{
    struct {
        const char* name;
        std::vector<TP> pts;
        Point3 want;
    } cases[] = {
        {"closed square", {{0, 0, 5}, {2, 0, 5}, {2, 2, 5}, {0, 2, 5}, {0, 0, 5}}, {1, 1, 0}},
        {"clockwise L shape",
         {{0, 0, 0}, {0, 2, 0}, {1, 2, 0}, {1, 1, 0}, {2, 1, 0}, {2, 0, 0}, {0, 0, 0}},
         {(0.5 * 2 + 1.5 * 1) / 3, (1.0 * 2 + 0.5 * 1) / 3, 0}},
        {"open polyline: middle by length", {{0, 0, 0}, {4, 0, 0}, {4, 2, 0}}, {3, 0, 0}},
        {"one point", {{3, 4, 5}}, {3, 4, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OwnedTrace tr(c.pts);
        Point3 got{9, 9, 9};
        TRACEGetCentroid(tr.t, &got);
        expectPoint(got, c.want.x, c.want.y, c.want.z, 1e-12);
    }
    Point3 got{9, 9, 9};
    TRACEGetCentroid(nullptr, &got);
    expectPoint(got, 0, 0, 0, 0.0);
}

TEST(TraceCentroid, HalfDiscWithAnArc)
{
    // Half disc of radius 3 about (10, 20): the centroid lies 4r / (3 pi) above the diameter.
    OwnedTrace tr({{13, 20, 0}, {10, 23, 0, true}, {7, 20, 0}, {13, 20, 0}});
    Point3 got{};
    TRACEGetCentroid(tr.t, &got);
    double tol = 0;
    TOLGet(TOL_ARC, &tol);
    EXPECT_NEAR(got.x, 10, 1e-9);
    EXPECT_NEAR(got.y, 20 + 4 * 3 / (3 * kPi), 4 * tol);
    // A full circle: its centre.
    OwnedTrace circle(makeCircle(0, 0, 5));
    TRACEGetCentroid(circle.t, &got);
    EXPECT_NEAR(got.x, 0, 4 * tol);
    EXPECT_NEAR(got.y, 0, 4 * tol);
}

} // namespace
