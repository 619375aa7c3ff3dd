#include "kernel/curves/trace_resample.h"

#include <gtest/gtest.h>

#include <cmath>

#include "kernel/curves/trace_measure.h"
#include "tests/kernel/kernel_test_support.h"

using namespace kestrova_test;

namespace {

TEST(TraceAdvanceCursorByPoints, WalksAPolylineToItsEnd)
{
    OwnedTrace tr({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    const auto nodes = nodesOf(tr.t);
    RNode* node = nullptr;
    TracePt pos{};
    ASSERT_EQ(TRACEAdvanceCursorByPoints(tr.t, 1.5, &node, &pos), 1);
    expectPoint(pos.pos, 1, 0.5, 0);
    EXPECT_EQ(node, nodes[1]);
    ASSERT_EQ(TRACEAdvanceCursorByPoints(tr.t, 1.0, &node, &pos), 1);
    expectPoint(pos.pos, 1, 1, 0);
    EXPECT_EQ(node, nodes[2]);
    EXPECT_EQ(TRACEAdvanceCursorByPoints(tr.t, 1.0, &node, &pos), 0);
    EXPECT_EQ(TRACEAdvanceCursorByPoints(nullptr, 1.0, &node, &pos), 0);
}

TEST(TraceAdvanceCursorByPoints, StepsInSpaceAndArcMiddlesAsPoints)
{
    // The arc's middle point is walked to in a straight step; the steps are 3-D.
    OwnedTrace tr({{0, 0, 0}, {0, 0, 2, true}, {0, 3, 2}, {4, 3, 2}});
    const auto nodes = nodesOf(tr.t);
    RNode* node = nullptr;
    TracePt pos{};
    ASSERT_EQ(TRACEAdvanceCursorByPoints(tr.t, 2.0, &node, &pos), 1);
    expectPoint(pos.pos, 0, 0, 2);
    EXPECT_EQ(node, nodes[0]);
    // Repeated short walks add up to one long walk.
    for (int i = 0; i < 5; ++i) ASSERT_EQ(TRACEAdvanceCursorByPoints(tr.t, 1.0, &node, &pos), 1);
    expectPoint(pos.pos, 2, 3, 2);
    EXPECT_EQ(node, nodes[2]);
}

TEST(TraceAdvanceCursor, LinesFromTheCursorAndWholeElements)
{
    OwnedTrace tr({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    const auto nodes = nodesOf(tr.t);
    RNode* node = nullptr;
    TracePt pos{};
    ASSERT_EQ(TRACEAdvanceCursor(tr.t, 0.25, &node, &pos), 1);
    expectPoint(pos.pos, 0.25, 0, 0);
    EXPECT_EQ(node, nodes[0]);
    // From the cursor, the first line is measured from the cursor's position.
    ASSERT_EQ(TRACEAdvanceCursor(tr.t, 1.25, &node, &pos), 1);
    expectPoint(pos.pos, 1, 0.5, 0);
    EXPECT_EQ(node, nodes[1]);
    ASSERT_EQ(TRACEAdvanceCursor(tr.t, 3.0, &node, &pos), 1);
    expectPoint(pos.pos, 1, 1, 0);
    EXPECT_EQ(node, nodes[2]);
    EXPECT_EQ(TRACEAdvanceCursor(tr.t, 1.0, &node, &pos), 0);
}

TEST(TraceAdvanceCursor, ArcsAndCirclesAlongTheirCircles)
{
    // A half circle of radius 2 from (2,0) over (0,2) to (-2,0), then a line to (-2,-3).
    OwnedTrace arc({{2, 0, 1}, {0, 2, 1, true}, {-2, 0, 1}, {-2, -3, 1}});
    RNode* node = nullptr;
    TracePt pos{};
    ASSERT_EQ(TRACEAdvanceCursor(arc.t, kPi / 2, &node, &pos), 1); // a quarter of the half circle: 45 degrees
    expectPoint(pos.pos, std::sqrt(2.0), std::sqrt(2.0), 1, 1e-12);
    EXPECT_EQ(node, arc.t->head);
    // From inside the arc the walk goes on from the cursor.
    ASSERT_EQ(TRACEAdvanceCursor(arc.t, kPi / 2, &node, &pos), 1);
    expectPoint(pos.pos, 0, 2, 1, 1e-12);
    ASSERT_EQ(TRACEAdvanceCursor(arc.t, kPi + 1.0, &node, &pos), 1);
    expectPoint(pos.pos, -2, -1, 1, 1e-12);
    EXPECT_EQ(node, nodesOf(arc.t)[2]);

    // A clockwise full circle of radius 1 about (5,5) starting at (6,5): a quarter turn reaches (5,4).
    OwnedTrace circle({{6, 5, 0}, {5, 4, 0, true}, {4, 5, 0, true}, {6, 5, 0}});
    node = nullptr;
    ASSERT_EQ(TRACEAdvanceCursor(circle.t, kPi / 2, &node, &pos), 1);
    expectPoint(pos.pos, 5, 4, 0, 1e-12);
    node = nullptr;
    ASSERT_EQ(TRACEAdvanceCursor(circle.t, 1.5 * kPi, &node, &pos), 1);
    expectPoint(pos.pos, 5, 6, 0, 1e-12);
}

TEST(TraceAdvanceCursor, ArcWrappingThroughAngleZero)
{
    // An arc from angle -60 to +60 degrees: its sweep passes through angle 0 of its frame.
    const double c = std::cos(kPi / 3), s = std::sin(kPi / 3);
    OwnedTrace tr({{c, -s, 0}, {1, 0, 0, true}, {c, s, 0}});
    RNode* node = nullptr;
    TracePt pos{};
    const double len = 2 * kPi / 3;
    ASSERT_EQ(TRACEAdvanceCursor(tr.t, len / 4, &node, &pos), 1);
    expectPoint(pos.pos, std::cos(kPi / 6), -std::sin(kPi / 6), 0, 1e-12);
}

TEST(TraceResampleEven, PiecesAndSpacingOnALine)
{
    OwnedTrace tr({{0, 0, 0}, {10, 0, 0}});
    const double want[] = {0, 2.5, 5, 7.5, 10};
    const int pieces = 4;
    const double spacing = 3.0;
    for (int byPieces = 0; byPieces < 2; ++byPieces) {
        Trace* out = nullptr;
        ASSERT_EQ(TRACEResampleEven(tr.t, byPieces ? nullptr : &spacing, byPieces ? &pieces : nullptr, &out), KRT_OK);
        OwnedTrace owned(out);
        const auto pts = positionsOf(out);
        ASSERT_EQ(pts.size(), 5u);
        for (size_t i = 0; i < pts.size(); ++i) expectPoint(pts[i], want[i], 0, 0);
    }
}

TEST(TraceResampleEven, PolylineCornersAndShortTraces)
{
    OwnedTrace tr({{0, 0, 0}, {2, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}});
    const int pieces = 3;
    Trace* out = nullptr;
    ASSERT_EQ(TRACEResampleEven(tr.t, nullptr, &pieces, &out), KRT_OK);
    OwnedTrace owned(out);
    const auto pts = positionsOf(out);
    ASSERT_EQ(pts.size(), 4u);
    expectPoint(pts[1], 2, 0, 0, 1e-9); // a corner hit within 1e-6 is the corner itself
    expectPoint(pts[2], 2, 2, 0, 1e-9);
    expectPoint(pts[3], 0, 2, 0);

    // Spacing longer than the trace, or fewer than two pieces: just the two ends.
    const double longSpacing = 100;
    const int one = 1;
    for (int i = 0; i < 2; ++i) {
        Trace* ends = nullptr;
        ASSERT_EQ(TRACEResampleEven(tr.t, i ? nullptr : &longSpacing, i ? &one : nullptr, &ends), KRT_OK);
        OwnedTrace ownedEnds(ends);
        const auto e = positionsOf(ends);
        ASSERT_EQ(e.size(), 2u);
        expectPoint(e[0], 0, 0, 0);
        expectPoint(e[1], 0, 2, 0);
    }
}

TEST(TraceResampleEven, ArcsAreStrokedFirst)
{
    // A half circle of radius 5: the resampled points lie (near) the circle and are evenly spaced along the stroke.
    OwnedTrace tr({{5, 0, 0}, {0, 5, 0, true}, {-5, 0, 0}});
    const int pieces = 8;
    Trace* out = nullptr;
    ASSERT_EQ(TRACEResampleEven(tr.t, nullptr, &pieces, &out), KRT_OK);
    OwnedTrace owned(out);
    const auto pts = positionsOf(out);
    ASSERT_EQ(pts.size(), 9u);
    double tol = 0;
    TOLGet(TOL_ARC, &tol);
    for (const Point3& p : pts) {
        EXPECT_NEAR(std::hypot(p.x, p.y), 5.0, 2 * tol);
    }
    for (RNode* n : nodesOf(out)) EXPECT_EQ(TRACEPointOf(n)->flags & TRACEPT_ARC_MID, 0);
    expectPoint(pts[4], 0, 5, 0, 2 * tol);
}

TEST(TraceResampleEven, Errors)
{
    OwnedTrace tr({{0, 0, 0}, {10, 0, 0}});
    Trace* out = reinterpret_cast<Trace*>(0x1);
    const int pieces = 3, negative = -1;
    const double spacing = 1.0, tiny = 1e-15;
    EXPECT_EQ(TRACEResampleEven(nullptr, &spacing, nullptr, &out), KRT_ERR_EMPTY);
    EXPECT_EQ(TRACEResampleEven(tr.t, nullptr, &negative, &out), KRT_ERR_ARG);
    EXPECT_EQ(TRACEResampleEven(tr.t, &tiny, nullptr, &out), KRT_ERR_ARG);
    // Neither a spacing nor a piece count: nothing to resample by.
    EXPECT_EQ(TRACEResampleEven(tr.t, nullptr, nullptr, &out), KRT_ERR_ARG);
    EXPECT_EQ(out, reinterpret_cast<Trace*>(0x1));
    OwnedTrace empty(std::vector<TP>{});
    ASSERT_NE(empty.t, nullptr);
    EXPECT_EQ(TRACEResampleEven(empty.t, nullptr, &pieces, &out), KRT_ERR_EMPTY);
    EXPECT_EQ(out, reinterpret_cast<Trace*>(0x1));
}

TEST(TraceRampZ, SpreadsHeightsByXYLength)
{
    OwnedTrace tr({{0, 0, 7}, {1, 0, 7}, {3, 0, 7}});
    ASSERT_EQ(TRACERampZ(0, 1, tr.t), KRT_OK);
    const auto pts = positionsOf(tr.t);
    EXPECT_EQ(pts[0].z, 0.0);
    EXPECT_NEAR(pts[1].z, 1.0 / 3.0, 1e-15);
    EXPECT_EQ(pts[2].z, 1.0);

    OwnedTrace down({{0, 0, 0}, {0, 3, 0}, {4, 3, 0}});
    ASSERT_EQ(TRACERampZ(10, 3, down.t), KRT_OK);
    EXPECT_NEAR(positionsOf(down.t)[1].z, 10 - 7 * 3.0 / 7.0, 1e-12);
    EXPECT_EQ(positionsOf(down.t)[2].z, 3.0);
}

TEST(TraceRampZ, NoTraceAndNoLength)
{
    EXPECT_EQ(TRACERampZ(0, 1, nullptr), KRT_OK);
    // A vertical trace has no XY length to spread over: refused, heights unchanged.
    OwnedTrace vertical({{1, 1, 0}, {1, 1, 5}});
    EXPECT_EQ(TRACERampZ(2, 3, vertical.t), KRT_ERR_DEGENERATE);
    EXPECT_EQ(positionsOf(vertical.t)[1].z, 5.0);
    OwnedTrace empty(std::vector<TP>{});
    ASSERT_NE(empty.t, nullptr);
    EXPECT_EQ(TRACERampZ(2, 3, empty.t), KRT_ERR_DEGENERATE);
}

} // namespace
