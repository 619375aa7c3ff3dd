// The minimum-distance check of one trace's points against another trace's
// chain of segments.

#include <gtest/gtest.h>

#include "kernel/curves/offset_checks.h"
#include "kernel/foundation/status.h"
#include "tests/kernel/kernel_test_support.h"

using namespace kestrova_test;

namespace {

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
        int accepted = 7;
        EXPECT_EQ(OFFSETMinDistanceCheck(c.distance, c.tolerance, reference.t, measured.t, &accepted), KRT_OK);
        EXPECT_EQ(accepted, c.accepted);
    }
    OwnedTrace t(square(0, 1));
    int accepted = 7;
    EXPECT_EQ(OFFSETMinDistanceCheck(1, 0, nullptr, t.t, &accepted), KRT_ERR_ARG);
    EXPECT_EQ(accepted, 0);
    accepted = 7;
    EXPECT_EQ(OFFSETMinDistanceCheck(1, 0, t.t, nullptr, &accepted), KRT_ERR_ARG);
    EXPECT_EQ(accepted, 0);
}

} // namespace
