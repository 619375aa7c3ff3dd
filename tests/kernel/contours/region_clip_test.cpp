// Clipping a trace to a loop of a region tree minus its islands.

#include "kernel/contours/region_clip.h"

#include <cstdlib>

#include <gtest/gtest.h>

#include "kernel/curves/intersections.h"
#include "tests/kernel/contours/region_fixture.h"
#include "tests/kernel/kernel_test_support.h"

using namespace kestrova_test;

namespace {

// Clips a new trace of the points and returns the first and last position of every kept piece.
std::vector<std::pair<Point3, Point3>> clip(SquareWithIsland& region, const std::vector<TP>& points, int* status)
{
    OwnedList item;
    item.add(makeTrace(points));
    OwnedList out;
    *status = RGNClipTrace(item.first, region.loop, nullptr, region.found, &out.first);
    // The result holds copies of the positions, so it outlives both lists. The points of a trace
    // form a ring, so head->prev is its last point.
    std::vector<std::pair<Point3, Point3>> ends;
    for (Trace* trace : tracesOf(out.first))
        ends.push_back({TRACEPointOf(trace->head)->pos, TRACEPointOf(trace->head->prev)->pos});
    return ends;
}

} // namespace

// The first three traces are settled by their middle points: (2, 1) is in the loop, (5, 5) in the
// island and (25, 1) outside. The last two have theirs on a boundary, at (5, 4) and (0, 5), and a
// boundary counts as kept.
TEST(RegionClip, KeepsWholeTracesByTheirMiddlePoint)
{
    SquareWithIsland region;
    struct Case {
        const char* name;
        std::vector<TP> points;
        size_t want;
    } cases[] = {
        {"inside, outside the island", {{1, 1, 0}, {3, 1, 0}}, 1},
        {"inside the island", {{4.5, 5, 0}, {5.5, 5, 0}}, 0},
        {"outside the loop", {{20, 1, 0}, {30, 1, 0}}, 0},
        {"on the island's boundary", {{4.5, 4, 0}, {5.5, 4, 0}}, 1},
        {"tiny straight trace on the boundary", {{-2e-7, 5, 0}, {2e-7, 5, 0}}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int status = 1;
        EXPECT_EQ(clip(region, c.points, &status).size(), c.want);
        EXPECT_EQ(status, KRT_OK);
    }
}

TEST(RegionClip, KeepsOnlyThePiecesInsideTheLoopAndOutsideItsIslands)
{
    SquareWithIsland region;
    int status = 1;
    // At y = 2 the trace passes beside the island, so the loop alone cuts it, at x = 0 and x = 10.
    auto once = clip(region, {{-5, 2, 0}, {15, 2, 0}}, &status);
    ASSERT_EQ(status, KRT_OK);
    ASSERT_EQ(once.size(), 1u);
    expectPoint(once[0].first, 0, 2, 0, 1e-9);
    expectPoint(once[0].second, 10, 2, 0, 1e-9);

    // At y = 5 the island removes x = 4 to 6 from the middle, which leaves two pieces in the order
    // and direction of the trace.
    auto twice = clip(region, {{-5, 5, 0}, {15, 5, 0}}, &status);
    ASSERT_EQ(status, KRT_OK);
    ASSERT_EQ(twice.size(), 2u);
    expectPoint(twice[0].first, 0, 5, 0, 1e-9);
    expectPoint(twice[0].second, 4, 5, 0, 1e-9);
    expectPoint(twice[1].first, 6, 5, 0, 1e-9);
    expectPoint(twice[1].second, 10, 5, 0, 1e-9);
}

TEST(RegionClip, CutPointsTakeTheHeightOfTheClippedTrace)
{
    SquareWithIsland region;
    int status = 1;
    // A flat trace at height 3 over a region at height 0, with a bend so it has a plane.
    auto flat = clip(region, {{-5, 2, 3}, {15, 2, 3}, {15, 8, 3}}, &status);
    ASSERT_EQ(status, KRT_OK);
    // The bend at x = 15 and the leg after it lie outside the loop, so they add no second piece.
    ASSERT_EQ(flat.size(), 1u);
    EXPECT_NEAR(flat[0].first.z, 3.0, 1e-12);
    EXPECT_NEAR(flat[0].second.z, 3.0, 1e-12);

    // A straight ramp: the height follows the element at the cut.
    auto ramp = clip(region, {{-10, 2, 0}, {20, 2, 30}}, &status);
    ASSERT_EQ(status, KRT_OK);
    ASSERT_EQ(ramp.size(), 1u);
    // The ramp climbs 30 over 30 units of x, so z = x + 10: the cuts at x = 0 and x = 10 lie at
    // heights 10 and 20.
    EXPECT_NEAR(ramp[0].first.z, 10.0, 1e-9);
    EXPECT_NEAR(ramp[0].second.z, 20.0, 1e-9);
}

TEST(RegionClip, MissingArgumentsAreRefused)
{
    SquareWithIsland region;
    OwnedList item;
    item.add(makeTrace({{1, 1, 0}, {2, 2, 0}}));
    TraceNode* out = nullptr;
    EXPECT_EQ(RGNClipTrace(nullptr, region.loop, nullptr, region.found, &out), KRT_ERR_ARG);
    EXPECT_EQ(RGNClipTrace(item.first, nullptr, nullptr, region.found, &out), KRT_ERR_ARG);
    EXPECT_EQ(RGNIntersectTraceWithLoop(item.first, nullptr, nullptr, region.found), KRT_ERR_ARG);
    // A refused call must leave the output list as it was.
    EXPECT_EQ(out, nullptr);
}

TEST(RegionClip, IntersectionsWithTheLoopThenEachIsland)
{
    SquareWithIsland region;
    OwnedList item;
    item.add(makeTrace({{-5, 5, 0}, {15, 5, 0}}));
    ASSERT_EQ(RGNIntersectTraceWithLoop(item.first, region.loop, region.loop->innerloops, region.found), KRT_OK);
    ASSERT_EQ(ARRCount(region.found), 4);
    const Intersection* x = static_cast<const Intersection*>(region.found->data);
    // The order is by loop, not along the trace: two crossings with the outer loop come first,
    // then two with the island.
    EXPECT_EQ(x[0].second.trace, region.outer.t);
    EXPECT_EQ(x[3].second.trace, region.hole.t);
    // Cleared on every call.
    ASSERT_EQ(RGNIntersectTraceWithLoop(item.first, region.loop, nullptr, region.found), KRT_OK);
    // Without islands just the two crossings of the outer loop remain; results kept from the call
    // before would make it six.
    EXPECT_EQ(ARRCount(region.found), 2);
}
