// The simple copy of a loop: a figure-eight keeps its longer lobe, a simple
// loop is copied as it is.

#include <cmath>

#include <gtest/gtest.h>

#include "kernel/contours/island_offsets.h"
#include "kernel/curves/trace_closed.h"
#include "kernel/curves/trace_measure.h"
#include "kernel/foundation/status.h"
#include "tests/kernel/kernel_test_support.h"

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
    expectPoint(pts.front(), 8.0 / 3, 4.0 / 3, 1, 1e-9);
    double length = 0;
    ASSERT_EQ(TRACEGetLength(copy, &length), KRT_OK);
    const double right = std::hypot(8 - 8.0 / 3, 4 - 4.0 / 3) + 4 + std::hypot(8 - 8.0 / 3, 4.0 / 3);
    EXPECT_NEAR(length, right, 1e-9);
    bool far = false;
    for (const Point3& p : pts) far |= p.x == 8 && p.y == 4;
    EXPECT_TRUE(far);
}

TEST(OffsetSimpleLoopCopy, ASimpleLoopIsCopiedAsItIs)
{
    OwnedTrace loop({{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {2, 4, 0, true}, {0, 3, 0}, {0, 0, 0}});
    Trace* copy = nullptr;
    ASSERT_EQ(OFFSETSimpleLoopCopy(loop.t, &copy), KRT_OK);
    OwnedTrace owned(copy);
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

} // namespace
