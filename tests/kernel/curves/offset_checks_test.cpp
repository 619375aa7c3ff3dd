// The distance checks of one trace's points against another trace: its
// elements (lines in XY, arcs in space) or its chain of segments.

#include <cfloat>
#include <functional>

#include <gtest/gtest.h>

#include "kernel/curves/offset_checks.h"
#include "kernel/foundation/status.h"
#include "tests/kernel/kernel_test_support.h"

using namespace kestrova_test;

namespace {

// Closed and counter-clockwise: the fifth point repeats the first, so the fourth side is a segment
// of the chain too.
std::vector<TP> square(double lo, double hi)
{
    return {{lo, lo, 0}, {hi, lo, 0}, {hi, hi, 0}, {lo, hi, 0}, {lo, lo, 0}};
}

// Four points, each 1 from the middle of a side of square(0, 4) and farther from everything else.
std::vector<TP> diamond() { return {{2, -1, 0}, {5, 2, 0}, {2, 5, 0}, {-1, 2, 0}, {2, -1, 0}}; }

TEST(OffsetMinDistanceCheck, AcceptsWhatKeepsItsDistanceLessTheTolerance)
{
    struct Case {
        const char* name;
        std::vector<TP> reference, measured;
        double distance, tolerance;
        int accepted;
    };
    // An arc counts by its three points: (1, 0.9) lies 0.07 from the chain through the arc's middle (1, 1).
    const std::vector<TP> arc = {{0, 0, 0}, {1, 1, 0, true}, {2, 0, 0}};
    // The smallest distance in XY has to reach distance - tolerance. The diamond's is 1, so 1.01 -
    // 0.01 = 1.00 passes and 1.02 - 0.01 = 1.01 does not; (2, 3.5) is 0.5 from the top side and
    // falls short of 0.99.
    const Case cases[] = {
        {"points 1 away, asked for 1", square(0, 4), diamond(), 1.0, 0.01, 1},
        {"points 1 away, asked for 1.01", square(0, 4), diamond(), 1.01, 0.01, 1},
        {"points 1 away, asked for 1.02", square(0, 4), diamond(), 1.02, 0.01, 0},
        {"points 1 away, asked for less", square(0, 4), diamond(), 0.5, 0.01, 1},
        {"one point inside the band", square(0, 4), {{-1, -1, 0}, {2, 3.5, 0}}, 1.0, 0.01, 0},
        {"measured in XY only", square(0, 4), {{-1, 2, 50}}, 1.0, 0.0, 1},
        {"near the arc's middle point", arc, {{1, 0.9, 0}}, 0.05, 0.0, 1},
        {"nearer than the arc's chain allows", arc, {{1, 0.9, 0}}, 0.1, 0.0, 0},
        {"a reference of one point has no segment", {{0, 0, 0}}, {{5, 5, 0}}, 1.0, 0.0, 0},
        {"nothing measured", square(0, 4), {}, 1.0, 0.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OwnedTrace reference(c.reference), measured(c.measured);
        // 7 is neither answer, so a call that left the result unwritten would show.
        int accepted = 7;
        EXPECT_EQ(OFFSETMinDistanceCheck(c.distance, c.tolerance, reference.t, measured.t, &accepted), KRT_OK);
        EXPECT_EQ(accepted, c.accepted);
    }
    OwnedTrace t(square(0, 1));
    int accepted = 7;
    // A missing trace is an argument error, and the result is still set to 0.
    EXPECT_EQ(OFFSETMinDistanceCheck(1, 0, nullptr, t.t, &accepted), KRT_ERR_ARG);
    EXPECT_EQ(accepted, 0);
    accepted = 7;
    EXPECT_EQ(OFFSETMinDistanceCheck(1, 0, t.t, nullptr, &accepted), KRT_ERR_ARG);
    EXPECT_EQ(accepted, 0);
}

using Check = std::function<int(double, double, Trace*, Trace*, int*)>;

TEST(OffsetDistanceChecks, TheChecksTable)
{
    const Check loopAt = OFFSETLoopAtDistance, clear = OFFSETLoopClearOfTrace, maxCheck = OFFSETMaxDistanceCheck,
                minCheck = OFFSETMinDistanceCheck, flagged = OFFSETMinDistanceCheckFlagged,
                midpoint = OFFSETMidpointDistanceCheck;
    // OFFSETPointsClearOfTrace takes no tolerance; the lambda drops it so that the check fits the
    // table.
    const Check points = [](double d, double, Trace* r, Trace* m, int* a) {
        return OFFSETPointsClearOfTrace(d, r, m, a);
    };
    // A point at the height above the middle of the segment y = 0 from 0 to 10.
    const auto above = [](double y) { return std::vector<TP>{{5, y}}; };
    const std::vector<TP> line = {{0, 0}, {10, 0}}, single = {{0, 0}};
    struct Case {
        const char* name;
        Check check;
        std::vector<TP> reference, measured;
        double distance, tolerance;
        int accepted;
    };
    // What an answer of 1 means differs between the checks. loopAt wants a distance from 1 -
    // tolerance to 1 + tolerance, limits included. clear wants at least 1 - 0.1 = 0.9, so 0.95
    // passes and 0.85 fails. maxCheck answers 1 when a point lies beyond 1 + 0.1, as 1.2 does and
    // 1.05 does not. With two measured points the flagged check takes their midpoint: (0, 0) lies
    // on the line, but (5, 1) is 1 away. A single reference point gets 0 from the first four
    // checks and 1 from the flagged and midpoint ones.
    const Case cases[] = {
        {"at distance + tolerance", loopAt, line, above(1.25), 1, 0.25, 1},
        {"at distance + 2 tolerances", loopAt, line, above(1.5), 1, 0.25, 0},
        {"at distance - 2 tolerances", loopAt, line, above(0.5), 1, 0.25, 0},
        {"at distance - tolerance", loopAt, line, above(0.75), 1, 0.25, 1},
        {"single point reference: at distance", loopAt, single, above(1), 1, 0.1, 0},
        {"single point reference: clear", clear, single, above(1), 1, 0.1, 0},
        {"single point reference: largest", maxCheck, single, above(3), 1, 0.1, 0},
        {"single point reference: smallest", minCheck, single, above(3), 1, 0.1, 0},
        {"single point reference: flagged", flagged, single, {{0, 1}, {0, 2}, {0, 3}}, 1, 0.1, 1},
        {"single point reference: midpoint", midpoint, single, {{0, 1}, {0, 2}}, 1, 0.1, 1},
        {"clear: far enough", clear, line, above(0.95), 1, 0.1, 1},
        {"clear: too near", clear, line, above(0.85), 1, 0.1, 0},
        {"largest: one point far out", maxCheck, line, {{5, 0.2}, {5, 1.2}}, 1, 0.1, 1},
        {"largest: all near", maxCheck, line, {{5, 0.2}, {5, 1.05}}, 1, 0.1, 0},
        {"flagged: two points, only the midpoint", flagged, line, {{0, 0}, {10, 2}}, 1, 0.1, 1},
        {"midpoint: only the midpoint", midpoint, line, {{0, 0}, {0, 5}, {10, 2}}, 1, 0.1, 1},
        {"midpoint: one point is too few", midpoint, line, above(5), 1, 0.1, 0},
        {"flagged: one point is too few", flagged, line, above(5), 1, 0.1, 0},
        {"points: all farther", points, line, {{5, 1.5}, {2, -1.2}}, 1, 0, 1},
        {"points: one nearer", points, line, {{5, 1.5}, {2, -0.9}}, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OwnedTrace reference(c.reference), measured(c.measured);
        int accepted = 7;
        EXPECT_EQ(c.check(c.distance, c.tolerance, reference.t, measured.t, &accepted), KRT_OK);
        EXPECT_EQ(accepted, c.accepted);
        accepted = 7;
        // A missing reference is refused whatever answer the case would otherwise get.
        EXPECT_EQ(c.check(c.distance, c.tolerance, nullptr, measured.t, &accepted), KRT_ERR_ARG);
        EXPECT_EQ(accepted, 0);
    }
}

TEST(OffsetDistanceChecks, FlaggedPointsAreHeldToHalfTheDistanceOrSkipped)
{
    OwnedTrace line({{0, 0}, {10, 0}});
    // The first point is 0.6 from the line: nearer than the distance 1 but beyond its half, 0.5.
    // There are three points because with two the flagged check would judge their midpoint
    // instead.
    OwnedTrace measured({{5, 0.6}, {5, 3}, {6, 3}});
    int accepted = 7;
    ASSERT_EQ(OFFSETPointsClearOfTrace(1, line.t, measured.t, &accepted), KRT_OK);
    EXPECT_EQ(accepted, 0);
    // The flag lowers the first point's limit from 1 to 0.5, which 0.6 meets; the other two points
    // are 3 away and meet the full distance.
    TRACEPointOf(measured.t->head)->flags = OFFSET_PT_NEAR;
    ASSERT_EQ(OFFSETPointsClearOfTrace(1, line.t, measured.t, &accepted), KRT_OK);
    EXPECT_EQ(accepted, 1);
    // The smallest-distance check that skips flagged points accepts the same trace.
    ASSERT_EQ(OFFSETMinDistanceCheckFlagged(1, 0.1, line.t, measured.t, &accepted), KRT_OK);
    EXPECT_EQ(accepted, 1);
    // With the flag gone the first point counts again, and 0.6 is less than 1 - 0.1 = 0.9.
    TRACEPointOf(measured.t->head)->flags = 0;
    ASSERT_EQ(OFFSETMinDistanceCheckFlagged(1, 0.1, line.t, measured.t, &accepted), KRT_OK);
    EXPECT_EQ(accepted, 0);
}

TEST(OffsetMinDistanceToTrace, ElementsInXYAndInSpaceFirstOnTies)
{
    // A half circle of radius 2 about the origin, then a line; two measured points equally near.
    OwnedTrace reference({{2, 0}, {0, 2, 0, true}, {-2, 0}, {-2, -5}});
    // (0, 3) is 1 from the arc's top (0, 2) and (-3, -1) is 1 from the line x = -2, so the two tie
    // and the earlier one is reported.
    OwnedTrace measured({{0, 3, 0}, {-3, -1, 0}, {9, 9, 0}});
    double smallest = 0;
    Point3 onReference{}, nearest{};
    ASSERT_EQ(OFFSETMinDistanceToTrace(reference.t, measured.t, &smallest, &onReference, &nearest), KRT_OK);
    EXPECT_NEAR(smallest, 1, 1e-12);
    expectPoint(nearest, 0, 3, 0);
    expectPoint(onReference, 0, 2, 0, 1e-12);
    // The arc is measured in space, the line in XY.
    OwnedTrace high({{0, 0, 1}, {-3, -1, 1}});
    // (-3, -1, 1) is 1 from the line in XY, though 1.41 in space. (0, 0, 1) is 2.24 from the arc
    // in space and 2 from the line in XY, so the second point wins and is returned with its own z.
    ASSERT_EQ(OFFSETMinDistanceToTrace(reference.t, high.t, &smallest, &onReference, &nearest), KRT_OK);
    EXPECT_NEAR(smallest, 1, 1e-12);
    expectPoint(nearest, -3, -1, 1);
    OwnedTrace lonely({{0, 0}});
    ASSERT_EQ(OFFSETMinDistanceToTrace(lonely.t, measured.t, &smallest, &onReference, &nearest), KRT_OK);
    // One point forms no element to measure against, so DBL_MAX comes back, with a success status.
    EXPECT_EQ(smallest, DBL_MAX);
}

} // namespace
