// Trackball rotation and its small quaternion kit.

#include "kernel/foundation/trackball.h"

#include <algorithm>
#include <cmath>

#include "kernel/foundation/point_math.h"
#include "kernel/foundation/vector.h"

namespace {

double g_trackballRadius = 1.0;
int g_productCount = 0;

// Products after which the running product is rescaled against drift.
constexpr int kRenormalizeEvery = 98;
constexpr double kZero = 1e-14;

// Axis and angle of the drag from (x1, y1) to (x2, y2) on the current ball.
void dragAxisAngle(double x1, double y1, double x2, double y2, Point3* axis, double* phi)
{
    const double r = g_trackballRadius;
    const Point3 p1{x1, y1, G3DTrackballZ(r, x1, y1)};
    const Point3 p2{x2, y2, G3DTrackballZ(r, x2, y2)};
    *axis = pm::cross(p2, p1);
    // A chord of length L on a ball of radius r spans the angle 2 asin(L / 2r): with r = 1 and L =
    // 1, t is 0.5 and phi 60 degrees. Points on the outer sheet can lie more than a diameter
    // apart, and without the clamp asin would then return not-a-number.
    const double t = std::clamp(pm::length(pm::sub(p1, p2)) / (2.0 * r), -1.0, 1.0);
    *phi = 2.0 * std::asin(t);
}

void setIdentity(Matrix3* m)
{
    for (int i = 0; i < 9; ++i) m->m[i] = (i % 4 == 0) ? 1.0 : 0.0;
}

} // namespace

void G3DTrackballSetSize(double radius)
{
    // The comparison is false for not-a-number, which falls back to 1.0 too.
    g_trackballRadius = (radius > 0.0) ? radius : 1.0;
}

double G3DTrackballZ(double r, double x, double y)
{
    const double d = std::sqrt(x * x + y * y);
    // The sphere holds up to d = r / sqrt(2), where both formulas give the height r / sqrt(2), so
    // the surface has no step. With r = 1, d = 0.6 gives 0.8 here and d = 2 gives 0.25 from the
    // sheet below. For a positive r the division by d is reached with d well above zero.
    if (r * 0.7071067811865476 > d) return std::sqrt(r * r - d * d);
    const double t = r / 1.4142135623730951;
    return t * t / d;
}

void G3DTrackballQuat(double x1, double y1, double x2, double y2, double q[4])
{
    if (x1 == x2 && y1 == y2) {
        q[0] = q[1] = q[2] = 0.0;
        q[3] = 1.0;
        return;
    }
    Point3 axis{};
    double phi = 0.0;
    dragAxisAngle(x1, y1, x2, y2, &axis, &phi);
    G3DAxisAngleQuat(&axis, phi, q);
}

void G3DTrackballMatrix(double x1, double y1, double x2, double y2, Matrix3* m)
{
    if (x1 == x2 && y1 == y2) {
        setIdentity(m);
        return;
    }
    Point3 axis{};
    double phi = 0.0;
    dragAxisAngle(x1, y1, x2, y2, &axis, &phi);
    // G3DAxisAngleMatrix expects a unit axis, whereas G3DAxisAngleQuat normalizes its own, so this
    // path has to do it. Distinct points very close together can still give a cross product too
    // short to divide by.
    const double len = pm::length(axis);
    if (len < kZero) {
        setIdentity(m);
        return;
    }
    axis = pm::scale(axis, 1.0 / len);
    G3DAxisAngleMatrix(std::cos(phi), std::sin(phi), &axis, m);
}

void G3DAxisAngleQuat(Point3* axis, double phi, double q[4])
{
    const double len = pm::length(*axis);
    if (len < kZero) {
        // No direction to turn about: no rotation.
        q[0] = q[1] = q[2] = 0.0;
        q[3] = 1.0;
        return;
    }
    *axis = pm::scale(*axis, 1.0 / len);
    // A unit quaternion carries half the angle: a turn of 60 degrees stores the axis times 0.5 and
    // w = 0.866. With the axis made unit above, the result has length 1.
    const double s = std::sin(phi / 2.0);
    q[0] = axis->x * s;
    q[1] = axis->y * s;
    q[2] = axis->z * s;
    q[3] = std::cos(phi / 2.0);
}

void G3DAxisAngleMatrix(double c, double s, const Point3* a, Matrix3* m)
{
    // The trackball's matrix is the kernel's axis rotation.
    XFMAxisRotation(c, s, a, m);
}

void G3DQuatMultiply(const double q1[4], const double q2[4], double out[4])
{
    const Point3 v1{q1[0], q1[1], q1[2]};
    const Point3 v2{q2[0], q2[1], q2[2]};
    // The vector part of the product q2 * q1, which applies q1 first. Swapping the operands of the
    // cross product would reverse the order of the rotations. Nothing is written to out until v
    // and w are complete, which is what lets out share storage with an input.
    const Point3 v = pm::add(pm::add(pm::scale(v1, q2[3]), pm::scale(v2, q1[3])), pm::cross(v2, v1));
    const double w = q1[3] * q2[3] - pm::dot(v1, v2);
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
    out[3] = w;
    // The counter is shared by the whole process, so the product that gets rescaled may belong to
    // a different chain of rotations than the ones counted before it.
    if (++g_productCount >= kRenormalizeEvery) {
        g_productCount = 0;
        G3DQuatRenormalize(out);
    }
}

void G3DQuatRenormalize(double q[4])
{
    const double len = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    if (len < kZero) return;
    for (int i = 0; i < 4; ++i) q[i] /= len;
}

void G3DQuatToMatrix(const double q[4], Matrix3* m)
{
    // The formulas do not divide by the length, so a quaternion that is not unit gives a matrix
    // that is no pure rotation. A quarter turn about z (z = w = 0.7071) gives the first row 0, -1,
    // 0 and takes the x axis to the y axis.
    const double x = q[0], y = q[1], z = q[2], w = q[3];
    const double r[9] = {1.0 - 2.0 * (y * y + z * z), 2.0 * (x * y - z * w),       2.0 * (z * x + y * w),
                         2.0 * (x * y + z * w),       1.0 - 2.0 * (z * z + x * x), 2.0 * (y * z - x * w),
                         2.0 * (z * x - y * w),       2.0 * (y * z + x * w),       1.0 - 2.0 * (y * y + x * x)};
    std::copy(r, r + 9, m->m);
}
