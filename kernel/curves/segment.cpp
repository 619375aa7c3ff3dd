// Points, segments and lines.

#include "kernel/curves/segment.h"

#include <cfloat>
#include <cmath>

#include "kernel/foundation/point_math.h"
#include "kernel/foundation/primitives3d.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/tolerance.h"
#include "kernel/foundation/vector.h"

namespace {

// Measures points against segments and lines, in XY or in space: feet and closest points, turn
// signs, boxes, and distances between two segments or two lines. The closest-point routines share
// one helper that projects, clamps to the ends and only then measures; SEGSegmentDistance2D uses
// the planar one for its end-point tests. Lengths computed here are checked before anything is
// divided by them, so a degenerate input gives a substitute point or an early return. Nothing is
// kept between calls.
constexpr double kZero = 1e-14;
constexpr double kSnapEnd = 1.0 - 1e-14;

// The XY part of v with z cleared.
Point3 flatXY(const Point3& v) { return {v.x, v.y, 0.0}; }

// Replaces a projected foot by the nearer end point when its parameter leaves the segment.
void clampToSegment(const Point3& a, const Point3& b, Point3* foot, double* t)
{
    // Copying the end point gives its exact coordinates, and its own z, where the planar
    // projection would have kept a's z. A segment with no length arrives with t = 0 and so ends up
    // at a.
    if (*t >= kSnapEnd) {
        *foot = b;
        *t = 1.0;
    } else if (*t <= kZero) {
        *foot = a;
        *t = 0.0;
    }
}

// Projection of a point on a line, in XY or in space.
using Projector = int (*)(const Point3*, const Point3*, const Point3*, Point3*, double*, double*);

// The closest point of segment ab: the projection, replaced by the nearer end when it leaves the segment.
int closestPoint(Projector project, double (*measure)(const Point3&, const Point3&), const Point3* p, const Point3* a,
                 const Point3* b, Point3* foot, double* t, double* dist)
{
    *t = -1.0;
    Point3 f;
    // The projector gets a null dist because its distance would belong to the unclamped foot. The
    // distance is measured after clamping instead.
    const int status = project(p, a, b, &f, t, nullptr);
    if (status != KRT_OK) return status;
    clampToSegment(*a, *b, &f, t);
    if (dist) *dist = measure(*p, f);
    *foot = f;
    return KRT_OK;
}

} // namespace

int SEGProjectToLine2D(const Point3* p, const Point3* a, const Point3* b, Point3* foot, double* t, double* dist)
{
    *t = -1.0;
    const Point3 d = flatXY(pm::sub(*b, *a));
    const double len = ptLenXY(d);
    Point3 f;
    // Without a direction there is nothing to project on, so the foot is the middle of the two
    // ends and t is 0.
    if (len <= kZero) {
        f = ptMid(*a, *b);
        *t = 0.0;
    } else {
        const Point3 u = pm::scale(d, 1.0 / len);
        // For p (3,4), a (0,0) and b (10,0), u is (1,0) and along is 3, so the foot is (3,0), t is
        // 0.3 and the distance is 4.
        const double along = (p->x - a->x) * u.x + (p->y - a->y) * u.y;
        f = {a->x + along * u.x, a->y + along * u.y, a->z};
        *t = along / len;
    }
    if (dist) *dist = ptDistXY(*p, f);
    *foot = f;
    return KRT_OK;
}

int SEGProjectToLine3D(const Point3* p, const Point3* a, const Point3* b, Point3* foot, double* t, double* dist)
{
    *t = -1.0;
    const Point3 d = pm::sub(*b, *a);
    const double len = pm::length(d);
    Point3 f;
    if (len <= kZero) {
        f = ptMid(*a, *b);
        *t = 0.0;
    } else {
        const Point3 u = pm::scale(d, 1.0 / len);
        // Same steps as the planar version, but z takes part in the length, the foot and the
        // parameter.
        const double along = pm::dot(pm::sub(*p, *a), u);
        f = pm::add(*a, pm::scale(u, along));
        *t = along / len;
    }
    if (dist) *dist = ptDist(*p, f);
    *foot = f;
    return KRT_OK;
}

int SEGClosestPoint2D(const Point3* p, const Point3* a, const Point3* b, Point3* foot, double* t, double* dist)
{
    return closestPoint(SEGProjectToLine2D, ptDistXY, p, a, b, foot, t, dist);
}

int SEGClosestPoint3D(const Point3* p, const Point3* a, const Point3* b, Point3* foot, double* t, double* dist)
{
    return closestPoint(SEGProjectToLine3D, ptDist, p, a, b, foot, t, dist);
}

int SEGOrientation2D(const Point3* o, const Point3* p1, const Point3* p2, int* turn)
{
    *turn = 0;
    const Point3 u1 = pm::sub(*p1, *o);
    const Point3 u2 = pm::sub(*p2, *o);
    // The threshold is on the squared length on purpose: callers pass grid-scale points.
    if (u1.x * u1.x + u1.y * u1.y <= kZero || u2.x * u2.x + u2.y * u2.y <= kZero) return KRT_OK;
    // The two products are the halves of the cross product u1 x u2. With o (0,0), p1 (1,0) and p2
    // (0,1), c is 0 and k is 1, so turn is 1.
    const double c = u1.y * u2.x;
    const double k = u1.x * u2.y;
    if (c - k > kZero)
        *turn = -1;
    else if (k - c > kZero)
        *turn = 1;
    return KRT_OK;
}

int SEGTurnSign2D(double tol, const Point3* p, const Point3* q, const Point3* r, int* turn)
{
    *turn = 0;
    Point3 u = flatXY(pm::sub(*q, *p));
    Point3 v = flatXY(pm::sub(*r, *p));
    const double lenU = ptLenXY(u);
    const double lenV = ptLenXY(v);
    // Points within tol of p have no usable direction and give turn 0, which also keeps the
    // divisions below away from zero.
    if (lenU <= tol || lenV <= tol) return KRT_OK;
    u = pm::scale(u, 1.0 / lenU);
    v = pm::scale(v, 1.0 / lenV);
    // On unit vectors this is the sine of the angle, so tol acts as an angular limit whatever the
    // lengths. tol should be positive: with 0, a sine of exactly 0 would pass the first test as a
    // left turn.
    const double sine = u.x * v.y - u.y * v.x;
    if (sine >= tol)
        *turn = 1;
    else if (sine <= -tol)
        *turn = -1;
    return KRT_OK;
}

int SEGPointsCollinear(const Point3* p, const Point3* q, const Point3* r, int* flag)
{
    *flag = 1;
    double dotTol = 0.0;
    int status = TOLGet(TOL_COLLINEAR, &dotTol);
    // flag is already 1 at this point, so it means nothing unless the returned status is KRT_OK.
    if (status != KRT_OK) return status;
    Point3 u = pm::sub(*q, *p);
    if ((status = VECNormalize(&u)) != KRT_OK) return status;
    Point3 v = pm::sub(*r, *q);
    if ((status = VECNormalize(&v)) != KRT_OK) return status;
    // Taking the absolute value makes a reversal at q count as collinear. The tolerance is on the
    // cosine: 1 - cos is about half the squared angle, so a tolerance d admits angles up to
    // roughly sqrt(2d).
    if (std::fabs(std::fabs(pm::dot(u, v)) - 1.0) > dotTol) *flag = 0;
    return KRT_OK;
}

int SEGGetBox(const Point3* a, const Point3* b, Box* box)
{
    // The box holds the three minima in v[0..2] and the three maxima in v[3..5], whichever way the
    // segment runs.
    for (int i = 0; i < 3; ++i) {
        box->v[i] = std::fmin((*a)[i], (*b)[i]);
        box->v[i + 3] = std::fmax((*a)[i], (*b)[i]);
    }
    return KRT_OK;
}

void SEGSegmentDistance2D(const Point3* a0, const Point3* a1, const Point3* b0, const Point3* b1, double* dist,
                          double* tA, Point3* pA, double* tB, Point3* pB)
{
    *dist = DBL_MAX;
    Point3 foot;
    double t = 0.0;
    double d = 0.0;
    // An end of A against segment B: the end is the point on A.
    const Point3* endsA[2] = {a0, a1};
    for (int i = 0; i < 2; ++i) {
        SEGClosestPoint2D(endsA[i], b0, b1, &foot, &t, &d);
        // The strict test keeps the first pair found on a tie. For A (0,0)-(4,0) and B
        // (1,-1)-(1,1), a0 gives distance 1 with tA 0 and tB 0.5, and b0, also at 1, does not
        // replace it.
        if (d < *dist) {
            *dist = d;
            *tA = i;
            *pA = *endsA[i];
            *tB = t;
            *pB = foot;
        }
    }
    // An end of B against segment A.
    const Point3* endsB[2] = {b0, b1};
    for (int i = 0; i < 2; ++i) {
        SEGClosestPoint2D(endsB[i], a0, a1, &foot, &t, &d);
        if (d < *dist) {
            *dist = d;
            *tA = t;
            *pA = foot;
            *tB = i;
            *pB = *endsB[i];
        }
    }
}

void SEGLineLineDistance(const Point3* p, const Point3* dA, const Point3* q, const Point3* dB, double* dist)
{
    // The cross product is the common normal, and dividing by its length gives the gap along it,
    // so dA and dB need not be unit vectors. With dA (2,0,0), dB (0,1,0) and q - p = (5,5,3), the
    // result is 6/2 = 3.
    const Point3 c = pm::cross(*dA, *dB);
    const double lenC = pm::length(c);
    if (lenC <= kZero) {
        *dist = ptDist(*p, *q);
        return;
    }
    *dist = std::fabs(pm::dot(pm::sub(*q, *p), c) / lenC);
}

void SEGLineLineClosest3D(const Point3* a0, const Point3* a1, const Point3* b0, const Point3* b1, double* dist,
                          double* tA, Point3* pA, double* tB, Point3* pB, int* status)
{
    *status = 0;
    Point3 uA = pm::sub(*a1, *a0);
    const double lenA = pm::length(uA);
    // Status stays 0 on this return and no other output is written.
    if (lenA <= kZero) return;
    uA = pm::scale(uA, 1.0 / lenA);
    Point3 uB = pm::sub(*b1, *b0);
    const double lenB = pm::length(uB);
    if (lenB <= kZero) return;
    uB = pm::scale(uB, 1.0 / lenB);

    Point3 binorm = pm::cross(uA, uB);
    const double lenN = pm::length(binorm);
    // Parallel lines have no single closest pair, so the base points stand in with both parameters
    // 0. Status is 1 here even when dist is not zero.
    if (lenN <= kZero) {
        *pA = *a0;
        *pB = *b0;
        *dist = ptDist(*a0, *b0);
        *status = 1;
        *tA = 0.0;
        *tB = 0.0;
        return;
    }
    binorm = pm::scale(binorm, 1.0 / lenN);
    // Each plane holds one line and the common normal; the other line meets it at its closest point.
    Point3 planeNormal0 = pm::cross(uA, binorm);
    Point3 planeNormal1 = pm::cross(uB, binorm);
    VECNormalize(&planeNormal0);
    VECNormalize(&planeNormal1);

    int hit = 0;
    // Line A is cut by the plane through B, and line B by the plane through A. With A along x
    // through the origin and B along y through (2,0,3), the planes are x = 2 and y = 0, giving
    // (2,0,0) and (2,0,3) at distance 3, status 2.
    G3DLinePlane(a0, a1, b0, &planeNormal1, pA, tA, &hit);
    if (!hit) return;
    G3DLinePlane(b0, b1, a0, &planeNormal0, pB, tB, &hit);
    if (!hit) return;
    *dist = ptDist(*pA, *pB);
    *status = *dist <= kZero ? 1 : 2;
}
