// Segment-circle and segment-arc crossings in XY.

#include "kernel/curves/arc_intersect.h"

#include <cmath>
#include <utility>

#include "kernel/curves/arc_eval.h"
#include "kernel/curves/point_ops.h"
#include "kernel/foundation/status.h"

namespace {

// One margin serves for distances, angles and curve parameters alike in this code, whatever the
// size of the geometry.
constexpr double kZero = 1e-14;
constexpr double kRangeHigh = 1.0 + 1e-14;

// A parameter inside the margin counts as on the segment but is not clamped, so a caller can
// receive a value such as -5e-15.
bool strictlyOutside(double t) { return t < -kZero || t > kRangeHigh; }

// Segment parameter of p, read from the larger component of d; snapped to an end p coincides with.
double segmentParam(const Point3& p, const Point3& a0, const Point3& a1, const Point3& d)
{
    // Dividing by the larger component avoids a zero divisor on a vertical or horizontal segment:
    // with d = (0, 4) and p one unit above a0, t is 0.25. The caller has already refused a segment
    // without length.
    double t = std::fabs(d.x) > std::fabs(d.y) ? (p.x - a0.x) / d.x : (p.y - a0.y) / d.y;
    if (strictlyOutside(t)) {
        // On a short segment a tiny distance is a large parameter error. A point 5e-15 before a0
        // on a segment 0.001 long has t = -5e-12, outside the margin, yet lies within kZero of the
        // end and snaps to 0.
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
    // Taking the end itself avoids the rounding of foot plus step and gives an exact 0 or 1 as its
    // parameter. The point then keeps the end's own z, while a computed crossing gets the centre's
    // z.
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
        // Point, segment parameter and circle parameter describe one crossing, so they have to be
        // swapped together.
        if (*t2 < *t1) {
            std::swap(*p1, *p2);
            std::swap(*t1, *t2);
            std::swap(*c1, *c2);
        }
    } else if (firstOn || secondOn) {
        *count = 1;
        // A single surviving crossing is moved to the first slot, which is where callers look when
        // *count is 1. The second slot keeps its old contents.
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
    // ARCAngleToParam measures counter-clockwise and knows nothing of the flag, so the reversal
    // follows here, and just on success: 0.25 becomes 0.75 on a clockwise arc.
    const int status = ARCAngleToParam(a, b, angle, u);
    if (status == KRT_OK && cw == 1)
        *u = 1.0 - *u;
    return status;
}

// Whether angle g names the angle `end` (equal, or one at 0 and the other at 2 pi).
bool atAngle(double g, double end)
{
    return std::fabs(g - end) <= kZero || (std::fabs(g) <= kZero && std::fabs(end - ARC_TWO_PI) <= kZero) ||
           (std::fabs(end) <= kZero && std::fabs(g - ARC_TWO_PI) <= kZero);
}

// Full-circle parameter of p measured from the circle's start angle, one turn = 1, reversed when clockwise.
int circleParamFromStart(const Arc* arc, const Point3& p, double* c)
{
    const double s = arc->startAngle;
    // The flag is passed as 0 because the reversal is done below, once the parameter has been
    // brought into one turn.
    const int status = ARCParamAtPoint(arc, s, s + ARC_TWO_PI, 0, &p, c);
    if (status != KRT_OK)
        return status;
    // The angle is not wrapped against the start, so the parameter can be negative: with s = 3
    // pi/2 a point at pi/2 gives -0.5, and adding one turn makes it 0.5.
    if (*c <= -kZero)
        *c += 1.0;
    else if (*c >= kRangeHigh)
        *c -= 1.0;
    // A point at the start angle has parameter 0 before this step and so ends as 1 on a clockwise
    // circle.
    if (arc->clockwise == 1)
        *c = 1.0 - *c;
    return KRT_OK;
}

} // namespace

// The centre is projected onto the segment's line, and the half-chord is stepped both ways from
// that foot. From (-2, 0) to (2, 0) across a unit circle at the origin, t is 0.5, the foot (0, 0)
// and the step (1, 0); the crossings come out as (-1, 0) at t 0.25, c 0.5, then (1, 0) at t 0.75,
// c 0.
int ISECTSegmentCircle(const Point3* a0, const Point3* a1, const Arc* arc, double r, Point3* p1, double* t1,
                       double* c1, Point3* p2, double* t2, double* c2, int* count)
{
    const Point3& C = arc->centre;
    const Point3 d{a1->x - a0->x, a1->y - a0->y, 0.0};
    const double L = d.x * d.x + d.y * d.y;
    // L is a squared length, so it is compared with the squared margin; the test also protects the
    // division by L below.
    if (L < kZero * kZero) {
        // No direction to cross the circle with.
        *count = 0;
        return KRT_ERR_DEGENERATE;
    }
    // This is the foot's place on the endless line, so it may lie outside 0..1 while a crossing is
    // still on the segment.
    double t = (d.x * (C.x - a0->x) + d.y * (C.y - a0->y)) / L;
    if (std::fabs(t) <= 1e-13)
        t = 0.0;
    const Point3 foot{a0->x + t * d.x, a0->y + t * d.y, 0.0};
    const double h0 = ptDistXY(foot, C);
    if (h0 - r > kZero) {
        *count = 0;
        return KRT_OK;
    }
    // The line touches the circle, so the foot itself is the one candidate. It still has to lie on
    // the segment or coincide with one of its ends.
    if (std::fabs(h0 - r) <= kZero) {
        *p1 = {foot.x, foot.y, C.z};
        *count = 1;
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
        // The first slot is filled even when *count has been set to 0, so the count decides
        // whether it may be read.
        return circleParam(arc, *p1, c1);
    }
    // The two tests above have left just the case of h0 below r, so the half-chord has a real
    // length.
    const double s = std::sqrt(r * r - h0 * h0);
    // d has length sqrt(L), so scaling it by s / sqrt(L) gives a step of length s.
    const double k = s / std::sqrt(L);
    const Point3 along{d.x * k, d.y * k, 0.0};
    int status = secantPoint(*a1, 1.0, foot, along, arc, r, a0, a1, d, p1, t1, c1);
    if (status != KRT_OK)
        return status;
    status = secantPoint(*a0, 0.0, foot, pm::scale(along, -1.0), arc, r, a0, a1, d, p2, t2, c2);
    if (status != KRT_OK)
        return status;
    // The step towards a1 was put in the first slot, so two computed crossings arrive in
    // descending order and are turned round here.
    keepOnSegment(p1, t1, c1, p2, t2, c2, count);
    return KRT_OK;
}

int ISECTAngleInSpan(double a, double b, double g, int* in)
{
    *in = 0;
    // The ends go first because the range tests miss the seam: on 0..pi/2 the angle 2 pi names the
    // start but exceeds the end. When b <= a the span passes through 0, so being past a or before
    // b is enough, and equal ends accept any angle.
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
    if (status != KRT_OK || *count == 0)
        return status;
    int in1 = 0, in2 = 0;
    // The circle parameter is a fraction of a turn, so multiplying by 2 pi restores the polar
    // angle. The status is dropped because ISECTAngleInSpan returns nothing but KRT_OK.
    ISECTAngleInSpan(a, b, c1 * ARC_TWO_PI, &in1);
    if (*count == 1) {
        if (!in1) {
            *count = 0;
            return KRT_OK;
        }
        return spanParam(a, b, cw, c1 * ARC_TWO_PI, u1);
    }
    ISECTAngleInSpan(a, b, c2 * ARC_TWO_PI, &in2);
    if (in1) {
        if ((status = spanParam(a, b, cw, c1 * ARC_TWO_PI, u1)) != KRT_OK)
            return status;
        // The second crossing's point and segment parameter stay written in their slot, but the
        // count tells the caller to ignore them.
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
    // The crossing code that sets *count has not run yet, so it is cleared here before the
    // builder's status is returned.
    if (status != KRT_OK) {
        *count = 0;
        return status;
    }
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
    // The span 0..2 pi keeps every crossing found on the segment. The circle parameters from this
    // pass count from polar angle 0 and are replaced below by ones counted from the circle's
    // start.
    status = ISECTSegmentArcSpan(a0, a1, &arc, arc.radius, 0.0, ARC_TWO_PI, arc.clockwise, p1, t1, c1, p2, t2, c2,
                                 count);
    if (status != KRT_OK || *count == 0)
        return status;
    if ((status = circleParamFromStart(&arc, *p1, c1)) != KRT_OK)
        return status;
    if (*count == 2)
        return circleParamFromStart(&arc, *p2, c2);
    return KRT_OK;
}

namespace {

// Points of two circles: the chord's foot and half-length, or a single touching point.
int circleCrossingPoints(const Point3& c1, double r1, const Point3& c2, double r2, Point3* p1, Point3* p2)
{
    const Point3 d{c2.x - c1.x, c2.y - c1.y, 0.0};
    const double D = std::hypot(d.x, d.y);
    // Circles about one centre either coincide, answered by 3, or do not meet. Leaving here also
    // protects the division by D.
    if (D <= kZero)
        return std::fabs(r1 - r2) <= kZero ? 3 : 0;
    const Point3 u{d.x / D, d.y / D, 0.0};
    if (D - r1 - r2 > kZero)
        return 0;
    // Touching from outside and circle 2 touching circle 1 from within share one formula, as both
    // points lie r1 from c1 towards c2. With r1 = 3, r2 = 1 and D = 2 that is 3 units along u.
    if (std::fabs(D - (r1 + r2)) <= kZero || std::fabs(r1 - (D + r2)) <= kZero) {
        *p1 = {c1.x + r1 * u.x, c1.y + r1 * u.y, 0.0};
        return 1;
    }
    if (r1 - (D + r2) > kZero || r2 - (D + r1) > kZero)
        return 0;
    // Circle 1 lies inside circle 2, so they touch on the side of c1 away from c2: r1 = 1, r2 = 3
    // and D = 2 give the point 1 unit against u.
    if (std::fabs(r2 - (D + r1)) <= kZero) {
        *p1 = {c1.x - r1 * u.x, c1.y - r1 * u.y, 0.0};
        return 1;
    }
    // The chord's foot and half-length, by the formula that stays accurate for the centres' positions.
    double x = 0.0, h2 = 0.0;
    Point3 foot{};
    // Neither centre lies inside the other circle, and x runs from c2 back towards c1. With both
    // radii 5 and D = 6, x is 3 and h2 is 16, so the points lie 4 to either side of the middle.
    if (D - r1 > kZero && D - r2 > kZero) {
        x = (r2 * r2 + D * D - r1 * r1) / (2.0 * D);
        h2 = r2 * r2 - x * x;
        foot = {c1.x + (D - x) * u.x, c1.y + (D - x) * u.y, 0.0};
    } else if (r1 > r2) {
        // Here x runs from c2 away from c1, and a negative value puts the foot between the
        // centres. With r1 = 5, r2 * r2 = 10 and D = 3, x is 1, the foot is 4 from c1 and h2 is 9.
        x = (r1 * r1 - r2 * r2 - D * D) / (2.0 * D);
        h2 = r2 * r2 - x * x;
        foot = {c1.x + (D + x) * u.x, c1.y + (D + x) * u.y, 0.0};
    } else {
        // The mirror of the case above: x runs from c1 away from c2, and the half-chord comes from
        // r1.
        x = (r2 * r2 - r1 * r1 - D * D) / (2.0 * D);
        h2 = r1 * r1 - x * x;
        foot = {c2.x - (D + x) * u.x, c2.y - (D + x) * u.y, 0.0};
    }
    // Close to touching, rounding can push the squared half-chord below zero; the foot then serves
    // as a single point instead of taking the root of a negative number.
    if (h2 < 0.0) {
        *p1 = foot;
        return 1;
    }
    const double h = std::sqrt(h2);
    *p1 = {foot.x - h * u.y, foot.y + h * u.x, 0.0};
    *p2 = {foot.x + h * u.y, foot.y - h * u.x, 0.0};
    return 2;
}

// One side of a span crossing: the arc parameter of angle g on the span s..e, reversed when clockwise.
struct Span {
    const Arc* arc;
    // r is used with the centre of arc in place of the record's own radius, and s..e is read
    // counter-clockwise whatever cw says.
    double r, s, e;
    int cw;
};

bool inSpan(const Span& span, double g)
{
    int in = 0;
    ISECTAngleInSpan(span.s, span.e, g, &in);
    return in != 0;
}

// A shared end of two arcs on one circle: angle `end` of `other` when it lies in `on`'s span.
int sharedEnd(const Span& on, double end, double otherParam, bool onFirst, Point3* p, double* u, double* w,
              int* found)
{
    // An end outside the other span is no failure: the status is KRT_OK and *found stays
    // unchanged, so the slot is offered to the next try.
    if (!inSpan(on, end))
        return KRT_OK;
    double t = 0.0;
    int status = ARCAngleToParam(on.s, on.e, end, &t);
    // t is still the counter-clockwise fraction, so the point is evaluated with flag 0. The
    // reversal has to wait until after this call, or the point would land at the mirrored place on
    // the arc.
    if (status == KRT_OK)
        status = ARCPointAtParam(on.arc, on.r, on.s, on.e, 0, t, p);
    if (status != KRT_OK)
        return status;
    if (on.cw == 1)
        t = 1.0 - t;
    *(onFirst ? u : w) = t;
    *(onFirst ? w : u) = otherParam;
    // Counting comes last, so a failed step does not claim a slot.
    ++*found;
    return KRT_OK;
}

// Shared ends of two arcs on one circle, at most two, into the two result pairs.
int collectSharedEnds(const Span& a, const Span& b, Point3* p1, double* u1, double* w1, Point3* p2, double* u2,
                      double* w2)
{
    int found = 0;
    Point3* pts[2] = {p1, p2};
    double* us[2] = {u1, u2};
    double* ws[2] = {w1, w2};
    // The other arc's parameter needs no calculation, since the angle is one of its ends: its
    // start angle is 0, or 1 when it runs clockwise, and its end angle the reverse.
    struct {
        const Span& on;
        double end, other;
        bool onFirst;
    } tries[4] = {
        {a, b.s, b.cw == 1 ? 1.0 : 0.0, true},
        {a, b.e, b.cw == 1 ? 0.0 : 1.0, true},
        {b, a.s, a.cw == 1 ? 1.0 : 0.0, false},
        {b, a.e, a.cw == 1 ? 0.0 : 1.0, false},
    };
    // The tries run in table order and stop at two hits, because there are just two result slots
    // to fill.
    for (int i = 0; i < 4 && found < 2; ++i) {
        const int status = sharedEnd(tries[i].on, tries[i].end, tries[i].other, tries[i].onFirst, pts[found],
                                     us[found], ws[found], &found);
        if (status != KRT_OK)
            return status;
    }
    return KRT_OK;
}

// Converts full-circle parameters (c on a, k on b) of one point into span parameters; false when off either span.
bool toSpanParams(const Span& a, const Span& b, double* c, double* k, int* status)
{
    // Both angles are taken before anything is written, since c and k are replaced in place. They
    // stay unchanged when the point is off either span.
    const double g = *c * ARC_TWO_PI, h = *k * ARC_TWO_PI;
    if (!inSpan(a, g) || !inSpan(b, h))
        return false;
    *status = spanParam(a.s, a.e, a.cw, g, c);
    // The return value speaks of position alone, so a failed conversion still returns true and
    // callers have to check *status as well.
    if (*status == KRT_OK)
        *status = spanParam(b.s, b.e, b.cw, h, k);
    return true;
}

} // namespace

int ISECTCircleCircleRadii(const Arc* arc1, double r1, const Arc* arc2, double r2, Point3* p1, double* c1, double* k1,
                           Point3* p2, double* c2, double* k2, int* count)
{
    *count = circleCrossingPoints(arc1->centre, r1, arc2->centre, r2, p1, p2);
    // For counts 0 and 3 no point has been written, so there is nothing to measure parameters
    // from.
    if (*count == 0 || *count == 3)
        return KRT_OK;
    int status = circleParam(arc1, *p1, c1);
    if (status == KRT_OK)
        status = circleParam(arc2, *p1, k1);
    if (status != KRT_OK || *count == 1)
        return status;
    if ((status = circleParam(arc1, *p2, c2)) == KRT_OK)
        status = circleParam(arc2, *p2, k2);
    // The order follows the angle on the first circle; the second circle's parameters travel with
    // their points and may descend.
    if (status == KRT_OK && *c2 < *c1) {
        std::swap(*p1, *p2);
        std::swap(*c1, *c2);
        std::swap(*k1, *k2);
    }
    return status;
}

int ISECTArcArcSpans(const Arc* arc1, double r1, double s1, double e1, int cw1, const Arc* arc2, double r2, double s2,
                     double e2, int cw2, Point3* p1, double* u1, double* w1, Point3* p2, double* u2, double* w2,
                     int* count)
{
    // u1, w1, u2 and w2 first hold full-circle parameters here and are converted in place further
    // down.
    int status = ISECTCircleCircleRadii(arc1, r1, arc2, r2, p1, u1, w1, p2, u2, w2, count);
    if (status != KRT_OK || *count == 0)
        return status;
    const Span a{arc1, r1, s1, e1, cw1}, b{arc2, r2, s2, e2, cw2};
    if (*count == 3) {
        status = collectSharedEnds(a, b, p1, u1, w1, p2, u2, w2);
    } else if (toSpanParams(a, b, u1, w1, &status)) {
        if (status == KRT_OK && *count == 2 && !toSpanParams(a, b, u2, w2, &status))
            *count = 1;
    } else if (*count == 2) {
        // The first point is off an arc: the second takes its slot when it is on both.
        *p1 = *p2;
        *u1 = *u2;
        *w1 = *w2;
        *count = toSpanParams(a, b, u1, w1, &status) ? 1 : 0;
    } else {
        *count = 0;
    }
    // Sorting waits until after the conversion because that can change the order: circle
    // parameters 0.2 and 0.6 become 0.8 and 0.4 on a clockwise span 0..2 pi.
    if (status == KRT_OK && *count >= 2 && *u2 < *u1) {
        std::swap(*p1, *p2);
        std::swap(*u1, *u2);
        std::swap(*w1, *w2);
    }
    return status;
}

int ISECTCircleCircle(const Point3* p0, const Point3* p1, const Point3* p2, const Point3* q0, const Point3* q1,
                      const Point3* q2, Point3* r1, double* c1, double* k1, Point3* r2, double* c2, double* k2,
                      int* count)
{
    Arc a{}, b{};
    int status = ARCFrom3Points2D(p0, p1, p2, &a);
    // The second circle is built just when the first succeeded, so the status returned belongs to
    // the first one that failed.
    if (status == KRT_OK)
        status = ARCFrom3Points2D(q0, q1, q2, &b);
    if (status != KRT_OK) {
        *count = 0;
        return status;
    }
    status = ISECTArcArcSpans(&a, a.radius, 0.0, ARC_TWO_PI, a.clockwise, &b, b.radius, 0.0, ARC_TWO_PI, b.clockwise,
                              r1, c1, k1, r2, c2, k2, count);
    if (status != KRT_OK || *count == 0)
        return status;
    if ((status = circleParamFromStart(&a, *r1, c1)) == KRT_OK)
        status = circleParamFromStart(&b, *r1, k1);
    // Measuring again from each circle's start does not sort the results again, so *c1 can be
    // greater than *c2 here.
    if (status == KRT_OK && *count == 2 && (status = circleParamFromStart(&a, *r2, c2)) == KRT_OK)
        status = circleParamFromStart(&b, *r2, k2);
    return status;
}
