#pragma once
// Small vector helpers the dimension kinds share.

#include <cmath>

#include "kernel/foundation/types.h"

namespace dimmath {

inline Point3 Add(const Point3& a, const Point3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Point3 Sub(const Point3& a, const Point3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Point3 Mul(const Point3& a, double f) { return {a.x * f, a.y * f, a.z * f}; }
inline double Dot(const Point3& a, const Point3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Point3 Cross(const Point3& a, const Point3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double Length(const Point3& a) { return std::sqrt(Dot(a, a)); }
// Scales to unit length; false, unchanged, when not longer than 1e-14.
inline bool Unit(Point3& a)
{
    const double length = Length(a);
    if (!(length > 1e-14))
        return false;
    a = Mul(a, 1.0 / length);
    return true;
}
// Row `row` (0 x, 1 y, 2 z) of the frame's axes.
inline Point3 Axis(const Csys& frame, int row)
{
    return {frame.axes.m[3 * row], frame.axes.m[3 * row + 1], frame.axes.m[3 * row + 2]};
}

} // namespace dimmath
