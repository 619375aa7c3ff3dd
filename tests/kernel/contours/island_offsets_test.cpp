// Offsets of regions with islands against Shapely's buffer of the region
// with holes, pocket rings of cutters at heights, the simple copy of a loop,
// midpoints against loops and the loop-tree walks.

#include <cmath>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "kernel/contours/island_offsets.h"
#include "kernel/curves/contour_utils.h"
#include "kernel/curves/intersections.h"
#include "kernel/curves/trace_area.h"
#include "kernel/curves/trace_closed.h"
#include "kernel/curves/trace_measure.h"
#include "kernel/foundation/status.h"
#include "tests/kernel/contours/offset_checks.h"
#include "tests/kernel/contours/voronoi_fixture.h"
#include "tests/kernel/curves/stroke_fixture.h"
#include "tests/kernel/kernel_test_support.h"
#include "tests/kernel/shapes/tool_fixture.h"

using namespace kestrova_test;

namespace {

TEST(OffsetSimpleLoopCopy, AFigureEightKeepsItsLongerLobeRestartedNearTheStart)
{
    // Sides y = x / 2 and y = 2 - x / 4 cross at (8/3, 4/3): a small lobe on the left where the trace starts, a
    // large one on the right.
    OwnedTrace eight({{0, 0, 1}, {8, 4, 1}, {8, 0, 1}, {0, 2, 1}, {0, 0, 1}});
    Trace* copy = nullptr;
    ASSERT_EQ(OFFSETSimpleLoopCopy(eight.t, &copy), KRT_OK);
    OwnedTrace owned(copy);
    EXPECT_TRUE(TRCQIsClosed3D(copy));
    const std::vector<Point3> pts = positionsOf(copy);
    // The original start (0, 0) belongs to the dropped lobe, so the copy has to begin at the
    // crossing. The crossing follows from x / 2 = 2 - x / 4, which gives x = 8/3 and y = 4/3, and
    // it keeps the trace's z of 1.
    expectPoint(pts.front(), 8.0 / 3, 4.0 / 3, 1, 1e-9);
    double length = 0;
    ASSERT_EQ(TRACEGetLength(copy, &length), KRT_OK);
    // The right lobe runs from the crossing to (8, 4), down 4 to (8, 0) and back: about 5.96 + 4 +
    // 5.50 = 15.46. The left lobe measures only about 7.73, so the length tells which one was
    // kept.
    const double right = std::hypot(8 - 8.0 / 3, 4 - 4.0 / 3) + 4 + std::hypot(8 - 8.0 / 3, 4.0 / 3);
    EXPECT_NEAR(length, right, 1e-9);
    bool far = false;
    // Compared exactly, since a kept corner should be taken over and not computed anew.
    for (const Point3& p : pts) far |= p.x == 8 && p.y == 4;
    EXPECT_TRUE(far);
}

TEST(OffsetSimpleLoopCopy, ASimpleLoopIsCopiedAsItIs)
{
    // The flagged point (2, 4) makes the top an arc. The flag comparison below would catch a copy
    // that turned it into two lines.
    OwnedTrace loop({{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {2, 4, 0, true}, {0, 3, 0}, {0, 0, 0}});
    Trace* copy = nullptr;
    ASSERT_EQ(OFFSETSimpleLoopCopy(loop.t, &copy), KRT_OK);
    OwnedTrace owned(copy);
    // The copy must be a trace of its own, because both OwnedTrace objects free what they hold.
    ASSERT_NE(copy, loop.t);
    const std::vector<RNode*> a = nodesOf(loop.t), b = nodesOf(copy);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        expectPoint(TRACEPointOf(b[i])->pos, TRACEPointOf(a[i])->pos.x, TRACEPointOf(a[i])->pos.y, 0);
        EXPECT_EQ(TRACEPointOf(b[i])->flags, TRACEPointOf(a[i])->flags);
    }
    Trace* none = nullptr;
    EXPECT_EQ(OFFSETSimpleLoopCopy(nullptr, &none), KRT_ERR_ARG);
    EXPECT_EQ(OFFSETSimpleLoopCopy(loop.t, nullptr), KRT_ERR_ARG);
    EXPECT_EQ(none, nullptr);
}

// Five points, the last repeating the first to close the loop, counter-clockwise for a positive
// side.
std::vector<TP> squareAt(double x0, double y0, double side, double z = 0)
{
    return {{x0, y0, z}, {x0 + side, y0, z}, {x0 + side, y0 + side, z}, {x0, y0 + side, z}, {x0, y0, z}};
}

TEST(OffsetRegionWithIslands, AgainstShapelysBufferOfTheRegionWithHoles)
{
    const double tol = 0.01;
    struct Case {
        const char* name;
        std::vector<TP> outer;
        std::vector<std::vector<TP>> islands;
        // Positive shrinks the region: the boundary moves inward and the islands grow.
        double distance;
        int loops;
    };
    // A square with a tail too narrow for the offset, and an island in the tail.
    const std::vector<TP> tailed = {{0, 0}, {10, 0}, {10, 4}, {20, 4}, {20, 5.5}, {10, 5.5}, {10, 10}, {0, 10}, {0, 0}};
    // The loop counts follow from the numbers. In the middle case the boundary shrinks to 1..9 and
    // the island grows to 3..7, so both stay apart. Near the boundary the island grows to x = 0.5,
    // past the boundary's 1, and the two outlines merge. The two islands grow to 2..5.5 and
    // 4..7.5, which overlap and give one loop inside the boundary's. The tail is 1.5 high, less
    // than twice the distance of 1, so it vanishes together with its island.
    const Case cases[] = {
        {"an island in the middle: two loops", squareAt(0, 0, 10), {squareAt(4, 4, 2, 2)}, 1, 2},
        {"an island near the boundary: one merged loop", squareAt(0, 0, 10), {squareAt(1.5, 4, 2, 2)}, 1, 1},
        {"two islands whose offsets merge", squareAt(0, 0, 10), {squareAt(3, 4, 1.5), squareAt(5, 4, 1.5)}, 1, 2},
        {"an island whose offset lies outside the boundary's", tailed, {squareAt(15, 4.6, 0.3)}, 1, 1},
        {"no islands", squareAt(0, 0, 10, 3), {}, 2, 1},
    };
    std::ostringstream input;
    input.precision(17);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Region region(c.outer, c.islands);
        OwnedList result;
        ASSERT_EQ(OFFSETOffsetRegionWithIslands(tol, c.distance, &region.outer, region.outer.innerloops, &result.first),
                  KRT_OK);
        ASSERT_EQ(TRACEListCount(result.first), c.loops);
        // With islands, all loops are expected at the height of the first island, the boundary's
        // loop included: in the first case that is 2 although the outline lies at 0.
        const double z = c.islands.empty() ? c.outer[0].z : c.islands[0][0].z;
        // Shapely's buffer shrinks for a negative distance, the opposite of the sign used by the
        // kernel call.
        input << "N\nD " << -c.distance << "\n";
        // Stroked ten times finer than tol, so that the error of the stroke stays small beside the
        // tolerance being checked.
        writeRing(input, 'R', strokedOutline(region.outer.trace, tol / 10));
        for (Loop* island : region.islands) writeRing(input, 'R', strokedOutline(island->trace, tol / 10));
        for (Trace* loop : tracesOf(result.first)) {
            EXPECT_TRUE(TRCQIsClosed(loop));
            for (RNode* node : nodesOf(loop)) {
                // Arc middles carry an additional flag, so it is masked out before the rest is
                // compared with 1.
                EXPECT_EQ(TRACEPointOf(node)->flags & ~TRACEPT_ARC_MID, 1);
                EXPECT_EQ(TRACEPointOf(node)->pos.z, z);
            }
            // Starts at the failing value, so a call that left it unset would not pass.
            int cross = 1;
            EXPECT_EQ(TRCQTracesCross(1e-6, loop, region.outer.trace, &cross), KRT_OK);
            EXPECT_EQ(cross, 0);
            writeRing(input, 'L', strokedOutline(loop, tol / 10));
        }
    }
    std::vector<std::string> lines;
    std::string why;
    // The script runs once for all cases, after the kernel's own checks. Where it cannot run, the
    // test is skipped, but failures recorded above still count.
    if (!vortest::runTool("offset_reference.py", input.str(), &lines, &why)) GTEST_SKIP() << why;
    ASSERT_EQ(lines.size(), std::size(cases));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        double refArea = 0, area = 0, gap = 0, perimeter = 0;
        ASSERT_EQ(std::sscanf(lines[i].c_str(), "%lf %lf %lf %lf", &refArea, &area, &gap, &perimeter), 4) << lines[i];
        // An outline displaced by up to tol along its whole length changes the area by about
        // perimeter * tol, so the allowance grows with the size of the result.
        EXPECT_NEAR(area, refArea, perimeter * tol);
        EXPECT_LE(gap, tol);
    }
}

TEST(OffsetRegionWithIslands, DistanceZeroUsesTheLoopsThemselves)
{
    Region region(squareAt(0, 0, 10), {squareAt(4, 4, 2, 1)});
    OwnedList result;
    ASSERT_EQ(OFFSETOffsetRegionWithIslands(0.01, 0, &region.outer, region.outer.innerloops, &result.first), KRT_OK);
    ASSERT_EQ(TRACEListCount(result.first), 2);
    double total = 0;
    // Each area is weighted by its turn, so the sum is 100 - 4 only if the island's loop runs
    // against the boundary's. The island is given counter-clockwise like the boundary and has to
    // come out reversed.
    for (Trace* loop : tracesOf(result.first)) total += senseOf(loop) * areaOf(loop);
    EXPECT_NEAR(total, 100 - 4, 1e-9);
    // A region without a trace is refused; the result keeps what it held.
    Loop empty{};
    // Loops form a circular list, so a single loop must link to itself before a walk can end on
    // it.
    empty.next = empty.prev = &empty;
    EXPECT_EQ(OFFSETOffsetRegionWithIslands(0.01, 1, &empty, nullptr, &result.first), KRT_ERR_ARG);
    EXPECT_EQ(TRACEListCount(result.first), 2);
}

TEST(OffsetPocketAtHeight, RingsOfBallAndFlatCuttersAtThreeHeights)
{
    CutterArgs ballArgs, flatArgs;
    ballArgs.diameter = flatArgs.diameter = 4;
    // A corner radius of half the diameter makes the ball; the flat cutter keeps the default
    // corner.
    ballArgs.corner = 2;
    MTool* made = nullptr;
    ASSERT_EQ(createTool(ballArgs, &made), KRT_OK);
    OwnedTool ball(made);
    ASSERT_EQ(createTool(flatArgs, &made), KRT_OK);
    OwnedTool flat(made);
    struct Case {
        const char* name;
        const MTool* cutter;
        double height;    // of the tip; the region lies at 0
        double halfWidth; // the cutter's, at the region's height above the tip
    };
    // For the ball of radius 2, the half-width at h above the tip is sqrt(4 - (2 - h)^2): about
    // 1.323 at 0.5 and 1.732 at 1. From h = 2 upward it stays at the full 2, as for 3. The flat
    // cutter has 2 at every height.
    const Case cases[] = {
        {"ball 0.5 deep", ball.t, -0.5, std::sqrt(4 - 1.5 * 1.5)},
        {"ball 1 deep", ball.t, -1, std::sqrt(3.0)},
        {"ball 3 deep", ball.t, -3, 2},
        {"flat 0.5 deep", flat.t, -0.5, 2},
        {"flat 1 deep", flat.t, -1, 2},
        {"flat 3 deep", flat.t, -3, 2},
    };
    // Two different values, so that the used offset shows which of them was applied on each side.
    const double allowance = 0.1, extra = 0.3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Region region(squareAt(0, 0, 10));
        OwnedList inside, outside;
        double used = 0;
        ASSERT_EQ(OFFSETOffsetPocketAtHeight(0, c.height, 0.01, 0, 0.001, allowance, &extra, c.cutter, &region.outer,
                                             nullptr, &used, &inside.first),
                  KRT_OK);
        EXPECT_NEAR(used, c.halfWidth + allowance, 1e-9);
        ASSERT_EQ(TRACEListCount(inside.first), 1);
        // Each side loses the offset at both ends. For the ball 1 deep, used is about 1.832,
        // leaving a side of 6.336 and an area of about 40.14.
        const double side = 10 - 2 * used;
        EXPECT_NEAR(areaOf(inside.first->trace), side * side, 1e-6);
        // The ring lies at the height of the tip, not at the region's own z of 0.
        EXPECT_EQ(positionsOf(inside.first->trace).front().z, c.height);
        // Outside: by the half-width and the extra allowance, not the allowance.
        ASSERT_EQ(OFFSETOffsetPocketAtHeight(1, c.height, 0.01, 0, 0.001, allowance, &extra, c.cutter, &region.outer,
                                             nullptr, &used, &outside.first),
                  KRT_OK);
        EXPECT_NEAR(used, c.halfWidth + extra, 1e-9);
        ASSERT_EQ(TRACEListCount(outside.first), 1);
        // Outside, each side of 10 adds a strip of 10 * used and the four rounded corners together
        // make one full circle. The allowance is the square's perimeter of 40 times the tolerance
        // of 0.01.
        EXPECT_NEAR(areaOf(outside.first->trace), 100 + 40 * used + M_PI * used * used, 40 * 0.01);
        EXPECT_EQ(senseOf(outside.first->trace), 1);
    }
    // A tip above the region has no half-width there: its failure, nothing added.
    Region region(squareAt(0, 0, 10));
    OwnedList result;
    // No offset can be negative, so finding -1 afterwards proves that the failing call did not
    // write it.
    double used = -1;
    EXPECT_EQ(OFFSETOffsetPocketAtHeight(0, 1, 0.01, 0, 0.001, 0, nullptr, ball.t, &region.outer, nullptr, &used,
                                         &result.first),
              KRT_ERR_ARG);
    EXPECT_EQ(result.first, nullptr);
    EXPECT_EQ(used, -1);
    // A cutter too wide for the region lays nothing.
    Region small(squareAt(0, 0, 3));
    // Shrinking a side of 3 by 2 from both ends leaves nothing. That is a success with an empty
    // result, not an error, and the place for the used offset may be null.
    EXPECT_EQ(OFFSETOffsetPocketAtHeight(0, -3, 0.01, 0, 0.001, 0, nullptr, flat.t, &small.outer, nullptr, nullptr,
                                         &result.first),
              KRT_OK);
    EXPECT_EQ(result.first, nullptr);
}

TEST(OffsetPocketAtHeight, IslandsTakeTheirOwnHalfWidth)
{
    CutterArgs ballArgs;
    ballArgs.diameter = 4;
    ballArgs.corner = 2;
    MTool* made = nullptr;
    ASSERT_EQ(createTool(ballArgs, &made), KRT_OK);
    OwnedTool ball(made);
    // The island stands 0.5 above the tip (half-width sqrt(1.75)), the boundary 1 above (sqrt(3)).
    Region region(squareAt(0, 0, 20, 0), {squareAt(9, 9, 2, -0.5)});
    OwnedList result;
    ASSERT_EQ(OFFSETOffsetPocketAtHeight(0, -1, 0.01, 0, 0.001, 0, nullptr, ball.t, &region.outer,
                                         region.outer.innerloops, nullptr, &result.first),
              KRT_OK);
    ASSERT_EQ(TRACEListCount(result.first), 2);
    double total = 0;
    // Opposite turns make the island's area count against the boundary's, as the expected value
    // needs.
    for (Trace* loop : tracesOf(result.first)) total += senseOf(loop) * areaOf(loop);
    const double rb = std::sqrt(3.0), ri = std::sqrt(1.75);
    // The boundary shrinks to a square of side 20 - 2 * 1.732 = 16.536, area about 273.44. The
    // island of side 2 grows to 4 + 8 * 1.323 + pi * 1.75, about 20.08, which leaves about 253.36.
    // One half-width used for both would miss this by more than the tolerance.
    const double want = (20 - 2 * rb) * (20 - 2 * rb) - (4 + 8 * ri + M_PI * ri * ri);
    // Only the size is checked, so the test does not fix which of the two loops runs
    // counter-clockwise.
    EXPECT_NEAR(std::fabs(total), want, 80 * 0.01);
}

TEST(OffsetMidpointInTrace, InsideOutsideAndOnTheLoop)
{
    OwnedTrace loop(squareAt(0, 0, 10));
    struct Case {
        const char* name;
        std::vector<TP> a;
        // The answer uses the codes of the point-in-trace test: 1 inside, 0 outside, -1 on the
        // loop.
        int location;
    };
    const Case cases[] = {
        {"midpoint on b", {{0, 0}, {10, 0}, {10, 4}}, -1},
        {"inside", {{1, 1}, {9, 1}}, 1},
        {"outside though its ends are inside", {{1, 1}, {5, 20}, {9, 1}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OwnedTrace a(c.a);
        // 7 is none of the three answers, so a result that was never written shows up.
        int location = 7;
        ASSERT_EQ(OFFSETMidpointInTrace(a.t, loop.t, &location), KRT_OK);
        EXPECT_EQ(location, c.location);
    }
    int location = 7;
    EXPECT_EQ(OFFSETMidpointInTrace(nullptr, loop.t, &location), KRT_ERR_ARG);
}

TEST(OffsetLoopTree, ReverseAndOrientByKindAndDepth)
{
    // Outer counter-clockwise, island counter-clockwise too.
    struct Case {
        const char* name;
        bool orient;
        // The number means different things to the two functions: 0 leaves everything alone when
        // reversing but turns every loop clockwise when orienting. With 2, both leave the outer
        // loop counter-clockwise and the island clockwise here.
        int kind;
        int outer, island; // senses afterwards
    };
    const Case cases[] = {
        {"reverse all", false, 1, -1, -1},        {"reverse odd depths", false, 2, 1, -1},
        {"reverse nothing", false, 0, 1, 1},      {"all clockwise", true, 0, -1, -1},
        {"all counter-clockwise", true, 1, 1, 1}, {"odd depths reversed", true, 2, 1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, because the calls turn the traces in place and one case would
        // otherwise start from the last one's senses.
        Region region(squareAt(0, 0, 10), {squareAt(4, 4, 2)});
        // The walk starts at depth 0 for the outer loop, so the island is at depth 1, the odd one.
        Loop* last =
            c.orient ? OFFSETOrientLoopTree(c.kind, 0, &region.outer) : OFFSETReverseLoopTree(c.kind, 0, &region.outer);
        // The walk returns the last loop it reached, here the island below the outer loop.
        EXPECT_EQ(last, region.islands[0]);
        EXPECT_EQ(senseOf(region.outer.trace), c.outer);
        EXPECT_EQ(senseOf(region.islands[0]->trace), c.island);
    }
    EXPECT_EQ(OFFSETReverseLoopTree(1, 0, nullptr), nullptr);
}

} // namespace
