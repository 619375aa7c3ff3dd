// Rotations of points and traces.

#include "kernel/shapes/rotate.h"

#include <cmath>

#include "kernel/curves/trace_walk.h"
#include "kernel/foundation/point_math.h"
#include "kernel/foundation/status.h"

void SHAPERotatePointAboutAxis(Point3* point, const Point3* axis, double angle)
{
    const double kTiny = 1e-14;
    const double kTwoPi = 6.283185307179586;
    if (!point || !axis) return;
    // Only 0 and +2 pi are skipped; a turn of -2 pi is computed like any other angle.
    if (std::fabs(angle) <= kTiny || std::fabs(angle - kTwoPi) <= kTiny) return;
    const double axisLength = pm::length(*axis);
    if (axisLength <= kTiny) return;
    const Point3 u = pm::scale(*axis, 1.0 / axisLength);
    // The part along the axis stays, and the rest turns in the plane spanned by x and y. Point (1,
    // 0, 0) about axis (0, 0, 2) by 90 degrees has x = (1, 0, 0) and y = (0, 1, 0), so it lands on
    // (0, 1, 0).
    const Point3 axial = pm::scale(u, pm::dot(*point, u));
    const Point3 radial = pm::sub(*point, axial);
    const double d = pm::length(radial);
    if (d <= kTiny) return;
    const Point3 x = pm::scale(radial, 1.0 / d);
    const Point3 y = pm::cross(u, x);
    *point = pm::add(axial, pm::add(pm::scale(x, d * std::cos(angle)), pm::scale(y, d * std::sin(angle))));
}

namespace {

void turnXY(Point3* p, double c, double s)
{
    // Both old coordinates are saved first, since p->y needs the x from before the turn.
    const double x = p->x;
    const double y = p->y;
    p->x = x * c + y * s;
    p->y = -x * s + y * c;
}

} // namespace

int SHAPERotateTraceAboutZ(double angle, Trace* trace)
{
    if (!trace) return KRT_ERR_EMPTY;
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    TRACEForEachPoint(trace, [c, s](TracePt* pt) {
        turnXY(&pt->pos, c, s);
        turnXY(&pt->normal, c, s);
    });
    return KRT_OK;
}
