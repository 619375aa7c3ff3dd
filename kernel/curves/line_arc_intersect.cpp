// Segment-circle and segment-arc crossings in XY.

#include "kernel/curves/line_arc_intersect.h"

#include <cmath>
#include <utility>

#include "kernel/curves/arc_eval.h"
#include "kernel/foundation/point_math.h"
#include "kernel/foundation/status.h"

namespace {

// The slack is absolute and is shared by segment parameters, distances and angles, so a change
// made for one of them moves the other tests too.
constexpr double kZero = 1e-14;
constexpr double kRangeHigh = 1.0 + 1e-14;

// The slack is inclusive on both sides: t = -5e-15 still counts as on the segment, t = 1 + 2e-14
// does not.
bool strictlyOutside(double t) { return t < -kZero || t > kRangeHigh; }

// Segment parameter of p, read from the larger component of d; snapped to an end p coincides with.
double segmentParam(const Point3& p, const Point3& a0, const Point3& a1, const Point3& d)
{
    // Dividing by the larger component avoids a zero or tiny divisor on axis-parallel segments.
    // The caller has already turned away segments without XY length, so that component is not
    // zero. With a0 = (0,0), a1 = (4,2) and p = (1,0.5), x is used and t = 1/4.
    double t = std::fabs(d.x) > std::fabs(d.y) ? (p.x - a0.x) / d.x : (p.y - a0.y) / d.y;
    if (strictlyOutside(t)) {
        // On a short segment a tiny overshoot is a large parameter error. With length 0.01, a
        // point 5e-15 before a0 has t = -5e-13, which is outside the range, yet it lies within
        // 1e-14 of a0 and so becomes t = 0.
        if (ptDist(p, a0) <= kZero)
            t = 0.0;
        else if (ptDist(p, a1) <= kZero)
            t = 1.0;
    }
    return t;
}

// Parameter of p on the full circle from polar angle 0.
int circleParam(const Arc* arc, const Point3& p, double* c) { return ARCParamAtPoint(arc, 0.0, ARC_TWO_PI, 0, &p, c); }

// One secant crossing: the segment end `end` itself when it lies on the circle, else foot + s along dir.
int secantPoint(const Point3& end, double endParam, const Point3& foot, const Point3& step, const Arc* arc, double r,
                const Point3* a0, const Point3* a1, const Point3& d, Point3* p, double* t, double* c)
{
    // Taking the end as it stands keeps its exact coordinates and gives a parameter of exactly 0
    // or 1, free of the rounding in the foot and the square root.
    if (std::fabs(ptDistXY(end, arc->centre) - r) <= kZero) {
        *p = end;
        *t = endParam;
    } else {
        *p = {foot.x + step.x, foot.y + step.y, arc->centre.z};
        *t = segmentParam(*p, *a0, *a1, d);
    }
    return circleParam(arc, *p, c);
}

// Keeps the crossings that lie on the segment, in ascending segment parameter.
void keepOnSegment(Point3* p1, double* t1, double* c1, Point3* p2, double* t2, double* c2, int* count)
{
    const bool firstOn = !strictlyOutside(*t1), secondOn = !strictlyOutside(*t2);
    if (firstOn && secondOn) {
        *count = 2;
        // The forward crossing is computed first, so it normally has the larger parameter and this
        // swap is the usual path. Point, segment parameter and circle parameter must move together
        // or they would describe different crossings.
        if (*t2 < *t1) {
            std::swap(*p1, *p2);
            std::swap(*t1, *t2);
            std::swap(*c1, *c2);
        }
    } else if (firstOn || secondOn) {
        *count = 1;
        // A single crossing is always handed back in the first slot, so callers need not look at
        // the second one when count is 1.
        if (!firstOn) {
            *p1 = *p2;
            *t1 = *t2;
            *c1 = *c2;
        }
    } else {
        *count = 0;
    }
}

// Arc parameter of a polar angle on the span a..b, reversed for a clockwise arc.
int spanParam(double a, double b, int cw, double angle, double* u)
{
    // The reversal waits for a successful status, since u has no reliable value otherwise. It
    // tests for exactly 1; other flag values leave the parameter counter-clockwise.
    const int status = ARCAngleToParam(a, b, angle, u);
    if (status == KRT_OK && cw == 1) *u = 1.0 - *u;
    return status;
}

// Whether angle g names the angle `end` (equal, or one at 0 and the other at 2 pi).
bool atAngle(double g, double end)
{
    // Angles 0 and 2 pi are the same direction but differ by a whole turn as numbers, so a plain
    // comparison would miss a crossing at the seam. Other multiples of a turn are not reduced
    // here.
    return std::fabs(g - end) <= kZero || (std::fabs(g) <= kZero && std::fabs(end - ARC_TWO_PI) <= kZero) ||
           (std::fabs(end) <= kZero && std::fabs(g - ARC_TWO_PI) <= kZero);
}

// Full-circle parameter of p measured from the circle's start angle, one turn = 1, reversed when clockwise.
int circleParamFromStart(const Arc* arc, const Point3& p, double* c)
{
    const double s = arc->startAngle;
    const int status = ARCParamAtPoint(arc, s, s + ARC_TWO_PI, 0, &p, c);
    if (status != KRT_OK) return status;
    // Brings the parameter back into one turn before the reversal: c = -0.25 becomes 0.75, and on
    // a clockwise arc then 0.25. A single turn is added or taken off, so the value must not be
    // further out than that.
    if (*c <= -kZero)
        *c += 1.0;
    else if (*c >= kRangeHigh)
        *c -= 1.0;
    if (arc->clockwise == 1) *c = 1.0 - *c;
    return KRT_OK;
}

} // namespace

int ISECTSegmentCircle(const Point3* a0, const Point3* a1, const Arc* arc, double r, Point3* p1, double* t1, double* c1,
                       Point3* p2, double* t2, double* c2, int* count)
{
    const Point3& C = arc->centre;
    const Point3 d{a1->x - a0->x, a1->y - a0->y, 0.0};
    const double L = d.x * d.x + d.y * d.y;
    // L is the squared length, hence the squared limit. Since z is left out of d, a segment that
    // rises in z alone is degenerate here as well.
    if (L < kZero * kZero) {
        // No direction to cross the circle with.
        *count = 0;
        return KRT_ERR_DEGENERATE;
    }
    // Projects the centre onto the line; t is the segment parameter of the foot, the line's
    // nearest point to the centre, and may lie far outside 0..1. A foot within 1e-13 of 0 is then
    // moved exactly onto a0.
    double t = (d.x * (C.x - a0->x) + d.y * (C.y - a0->y)) / L;
    if (std::fabs(t) <= 1e-13) t = 0.0;
    const Point3 foot{a0->x + t * d.x, a0->y + t * d.y, 0.0};
    const double h0 = ptDistXY(foot, C);
    // A miss is a normal result with count 0, unlike the degenerate segment above, which also has
    // count 0 but returns an error.
    if (h0 - r > kZero) {
        *count = 0;
        return KRT_OK;
    }
    // The line touches the circle within the slack, so the foot serves as the one crossing. This
    // band must be handled before the square root below, where the two crossings would almost
    // coincide.
    if (std::fabs(h0 - r) <= kZero) {
        *p1 = {foot.x, foot.y, C.z};
        *count = 1;
        // The foot may be off the segment by parameter yet coincide with an end. It is then kept
        // and its parameter set to that end, as segmentParam does for secants.
        if (strictlyOutside(t)) {
            *count = 0;
            if (ptDist(*p1, *a0) <= kZero) {
                *count = 1;
                t = 0.0;
            } else if (ptDist(*p1, *a1) <= kZero) {
                *count = 1;
                t = 1.0;
            }
        }
        *t1 = t;
        return circleParam(arc, *p1, c1);
    }
    // Past the two tests above h0 is less than r, so the root's argument cannot be negative. s is
    // half the chord length, by Pythagoras from r and h0.
    const double s = std::sqrt(r * r - h0 * h0);
    // Dividing by the length of d makes d * k a step of length s along the line.
    const double k = s / std::sqrt(L);
    const Point3 along{d.x * k, d.y * k, 0.0};
    // For the segment (-2,0) to (2,0) and the unit circle, the foot is (0,0) and the step (1,0).
    // This call gives (1,0) at t = 0.75, the next gives (-1,0) at t = 0.25, and keepOnSegment puts
    // them in ascending order.
    int status = secantPoint(*a1, 1.0, foot, along, arc, r, a0, a1, d, p1, t1, c1);
    if (status != KRT_OK) return status;
    status = secantPoint(*a0, 0.0, foot, pm::scale(along, -1.0), arc, r, a0, a1, d, p2, t2, c2);
    if (status != KRT_OK) return status;
    keepOnSegment(p1, t1, c1, p2, t2, c2, count);
    return KRT_OK;
}

int ISECTAngleInSpan(double a, double b, double g, int* in)
{
    *in = 0;
    // The ends are tested first so that the 0 and 2 pi seam is covered. When b <= a the span runs
    // through angle 0: for a = 5 and b = 1, the angles 6 and 0.5 are inside and 3 is not. Equal a
    // and b admit every angle.
    if (atAngle(g, a) || atAngle(g, b))
        *in = 1;
    else if (b <= a)
        *in = (g >= a - kZero || g <= b + kZero) ? 1 : 0;
    else
        *in = (g >= a - kZero && g <= b + kZero) ? 1 : 0;
    return KRT_OK;
}

int ISECTSegmentArcSpan(const Point3* a0, const Point3* a1, const Arc* arc, double r, double a, double b, int cw,
                        Point3* p1, double* t1, double* u1, Point3* p2, double* t2, double* u2, int* count)
{
    double c1 = 0.0, c2 = 0.0;
    int status = ISECTSegmentCircle(a0, a1, arc, r, p1, t1, &c1, p2, t2, &c2, count);
    if (status != KRT_OK || *count == 0) return status;
    int in1 = 0, in2 = 0;
    // The circle parameter counts one turn as 1 from polar angle 0, so multiplying by 2 pi gives
    // back the polar angle that the span is expressed in.
    ISECTAngleInSpan(a, b, c1 * ARC_TWO_PI, &in1);
    if (*count == 1) {
        if (!in1) {
            *count = 0;
            return KRT_OK;
        }
        return spanParam(a, b, cw, c1 * ARC_TWO_PI, u1);
    }
    ISECTAngleInSpan(a, b, c2 * ARC_TWO_PI, &in2);
    // With both crossings on the arc they stay in the slots they came in, so the ascending segment
    // order carries over to the result.
    if (in1) {
        if ((status = spanParam(a, b, cw, c1 * ARC_TWO_PI, u1)) != KRT_OK) return status;
        if (!in2) {
            *count = 1;
            return KRT_OK;
        }
        return spanParam(a, b, cw, c2 * ARC_TWO_PI, u2);
    }
    // The first crossing is off the arc: the second takes its slot when it is on it.
    *count = 1;
    p1->x = p2->x;
    p1->y = p2->y;
    *t1 = *t2;
    if (!in2) {
        *count = 0;
        return KRT_OK;
    }
    return spanParam(a, b, cw, c2 * ARC_TWO_PI, u1);
}

int ISECTLineArc(const Point3* a0, const Point3* a1, const Point3* q0, const Point3* q1, const Point3* q2, Point3* p1,
                 double* t1, double* u1, Point3* p2, double* t2, double* u2, int* count)
{
    Arc arc{};
    const int status = ARCFrom3Points2D(q0, q1, q2, &arc);
    if (status != KRT_OK) {
        *count = 0;
        return status;
    }
    // The span is tested counter-clockwise from startAngle to endAngle; the clockwise flag then
    // turns the parameter round so that 0 stays at q0.
    return ISECTSegmentArcSpan(a0, a1, &arc, arc.radius, arc.startAngle, arc.endAngle, arc.clockwise, p1, t1, u1, p2,
                               t2, u2, count);
}

int ISECTLineCircle(const Point3* a0, const Point3* a1, const Point3* q0, const Point3* q1, const Point3* q2,
                    Point3* p1, double* t1, double* c1, Point3* p2, double* t2, double* c2, int* count)
{
    Arc arc{};
    int status = ARCFrom3Points2D(q0, q1, q2, &arc);
    if (status != KRT_OK) {
        *count = 0;
        return status;
    }
    // The span 0..2 pi lets the crossings through whatever part of the circle the three points
    // cover. The circle parameters it writes are provisional, because they count from polar angle
    // 0.
    status =
        ISECTSegmentArcSpan(a0, a1, &arc, arc.radius, 0.0, ARC_TWO_PI, arc.clockwise, p1, t1, c1, p2, t2, c2, count);
    if (status != KRT_OK || *count == 0) return status;
    // Replaces the provisional parameter with one measured from the circle's start angle, worked
    // out afresh from the point.
    if ((status = circleParamFromStart(&arc, *p1, c1)) != KRT_OK) return status;
    if (*count == 2) return circleParamFromStart(&arc, *p2, c2);
    return KRT_OK;
}
