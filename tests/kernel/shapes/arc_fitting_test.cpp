// Arc fitting of traced contours.

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "kernel/foundation/status.h"
#include "kernel/shapes/arc_fitting.h"
#include "tests/kernel/shapes/fit_check.h"

using namespace kestrova_test;

namespace {

// Points on the arc about (cx, cy) of radius r from angle a0 over sweep (signed), count + 1 points, each moved
// radially by a uniform noise in [-noise, noise].
std::vector<TP> arcPoints(double cx, double cy, double r, double a0, double sweep, int count, double noise,
                          std::mt19937* rng)
{
    std::uniform_real_distribution<double> jitter(-noise, noise);
    std::vector<TP> pts;
    for (int i = 0; i <= count; ++i) {
        const double a = a0 + sweep * i / count;
        const double rr = r + (noise > 0 ? jitter(*rng) : 0.0);
        pts.push_back({cx + rr * std::cos(a), cy + rr * std::sin(a), 0});
    }
    return pts;
}

// Points along the segment a-b, count steps, the first point left out when skipFirst.
void appendLine(std::vector<TP>* pts, Point3 a, Point3 b, int count, bool skipFirst)
{
    for (int i = skipFirst ? 1 : 0; i <= count; ++i)
        pts->push_back({a.x + (b.x - a.x) * i / count, a.y + (b.y - a.y) * i / count, 0});
}

// Expects every input point within tol of the fitted trace.
void expectAllWithin(Trace* fitted, const std::vector<TP>& input, double tol)
{
    for (size_t i = 0; i < input.size(); ++i)
        EXPECT_LE(traceDistance(fitted, {input[i].x, input[i].y, 0}), tol) << "input point " << i;
}

int spareCount(Trace* t) { return static_cast<int>(ringNodes(t->spare).size()); }

struct ArcFitting : ::testing::Test {
    PresetScope mm{PRESET_MM};
    std::mt19937 rng{1234};
    const double tol = 0.05;
};

TEST_F(ArcFitting, NoisyQuarterArcBecomesOneArc)
{
    for (double sense : {1.0, -1.0}) {
        const auto input = arcPoints(3, 4, 10, 0.3, sense * kPi / 2, 30, 0.2 * tol, &rng);
        OwnedTrace t(input);
        ASSERT_EQ(FITFitArcs(tol, 0.0, t.t), KRT_OK);
        EXPECT_EQ(elementKinds(t.t), (std::vector<int>{TELE_ARC}));
        const auto pos = positionsOf(t.t);
        expectPoint(pos.front(), input.front().x, input.front().y, 0, 0);
        expectPoint(pos.back(), input.back().x, input.back().y, 0, 0);
        expectAllWithin(t.t, input, tol);
        // The 29 removed points sit in the ring's spares, not lost.
        EXPECT_EQ(spareCount(t.t), 29 - 1);
    }
}

TEST_F(ArcFitting, ClosedNoisyCircleBecomesACircleInTheSameSense)
{
    for (double sense : {1.0, -1.0}) {
        auto input = arcPoints(-2, 1, 8, 0.0, sense * 2 * kPi, 48, 0.2 * tol, &rng);
        input.back() = input.front();
        OwnedTrace t(input);
        const double before = signedArea(t.t);
        ASSERT_EQ(FITFitArcs(tol, 0.0, t.t), KRT_OK);
        EXPECT_EQ(elementKinds(t.t), (std::vector<int>{TELE_CIRCLE}));
        const double after = signedArea(t.t);
        // Orientation kept, area within the tolerance band around the outline.
        EXPECT_GT(before * after, 0.0);
        EXPECT_NEAR(after, before, tol * 2 * kPi * 8);
        expectAllWithin(t.t, input, tol);
    }
}

TEST_F(ArcFitting, LineRunsStayLinesAndTheBumpBecomesAnArc)
{
    // Along x to (10, 0), a half circle of radius 5 over (15, 5) to (20, 0), then along x to (30, 0).
    std::vector<TP> input;
    appendLine(&input, {0, 0, 0}, {10, 0, 0}, 10, false);
    const auto bump = arcPoints(15, 0, 5, kPi, -kPi, 24, 0.2 * tol, &rng);
    input.insert(input.end(), bump.begin() + 1, bump.end() - 1);
    appendLine(&input, {20, 0, 0}, {30, 0, 0}, 10, false);
    OwnedTrace t(input);
    const double before = signedArea(t.t);
    ASSERT_EQ(FITFitArcs(tol, 0.0, t.t), KRT_OK);
    int arcs = 0, lines = 0;
    for (int k : elementKinds(t.t)) {
        arcs += k == TELE_ARC;
        lines += k == TELE_LINE;
    }
    EXPECT_EQ(arcs, 1);
    EXPECT_EQ(lines, 20);
    // Every straight point is still there, unflagged; the arc's ends are the corners.
    const auto nodes = nodesOf(t.t);
    ASSERT_EQ(nodes.size(), 23u);
    for (int i = 0; i <= 10; ++i) expectPoint(TRACEPointOf(nodes[i])->pos, i, 0, 0, 0);
    for (int i = 0; i <= 10; ++i) expectPoint(TRACEPointOf(nodes[12 + i])->pos, 20 + i, 0, 0, 0);
    EXPECT_EQ(TRACEPointOf(nodes[11])->flags, TRACEPT_ARC_MID);
    expectAllWithin(t.t, input, tol);
    EXPECT_NEAR(signedArea(t.t), before, tol * 2 * kPi * 5);
}

TEST_F(ArcFitting, TangentLinesMayJoinTheArcWithinTheRadialBand)
{
    // A fillet tangent to its two legs: the greedy runs may take a few leg points into the arcs, but
    // never a point farther than the fitter's radial band (twice the tolerance) from the fitted trace.
    std::vector<TP> input;
    appendLine(&input, {0, 0, 0}, {10, 0, 0}, 10, false);
    const auto fillet = arcPoints(10, 5, 5, -kPi / 2, kPi / 2, 16, 0.2 * tol, &rng);
    input.insert(input.end(), fillet.begin() + 1, fillet.end());
    appendLine(&input, {15, 5, 0}, {15, 15, 0}, 10, true);
    OwnedTrace t(input);
    const double before = signedArea(t.t);
    ASSERT_EQ(FITFitArcs(tol, 0.0, t.t), KRT_OK);
    for (int i = 0; i <= 7; ++i) expectPoint(TRACEPointOf(nodesOf(t.t)[i])->pos, i, 0, 0, 0);
    expectAllWithin(t.t, input, 2 * tol);
    EXPECT_NEAR(signedArea(t.t), before, tol * 30);
}

TEST_F(ArcFitting, SShapeSplitsWhereTheTurnFlips)
{
    // Left-turning half circle, then a right-turning one continuing from its end.
    auto input = arcPoints(0, 0, 5, -kPi / 2, kPi, 20, 0.0, &rng);
    const auto second = arcPoints(0, 10, 5, -kPi / 2, -kPi, 20, 0.0, &rng);
    input.insert(input.end(), second.begin() + 1, second.end());
    OwnedTrace t(input);
    ASSERT_EQ(FITFitArcs(tol, 0.0, t.t), KRT_OK);
    const auto kinds = elementKinds(t.t);
    ASSERT_GE(kinds.size(), 2u);
    EXPECT_EQ(kinds.front(), TELE_ARC);
    // The first arc ends where the turn flips: the top of the first half circle at (0, 5).
    const auto nodes = nodesOf(t.t);
    expectPoint(TRACEPointOf(nodes[2])->pos, 0, 5, 0, 1e-12);
    EXPECT_EQ(kinds.back(), TELE_ARC);
    expectAllWithin(t.t, input, tol);
}

TEST_F(ArcFitting, ACollinearCandidateEndsTheRunBeforeItsHead)
{
    // Six points on a circle, then a point on the extension of the chord from the first to the fourth: the
    // candidate ending there has collinear tail, middle and head. The run before it becomes the arc; the
    // collinear point is no part of any arc and the points after it are still fitted.
    auto input = arcPoints(0, 0, 10, 0, 0.5, 5, 0.0, &rng);
    const Point3 p0{input[0].x, input[0].y, 0}, p3{input[3].x, input[3].y, 0};
    input.push_back({p3.x + 1.5 * (p3.x - p0.x), p3.y + 1.5 * (p3.y - p0.y), 0});
    const auto tailArc = arcPoints(input.back().x - 4, input.back().y, 4, 0, kPi / 2, 10, 0.0, &rng);
    input.insert(input.end(), tailArc.begin() + 1, tailArc.end());
    OwnedTrace t(input);
    ASSERT_EQ(FITFitArcs(tol, 0.0, t.t), KRT_OK);
    const auto nodes = nodesOf(t.t);
    ASSERT_GE(nodes.size(), 4u);
    EXPECT_EQ(TRACEPointOf(nodes[1])->flags, TRACEPT_ARC_MID);
    expectPoint(TRACEPointOf(nodes[2])->pos, input[5].x, input[5].y, 0, 0);
    // The first arc is a true arc: its middle lies off the chord p0-p5 by the arc's sagitta (about 0.31).
    const Point3 m = TRACEPointOf(nodes[1])->pos;
    EXPECT_GT(segmentDistanceXY(m, p0, {input[5].x, input[5].y, 0}), 0.25);
    expectPoint(TRACEPointOf(nodes[3])->pos, input[6].x, input[6].y, 0, 0);
    EXPECT_EQ(elementKinds(t.t).back(), TELE_ARC);
    expectAllWithin(t.t, input, tol);
}

TEST_F(ArcFitting, SmallAndStraightTracesStayAsTheyAre)
{
    const std::vector<std::vector<TP>> cases = {
        {},
        {{1, 1, 0}},
        {{0, 0, 0}, {1, 1, 0}},
        {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}},
        {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}},
    };
    for (const auto& pts : cases) {
        OwnedTrace t(pts);
        ASSERT_EQ(FITFitArcs(tol, 0.0, t.t), KRT_OK);
        const auto pos = positionsOf(t.t);
        ASSERT_EQ(pos.size(), pts.size());
        for (size_t i = 0; i < pts.size(); ++i) expectPoint(pos[i], pts[i].x, pts[i].y, 0, 0);
    }
    EXPECT_EQ(FITFitArcs(tol, 0.0, nullptr), KRT_OK);
    EXPECT_EQ(FITFitArcsList(tol, 0.0, nullptr), KRT_OK);
}

TEST_F(ArcFitting, ArcsShorterThanTheMinimumStayAsPoints)
{
    const auto input = arcPoints(0, 0, 2, 0, kPi / 2, 12, 0.0, &rng); // arc length pi
    OwnedTrace kept(input);
    ASSERT_EQ(FITFitArcs(tol, 3.2, kept.t), KRT_OK);
    EXPECT_EQ(positionsOf(kept.t).size(), input.size());
    OwnedTrace fitted(input);
    ASSERT_EQ(FITFitArcs(tol, 3.1, fitted.t), KRT_OK);
    EXPECT_EQ(elementKinds(fitted.t), (std::vector<int>{TELE_ARC}));
}

TEST_F(ArcFitting, ListFitsEveryTrace)
{
    OwnedList list;
    list.add(makeTrace(arcPoints(0, 0, 4, 0, kPi / 2, 20, 0.0, &rng)));
    list.add(makeTrace({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}));
    list.add(makeTrace(arcPoints(9, 9, 3, 0, -kPi, 20, 0.0, &rng)));
    ASSERT_EQ(FITFitArcsList(tol, 0.0, list.first), KRT_OK);
    EXPECT_EQ(elementKinds(list.first->trace), (std::vector<int>{TELE_ARC}));
    EXPECT_EQ(elementKinds(list.first->next->trace), (std::vector<int>{TELE_LINE, TELE_LINE, TELE_LINE}));
    EXPECT_EQ(elementKinds(list.first->next->next->trace), (std::vector<int>{TELE_ARC}));
}

TEST(ArcFitParts, PointOnCircleBand)
{
    const Point3 c{0, 0, 0}, n{0, 0, 1};
    const double t = 0.01;
    struct Case {
        Point3 p;
        int on;
    } cases[] = {
        {{1 + 1.9 * t, 0, 0}, 1}, {{1 - 1.9 * t, 0, 0}, 1}, {{1 + 2.1 * t, 0, 0}, 0},
        {{1, 0, 0.9 * t}, 1},     {{1, 0, 1.1 * t}, 0},     {{0, 0, 0}, 0},
    };
    for (const Case& k : cases) EXPECT_EQ(FITPointOnCircle(t, &k.p, &c, &n, 1.0), k.on) << k.p.x << " " << k.p.z;
}

TEST(ArcFitParts, CircleThroughThreePoints)
{
    const Point3 a{1, 0, 0}, b{0, 1, 0}, c{-1, 0, 0}, d{2, 0, 0}, e{3, 0, 0};
    Point3 centre{}, normal{};
    double r = -1;
    ASSERT_EQ(FITCircleThrough3Points(&a, &b, &c, &centre, &normal, &r), KRT_OK);
    expectPoint(centre, 0, 0, 0, 1e-12);
    expectPoint(normal, 0, 0, 1, 1e-12);
    EXPECT_NEAR(r, 1.0, 1e-12);
    // Clockwise points give the downward normal.
    ASSERT_EQ(FITCircleThrough3Points(&c, &b, &a, &centre, &normal, &r), KRT_OK);
    expectPoint(normal, 0, 0, -1, 1e-12);
    r = -1;
    EXPECT_EQ(FITCircleThrough3Points(&a, &d, &e, &centre, &normal, &r), KRT_ERR_COLLINEAR);
    EXPECT_EQ(r, 0.0);
}

TEST(ArcFitParts, ReplaceRunByCircleKeepsTheSense)
{
    PresetScope mm(PRESET_MM);
    // Counter-clockwise square points on the unit circle, closed: first, two middles, last in travel order.
    OwnedTrace t({{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}, {1, 0, 0}});
    const auto nodes = nodesOf(t.t);
    const Point3 c{0, 0, 0}, n{0, 0, 1};
    ASSERT_EQ(FITReplaceRunByArc(t.t, nodes.front(), nodes.back(), &c, &n, 1.0), KRT_OK);
    const auto pos = positionsOf(t.t);
    ASSERT_EQ(pos.size(), 4u);
    expectPoint(pos[1], 0, 1, 0, 0);
    expectPoint(pos[2], 0, -1, 0, 0);
    EXPECT_EQ(elementKinds(t.t), (std::vector<int>{TELE_CIRCLE}));
    EXPECT_GT(signedArea(t.t), 0.0);
}

} // namespace
