// Enclosed area of closed traces.

#include <gtest/gtest.h>

#include <cmath>

#include "kernel/curves/trace_area.h"
#include "tests/kernel/kernel_test_support.h"

using namespace kestrova_test;

namespace {

TEST(TraceArea, SquareEitherWayAndOpenTraces)
{
    OwnedTrace ccw({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}});
    OwnedTrace cw({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}});
    double area = -1;
    EXPECT_EQ(TRACEGetArea(ccw.t, &area), KRT_OK);
    EXPECT_DOUBLE_EQ(area, 1.0);
    EXPECT_EQ(TRACEGetArea(cw.t, &area), KRT_OK);
    EXPECT_DOUBLE_EQ(area, 1.0);
    OwnedTrace open({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
    area = -1;
    EXPECT_EQ(TRACEGetArea(open.t, &area), KRT_ERR_ARG);
    EXPECT_EQ(area, 0.0);
    EXPECT_EQ(TRACEGetArea(nullptr, &area), KRT_ERR_ARG);
}

TEST(TraceArea, ArcsCountByTheirStroke)
{
    PresetScope mm(PRESET_MM);
    // Square 10 x 10 whose top is an arc through (5, 15): the stroked polygon's area.
    OwnedTrace t({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {5, 15, 0, true}, {0, 10, 0}, {0, 0, 0}});
    double area = 0;
    ASSERT_EQ(TRACEGetArea(t.t, &area), KRT_OK);
    EXPECT_NEAR(area, 139.258113, 1e-6);
    // A full circle of radius 2: a little under 4 pi.
    OwnedTrace c({{2, 0, 0}, {-1, std::sqrt(3.0), 0, true}, {-1, -std::sqrt(3.0), 0, true}, {2, 0, 0}});
    ASSERT_EQ(TRACEGetArea(c.t, &area), KRT_OK);
    EXPECT_LT(area, 4 * M_PI);
    EXPECT_NEAR(area, 4 * M_PI, 4 * M_PI * 0.01);
}

} // namespace
