#pragma once
// Test-side arithmetic, written independently of the kernel's own helpers so
// that results can be checked against a separate computation.

#include <gtest/gtest.h>

#include <cmath>

#include "kernel/foundation/types.h"

namespace testgeom {

inline double dot(const Point3& a, const Point3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Point3 cross(const Point3& a, const Point3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline Point3 unit(const Point3& a)
{
    const double l = std::sqrt(dot(a, a));
    return {a.x / l, a.y / l, a.z / l};
}
inline Point3 rowOf(const Matrix3& m, int i) { return {m.m[3 * i], m.m[3 * i + 1], m.m[3 * i + 2]}; }

// Rodrigues' rotation formula: v cos t + (k x v) sin t + k (k . v)(1 - cos t), k unit.
inline Point3 rodrigues(const Point3& v, const Point3& k, double t)
{
    const Point3 kv = cross(k, v);
    const double kd = dot(k, v) * (1.0 - std::cos(t));
    const double c = std::cos(t), s = std::sin(t);
    return {v.x * c + kv.x * s + k.x * kd, v.y * c + kv.y * s + k.y * kd, v.z * c + kv.z * s + k.z * kd};
}

inline void expectNear(const Point3& got, const Point3& want, double tol, const char* what = "")
{
    EXPECT_NEAR(got.x, want.x, tol) << what;
    EXPECT_NEAR(got.y, want.y, tol) << what;
    EXPECT_NEAR(got.z, want.z, tol) << what;
}

// Rows unit length, mutually perpendicular and right-handed (x cross y = z).
inline void expectRightHandedOrthonormal(const Matrix3& m, double tol, const char* what = "")
{
    const Point3 x = rowOf(m, 0), y = rowOf(m, 1), z = rowOf(m, 2);
    EXPECT_NEAR(dot(x, x), 1.0, tol) << what;
    EXPECT_NEAR(dot(y, y), 1.0, tol) << what;
    EXPECT_NEAR(dot(z, z), 1.0, tol) << what;
    EXPECT_NEAR(dot(x, y), 0.0, tol) << what;
    EXPECT_NEAR(dot(y, z), 0.0, tol) << what;
    EXPECT_NEAR(dot(x, z), 0.0, tol) << what;
    expectNear(cross(x, y), z, tol, what);
}

} // namespace testgeom
