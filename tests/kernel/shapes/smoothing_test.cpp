// Smoothing of traced contours.

#include <gtest/gtest.h>

#include <cmath>

#include "kernel/foundation/run_state.h"
#include "kernel/foundation/status.h"
#include "kernel/shapes/smoothing.h"
#include "tests/kernel/shapes/staircase.h"

using namespace kestrova_test;

namespace {

// The raster-to-vector values for cell size c: both plan passes, factor 0.4, step c/4, tolerance c/10.
int smoothAsTraced(double c, TraceNode* list)
{
    // The height passes are switched off, and their factor, step and tolerance are zero. For c = 1
    // the plan step is 0.25 and the tolerance 0.1.
    return FITSmoothTraceList(1, 1, 0, 0, 0.4, 0.0, c / 4, 0.0, c / 10, 0.0, list);
}

// Smoothing works in place, so the point count and the deviation have to be taken before the call.
// The rms deviation must drop by more than 40 percent, while the largest one need only get
// smaller.
TEST(Smoothing, StaircaseOfATracedCircleComesCloserToTheCircle)
{
    OwnedList list;
    list.add(makeTrace(staircaseDisk(40, 20, 15)));
    Trace* t = list.first->trace;
    const size_t count = nodesOf(t).size();
    const auto before = circleDeviation(t, 20, 20, 15);
    ASSERT_EQ(smoothAsTraced(1.0, list.first), KRT_OK);
    const auto after = circleDeviation(t, 20, 20, 15);
    std::printf("staircase deviation: largest %.4f -> %.4f, rms %.4f -> %.4f\n", before.first, after.first,
                before.second, after.second);
    EXPECT_LT(after.second, before.second * 0.6);
    EXPECT_LT(after.first, before.first);
    // Same points, still closed, z untouched.
    const auto pos = positionsOf(t);
    EXPECT_EQ(pos.size(), count);
    // Exact equality is meant: the first and last nodes are separate points at one position, and
    // any difference in how they are moved would open the contour.
    EXPECT_EQ(pos.front().x, pos.back().x);
    EXPECT_EQ(pos.front().y, pos.back().y);
    for (const Point3& p : pos) EXPECT_EQ(p.z, 0.0);
}

TEST(Smoothing, StraightEvenRunsStayAndOpenEndsMeetAcrossTheGap)
{
    std::vector<TP> line;
    for (int i = 0; i <= 10; ++i) line.push_back({double(i), 0, 0});
    OwnedTrace t(line);
    // The step limit of 100 is far longer than the whole run of 10, so it cannot be what keeps the
    // interior points in place.
    ASSERT_EQ(FITRelaxLinear(FIT_MODE_PLAN, 0.4, 100.0, 1e-3, FITDistanceXY, FITDistanceXY, &t.t), KRT_OK);
    const auto pos = positionsOf(t.t);
    // Interior points of the run have no deviation and stay.
    for (int i = 2; i <= 8; ++i) {
        EXPECT_EQ(pos[i].x, double(i));
        EXPECT_EQ(pos[i].y, 0.0);
    }
    // The ends take their neighbours from the other end: the first point's ideal lies on the chord to the last.
    EXPECT_NE(pos[0].x, 0.0);
}

// The same square is relaxed twice with only the step limit changed. At 0.25 the corner's move is
// too long and is left out altogether, not shortened to the limit, so all points compare equal. At
// 0.5 the move is allowed.
TEST(Smoothing, CornersBeyondTheStepStay)
{
    // A closed 4 x 4 square, unit spacing: a corner would move about 0.42.
    std::vector<TP> square;
    // Each side leaves out its end corner because the next side starts with it. The last side runs
    // one step further to repeat (0, 0), which makes 17 points.
    for (int i = 0; i < 4; ++i) square.push_back({double(i), 0, 0});
    for (int i = 0; i < 4; ++i) square.push_back({4, double(i), 0});
    for (int i = 0; i < 4; ++i) square.push_back({4.0 - i, 4, 0});
    for (int i = 0; i <= 4; ++i) square.push_back({0, 4.0 - i, 0});
    OwnedTrace kept(square);
    ASSERT_EQ(FITRelaxLinear(FIT_MODE_PLAN, 0.4, 0.25, 1e-3, FITDistanceXY, FITDistanceXY, &kept.t), KRT_OK);
    const auto pos = positionsOf(kept.t);
    for (size_t i = 0; i < square.size(); ++i) {
        EXPECT_EQ(pos[i].x, square[i].x);
        EXPECT_EQ(pos[i].y, square[i].y);
    }
    OwnedTrace rounded(square);
    ASSERT_EQ(FITRelaxLinear(FIT_MODE_PLAN, 0.4, 0.5, 1e-3, FITDistanceXY, FITDistanceXY, &rounded.t), KRT_OK);
    // Index 4 is the corner (4, 0), the first point of the second side. Rounding pulls it inward,
    // so x falls and y rises.
    const Point3 corner = positionsOf(rounded.t)[4];
    EXPECT_LT(corner.x, 4.0);
    EXPECT_GT(corner.y, 0.0);
}

// The points zig-zag in both y and z, so each mode has something to smooth in its own direction
// and something it must leave alone. Two separate copies are needed because each call changes its
// trace.
TEST(Smoothing, HeightModeMovesOnlyZAndPlanModeOnlyXY)
{
    std::vector<TP> pts;
    for (int i = 0; i < 12; ++i) pts.push_back({double(i), (i % 2) * 0.3, (i % 2) * 0.5});
    OwnedTrace height(pts);
    ASSERT_EQ(FITSmoothTraceZ(1, 1, 0.5, 10.0, 1e-4, &height.t), KRT_OK);
    OwnedTrace plan(pts);
    ASSERT_EQ(FITSmoothTraceXY(1, 1, 0.4, 10.0, 1e-4, &plan.t), KRT_OK);
    const auto h = positionsOf(height.t), p = positionsOf(plan.t);
    bool zMoved = false, yMoved = false;
    for (size_t i = 0; i < pts.size(); ++i) {
        EXPECT_EQ(h[i].x, pts[i].x);
        EXPECT_EQ(h[i].y, pts[i].y);
        EXPECT_EQ(p[i].z, pts[i].z);
        zMoved |= h[i].z != pts[i].z;
        yMoved |= p[i].y != pts[i].y;
    }
    EXPECT_TRUE(zMoved);
    EXPECT_TRUE(yMoved);
}

// Covers one point, two points and five coincident points, where neighbours have no distance
// between them. The factors and steps would allow movement, so staying put comes from the shape of
// the input.
TEST(Smoothing, DegenerateTracesAndNonPositiveTolerancesChangeNothing)
{
    const std::vector<std::vector<TP>> traces = {
        {{1, 2, 3}}, {{0, 0, 0}, {1, 1, 0}}, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}};
    for (const auto& pts : traces) {
        OwnedTrace t(pts);
        ASSERT_EQ(FITSmoothTrace(1, 1, 1, 1, 0.4, 0.5, 10, 10, 1e-3, 1e-3, &t.t), KRT_OK);
        const auto pos = positionsOf(t.t);
        for (size_t i = 0; i < pts.size(); ++i) expectPoint(pos[i], pts[i].x, pts[i].y, pts[i].z, 0);
    }
    // A list that exists but has no points is a different case from a null trace, and both must
    // succeed.
    OwnedTrace empty(nullptr);
    ASSERT_EQ(LSTCreate(sizeof(TracePt), &empty.t), KRT_OK);
    EXPECT_EQ(FITSmoothTrace(1, 1, 1, 1, 0.4, 0.5, 10, 10, 1e-3, 1e-3, &empty.t), KRT_OK);

    const auto stair = staircaseDisk(20, 10, 6);
    // A tolerance of zero or below turns smoothing off; it does not mean "repeat until nothing
    // moves".
    for (double tol : {0.0, -1.0}) {
        OwnedTrace t(stair);
        ASSERT_EQ(FITSmoothTrace(1, 1, 1, 1, 0.4, 0.5, 10, 10, tol, tol, &t.t), KRT_OK);
        const auto pos = positionsOf(t.t);
        for (size_t i = 0; i < stair.size(); ++i) expectPoint(pos[i], stair[i].x, stair[i].y, 0, 0);
    }
    // The relaxations tell two kinds of null apart: a null address of the trace pointer is an
    // argument error, while a valid address holding a null trace succeeds with nothing to do.
    // FITSmoothTrace accepts even the null address.
    EXPECT_EQ(FITRelaxLinear(0, 0.4, 1, 1, FITDistanceXY, FITDistanceXY, nullptr), KRT_ERR_ARG);
    EXPECT_EQ(FITRelaxCubic(0, 0.4, 1, 1, FITDistanceXY, FITDistanceXY, nullptr), KRT_ERR_ARG);
    Trace* none = nullptr;
    EXPECT_EQ(FITRelaxCubic(0, 0.4, 1, 1, FITDistanceXY, FITDistanceXY, &none), KRT_OK);
    EXPECT_EQ(FITSmoothTrace(1, 1, 1, 1, 0.4, 0.5, 10, 10, 1, 1, nullptr), KRT_OK);
    EXPECT_EQ(smoothAsTraced(1.0, nullptr), KRT_OK);
}

// An abort is not reported as an error: the calls return KRT_OK and leave the points as they were,
// so the return code alone does not show that smoothing was skipped.
TEST(Smoothing, AnAbortedOperationStopsSmoothing)
{
    const auto stair = staircaseDisk(20, 10, 6);
    OwnedList list;
    list.add(makeTrace(stair));
    KRTBeginOperation();
    KRTRequestAbort();
    EXPECT_EQ(smoothAsTraced(1.0, list.first), KRT_OK);
    Trace* t = list.first->trace;
    // These checks are EXPECT rather than ASSERT so that a failure still reaches KRTEndOperation
    // and does not leave the operation open for later tests.
    EXPECT_EQ(FITRelaxLinear(FIT_MODE_PLAN, 0.4, 0.25, 0.1, FITDistanceXY, FITDistanceXY, &t), KRT_OK);
    EXPECT_EQ(FITRelaxCubic(FIT_MODE_PLAN, 0.8, 0.25, 0.1, FITDistanceXY, FITDistanceXY, &t), KRT_OK);
    KRTEndOperation();
    const auto pos = positionsOf(t);
    for (size_t i = 0; i < stair.size(); ++i) expectPoint(pos[i], stair[i].x, stair[i].y, 0, 0);
}

TEST(Smoothing, EndsWhenMovesNeverFallBelowTheTolerance)
{
    // A zig-zag whose moves stay large: the relaxations stop at their pass limits.
    std::vector<TP> pts;
    for (int i = 0; i < 40; ++i) pts.push_back({double(i), (i % 2) * 3.0, 0});
    OwnedTrace t(pts);
    // No realistic move gets below 1e-300 and the step limit of 1e9 rejects none here, so only a
    // pass limit can end the loops. The test checks that the call returns, not where the points
    // end up.
    EXPECT_EQ(FITSmoothTraceXY(1, 1, 0.99, 1e9, 1e-300, &t.t), KRT_OK);
}

} // namespace
