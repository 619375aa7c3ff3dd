#pragma once
// Arc records for the curve tests.

#include "kernel/curves/arc.h"

namespace kestrova_test {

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

} // namespace kestrova_test
