// Closing a trace by snapping its end point onto its start point.

#include <gtest/gtest.h>

#include <ostream>

#include "kernel/curves/trace_close.h"
#include "tests/kernel/kernel_test_support.h"

using namespace kestrova_test;

namespace {

// Builds a three-point trace whose end misses its start by a chosen XY gap, snaps it, and checks
// that the end takes the start's position only when the gap counts as above zero and is at most
// the tolerance. The value and flags of the end point must survive either way. Null and empty
// traces must pass through unharmed.
struct SnapCase {
    const char* name;
    double dx, dy; // end point minus start point in XY
    double tolerance;
    bool snapped;
};

void PrintTo(const SnapCase& snap, std::ostream* os) { *os << snap.name; }

class TraceSnap : public ::testing::TestWithParam<SnapCase> {};

TEST_P(TraceSnap, MovesTheEndOntoTheStartOnlyForGapsAboveZeroUpToTheTolerance)
{
    const SnapCase& snap = GetParam();
    // The end lies 3 higher in z, more than any tolerance used, so a snap proves that only the XY
    // gap decides, while z is still copied.
    OwnedTrace trace({{2, 3, 1}, {5, 3, 1, true}, {2 + snap.dx, 3 + snap.dy, 4}});
    TRACEPointOf(trace.t->head->prev)->value = 6.5;
    TRCFIXCloseBySnap(snap.tolerance, trace.t);
    const TracePt* last = TRACEPointOf(trace.t->head->prev);
    if (snap.snapped) {
        EXPECT_EQ(last->pos.x, 2.0);
        EXPECT_EQ(last->pos.y, 3.0);
        EXPECT_EQ(last->pos.z, 1.0);
    } else {
        EXPECT_EQ(last->pos.x, 2 + snap.dx);
        EXPECT_EQ(last->pos.z, 4.0);
    }
    EXPECT_EQ(last->value, 6.5); // only the position moves
    EXPECT_EQ(last->flags, 0);
}

// The first gap is 5e-13 long, half its tolerance. A gap of 1e-15 counts as already closed.
INSTANTIATE_TEST_SUITE_P(Gaps, TraceSnap,
                         ::testing::Values(SnapCase{"WithinTolerance", 3e-13, 4e-13, 1e-12, true},
                                           SnapCase{"ExactlyTheTolerance", 0.5, 0.0, 0.5, true},
                                           SnapCase{"BeyondTolerance", 1e-11, 0, 1e-12, false},
                                           SnapCase{"AlreadyClosedInXY", 0, 0, 1e-12, false},
                                           SnapCase{"BelowZeroTolerance", 1e-15, 0, 1e-12, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TraceSnapEdges, MissingOrEmptyTracesAreLeftAlone)
{
    TRCFIXCloseBySnap(1.0, nullptr);
    OwnedTrace empty(std::vector<TP>{});
    TRCFIXCloseBySnap(1.0, empty.t);
    EXPECT_EQ(empty.t->head, nullptr);
}

} // namespace
