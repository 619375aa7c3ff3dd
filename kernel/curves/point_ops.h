#pragma once
// Distances and midpoints on Point3 used by the curve modules, beside the
// foundation's inline point arithmetic.

#include <cmath>

#include "kernel/foundation/point_math.h"
#include "kernel/foundation/types.h"

// Midpoint of a and b in all three coordinates.
inline Point3 ptMid(const Point3& a, const Point3& b)
{
    return {(a.x + b.x) * 0.5, (a.y + b.y) * 0.5, (a.z + b.z) * 0.5};
}
// Length of the XY part.
inline double ptLenXY(const Point3& v) { return std::sqrt(v.x * v.x + v.y * v.y); }
// Distance in space.
inline double ptDist(const Point3& a, const Point3& b) { return pm::length(pm::sub(a, b)); }
// Distance in XY.
inline double ptDistXY(const Point3& a, const Point3& b) { return ptLenXY(pm::sub(a, b)); }
