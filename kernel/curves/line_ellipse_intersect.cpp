// Line-ellipse crossings.

#include "kernel/curves/line_ellipse_intersect.h"

#include <cmath>

#include "kernel/curves/arc.h"
#include "kernel/curves/curve_pieces.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/tolerance.h"

namespace {

constexpr double kZero = 1e-14;

// p relative to the centre, turned by -phi into the ellipse's frame (z 0).
Point3 toLocal(const Point3& p, const Point3& centre, double c, double s)
{
    const double x = p.x - centre.x, y = p.y - centre.y;
    return {x * c + y * s, y * c - x * s, 0.0};
}

// A local point turned back by +phi and moved to the centre (z 0).
Point3 toWorld(const Point3& q, const Point3& centre, double c, double s)
{
    return {q.x * c - q.y * s + centre.x, q.x * s + q.y * c + centre.y, 0.0};
}

// World point and ellipse parameter of the line's point at t.
int crossingAt(double t, const Point3& q0, const Point3& d, const Point3& centre, double ry, double c, double s,
               Point3* p, double* e)
{
    static const Point3 origin{0.0, 0.0, 0.0};
    const Point3 local{q0.x + t * d.x, q0.y + t * d.y, 0.0};
    const int status = SEGEllipseParamAtPoint(&origin, 0.0, ry, 0.0, ARC_TWO_PI, 0, &local, e);
    if (status == KRT_OK) *p = toWorld(local, centre, c, s);
    return status;
}

} // namespace

int ISECTLineEllipse(const Point3* a0, const Point3* a1, const Point3* centre, double ry, double rx, double phi,
                     Point3* p1, double* t1, double* e1, Point3* p2, double* t2, double* e2, int* count)
{
    *count = 0;
    double distTol = 0.0;
    int status = TOLGet(TOL_DIST, &distTol);
    if (status != KRT_OK) return status;
    const double eps = distTol * distTol;
    const double c = std::cos(phi), s = std::sin(phi);
    const Point3 q0 = toLocal(*a0, *centre, c, s), q1 = toLocal(*a1, *centre, c, s);
    const Point3 d{q1.x - q0.x, q1.y - q0.y, 0.0};
    // A line needs two distinct points, an ellipse two positive radii: otherwise the quadratic has no leading term.
    if (std::hypot(d.x, d.y) <= kZero || !(rx > 0.0) || !(ry > 0.0)) return KRT_ERR_DEGENERATE;
    const double rx2 = rx * rx, ry2 = ry * ry;
    const double A = d.y * d.y * rx2 + d.x * d.x * ry2;
    const double B = 2.0 * (rx2 * d.y * q0.y + ry2 * d.x * q0.x);
    const double K = q0.y * q0.y * rx2 + q0.x * q0.x * ry2 - rx2 * ry2;
    const double Q = B * B - 4.0 * A * K;
    if (std::fabs(Q) < eps) {
        const double t = -B / (2.0 * A);
        if ((status = crossingAt(t, q0, d, *centre, ry, c, s, p1, e1)) != KRT_OK) return status;
        *t1 = t;
        *count = 1;
        return KRT_OK;
    }
    if (Q < 0.0) return KRT_OK;
    const double root = std::sqrt(Q);
    const double ta = (-B + root) / (2.0 * A), tb = (-B - root) / (2.0 * A);
    Point3 pa{}, pb{};
    double ea = 0.0, eb = 0.0;
    if ((status = crossingAt(ta, q0, d, *centre, ry, c, s, &pa, &ea)) != KRT_OK ||
        (status = crossingAt(tb, q0, d, *centre, ry, c, s, &pb, &eb)) != KRT_OK)
        return status;
    *p1 = pa;
    *t1 = ta;
    *e1 = ea;
    *p2 = pb;
    *t2 = tb;
    *e2 = eb;
    *count = 2;
    return KRT_OK;
}
