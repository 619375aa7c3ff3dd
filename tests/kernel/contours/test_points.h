#pragma once
// Positions of test points, for comparing traces with the points they were made of.

#include <vector>

#include "tests/kernel/curves/trace_fixture.h"

// The positions of the test points, flags dropped.
inline std::vector<Point3> positionsOfPoints(const std::vector<TP>& points)
{
    std::vector<Point3> out;
    for (const TP& p : points) out.push_back({p.x, p.y, p.z});
    return out;
}
