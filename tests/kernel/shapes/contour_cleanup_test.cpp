// The clean-up of contours traced from a raster: small traces dropped, the
// rest smoothed, then fitted with arcs, run on staircase contours as a
// raster tracer makes them.

#include <gtest/gtest.h>

#include <cmath>

#include "kernel/curves/trace_closed.h"
#include "kernel/foundation/status.h"
#include "kernel/shapes/arc_fitting.h"
#include "kernel/shapes/contour_filters.h"
#include "kernel/shapes/smoothing.h"
#include "tests/kernel/shapes/fit_check.h"
#include "tests/kernel/shapes/staircase.h"

using namespace kestrova_test;

namespace {

// The chain with the raster-to-vector values for cell size c and the given smoothing and fit tolerances.
int cleanUp(double c, double smoothTol, double fitTol, TraceNode** list)
{
    int status = OFFSETDropSmallTraces(7 * c, 10 * c * c, list);
    if (status != KRT_OK) return status;
    status = FITSmoothTraceList(1, 1, 0, 0, 0.4, 0.0, c / 4, 0.0, std::fmin(smoothTol, c / 10), 0.0, *list);
    if (status != KRT_OK) return status;
    return FITFitArcsList(fitTol, 0.0, *list);
}

TEST(ContourCleanUp, StaircaseDiskBecomesFewArcsCloseToTheCircle)
{
    PresetScope mm(PRESET_MM);
    OwnedList list;
    list.add(makeTrace(staircaseDisk(40, 20, 14)), 1);
    // A speck of two pixels (area 2 < 10) and a short open scrap (length 3 < 7) go.
    list.add(makeTrace(staircaseContour(40, [](int i, int j) { return j == 2 && (i == 2 || i == 3); })), 2);
    list.add(makeTrace({{30, 30, 0}, {31, 30, 0}, {32, 30, 0}, {33, 30, 0}}), 3);
    Trace* disk = list.first->trace;
    const size_t stairPoints = nodesOf(disk).size();
    const double stairDeviation = sampledCircleDeviation(disk, 20, 20, 14);
    const double stairArea = signedArea(disk);

    ASSERT_EQ(cleanUp(1.0, 0.1, 0.1, &list.first), KRT_OK);

    ASSERT_EQ(TRACEListCount(list.first), 1);
    ASSERT_EQ(list.first->trace, disk);
    EXPECT_EQ(TRCQIsClosed(disk), 1);
    const auto kinds = elementKinds(disk);
    int curved = 0;
    for (int k : kinds) curved += k == TELE_ARC || k == TELE_CIRCLE;
    const size_t fittedPoints = nodesOf(disk).size();
    const double fittedDeviation = sampledCircleDeviation(disk, 20, 20, 14);
    std::printf("staircase: %zu points, deviation %.3f; fitted: %zu points, %zu elements, %d curved, deviation %.3f\n",
                stairPoints, stairDeviation, fittedPoints, kinds.size(), curved, fittedDeviation);
    EXPECT_GT(curved, 0);
    EXPECT_LT(fittedPoints, stairPoints / 3);
    EXPECT_LT(fittedDeviation, 0.75 * stairDeviation);
    // Counter-clockwise stays counter-clockwise, and the area stays near the disk's.
    const double area = signedArea(disk);
    EXPECT_GT(area, 0.0);
    EXPECT_NEAR(area, stairArea, 0.02 * stairArea);
    EXPECT_NEAR(area, kPi * 14 * 14, 0.02 * kPi * 14 * 14);
}

TEST(ContourCleanUp, SquareKeepsItsStraightSides)
{
    PresetScope mm(PRESET_MM);
    OwnedList list;
    const auto stair = staircaseContour(30, [](int i, int j) { return i >= 5 && i < 25 && j >= 5 && j < 25; });
    list.add(makeTrace(stair));
    Trace* square = list.first->trace;
    const double before = signedArea(square);
    ASSERT_EQ(cleanUp(1.0, 0.1, 0.1, &list.first), KRT_OK);
    ASSERT_EQ(TRACEListCount(list.first), 1);
    EXPECT_EQ(TRCQIsClosed(square), 1);
    // The middles of the sides have no deviation and stay as line points; the arcs that round the cut
    // corners reach into the sides no farther than the fitter's radial band allows.
    int lines = 0;
    for (int k : elementKinds(square)) lines += k == TELE_LINE;
    EXPECT_GE(lines, 4 * 5);
    for (const TP& p : stair) {
        const double fromCorner =
            std::fmin(std::fabs(p.x - 5), std::fabs(p.x - 25)) + std::fmin(std::fabs(p.y - 5), std::fabs(p.y - 25));
        if (fromCorner >= 3) {
            EXPECT_LE(traceDistance(square, {p.x, p.y, 0}), 2 * 0.1) << p.x << " " << p.y;
        }
    }
    // Orientation kept; the area moves by less than the radial band times the perimeter.
    const double area = signedArea(square);
    EXPECT_GT(area, 0.0);
    EXPECT_NEAR(area, before, 2 * 0.1 * 80);
}

} // namespace
