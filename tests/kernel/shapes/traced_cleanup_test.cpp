// The clean-up of contours traced from a small image by the height-grid
// contour tracer: small contours dropped, the rest smoothed and fitted.

#include <gtest/gtest.h>

#include <cmath>

#include "kernel/curves/trace_closed.h"
#include "kernel/curves/trace_walk.h"
#include "kernel/foundation/status.h"
#include "kernel/heightgrid/contour_trace.h"
#include "kernel/shapes/arc_fitting.h"
#include "kernel/shapes/contour_filters.h"
#include "kernel/shapes/smoothing.h"
#include "tests/kernel/shapes/fit_check.h"
#include "tests/kernel/shapes/staircase.h"

using namespace kestrova_test;

namespace {

struct TracedImage : ::testing::Test {
    OwnedGrid grid;
    OwnedList list;

    // A 48 x 48 image at unit spacing: a disk of radius 14 about (20, 20), one dark pixel at (42, 42)
    // and a 6 x 3 block at (36..41, 4..6).
    void traceImage()
    {
        const Box box{{0, 0, 0, 47, 47, 0}};
        ASSERT_EQ(GBUFFBuildExactRangeBuff(&box, Point3{}, 0.1, 1, 47, 47, &grid.grid), KRT_OK);
        for (int i = 0; i < 48; ++i)
            for (int j = 0; j < 48; ++j) {
                const bool dark = std::hypot(i - 20.0, j - 20.0) < 14.0 || (i == 42 && j == 42) ||
                                  (i >= 36 && i <= 41 && j >= 4 && j <= 6);
                if (dark) grid->flags[GBUFFNodeOffset(grid, i, j)] |= GBUFF_MARK;
            }
        ASSERT_EQ(GBUFFTraceContours(grid, nullptr, nullptr, nullptr, nullptr, markEdge, nullptr, midpointEmitter,
                                     &list.first),
                  KRT_OK);
    }
};

TEST_F(TracedImage, DropSmoothAndFitTheTracedContours)
{
    PresetScope mm(PRESET_MM);
    traceImage();
    ASSERT_EQ(TRACEListCount(list.first), 3);
    // Find the disk's contour: the one with the largest area.
    Trace* disk = nullptr;
    double diskArea = 0.0;
    TRACEForEachTrace(list.first, [&](Trace* t) {
        const double a = std::fabs(signedArea(t));
        if (a > diskArea) {
            diskArea = a;
            disk = t;
        }
    });
    ASSERT_NE(disk, nullptr);
    // The traced outline runs between dark and light nodes: measure against its own mean radius.
    double radius = 0.0;
    const auto traced = positionsOf(disk);
    for (const Point3& p : traced) radius += std::hypot(p.x - 20, p.y - 20) / traced.size();
    const double before = sampledCircleDeviation(disk, 20, 20, radius);
    const size_t tracedPoints = nodesOf(disk).size();
    const double tracedArea = signedArea(disk);

    const double c = 1.0;
    ASSERT_EQ(OFFSETDropSmallTraces(7 * c, 10 * c * c, &list.first), KRT_OK);
    ASSERT_EQ(TRACEListCount(list.first), 2); // the single pixel's contour is gone
    ASSERT_EQ(FITSmoothTraceList(1, 1, 0, 0, 0.4, 0.0, c / 4, 0.0, c / 10, 0.0, list.first), KRT_OK);
    ASSERT_EQ(FITFitArcsList(0.1, 0.0, list.first), KRT_OK);

    EXPECT_EQ(TRCQIsClosed(disk), 1);
    int curved = 0;
    for (int k : elementKinds(disk)) curved += k == TELE_ARC || k == TELE_CIRCLE;
    const double after = sampledCircleDeviation(disk, 20, 20, radius);
    std::printf("traced disk: radius %.3f, %zu points, deviation %.3f; fitted: %zu points, %d curved, deviation %.3f\n",
                radius, tracedPoints, before, nodesOf(disk).size(), curved, after);
    EXPECT_GT(curved, 0);
    EXPECT_LT(nodesOf(disk).size(), tracedPoints / 2);
    EXPECT_LT(after, 0.9 * before);
    const double area = signedArea(disk);
    EXPECT_GT(area * tracedArea, 0.0);
    EXPECT_NEAR(area, tracedArea, 0.02 * std::fabs(tracedArea));
    EXPECT_NEAR(std::fabs(area), kPi * 14 * 14, 0.03 * kPi * 14 * 14);
}

} // namespace
