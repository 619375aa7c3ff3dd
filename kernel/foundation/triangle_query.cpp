#include "kernel/foundation/triangle_query.h"

#include <cfloat>
#include <cmath>

#include "kernel/foundation/csys.h"
#include "kernel/foundation/point_math.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/vector.h"

namespace {

// Below this a length, an area or a product of signs counts as zero.
constexpr double kZeroLength = 1e-14;
// Box margin of the point test; parallel and on-plane limit of the vertical drop.
constexpr double kMargin = 1e-6;

// v scaled to unit length when it is longer than zero.
Point3 unitWhenLong(const Point3& v)
{
    const double length = pm::length(v);
    return length > kZeroLength ? pm::scale(v, 1.0 / length) : v;
}

// z of (b - a) x (p - a).
double turnXY(const Point3& a, const Point3& b, const Point3& p)
{
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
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

double G3DTriangleArea2XY(const Point3* a, const Point3* b, const Point3* c) { return std::fabs(turnXY(*a, *b, *c)); }

int G3DPointInTriangle(const Point3* p, const Point3 triangle[3], int* inside)
{
    *inside = 0;
    const Point3 &a = triangle[0], &b = triangle[1], &c = triangle[2];
    if (std::fmin(a.x, std::fmin(b.x, c.x)) - kMargin > p->x || std::fmax(a.x, std::fmax(b.x, c.x)) + kMargin < p->x ||
        std::fmin(a.y, std::fmin(b.y, c.y)) - kMargin > p->y || std::fmax(a.y, std::fmax(b.y, c.y)) + kMargin < p->y)
        return KRT_OK;
    if (G3DTriangleArea2XY(&a, &b, &c) <= kZeroLength) return KRT_OK;
    // All three turns must share one sign, whichever way the triangle runs.
    const double ca = turnXY(a, b, *p), cb = turnXY(b, c, *p);
    if (cb * ca <= kZeroLength) return KRT_OK;
    const double cc = turnXY(c, a, *p);
    if (cc * cb <= kZeroLength) return KRT_OK;
    *inside = 1;
    return KRT_OK;
}

int G3DPointInTriangleAlong(const Point3* p, const Point3 triangle[3], const Point3* d, int* inside)
{
    *inside = 0;
    Csys frame{triangle[0], {}};
    if (FRAMEFromZ(d, &frame.axes) != KRT_OK) return KRT_ERR_DEGENERATE;
    Point3 flat[3], q;
    for (int k = 0; k < 3; ++k) {
        ptfromabs(&frame, &triangle[k], &flat[k]);
        flat[k].z = 0;
    }
    ptfromabs(&frame, p, &q);
    q.z = 0;
    return G3DPointInTriangle(&q, flat, inside);
}

int G3DVerticalHitPlane(const Point3* p, const Point3* q, const Point3* n, Point3* x, int* flag)
{
    *flag = 0;
    x->z = -DBL_MAX;
    const Point3 base{p->x, p->y, 0};
    const double den = n->z;
    const double num = pm::dot(*n, pm::sub(*q, base));
    if (std::fabs(den) < kMargin) return KRT_OK;
    *x = std::fabs(num) < kMargin ? base : Point3{p->x, p->y, num / den};
    *flag = 1;
    return KRT_OK;
}
