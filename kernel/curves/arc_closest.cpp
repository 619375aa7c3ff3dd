// Closest points of arcs and circles.

#include "kernel/curves/arc_closest.h"

#include <cmath>

#include "kernel/curves/arc_eval.h"
#include "kernel/foundation/point_math.h"
#include "kernel/curves/segment.h"
#include "kernel/foundation/csys.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/tolerance.h"

namespace {

// Nearest points come from the query's polar angle: the circle point at that angle if the sweep
// contains it, otherwise the nearer end. The planar and spatial entry points build an Arc from
// three points and pass it down to ARCClosestPointInSpan, the spatial one working in the arc's
// frame and mapping the result back. When no arc can be built, both measure against the segment
// p0-p2.
constexpr double kZero = 1e-14;
// 2 pi + 1e-14: an end angle beyond it belongs to a full circle and falls back onto its start.
constexpr double kTurnHigh = 6.283185307179596;

// Polar angle of p about the centre in [0, 2 pi).
double polarAngle(const Point3& p, const Point3& centre)
{
    double theta = std::atan2(p.y - centre.y, p.x - centre.x);
    // Rounding just below zero is snapped to 0; adding a full turn would put it near 2 pi, past
    // the end of a sweep that starts at 0.
    if (std::fabs(theta) <= kZero)
        theta = 0.0;
    else if (theta < -kZero)
        theta += ARC_TWO_PI;
    return theta;
}

bool angleInSweep(double theta, double a0, double a1)
{
    // Otherwise the sweep wraps through 0: from 5.5 to 1, an angle of 0.5 is inside and 3 is not.
    // Equal ends accept every angle, as for a full circle whose end was reduced by one turn.
    if (a0 + kZero < a1) return a0 <= theta && theta <= a1;
    return theta >= a0 || theta <= a1;
}

double distSqXY(const Point3& a, const Point3& b) { return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y); }

} // namespace

int ARCClosestPointInSpan(const Point3* p, const Arc* arc, double radius, double a0, double a1, int clockwise,
                          Point3* point, double* t, double* dist)
{
    double distTol = 0.0;
    int status = TOLGet(TOL_DIST, &distTol);
    if (status != KRT_OK) return status;
    const Point3& c = arc->centre;
    const double theta = polarAngle(*p, c);
    const double end = a1 > kTurnHigh ? a1 - ARC_TWO_PI : a1;
    double angle = theta;
    if (angleInSweep(theta, a0, end)) {
        point->x = c.x + radius * std::cos(theta);
        point->y = c.y + radius * std::sin(theta);
    } else {
        const Point3 s{c.x + radius * std::cos(a0), c.y + radius * std::sin(a0), 0.0};
        const Point3 e{c.x + radius * std::cos(end), c.y + radius * std::sin(end), 0.0};
        const bool nearEnd = distSqXY(*p, e) < distSqXY(*p, s);
        point->x = nearEnd ? e.x : s.x;
        point->y = nearEnd ? e.y : s.y;
        angle = nearEnd ? a1 : a0;
    }
    if (dist) {
        const double q = distSqXY(*point, *p);
        *dist = q > distTol ? std::sqrt(q) : 0.0;
    }
    status = ARCAngleToParam(a0, a1, angle, t);
    if (status != KRT_OK) return status;
    // The stored sweep of a clockwise arc starts at its last defining point, so a quarter along it
    // is parameter 0.75.
    if (clockwise == 1) *t = 1.0 - *t;
    return KRT_OK;
}

int ARCClosestPoint(const Point3* p, const Arc* arc, Point3* point, double* t, double* dist)
{
    return ARCClosestPointInSpan(p, arc, arc->radius, arc->startAngle, arc->endAngle, arc->clockwise, point, t, dist);
}

int ARCClosestPoint2D(int kind, const Point3* p, const Point3* p0, const Point3* p1, const Point3* p2, Point3* point,
                      double* t, double* dist)
{
    Arc arc{};
    const int status = kind == 1 ? ARCFrom3Points2D(p0, p1, p2, &arc) : ARCCircleFrom3Points2D(p0, p1, p2, &arc);
    if (status != KRT_OK) {
        double d = 0.0;
        SEGClosestPoint2D(p, p0, p2, point, t, &d);
        if (dist) *dist = d;
        return KRT_OK;
    }
    return ARCClosestPoint(p, &arc, point, t, dist);
}

int ARCClosestPoint3D(int kind, const Point3* p, const Point3* p0, const Point3* p1, const Point3* p2, Point3* point,
                      double* t, double* dist)
{
    Arc arc{};
    Csys frame{};
    int status =
        kind == 1 ? ARCFrom3Points3D(p0, p1, p2, &arc, &frame) : ARCCircleFrom3Points3D(p0, p1, p2, &arc, &frame);
    if (status != KRT_OK) return SEGClosestPoint3D(p, p0, p2, point, t, dist);
    Point3 local;
    ptfromabs(&frame, p, &local);
    Point3 onArc{0.0, 0.0, 0.0};
    // The planar search ignores height off the arc's plane, so the distance is measured in space
    // afterwards: 4 in the plane and 3 above it give 5. Here dist must not be null.
    if ((status = ARCClosestPoint(&local, &arc, &onArc, t, nullptr)) != KRT_OK) return status;
    onArc.z = 0.0;
    pttoabs(&frame, &onArc, point);
    *dist = ptDist(*p, *point);
    return KRT_OK;
}
