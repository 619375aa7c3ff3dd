#include "kernel/foundation/triangle_query.h"

#include "kernel/foundation/point_math.h"

namespace {

// Below this a length counts as zero.
constexpr double kZeroLength = 1e-14;

// v scaled to unit length when it is longer than zero.
Point3 unitWhenLong(const Point3& v)
{
    const double length = pm::length(v);
    return length > kZeroLength ? pm::scale(v, 1.0 / length) : v;
}

} // namespace

int G3DTriangleNormal(const Point3* a, const Point3* b, const Point3* c, Point3* normal)
{
    if (!a || !b || !c || !normal) return 0;
    // Both edges are made unit first, so the test below is on the sine of
    // the angle at A whatever the triangle's size.
    const Point3 e0 = unitWhenLong(pm::sub(*b, *a));
    const Point3 e1 = unitWhenLong(pm::sub(*c, *a));
    *normal = pm::cross(e0, e1);
    const double length = pm::length(*normal);
    if (!(length > kZeroLength)) return 0;
    *normal = pm::scale(*normal, 1.0 / length);
    return 1;
}
