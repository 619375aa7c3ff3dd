// The profile plots' values that need no window: the axis labels, the scale range and the puff's handles. Their
// drawing and mouse handling are tested in the host with the sheets (tests/dialogs/sweep_puff_sheet_test.cpp).

#include <gtest/gtest.h>

#include <string>

#include "display/GLPlot.h"

namespace {

TEST(ProfilePlot, AxisLabelsFollowTheScale)
{
    struct Case {
        int k;
        double scale;
        int size;
        const char* text;
    } cases[] = {
        {11, 1.0, 32, "1.10"},  {11, 0.1, 32, "0.11"},  {0, 1.0, 32, "0.00"},   {1, 1.0, 32, "0.10"},
        {10, 1e6, 32, "1000000.00"}, {3, 1e-6, 32, "0.00"},
        // A small buffer gets as much as fits, terminated.
        {11, 1.0, 3, "1."}, {11, 1.0, 1, ""},
    };
    for (const Case& c : cases) {
        char text[32] = "unchanged";
        CGLPlot::LabelText(c.k, c.scale, text, c.size);
        EXPECT_EQ(std::string(text), c.text) << "k " << c.k << " scale " << c.scale << " size " << c.size;
    }
    char untouched[4] = "abc";
    CGLPlot::LabelText(1, 1.0, untouched, 0);
    EXPECT_EQ(std::string(untouched), "abc") << "no room: nothing written";
}

TEST(ProfilePlot, ScalesOutsideTheRangeAreRefused)
{
    struct Case {
        double scale;
        bool usable;
    } cases[] = {{1.0, true}, {1e-6, true}, {1e6, true}, {0.0, false}, {-1.0, false}, {9.9e-7, false},
                 {1.0000001e6, false}, {0.0 / 0.0, false}, {1.0 / 0.0, false}};
    for (const Case& c : cases) EXPECT_EQ(PlotScaleUsable(c.scale), c.usable) << c.scale;
}

TEST(ProfilePlot, EachPuffShapeHasItsOwnHandle)
{
    CGLPuff puff;
    ASSERT_NE(puff.GetArcPoints(), nullptr);
    EXPECT_EQ(puff.GetArcPoints()->capacity, 25);
    EXPECT_EQ(puff.GetArcPoints()->growStep, 25);
    struct Case {
        int type;
        const double* handle;
        double y;
    } cases[] = {{CGLPuff::SPHERICAL, puff.m_sphericalHandle, 175.0},
                 {CGLPuff::ELLIPSOIDAL, puff.m_ellipsoidalHandle, 187.5},
                 {CGLPuff::PARABOLOIDAL, puff.m_paraboloidalHandle, 200.0},
                 {7, puff.m_sphericalHandle, 175.0}};
    for (const Case& c : cases) {
        EXPECT_EQ(puff.Handle(c.type), c.handle) << c.type;
        EXPECT_EQ(puff.Handle(c.type)[0], 150.0);
        EXPECT_EQ(puff.Handle(c.type)[1], c.y);
    }
    // The ellipse's ratio starts as its handle says: (187.5 - 150) / 75.
    EXPECT_EQ(puff.m_ellipseRatio, (puff.m_ellipsoidalHandle[1] - CGLPuff::axis) / CGLPuff::halfWidth);
}

} // namespace
