// Circle projections and closest approaches.

#include "kernel/curves/circle_closest.h"

#include <cfloat>
#include <cmath>

#include "kernel/curves/arc_eval.h"
#include "kernel/curves/circle_intersect.h"
#include "kernel/foundation/point_math.h"
#include "kernel/curves/segment.h"
#include "kernel/curves/turn_param.h"
#include "kernel/foundation/status.h"

namespace {

constexpr double kZero = 1e-14;
// Lengths at or below this give no direction; centres closer than this are one centre.
constexpr double kShort = 1e-6;

// v / |v| when longer than kShort, else v as it is.
Point3 unitIfLong(const Point3& v)
{
    const double len = pm::length(v);
    return len > kShort ? pm::scale(v, 1.0 / len) : v;
}

// Full-turn parameter of p: the whole circle from the first defining point (a clockwise record's end angle).
int fullTurnParam(const Arc* arc, const Point3& p, double* t)
{
    return ARCTurnParamFrom(arc, arc->clockwise == 1 ? arc->endAngle - ARC_TWO_PI : arc->startAngle, &p, t);
}

// Closest points of two circles that do not meet: on the line of centres, facing each other when apart, on the
// side of the inner centre's offset when one lies inside the other.
void separateCircles(const Arc& a, const Arc& b, const Point3& u, double m, Point3* pA, Point3* pB)
{
    if (m + b.radius < a.radius) {
        *pA = pm::addScaled(a.centre, u, a.radius);
        *pB = pm::addScaled(b.centre, u, b.radius);
    } else if (m + a.radius < b.radius) {
        *pA = pm::addScaled(a.centre, u, -a.radius);
        *pB = pm::addScaled(b.centre, u, -b.radius);
    } else {
        *pA = pm::addScaled(a.centre, u, a.radius);
        *pB = pm::addScaled(b.centre, u, -b.radius);
    }
}

} // namespace

int ARCProjectPoint(const Point3* p, const Arc* arc, double radius, double a0, double a1, int clockwise, Point3* point,
                    double* t, double* dist)
{
    Point3 d = pm::sub(*p, arc->centre);
    const double len = pm::length(d);
    if (len >= kZero) d = pm::scale(d, 1.0 / len);
    const Point3 onCircle = pm::addScaled(arc->centre, d, radius);
    double param = 0.0;
    const int status = ARCParamAtPoint(arc, a0, a1, clockwise, &onCircle, &param);
    if (status != KRT_OK) return status;
    *point = onCircle;
    *t = param;
    if (dist) *dist = ptDist(*p, onCircle);
    return KRT_OK;
}

int ARCCircleClosestPoint(const Point3* p, const Point3* p0, const Point3* p1, const Point3* p2, double* dist,
                          Point3* point)
{
    Arc arc{};
    const int status = ARCFrom3Points2D(p0, p1, p2, &arc);
    if (status != KRT_OK) return status;
    const Point3 d = pm::sub(*p, arc.centre);
    const double len = pm::length(d);
    if (len > kShort) {
        *point = pm::addScaled(arc.centre, d, arc.radius / len);
        *dist = ptDistXY(*point, *p);
    } else {
        // Every point of the circle is equally near the centre: the first defining point stands for them.
        *point = *p0;
        *dist = arc.radius;
    }
    return KRT_OK;
}

int ARCSegmentCircleClosest(const Point3* s0, const Point3* s1, const Point3* p0, const Point3* p1, const Point3* p2,
                            double* dist, double* ts, Point3* ps, double* tc, Point3* pc)
{
    Arc arc{};
    int status = ARCFrom3Points2D(p0, p1, p2, &arc);
    if (status != KRT_OK) return status;
    Point3 foot{}, onCircle{};
    double along = 0.0, gap = 0.0;
    if ((status = SEGClosestPoint2D(&arc.centre, s0, s1, &foot, &along, &gap)) != KRT_OK) return status;
    if (gap > kShort) {
        onCircle = pm::addScaled(arc.centre, unitIfLong(pm::sub(foot, arc.centre)), arc.radius);
        gap -= arc.radius;
    } else {
        onCircle = *p0;
        gap = arc.radius;
    }
    double param = 0.0;
    if ((status = fullTurnParam(&arc, onCircle, &param)) != KRT_OK) return status;
    *dist = std::fabs(gap);
    *ts = along;
    *ps = foot;
    *tc = param;
    *pc = onCircle;
    return KRT_OK;
}

int ARCCircleCircleClosest(const Point3* a0, const Point3* a1, const Point3* a2, const Point3* b0, const Point3* b1,
                           const Point3* b2, double* dist, double* tA, Point3* pA, double* tB, Point3* pB)
{
    Arc a{}, b{};
    int status = ARCFrom3Points2D(a0, a1, a2, &a);
    if (status != KRT_OK || (status = ARCFrom3Points2D(b0, b1, b2, &b)) != KRT_OK) return status;
    const Point3 s = pm::sub(b.centre, a.centre);
    const double m = pm::length(s);
    Point3 onA{}, onB{};
    double gap = 0.0;
    if (m < kShort) {
        // One centre: every direction is as near as any other; a defining point of the larger circle gives one.
        if (a.radius > b.radius) {
            onA = pm::addScaled(b.centre, unitIfLong(pm::sub(*b0, b.centre)), a.radius);
            onB = *b0;
        } else {
            onB = pm::addScaled(a.centre, unitIfLong(pm::sub(*a0, a.centre)), b.radius);
            onA = *a0;
        }
        gap = std::fabs(b.radius - a.radius);
    } else {
        int count = 0;
        Point3 x1{}, x2{};
        double c1 = 0.0, k1 = 0.0, c2 = 0.0, k2 = 0.0;
        if (m < a.radius + b.radius + kShort &&
            (status = ISECTCircleCircle(a0, a1, a2, b0, b1, b2, &x1, &c1, &k1, &x2, &c2, &k2, &count)) != KRT_OK)
            return status;
        if (count > 0) {
            onA = onB = x1;
        } else {
            separateCircles(a, b, pm::scale(s, 1.0 / m), m, &onA, &onB);
            gap = ptDistXY(onA, onB);
        }
    }
    double paramA = 0.0, paramB = 0.0;
    if ((status = fullTurnParam(&a, onA, &paramA)) != KRT_OK || (status = fullTurnParam(&b, onB, &paramB)) != KRT_OK)
        return status;
    *dist = gap;
    *pA = onA;
    *pB = onB;
    *tA = paramA;
    *tB = paramB;
    return KRT_OK;
}

void SEGNearestEnds(const Point3* a0, const Point3* a1, const Point3* b0, const Point3* b1, double* dist, Point3* pA,
                    Point3* pB)
{
    const Point3* pairs[4][2] = {{a0, b0}, {a0, b1}, {a1, b0}, {a1, b1}};
    double best = DBL_MAX;
    for (const auto& pair : pairs) {
        const double d = ptDistXY(*pair[0], *pair[1]);
        if (d < best) {
            best = d;
            *pA = *pair[0];
            *pB = *pair[1];
        }
    }
    *dist = best;
}
