// Boundary input: trace elements as kit sites, arcs in pieces of at most a
// quarter turn, and the inputs it skips or refuses.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/foundation/status.h"
#include "kernel/foundation/tolerance.h"
#include "tests/kernel/contours/voronoi_fixture.h"

using namespace kestrova_test;

namespace {

using namespace vortest;

// The turn of a kit arc from its start to its end in its own sense, in (0, 2 pi].
double kitArcSweep(const VDTables& t, const VDArc& arc)
{
    const VDPoint& a = t.points[arc.i1];
    const VDPoint& b = t.points[arc.i2];
    double sweep = std::atan2(b.y - arc.cy, b.x - arc.cx) - std::atan2(a.y - arc.cy, a.x - arc.cx);
    if (arc.orientation < 0) sweep = -sweep;
    while (sweep <= 1e-12) sweep += 2 * kPi;
    return sweep;
}

TEST(VoronoiSites, MissingTraceAndElementsTooShortEnterNothing)
{
    KitScope kit;
    EXPECT_EQ(VDOFFAddBoundarySites(nullptr), KRT_ERR_EMPTY);
    OwnedTrace specks({{0, 0, 0}, {5e-7, 0, 0}, {5e-7, 5e-7, 0}, {0, 0, 0}});
    EXPECT_EQ(VDOFFAddBoundarySites(specks.t), KRT_OK);
    OwnedTrace lone({{3, 4, 0}});
    EXPECT_EQ(VDOFFAddBoundarySites(lone.t), KRT_OK);
    EXPECT_TRUE(kitEmpty());
}

TEST(VoronoiSites, ArcsEnterInEqualPiecesOfAtMostAQuarterTurn)
{
    struct Case {
        const char* name;
        std::vector<TP> points;
        double sweep;    // the element's whole turn
        int pieces;      // 0: four, or five when a circle's stored sweep rounds above a full turn
        int orientation; // of every piece
    };
    const double deg = kPi / 180;
    // A circle: first point, two middles, the first point again.
    std::vector<TP> circle = arcPoints(1, 2, 3, 0.3, 4 * kPi / 3);
    circle[2].mid = true;
    circle.push_back(circle[0]);
    const Case cases[] = {
        {"quarter", arcPoints(0, 0, 5, 0.2, kPi / 2), kPi / 2, 1, 1},
        {"90.001 degrees", arcPoints(0, 0, 5, 0.2, 90.001 * deg), 90.001 * deg, 2, 1},
        {"179.9 degrees", arcPoints(0, 0, 5, 0.2, 179.9 * deg), 179.9 * deg, 2, 1},
        {"180.1 degrees", arcPoints(0, 0, 5, 0.2, 180.1 * deg), 180.1 * deg, 3, 1},
        {"270 degrees, clockwise", arcPoints(0, 0, 5, 0.2, -270 * deg), 270 * deg, 3, -1},
        {"full circle", circle, 2 * kPi, 0, 1},
        {"full circle, clockwise", reversed(circle), 2 * kPi, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KitScope kit;
        OwnedTrace trace(c.points);
        ASSERT_EQ(VDOFFAddBoundarySites(trace.t), KRT_OK);
        const VDTables& t = kit.t();
        const int n = static_cast<int>(t.arcs.size());
        if (c.pieces == 0) {
            EXPECT_TRUE(n == 4 || n == 5) << n;
        } else {
            EXPECT_EQ(n, c.pieces);
        }
        ASSERT_GT(n, 0);
        double total = 0;
        for (int i = 0; i < n; ++i) {
            const VDArc& arc = t.arcs[i];
            EXPECT_EQ(arc.orientation, c.orientation);
            EXPECT_NEAR(kitArcSweep(t, arc), c.sweep / n, 1e-9);
            total += kitArcSweep(t, arc);
            if (i > 0) {
                EXPECT_EQ(t.points[t.arcs[i - 1].i2].x, t.points[arc.i1].x);
                EXPECT_EQ(t.points[t.arcs[i - 1].i2].y, t.points[arc.i1].y);
            }
        }
        EXPECT_NEAR(total, c.sweep, 1e-9);
        // From the element's first point to the point at the end of its turn.
        EXPECT_EQ(t.points[t.arcs[0].i1].x, c.points.front().x);
        EXPECT_EQ(t.points[t.arcs[0].i1].y, c.points.front().y);
        EXPECT_NEAR(t.points[t.arcs[n - 1].i2].x, c.points.back().x, 1e-12);
        EXPECT_NEAR(t.points[t.arcs[n - 1].i2].y, c.points.back().y, 1e-12);
    }
}

TEST(VoronoiSites, OrientationFollowsTheArcsTurn)
{
    for (double sweep : {2.0, -2.0}) {
        SCOPED_TRACE(sweep);
        KitScope kit;
        OwnedTrace trace(arcPoints(1, 1, 2, 0.5, sweep));
        ASSERT_EQ(VDOFFAddBoundarySites(trace.t), KRT_OK);
        ASSERT_EQ(kit.t().arcs.size(), 2u);
        for (const VDArc& arc : kit.t().arcs) {
            EXPECT_EQ(arc.orientation, sweep > 0 ? 1 : -1);
            EXPECT_NEAR(arc.cx, 1, 1e-12);
            EXPECT_NEAR(arc.cy, 1, 1e-12);
            EXPECT_NEAR(kitArcSweep(kit.t(), arc), 1.0, 1e-9);
        }
    }
}

TEST(VoronoiSites, ArcsBecomeChordsWithinHalfTheChordTolerance)
{
    for (int preset : {PRESET_INCH, PRESET_MM}) {
        SCOPED_TRACE(preset);
        PresetScope scope(preset);
        double tol = 0;
        TOLGet(TOL_ARC, &tol);
        KitScope kit;
        OwnedTrace trace(arcPoints(0, 0, 20, 0, kPi));
        ASSERT_EQ(VDOFFAddBoundarySites(trace.t), KRT_OK);
        double largest = 0;
        for (const VDSegment& s : kit.t().segments) {
            const VDPoint& a = kit.t().points[s.i1];
            const VDPoint& b = kit.t().points[s.i2];
            largest = std::max(largest, 20 - std::hypot((a.x + b.x) / 2, (a.y + b.y) / 2));
        }
        EXPECT_LE(largest, tol / 2);
        EXPECT_GT(largest, tol / 4); // no finer than that needs
    }
}

TEST(VoronoiSites, LinesAndWhatComesBeforeAFailure)
{
    {
        // A vertical line: its ends differ in z only, yet it is long enough to be entered.
        KitScope kit;
        OwnedTrace trace({{1, 1, 0}, {1, 1, 5}});
        ASSERT_EQ(VDOFFAddBoundarySites(trace.t), KRT_OK);
        ASSERT_EQ(kit.t().segments.size(), 1u);
        const VDSegment& s = kit.t().segments[0];
        EXPECT_EQ(kit.t().points[s.i1].x, kit.t().points[s.i2].x);
        EXPECT_EQ(kit.t().points[s.i1].y, kit.t().points[s.i2].y);
    }
    {
        // Two lines, then an arc through three collinear points.
        KitScope kit;
        OwnedTrace trace({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 2, 0, true}, {1, 3, 0}});
        EXPECT_EQ(VDOFFAddBoundarySites(trace.t), KRT_ERR_COLLINEAR);
        ASSERT_EQ(kit.t().segments.size(), 2u);
        EXPECT_EQ(kit.t().points[kit.t().segments[1].i2].y, 1.0);
        EXPECT_TRUE(kit.t().arcs.empty());
    }
}

} // namespace
