#pragma once
// Helpers shared by the curve tests.

#include <gtest/gtest.h>

#include "kernel/curves/arc.h"

namespace curvetest {

// An Arc record with the given fields and cleared direction slots.
inline Arc recordAt(Point3 centre, double radius, double start, double end, int clockwise)
{
    Arc arc = {};
    arc.centre = centre;
    arc.radius = radius;
    arc.startAngle = start;
    arc.endAngle = end;
    arc.clockwise = clockwise;
    return arc;
}

// Each coordinate of p within tol of (x, y, z).
inline void expectPoint(const Point3& p, double x, double y, double z, double tol = 1e-12)
{
    EXPECT_NEAR(p.x, x, tol);
    EXPECT_NEAR(p.y, y, tol);
    EXPECT_NEAR(p.z, z, tol);
}

} // namespace curvetest
