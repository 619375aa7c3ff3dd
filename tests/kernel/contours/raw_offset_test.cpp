// Raw offsets: elements moved to the left of travel, round joins where the
// trace turns away from that side, pieces at sharp turns toward it, caps at
// the turn-around points of an out-and-back loop.

#include <cmath>
#include <numbers>
#include <string>

#include <gtest/gtest.h>

#include "kernel/contours/raw_offset.h"
#include "kernel/contours/region_file.h"
#include "kernel/curves/trace_closed.h"
#include "kernel/foundation/status.h"
#include "tests/kernel/kernel_test_support.h"

using namespace kestrova_test;

namespace {

// The repeated first point closes each square. The winding decides the side: the left of travel is
// the inside for the counter-clockwise square and the outside for the clockwise one, so the same
// positive distance shrinks one and grows the other.
std::vector<TP> ccwSquare() { return {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}; }
std::vector<TP> cwSquare() { return {{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}}; }

// Join points for a turn of the angle on radius d at a chord height tol, counted without the kernel.
int joinPoints(double angle, double d, double tol)
{
    // A chord spanning an angle s on radius d strays d * (1 - cos(s / 2)) from the arc; setting
    // that equal to tol gives s. For d = 1 and tol = 0.01 the step is about 0.283 radians.
    const double step = 2.0 * std::acos(1.0 - tol / d);
    // With that step a quarter turn gives floor(5.55) + 1 = 6 points and a half turn floor(11.1) +
    // 1 = 12.
    return static_cast<int>(std::floor(angle / step)) + 1;
}

int joinPointsPerQuarter(double d, double tol) { return joinPoints(kPi / 2, d, tol); }

int countFlagged(Trace* trace, int flag)
{
    // A node counts once if it carries at least one bit of the mask, whatever its other flags are.
    int n = 0;
    for (RNode* node : nodesOf(trace)) n += (TRACEPointOf(node)->flags & flag) ? 1 : 0;
    return n;
}

TEST(RawOffsetPieces, SquaresCirclesTurnsAndTolerances)
{
    struct Case {
        const char* name;
        std::vector<TP> source;
        double distance, tolerance;
        int pieces;      // traces in the result
        int joinPoints;  // points flagged as corner joins over all pieces
        bool closed;     // the only piece is closed
        bool atDistance; // every point lies at the distance from the source
    };
    const int quarter = joinPointsPerQuarter(1, 0.01);
    // Two lines turning left by a (toward the offset side) at (10, 0).
    const auto turn = [](double degrees) {
        // The first line runs along +x, so a positive angle bends the second one to the left,
        // which is the offset side.
        const double a = degrees * kPi / 180;
        return std::vector<TP>{{0, 0}, {10, 0}, {10 + 10 * std::cos(a), 10 * std::sin(a)}};
    };
    // The 20 and 30 degree cases bracket the angle at which a new piece starts without fixing its
    // exact value. The tolerance of 2 gives its join count as 0 outright, because joinPoints never
    // returns less than 1. The circle of radius 1 shrinks to its centre at distance 1, so an empty
    // result with KRT_OK is expected.
    const Case cases[] = {
        {"counter-clockwise square inward: a piece per side", ccwSquare(), 1, 0.01, 4, 0, false, false},
        {"clockwise square outward: one loop with round corners", cwSquare(), 1, 0.01, 1, 4 * quarter, true, true},
        {"a turn of 20 degrees toward the side stays one piece", turn(20), 1, 0.01, 1, 0, false, false},
        {"a turn of 30 degrees toward the side starts a piece", turn(30), 1, 0.01, 2, 0, false, false},
        {"a tolerance above the distance joins without points", cwSquare(), 1, 2, 1, 0, true, true},
        {"counter-clockwise circle of radius 1 by 1 has no offset",
         {{1, 0}, {0, 1, 0, true}, {-1, 0, 0, true}, {1, 0}},
         1,
         0.01,
         0,
         0,
         false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OwnedTrace source(c.source);
        OwnedList result;
        ASSERT_EQ(OFFSETRawOffsetPieces(c.distance, c.tolerance, source.t, &result.first), KRT_OK);
        const std::vector<Trace*> pieces = tracesOf(result.first);
        // This has to stop the test on a mismatch, since pieces[0] is read below for the closed
        // cases.
        ASSERT_EQ(static_cast<int>(pieces.size()), c.pieces);
        int joins = 0;
        for (Trace* piece : pieces) joins += countFlagged(piece, OFFSET_PT_JOIN);
        EXPECT_EQ(joins, c.joinPoints);
        // False means not checked, rather than expected to be open.
        if (c.closed) {
            EXPECT_TRUE(TRCQIsClosed(pieces[0]));
        }
        for (Trace* piece : pieces) {
            // Where the path turns toward the offset side, a line moved as a whole can end near
            // its neighbour: (0, 1)-(10, 1) would touch the square's left and right sides. Such
            // cases leave atDistance off.
            if (!c.atDistance) break;
            for (const Point3& p : positionsOf(piece)) EXPECT_NEAR(nearestByWalk({source.t}, p), c.distance, 1e-9);
        }
    }
}

TEST(RawOffsetPieces, JoinPointsRunRoundTheFrontOfTheCorner)
{
    OwnedTrace source(cwSquare());
    OwnedList result;
    ASSERT_EQ(OFFSETRawOffsetPieces(1, 0.01, source.t, &result.first), KRT_OK);
    ASSERT_EQ(TRACEListCount(result.first), 1);
    // The corner at (10, 10): its join points lie in the quarter beyond it, each 1 away and turning clockwise.
    double previousAngle = kPi;
    int seen = 0;
    for (RNode* node : nodesOf(result.first->trace)) {
        const TracePt* p = TRACEPointOf(node);
        // Keeps join points of this corner only; the other three corners have x or y near 0, and
        // their joins fall below 10 in at least one coordinate.
        if (!(p->flags & OFFSET_PT_JOIN) || p->pos.x < 10 || p->pos.y < 10) continue;
        // Comparing with the whole mask requires every bit of OFFSET_PT_MOVED, not just one of
        // them.
        EXPECT_EQ(p->flags & OFFSET_PT_MOVED, OFFSET_PT_MOVED);
        const double angle = std::atan2(p->pos.y - 10, p->pos.x - 10);
        // Travel turns from +x to -y here, so the join runs from (10, 11) at a quarter turn down
        // to (11, 10) at angle 0. The strict bound means that the end point itself must not be
        // flagged as a join.
        EXPECT_GT(angle, 0.0);
        EXPECT_LT(angle, previousAngle);
        previousAngle = angle;
        ++seen;
    }
    EXPECT_EQ(seen, joinPointsPerQuarter(1, 0.01));
}

TEST(RawOffsetPieces, AClockwiseCircleGrowsAndATangentArcNeedsNoJoin)
{
    OwnedTrace circle({{1, 0}, {0, -1, 0, true}, {-1, 0, 0, true}, {1, 0}});
    OwnedList grown;
    ASSERT_EQ(OFFSETRawOffsetPieces(0.5, 0.01, circle.t, &grown.first), KRT_OK);
    ASSERT_EQ(TRACEListCount(grown.first), 1);
    Trace* ring = grown.first->trace;
    EXPECT_TRUE(TRCQIsClosed(ring));
    // The offset has to remain a true circle element; points at radius 1 + 0.5 alone would not
    // show that.
    EXPECT_EQ(elementsOf(ring).front().kind, TELE_CIRCLE);
    for (const Point3& p : positionsOf(ring)) EXPECT_NEAR(std::hypot(p.x, p.y), 1.5, 1e-12);

    // A line continued tangentially by a half circle turning right: no join, the offsets meet where they touch.
    OwnedTrace tangent({{0, 0}, {10, 0}, {12, -2, 0, true}, {10, -4}});
    OwnedList result;
    ASSERT_EQ(OFFSETRawOffsetPieces(1, 0.01, tangent.t, &result.first), KRT_OK);
    ASSERT_EQ(TRACEListCount(result.first), 1);
    EXPECT_EQ(countFlagged(result.first->trace, OFFSET_PT_JOIN), 0);
    // The half circle about (10, -2) grows from radius 2 to 3, so it starts at (10, 1), exactly
    // where the moved line ends. That shared point is expected once.
    expectPositions(result.first->trace, {{0, 1, 0}, {10, 1, 0}, {13, -2, 0}, {10, -5, 0}}, 1e-12);
}

TEST(RawOffsetLoop, CapsAtTheTurnAroundPointsOfAnOutAndBackLoop)
{
    // An L out and back: flags 0 going out, the return flag coming back.
    std::vector<TP> pts = {{0, 0}, {10, 0}, {10, 10}, {10, 0}, {0, 0}};
    OwnedTrace loop(pts);
    int index = 0;
    // Indices 0 and 1 go out; from index 2, the tip (10, 10), the points carry the return flag.
    for (RNode* node : nodesOf(loop.t)) TRACEPointOf(node)->flags = index++ >= 2 ? OFFSET_PT_RETURN : 0;
    // The start stays an outgoing point even if the walk comes round to the head again.
    TRACEPointOf(loop.t->head)->flags = 0;
    OwnedList result;
    ASSERT_EQ(OFFSETRawOffsetLoop(1, 0.01, loop.t, &result.first), KRT_OK);
    ASSERT_EQ(TRACEListCount(result.first), 1);
    Trace* raw = result.first->trace;
    EXPECT_TRUE(TRCQIsClosed(raw));
    // Caps of half a turn round (10, 10) and round (0, 0); a quarter-turn join round the outer corner (10, 0).
    int capsAtTip = 0, capsAtStart = 0, joins = 0;
    for (RNode* node : nodesOf(raw)) {
        const TracePt* p = TRACEPointOf(node);
        // Cap points lie within 1 of their centre, so y > 9 separates those round (10, 10) from
        // those round (0, 0).
        if (p->flags & OFFSET_PT_CAP) (p->pos.y > 9 ? capsAtTip : capsAtStart) += 1;
        if (p->flags & OFFSET_PT_JOIN) {
            ++joins;
            // Going out, the path turns left at (10, 0) and needs no join; coming back it turns
            // right there, so all joins belong to that one corner.
            EXPECT_NEAR(std::hypot(p->pos.x - 10, p->pos.y), 1, 1e-12);
        }
        EXPECT_FALSE((p->flags & OFFSET_PT_CAP) && (p->flags & OFFSET_PT_JOIN));
    }
    EXPECT_EQ(capsAtTip, joinPoints(kPi, 1, 0.01));
    EXPECT_EQ(capsAtStart, joinPoints(kPi, 1, 0.01));
    EXPECT_EQ(joins, joinPointsPerQuarter(1, 0.01));
}

TEST(RawOffsetElements, DegenerateLinesAndArcs)
{
    // a and b are 5 apart in z but only 1e-7 in XY, so the degenerate result expected below
    // depends on the XY length. a, m and c are collinear and define no circle.
    const TracePt a = tracePoint(0, 0, 0), b = tracePoint(1e-7, 0, 5), m = tracePoint(1, 0, 0, true),
                  c = tracePoint(2, 0, 0);
    Point3 s{}, e{}, n0{}, n1{}, t0{}, t1{};
    EXPECT_EQ(OFFSETOffsetLine(1, &a, &b, &s, &e, &n0, &n1, &t0, &t1), KRT_ERR_DEGENERATE);
    ASSERT_EQ(OFFSETOffsetLine(2, &a, &c, &s, &e, &n0, &n1, &t0, &t1), KRT_OK);
    expectPoint(s, 0, 2, 0);
    expectPoint(e, 2, 2, 0);
    // The normal has unit length although the distance is 2.
    expectPoint(n1, 0, 1, 0);
    expectPoint(t0, 1, 0, 0);
    // A non-null start value proves that the call itself clears the result.
    Trace* arc = reinterpret_cast<Trace*>(1);
    EXPECT_EQ(OFFSETOffsetArc(1, &a, &m, &c, &s, &e, &n0, &n1, &t0, &t1, &arc), KRT_OK);
    EXPECT_EQ(arc, nullptr);
    double product = 0;
    const Point3 x{1, 0, 0}, y{0, 1, 0};
    // Perpendicular directions do not count as turning toward the normal; parallel ones do, with a
    // product of 1.
    EXPECT_EQ(OFFSETTurnsTowardNormal(&x, &y, &product), 0);
    EXPECT_EQ(OFFSETTurnsTowardNormal(&x, &x, &product), 1);
    EXPECT_EQ(product, 1.0);
}

TEST(RawOffsetLoop, DumpsGoOnlyToTheFilesNamed)
{
    const std::string dir = ::testing::TempDir();
    // Characters are widened one by one, which relies on a temporary path of plain ASCII.
    const std::wstring in = std::wstring(dir.begin(), dir.end()) + L"k_raw_in.zrn";
    const std::wstring out = std::wstring(dir.begin(), dir.end()) + L"k_raw_out.zrn";
    const std::string inNarrow(in.begin(), in.end()), outNarrow(out.begin(), out.end());
    // Files left by an earlier run would defeat the check that nothing is written without names.
    std::remove(inNarrow.c_str());
    std::remove(outNarrow.c_str());
    OwnedTrace source(cwSquare());
    {
        OwnedList result;
        ASSERT_EQ(OFFSETRawOffsetLoop(1, 0.01, source.t, &result.first), KRT_OK);
        EXPECT_EQ(std::fopen(inNarrow.c_str(), "r"), nullptr);
    }
    const OffsetDebugFiles files{in.c_str(), out.c_str(), nullptr};
    // The struct points into in and out, so both strings must outlive the setting. The previous
    // setting is kept and put back after the run, so that later offsets do not write here.
    const OffsetDebugFiles before = OFFSETSetDebugFiles(&files);
    OwnedList result;
    ASSERT_EQ(OFFSETRawOffsetLoop(1, 0.01, source.t, &result.first), KRT_OK);
    OFFSETSetDebugFiles(&before);
    OwnedList readIn, readOut;
    int duplicates = 0;
    ASSERT_EQ(RGNFILERead(in.c_str(), &readIn.first, &duplicates), KRT_OK);
    ASSERT_EQ(RGNFILERead(out.c_str(), &readOut.first, &duplicates), KRT_OK);
    ASSERT_EQ(TRACEListCount(readIn.first), 1);
    ASSERT_EQ(TRACEListCount(readOut.first), 1);
    // Only point counts are compared: the input dump against the source, the output dump against
    // the returned loop.
    EXPECT_EQ(positionsOf(readIn.first->trace).size(), positionsOf(source.t).size());
    EXPECT_EQ(positionsOf(readOut.first->trace).size(), positionsOf(result.first->trace).size());
    std::remove(inNarrow.c_str());
    std::remove(outNarrow.c_str());
}

} // namespace
