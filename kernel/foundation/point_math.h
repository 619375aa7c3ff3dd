#pragma once
// Small inline arithmetic on Point3 and Matrix3 shared by the foundation
// modules. Plain values in, plain values out.

#include <cmath>

#include "kernel/foundation/types.h"

namespace pm {

// a + b.
inline Point3 add(const Point3& a, const Point3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
// a - b.
inline Point3 sub(const Point3& a, const Point3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
// a scaled by k.
inline Point3 scale(const Point3& a, double k) { return {a.x * k, a.y * k, a.z * k}; }
// a + k b.
inline Point3 addScaled(const Point3& a, const Point3& b, double k)
{
    return {a.x + k * b.x, a.y + k * b.y, a.z + k * b.z};
}
// Dot product.
inline double dot(const Point3& a, const Point3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Cross product a x b.
inline Point3 cross(const Point3& a, const Point3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// Euclidean length.
inline double length(const Point3& a) { return std::sqrt(dot(a, a)); }
// Row i of a matrix as a point.
inline Point3 row(const Matrix3& m, int i) { return {m.m[3 * i], m.m[3 * i + 1], m.m[3 * i + 2]}; }
// Stores a point as row i of a matrix.
inline void setRow(Matrix3& m, int i, const Point3& r)
{
    m.m[3 * i] = r.x;
    m.m[3 * i + 1] = r.y;
    m.m[3 * i + 2] = r.z;
}
// m times the column vector v (row i dotted with v).
inline Point3 apply(const Matrix3& m, const Point3& v)
{
    return {dot(row(m, 0), v), dot(row(m, 1), v), dot(row(m, 2), v)};
}

} // namespace pm

// ---- Distances and midpoints ----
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
