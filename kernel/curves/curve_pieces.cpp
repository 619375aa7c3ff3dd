// Bezier and ellipse points.

#include "kernel/curves/curve_pieces.h"

#include <cmath>

#include "kernel/curves/arc.h"
#include "kernel/curves/arc_eval.h"
#include "kernel/foundation/point_math.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/tolerance.h"
#include "kernel/foundation/vector.h"

namespace {

constexpr double kHalfPi = 1.5707963267948966;
constexpr double kPi = 3.141592653589793;

// s a + t b, coordinate by coordinate.
Point3 blend(const Point3& a, const Point3& b, double s, double t)
{
    return {s * a.x + t * b.x, s * a.y + t * b.y, s * a.z + t * b.z};
}

bool outsideUnit(double t) { return t < 0.0 || t > 1.0; }

// Eccentric angle in [0, 2 pi) of the local point (x, y) on an ellipse of y radius ry: taken from y, x picks the quadrant.
double eccentricAngle(double x, double y, double ry)
{
    // A point off the ellipse (or rounding) can put |y| above ry: the root then clamps to 0, the angle to pi/2.
    const double rootArg = ry * ry - y * y;
    // With sin g = |y| / ry, this root stands for ry * cos g, so the angle needs neither the x
    // radius nor the size of x.
    const double bigX = rootArg > 0.0 ? std::sqrt(rootArg) : 0.0;
    const double bigY = std::fabs(y);
    double g = bigX == 0.0 ? kHalfPi : std::atan2(bigY, bigX);
    // The angle so far lies in 0..pi/2 and is mirrored by the signs of x and y. For ry = 2, y = 1,
    // x < 0 it is pi/6 and becomes 5 pi/6; y = 0 with x < 0 takes the second branch and gives pi.
    if (x < 0.0 && y > 0.0)
        g = kPi - g;
    else if (x < 0.0)
        g = g + kPi;
    else if (y < 0.0)
        g = ARC_TWO_PI - g;
    return g;
}

} // namespace

// Blends neighbouring controls, then the blends: coordinates 0, 4, 4 at t = 0.5 give 2 and 4, then
// 3.
int SEGQuadBezierPoint(const Point3* const ctrl[3], double t, Point3* out)
{
    if (outsideUnit(t)) return KRT_ERR_ARG;
    const double s = 1.0 - t;
    const Point3 h1 = blend(*ctrl[0], *ctrl[1], s, t);
    const Point3 h2 = blend(*ctrl[1], *ctrl[2], s, t);
    *out = blend(h1, h2, s, t);
    return KRT_OK;
}

int SEGCubicBezierPoint(const Point3* const ctrl[4], double t, Point3* out)
{
    if (outsideUnit(t)) return KRT_ERR_ARG;
    const double s = 1.0 - t;
    const Point3 h1 = blend(*ctrl[0], *ctrl[1], s, t);
    const Point3 h2 = blend(*ctrl[1], *ctrl[2], s, t);
    const Point3 h3 = blend(*ctrl[2], *ctrl[3], s, t);
    *out = blend(blend(h1, h2, s, t), blend(h2, h3, s, t), s, t);
    return KRT_OK;
}

// The angle a is eccentric, not polar: with radii 2 along x and 1 along y, a = pi/4 gives the
// local point (1.414, 0.707), which is seen from the centre at about 26.6 degrees.
int SEGEllipsePoint(const Ellipse* ellipse, double a, Point3* out)
{
    Matrix3 axes{};
    const int status = FRAMEFromXZ(&ellipse->xDir, &ellipse->normal, &axes);
    if (status != KRT_OK) return status;
    const double lx = ellipse->radiusX * std::cos(a);
    const double ly = ellipse->radiusY * std::sin(a);
    const Point3 offset = pm::add(pm::scale(pm::row(axes, 0), lx), pm::scale(pm::row(axes, 1), ly));
    *out = pm::add(ellipse->centre, offset);
    return KRT_OK;
}

// Turns p back by phi into the ellipse's own axes, finds its eccentric angle and maps that onto
// a..b. u is written only on success.
int SEGEllipseParamAtPoint(const Point3* centre, double phi, double ry, double a, double b, int reversed,
                           const Point3* p, double* u)
{
    double distTol = 0.0;
    int status = TOLGet(TOL_DIST, &distTol);
    if (status != KRT_OK) return status;
    if (std::fabs(a - b) <= distTol) return KRT_ERR_DEGENERATE;
    const double qx = p->x - centre->x, qy = p->y - centre->y;
    const double c = std::cos(phi), s = std::sin(phi);
    // Rotation by -phi: for phi = pi/2 an offset of (0, 3) becomes local (3, 0).
    const double x = qx * c + qy * s;
    const double y = qy * c - qx * s;
    double param = 0.0;
    if ((status = ARCAngleToParam(a, b, eccentricAngle(x, y, ry), &param)) != KRT_OK) return status;
    *u = reversed == 1 ? 1.0 - param : param;
    return KRT_OK;
}
