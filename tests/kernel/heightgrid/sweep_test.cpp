// Sweep builder: cross-sections of straight, L-shaped and closed rails
// against the section formulas, plateau fill, joints of collinear segments,
// and the refused inputs.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "kernel/foundation/status.h"
#include "kernel/heightgrid/sweep.h"
#include "tests/kernel/kernel_test_support.h"

using namespace kestrova_test;

namespace {

constexpr double kW = 2.0; // section half-width
constexpr double kH = 1.0; // section height

double SectionCurveZ(int type, double x);

// Height a fresh grid (all 0) takes at distance x across the rail: the section where it rises above 0.
double SectionZ(int type, double x) { return std::max(0.0, SectionCurveZ(type, x)); }

// Height of the symmetric sections (mode 2) at distance x across the rail; 0 beyond the feet.
double SectionCurveZ(int type, double x)
{
    x = std::fabs(x);
    if (x >= kW) return 0.0;
    switch (type) {
    case SECTION_LINEAR: return kH * (1.0 - x / kW);
    case SECTION_CONVEX_ARC: {
        const double c = (kH * kH - kW * kW) / (2.0 * kH); // centre below the apex on the axis
        const double r = kH - c;
        return c + std::sqrt(r * r - x * x);
    }
    case SECTION_CONCAVE_ARC: {
        // Circle through the foot (w, 0), the middle (c w, c h) and the apex (0, h); the hollow is its lower
        // side, which dips below 0 near the foot when w > h.
        const double k = 1.0 - std::cos(M_PI / 4.0);
        const double ax = kW, az = 0, bx = k * kW, bz = k * kH, cx = 0, cz = kH;
        const double d = 2 * (ax * (bz - cz) + bx * (cz - az) + cx * (az - bz));
        const double ux =
            ((ax * ax + az * az) * (bz - cz) + (bx * bx + bz * bz) * (cz - az) + (cx * cx + cz * cz) * (az - bz)) / d;
        const double uz =
            ((ax * ax + az * az) * (cx - bx) + (bx * bx + bz * bz) * (ax - cx) + (cx * cx + cz * cz) * (bx - ax)) / d;
        const double r = std::hypot(ax - ux, az - uz);
        return uz - std::sqrt(r * r - (x - ux) * (x - ux));
    }
    default: return kH * std::sqrt(1.0 - (x / kW) * (x / kW));
    }
}

const double kA[3] = {kW, 0, 0};
const double kB[3] = {0, 0, kH};

struct SectionCase {
    int type;
    const char* name;
};
const SectionCase kSections[] = {{SECTION_LINEAR, "Linear"},
                                 {SECTION_CONVEX_ARC, "Convex Arc"},
                                 {SECTION_CONCAVE_ARC, "Concave Arc"},
                                 {SECTION_ELLIPTICAL_ARC, "Elliptical Arc"}};

// Checks the cross-section through (x, y) across a rail running along x (across = y) or along y (across = x).
void ExpectCrossSection(const GBuff* g, int type, double x, double y, bool acrossY)
{
    for (double s = -3.0; s <= 3.0; s += g->dx) {
        const double px = acrossY ? x : x + s;
        const double py = acrossY ? y + s : y;
        EXPECT_NEAR(heightAt(g, px, py), SectionZ(type, s), 0.02) << "offset " << s;
    }
}

int SweepRails(GBuff* g, std::vector<Trace*> rails, int type)
{
    OwnedList list(rails);
    return RELIEFSweepTraces(SWEEP_MODE_BOUNDARY, g, &list.first, nullptr, kA, kB, type, 0, 0);
}

} // namespace

TEST(Sweep, StraightRailFollowsEachSection)
{
    for (const SectionCase& c : kSections) {
        SCOPED_TRACE(c.name);
        OwnedGrid g(makeGrid(121, 81, 0.25));
        ASSERT_EQ(SweepRails(g, {makePolyline({{5, 10, 0}, {25, 10, 0}})}, c.type), KRT_OK);
        expectAllFinite(g);
        ExpectCrossSection(g, c.type, 15.0, 10.0, true);
        ExpectCrossSection(g, c.type, 8.0, 10.0, true);
        // The end caps: the section turned about the rail's ends.
        EXPECT_NEAR(heightAt(g, 25.0, 10.0), kH, 0.02);
        EXPECT_GT(heightAt(g, 26.0, 10.0), 0.0f);
        EXPECT_EQ(heightAt(g, 27.5, 10.0), 0.0f);
        EXPECT_EQ(heightAt(g, 15.0, 13.0), 0.0f);
    }
}

TEST(Sweep, LShapedRailKeepsTheSectionOnBothLegs)
{
    for (const SectionCase& c : kSections) {
        SCOPED_TRACE(c.name);
        OwnedGrid g(makeGrid(121, 121, 0.25));
        ASSERT_EQ(SweepRails(g, {makePolyline({{5, 5, 0}, {20, 5, 0}, {20, 25, 0}})}, c.type), KRT_OK);
        expectAllFinite(g);
        ExpectCrossSection(g, c.type, 12.0, 5.0, true);
        ExpectCrossSection(g, c.type, 20.0, 15.0, false);
        // The outer corner is covered by the joint, never above the section's height.
        EXPECT_GT(heightAt(g, 20.75, 4.25), 0.0f);
        EXPECT_LE(heightAt(g, 20.75, 4.25), kH + 1e-6);
    }
}

TEST(Sweep, ClosedRailWithFillMakesAPlateau)
{
    for (const SectionCase& c : kSections) {
        SCOPED_TRACE(c.name);
        OwnedGrid g(makeGrid(121, 121, 0.25));
        OwnedList rails({makeRectangle(5, 5, 25, 25)});
        ASSERT_EQ(RELIEFBuildSweep(g, rails.first, nullptr, kA, kB, c.type, 0, 1), KRT_OK);
        expectAllFinite(g);
        EXPECT_FLOAT_EQ(heightAt(g, 15, 15), kH);
        EXPECT_FLOAT_EQ(heightAt(g, 6, 15), kH);
        // Outside, the section falls off across the rail.
        for (double s = 0.25; s <= 3.0; s += 0.25) {
            EXPECT_NEAR(heightAt(g, 5 - s, 15), SectionZ(c.type, s), 0.02) << s;
            EXPECT_NEAR(heightAt(g, 15, 25 + s), SectionZ(c.type, s), 0.02) << s;
        }
        EXPECT_EQ(heightAt(g, 1, 1), 0.0f);
        // The rail's input list is left as it was.
        EXPECT_EQ(LSTCount(rails.first->trace), 5);
    }
}

TEST(Sweep, ClosedRailWithoutFillSweepsOnlyTheBoundary)
{
    OwnedGrid g(makeGrid(121, 121, 0.25));
    ASSERT_EQ(SweepRails(g, {makeRectangle(5, 5, 25, 25)}, SECTION_ELLIPTICAL_ARC), KRT_OK);
    expectAllFinite(g);
    EXPECT_EQ(heightAt(g, 15, 15), 0.0f);
    ExpectCrossSection(g, SECTION_ELLIPTICAL_ARC, 15.0, 5.0, true);
    ExpectCrossSection(g, SECTION_ELLIPTICAL_ARC, 25.0, 15.0, false);
    // The first corner gets a cap, the others joints: all four corners are covered.
    for (const Point3 p : {Point3{4.5, 4.5, 0}, Point3{25.5, 4.5, 0}, Point3{25.5, 25.5, 0}, Point3{4.5, 25.5, 0}})
        EXPECT_GT(heightAt(g, p.x, p.y), 0.5f) << p.x << "," << p.y;
}

TEST(Sweep, FilledRegionKeepsItsIsland)
{
    OwnedGrid g(makeGrid(121, 121, 0.25, 0, 0, 0, [](int, int) { return -1.0; }));
    OwnedList rails({makeRectangle(2, 2, 28, 28), makeRectangle(10, 10, 20, 20)});
    ASSERT_EQ(RELIEFBuildSweep(g, rails.first, nullptr, kA, kB, SECTION_CONVEX_ARC, 0, 1), KRT_OK);
    expectAllFinite(g);
    EXPECT_FLOAT_EQ(heightAt(g, 6, 6), kH);
    EXPECT_FLOAT_EQ(heightAt(g, 15, 15), -1.0f); // island centre untouched
    EXPECT_FLOAT_EQ(heightAt(g, 13, 15), -1.0f); // beyond the island's swept roof
    EXPECT_NEAR(heightAt(g, 11, 15), SectionZ(SECTION_CONVEX_ARC, 1.0), 0.02);
}

TEST(Sweep, RegionBetweenTwoRowsOfNodesKeepsTheOthersPlateausAndGetsItsRoof)
{
    // A speck or a sliver of a traced picture that crosses no row of nodes holds no node, so it has no plateau,
    // but its boundary is swept and the regions after it still get theirs.
    const double specks[][4] = {{20.2, 20.2, 20.5, 20.5}, {15.0, 20.1, 25.0, 20.4}};
    for (const auto& speck : specks) {
        SCOPED_TRACE(speck[0]);
        OwnedGrid g(makeGrid(31, 31, 1.0));
        OwnedList rails({makeRectangle(speck[0], speck[1], speck[2], speck[3]), makeRectangle(2, 2, 12, 12)});
        ASSERT_EQ(RELIEFBuildSweep(g, rails.first, nullptr, kA, kB, SECTION_LINEAR, 0, 1), KRT_OK);
        expectAllFinite(g);
        EXPECT_FLOAT_EQ(heightAt(g, 7, 7), kH);
        EXPECT_GT(heightAt(g, 20, 20), 0.5f * kH);
        EXPECT_LT(heightAt(g, 20, 20), kH);
        EXPECT_EQ(heightAt(g, 27, 27), 0.0f);
    }
}

TEST(Sweep, OpenRailOfAFilledSweepUsesTheOneSidedLinearSection)
{
    OwnedGrid g(makeGrid(121, 81, 0.25));
    OwnedList rails({makePolyline({{5, 10, 0}, {25, 10, 0}})});
    ASSERT_EQ(RELIEFBuildSweep(g, rails.first, nullptr, kA, kB, SECTION_LINEAR, 0, 1), KRT_OK);
    expectAllFinite(g);
    // Points B + A = (w, 0, h) and S + A = (0, 0, 0): a ramp rising to h at w on one side of the rail.
    const float left = heightAt(g, 15, 11), right = heightAt(g, 15, 9);
    EXPECT_NEAR(std::max(left, right), 0.5, 0.02);
    EXPECT_EQ(std::min(left, right), 0.0f);
}

// Unit directions of neighbouring segments along one line can have a dot product that rounds past 1, where the
// turn's arccosine is not a number: a rail along a grid axis (every direction exact, no turn) and a slanted one whose
// neighbouring directions round apart must both sweep to finite heights with the section across the rail.
TEST(Sweep, CollinearPointsGiveNoNaN)
{
    struct RailCase {
        const char* name;
        Point3 start, step;
        int points;
        bool roundsPastOne; // some pair of neighbouring unit directions has a dot product above 1
    };
    const RailCase rails[] = {{"along x", {3.0, 10.0, 0.0}, {0.025, 0.0, 0.0}, 200, false},
                              {"slanted", {3.0, 4.0, 0.0}, {0.3, 0.7, 0.0}, 24, true}};
    for (const RailCase& r : rails) {
        std::vector<Point3> pts;
        for (int k = 0; k < r.points; ++k) pts.push_back({r.start.x + k * r.step.x, r.start.y + k * r.step.y, 0.0});
        // The unit directions as the sweep forms them, from each point back to the one before.
        auto unitBack = [&](int k) {
            const Point3 d{pts[k].x - pts[k + 1].x, pts[k].y - pts[k + 1].y, 0.0};
            const double len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
            return Point3{d.x * (1.0 / len), d.y * (1.0 / len), d.z * (1.0 / len)};
        };
        bool pastOne = false;
        for (int k = 0; k + 2 < r.points; ++k) {
            const Point3 a = unitBack(k), b = unitBack(k + 1);
            pastOne = pastOne || a.x * b.x + a.y * b.y + a.z * b.z > 1.0;
        }
        ASSERT_EQ(pastOne, r.roundsPastOne) << r.name << ": the rail no longer shows the case it stands for";
        const Point3 first = pts.front(), last = pts.back();
        const double length = std::hypot(last.x - first.x, last.y - first.y);
        const double ux = (last.x - first.x) / length, uy = (last.y - first.y) / length;
        for (const SectionCase& c : kSections) {
            SCOPED_TRACE(testing::Message() << r.name << ", " << c.name);
            OwnedGrid g(makeGrid(61, 41, 0.5));
            ASSERT_EQ(SweepRails(g, {makePolyline(pts)}, c.type), KRT_OK);
            expectAllFinite(g);
            // Every node beside the rail's middle stands at the section's height for its distance across.
            for (int i = 0; i < g->nx; ++i)
                for (int j = 0; j < g->ny; ++j) {
                    const double x = g->range[0] + i * g->dx, y = g->range[2] + j * g->dy;
                    const double along = (x - first.x) * ux + (y - first.y) * uy;
                    if (along < 1.0 || along > length - 1.0) continue;
                    const double across = (x - first.x) * uy - (y - first.y) * ux;
                    EXPECT_NEAR(g->heights[GBUFFNodeOffset(g, i, j)], SectionZ(c.type, across), 0.02)
                        << "node " << x << "," << y << ", " << across << " across";
                }
        }
    }
}

TEST(Sweep, CrossingRailsKeepTheHigherRidge)
{
    OwnedGrid g(makeGrid(121, 121, 0.25));
    ASSERT_EQ(SweepRails(g, {makePolyline({{5, 15, 0}, {25, 15, 0}}), makePolyline({{15, 5, 0}, {15, 25, 0}})},
                         SECTION_CONVEX_ARC),
              KRT_OK);
    EXPECT_NEAR(heightAt(g, 15, 15), kH, 1e-3);
    EXPECT_NEAR(heightAt(g, 16, 15.5), SectionZ(SECTION_CONVEX_ARC, 0.5), 0.02);
}

TEST(Sweep, RefusedInputs)
{
    OwnedGrid g(makeGrid(21, 21, 1.0));
    EXPECT_EQ(RELIEFBuildSweep(g, nullptr, nullptr, kA, kB, SECTION_LINEAR, 0, 0), KRT_ERR_ARG);
    TraceNode* none = nullptr;
    EXPECT_EQ(RELIEFSweepTraces(2, g, &none, nullptr, kA, kB, SECTION_LINEAR, 0, 0), KRT_ERR_ARG);
    EXPECT_EQ(SweepRails(g, {makePolyline({{2, 2, 0}, {8, 2, 0}})}, 7), KRT_ERR_ARG);
    Trace* section = nullptr;
    EXPECT_EQ(RELIEFBuildSweepSection(2, kA, kB, -1, 0, 0, &section), KRT_ERR_ARG);
    EXPECT_EQ(section, nullptr);

    // A vertical direction has no turn about the vertical axis.
    Point3 pts[3] = {{-1, 0, 0}, {0, 0, 1}, {1, 0, 0}};
    const SweepPlaced sp{pts, 3};
    const Point3 v{10, 10, 0}, up{0, 0, 1}, east{1, 0, 0}, z{0, 0, 1};
    EXPECT_EQ(RELIEFSweepAroundVertex(&sp, &v, &up, &east, SECTION_LINEAR, g, &z), KRT_ERR_DEGENERATE);
    // No turn at all adds nothing.
    EXPECT_EQ(RELIEFSweepAroundVertex(&sp, &v, &east, &east, SECTION_LINEAR, g, &z), KRT_OK);
    for (int n = 0; n < 21 * 21; ++n) EXPECT_EQ(g->heights[n], 0.0f);
}

TEST(Sweep, SectionTracesHoldTheirPoints)
{
    OwnedTrace s(nullptr);
    ASSERT_EQ(RELIEFBuildSweepSection(2, kA, kB, SECTION_LINEAR, 0, 0, &s.t), KRT_OK);
    ASSERT_EQ(LSTCount(s.t), 3);
    EXPECT_EQ(TRACEPointOf(s.t->head->next)->pos.z, kH);
    LSTDestroy(&s.t);
    ASSERT_EQ(RELIEFBuildSweepSection(0, kA, kB, SECTION_LINEAR, 0, 0, &s.t), KRT_OK);
    ASSERT_EQ(LSTCount(s.t), 2);
    EXPECT_EQ(TRACEPointOf(s.t->head)->pos.x, kW);
    EXPECT_EQ(TRACEPointOf(s.t->head)->pos.z, kH);
    EXPECT_EQ(TRACEPointOf(s.t->head->next)->pos.x, 0.0);
    LSTDestroy(&s.t);
    ASSERT_EQ(RELIEFBuildSweepSection(2, kA, kB, SECTION_ELLIPTICAL_ARC, 0, 0, &s.t), KRT_OK);
    EXPECT_EQ(LSTCount(s.t), 51);
    LSTDestroy(&s.t);
    // The concave section never rises above the apex, whatever the width.
    const double wide[3] = {8, 0, 0};
    ASSERT_EQ(RELIEFBuildSweepSection(2, wide, kB, SECTION_CONCAVE_ARC, 0, 0, &s.t), KRT_OK);
    RNode* node = s.t->head;
    for (int k = LSTCount(s.t); k > 0; --k, node = node->next) EXPECT_LE(TRACEPointOf(node)->pos.z, kH + 1e-9);
}
