/*
 * Solves small intersection, distance and separation problems in closed form on values the caller
 * passes in, with no state between calls. Most of the routines first test a denominator or length
 * against one shared absolute tolerance and leave early when there is no single answer, so the
 * divisions that follow have a usable divisor. Callers must look at the flag, count or status
 * before reading the outputs. The two plane equation writers use opposite signs for the fourth
 * number, so their results cannot be mixed. The rectangle routines work in x and y alone and share
 * one corner order.
 */
#include "kernel/foundation/primitives3d.h"

#include <cfloat>
#include <cmath>

#include "kernel/foundation/point_math.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/vector.h"

namespace {

// An absolute bound, not scaled to the model: it is compared with lengths, dot products and
// squared lengths alike, so the size of the input vectors affects what counts as parallel.
constexpr double kZero = 1e-14; // the kernel's test for zero

} // namespace

int G3DLinePlane(const Point3* p0, const Point3* p1, const Point3* q, const Point3* n, Point3* x, double* t, int* flag)
{
    *flag = 0;
    const Point3 d = pm::sub(*p1, *p0);
    const double den = pm::dot(*n, d);
    // Parallel, lying in the plane, or a degenerate line: no single crossing.
    if (std::fabs(den) <= kZero) return KRT_OK;
    // The length of n cancels between numerator and denominator, so n need not be unit. From z = 0
    // to z = 4 against the plane z = 1, s is 1 / 4.
    const double s = pm::dot(*n, pm::sub(*q, *p0)) / den;
    *x = pm::addScaled(*p0, d, s);
    *t = s;
    *flag = 1;
    return KRT_OK;
}

int G3DPlaneFrom3Points(const Point3* p0, const Point3* p1, const Point3* p2, double eq[4])
{
    Point3 e1 = pm::sub(*p1, *p0);
    Point3 e2 = pm::sub(*p2, *p0);
    // The edges are made unit before the cross product, so the collinearity check on n depends on
    // the angle between them and not on their lengths. The first failing status is kept and skips
    // the later normalising.
    int status = VECNormalize(&e1);
    if (status == KRT_OK) status = VECNormalize(&e2);
    Point3 n = pm::cross(e1, e2);
    if (status == KRT_OK) status = VECNormalize(&n);
    if (status != KRT_OK) {
        eq[0] = eq[1] = eq[2] = eq[3] = 0.0;
        return status;
    }
    eq[0] = n.x;
    eq[1] = n.y;
    eq[2] = n.z;
    eq[3] = pm::dot(n, *p0);
    return KRT_OK;
}

void G3DPlaneEquation(const Point3* p, const Point3* n, double eq[4])
{
    eq[0] = n->x;
    eq[1] = n->y;
    eq[2] = n->z;
    eq[3] = -pm::dot(*p, *n);
}

int G3DPointPlaneDistance(const Point3* p0, const Point3* n, const Point3* q, double* dist, Point3* proj)
{
    *dist = DBL_MAX;
    const Point3 v = pm::sub(*q, *p0);
    if (pm::length(v) <= kZero) {
        *dist = 0.0;
        *proj = *q;
        return KRT_OK;
    }
    // s is the signed distance along n, which holds only for a unit n; stepping back by s lands on
    // the plane from either side.
    const double s = pm::dot(v, *n);
    *dist = std::fabs(s);
    *proj = pm::addScaled(*q, *n, -s);
    return KRT_OK;
}

int G3DPlanePlaneLine(const Point3* pa, const Point3* na, const Point3* pb, const Point3* nb, Point3* x, Point3* dir,
                      int* flag)
{
    *flag = 0;
    double ea[4], eb[4];
    G3DPlaneEquation(pa, na, ea);
    G3DPlaneEquation(pb, nb, eb);
    const Point3 d = pm::cross(*na, *nb);
    const double lenSq = pm::dot(d, d);
    // The threshold applies to the squared length of the cross product.
    if (lenSq <= kZero) return KRT_OK;
    // Crossing w with d gives a point on both planes and perpendicular to d. For the planes x = 2
    // and y = 3, w is (-3, 2, 0), d is (0, 0, 1) and the point is (2, 3, 0).
    const Point3 w = pm::sub(pm::scale(*na, eb[3]), pm::scale(*nb, ea[3]));
    *x = pm::scale(pm::cross(w, d), 1.0 / lenSq);
    *dir = d;
    *flag = 1;
    return KRT_OK;
}

// The cylinder is endless along its axis and the segment is treated as its whole line, so a caller
// who wants hits inside the segment must check the fractions against 0 and 1. For a segment from x
// = -2 to x = 2 across a z axis cylinder of radius 1, tc is 2 and s is 1, giving 0.25 and 0.75.
int G3DSegmentCylinder(const Point3* p0, const Point3* p1, const Point3* b, const Point3* a, double r, double* tin,
                       double* tout, Point3* xin, Point3* xout)
{
    const Point3 seg = pm::sub(*p1, *p0);
    const double len = pm::length(seg);
    if (len <= kZero) return 0;
    const Point3 u = pm::scale(seg, 1.0 / len);
    const Point3 rc = pm::sub(*p0, *b);
    Point3 m = pm::cross(u, *a);
    // As u and a are unit, ln is the sine of the angle between line and axis.
    const double ln = pm::length(m);
    if (ln <= kZero) {
        // Parallel to the axis: it meets the cylinder only by lying on it.
        const Point3 e = pm::addScaled(rc, *a, -pm::dot(rc, *a));
        *tin = 0.0;
        *tout = 1.0;
        // The fractions are written here whichever result comes back, while the two points stay as
        // the caller left them.
        return std::fabs(pm::length(e) - r) <= kZero ? 1 : 0;
    }
    m = pm::scale(m, 1.0 / ln);
    const double dperp = std::fabs(pm::dot(rc, m));
    // dperp is the shortest distance between line and axis. Leaving here also keeps the square
    // root below from a negative argument; at dperp = r both crossings coincide.
    if (dperp > r) return 0;
    const Point3 o = pm::cross(rc, *a);
    // tc is the length along u from p0 to the point nearest the axis, and s is the half chord
    // stretched by the slant of the line.
    const double tc = -pm::dot(o, m) / ln;
    Point3 w = pm::cross(m, *a);
    VECNormalize(&w); // m and a are unit and perpendicular: w is already close to unit
    const double s = std::fabs(std::sqrt(r * r - dperp * dperp) / pm::dot(u, w));
    *tin = (tc - s) / len;
    *tout = (tc + s) / len;
    *xin = pm::addScaled(*p0, u, tc - s);
    *xout = pm::addScaled(*p0, u, tc + s);
    return 1;
}

int G3DLineSphere(const Point3* o, const Point3* d, const Point3* c, double r, double* t1, double* t2, Point3* x1,
                  Point3* x2)
{
    const double A = pm::dot(*d, *d);
    // A zero direction is no line: report no crossing instead of dividing by zero.
    if (std::sqrt(A) <= kZero) return 0;
    const Point3 v = pm::sub(*o, *c);
    const double B = pm::dot(*d, v);
    const double C = pm::dot(v, v);
    // B is half the usual linear coefficient, so the factors 4 and 2 drop out. From (-3, 0, 0)
    // along x to a unit sphere at the origin, disc is 9 - 8 = 1 and t is 4 and 2.
    const double disc = B * B - (C - r * r) * A;
    // A slightly negative disc counts as touching too, so rounding does not lose a tangent.
    if (std::fabs(disc) <= kZero) {
        *t1 = *t2 = -B / A;
        *x1 = *x2 = pm::addScaled(*o, *d, *t1);
        return 1;
    }
    if (disc > 0.0) {
        const double q = std::sqrt(disc);
        *t1 = (-B + q) / A;
        *t2 = (-B - q) / A;
        *x1 = pm::addScaled(*o, *d, *t1);
        *x2 = pm::addScaled(*o, *d, *t2);
        return 2;
    }
    return 0;
}

int G3DRayPlane(const Point3* o, const Point3* d, const Point3* p, const Point3* n, double* t, Point3* x)
{
    const double den = pm::dot(*d, *n);
    if (std::fabs(den) <= kZero) return 0;
    *t = (pm::dot(*p, *n) - pm::dot(*o, *n)) / den;
    *x = pm::addScaled(*o, *d, *t);
    return 1;
}

namespace {

// XY side vector from a to b (z 0), made unit when not zero; *len its length.
Point3 unitSideXY(const Point3& a, const Point3& b, double* len)
{
    const Point3 e{b.x - a.x, b.y - a.y, 0.0};
    *len = pm::length(e);
    // A side too short to normalise is returned as it is, so its axis is then nearly zero and not
    // unit.
    return *len > kZero ? pm::scale(e, 1.0 / *len) : e;
}

} // namespace

void G3DOrientedRectFromCorners(const Point3 corners[4], Matrix3* axes, Point3* centre, Point3* half)
{
    double lx, ly;
    const Point3 ex = unitSideXY(corners[0], corners[1], &lx);
    const Point3 ey = unitSideXY(corners[0], corners[3], &ly);
    *axes = Matrix3{{ex.x, ey.x, 0.0, ex.y, ey.y, 0.0, 0.0, 0.0, 0.0}};
    *half = {lx * 0.5, ly * 0.5, 0.0};
    // The midpoints of both diagonals are averaged, so all four corners count equally if the
    // outline is not quite a rectangle.
    const double cx = ((corners[0].x + corners[2].x) * 0.5 + (corners[3].x + corners[1].x) * 0.5) * 0.5;
    const double cy = ((corners[0].y + corners[2].y) * 0.5 + (corners[3].y + corners[1].y) * 0.5) * 0.5;
    *centre = {cx, cy, 0.0};
}

void G3DOrientedRectCorners(const double m[4], const Point3* centre, const Point3* half, Point3 corners[4])
{
    const Point3 ax{m[0], m[2], 0.0}, ay{m[1], m[3], 0.0}, c{centre->x, centre->y, 0.0};
    // The signs run round the outline in the order G3DOrientedRectFromCorners expects: centre (5,
    // 5) and half sizes (2, 1) with identity axes give (3, 4), (7, 4), (7, 6), (3, 6).
    const double sx[4] = {-1, 1, 1, -1}, sy[4] = {-1, -1, 1, 1};
    for (int i = 0; i < 4; ++i) corners[i] = pm::addScaled(pm::addScaled(c, ax, sx[i] * half->x), ay, sy[i] * half->y);
}

int G3DOrientedRectsDisjoint(const Matrix3* R, const Point3* T, const Point3* ha, const Point3* hb)
{
    const double r00 = R->m[0], r01 = R->m[1], r10 = R->m[3], r11 = R->m[4];
    // The margin keeps near-parallel sides from producing a false separation.
    const double e00 = std::fabs(r00) + 1e-6, e01 = std::fabs(r01) + 1e-6;
    const double e10 = std::fabs(r10) + 1e-6, e11 = std::fabs(r11) + 1e-6;
    // Two rectangles are apart exactly when one of their four side directions separates them; each
    // test compares the centre distance along one direction with the sum of both half extents. For
    // aligned unit half sizes, T = (3, 0) exceeds about 2 and gives 1, while T = (2, 0) gives 0.
    if (std::fabs(T->x) > ha->x + hb->x * e00 + hb->y * e01) return 1;
    if (std::fabs(T->x * r00 + T->y * r10) > hb->x + ha->x * e00 + ha->y * e10) return 1;
    if (std::fabs(T->y) > ha->y + hb->x * e10 + hb->y * e11) return 1;
    if (std::fabs(T->x * r01 + T->y * r11) > hb->y + ha->x * e01 + ha->y * e11) return 1;
    return 0;
}
