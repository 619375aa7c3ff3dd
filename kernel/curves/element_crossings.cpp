// Crossings of two trace elements. The curve routines underneath answer in
// their own parameters; every parameter handed out here is re-measured as the
// fraction of the element from its first point in its direction of travel,
// so that the searches can compare it with 0 and 1 whatever the element.

#include <cmath>
#include <utility>

#include "kernel/curves/intersections.h"
#include "kernel/curves/arc.h"
#include "kernel/curves/circle_closest.h"
#include "kernel/curves/arc_stroke.h"
#include "kernel/curves/circle_intersect.h"
#include "kernel/curves/line_arc_intersect.h"
#include "kernel/curves/seg_intersect.h"
#include "kernel/curves/segment.h"
#include "kernel/foundation/box.h"
#include "kernel/foundation/status.h"

namespace {

constexpr double ZERO_TOL = 1e-14;

bool isCurve(const TraceEle* ele) { return ele->kind == TELE_ARC || ele->kind == TELE_CIRCLE; }

// Both raw solutions of one element pair, in the order the curve routine gave them.
struct RawSolutions {
    Point3 point[2] = {};
    double s[2] = {-1.0, -1.0}; // on element a
    double t[2] = {-1.0, -1.0}; // on element b
    int reported = 0;           // how many the curve routine reported (3: one circle)
};

// The crossings of two arcs or circles, taken as the full circles through their first three points.
bool curveCurve(const TraceEle* a, const TraceEle* b, RawSolutions* raw)
{
    const int status = ISECTCircleCircle(&a->pts[0]->pos, &a->pts[1]->pos, &a->pts[2]->pos, &b->pts[0]->pos,
                                         &b->pts[1]->pos, &b->pts[2]->pos, &raw->point[0], &raw->s[0], &raw->t[0],
                                         &raw->point[1], &raw->s[1], &raw->t[1], &raw->reported);
    return status == KRT_OK;
}

// The crossings of a line with the full circle through an arc element's first three points.
bool lineCurve(const TraceEle* line, const TraceEle* curve, bool lineIsA, RawSolutions* raw)
{
    double onLine[2] = {-1.0, -1.0}, onCurve[2] = {-1.0, -1.0};
    const int status = ISECTLineCircle(&line->pts[0]->pos, &line->pts[1]->pos, &curve->pts[0]->pos, &curve->pts[1]->pos,
                                       &curve->pts[2]->pos, &raw->point[0], &onLine[0], &onCurve[0], &raw->point[1],
                                       &onLine[1], &onCurve[1], &raw->reported);
    if (status != KRT_OK) return false;
    for (int i = 0; i < 2; ++i) {
        raw->s[i] = lineIsA ? onLine[i] : onCurve[i];
        raw->t[i] = lineIsA ? onCurve[i] : onLine[i];
    }
    return true;
}

// The crossing of two lines, or the two ends of the stretch collinear lines share.
void lineLine(const TraceEle* a, const TraceEle* b, RawSolutions* raw)
{
    int kind = ISECT_NONE;
    Point3 p2 = {};
    double s2 = -1.0, t2 = -1.0;
    ISECTSegmentSegment(&a->pts[0]->pos, &a->pts[1]->pos, &b->pts[0]->pos, &b->pts[1]->pos, &raw->point[0], &raw->s[0],
                        &raw->t[0], &p2, &s2, &t2, &kind);
    if (kind == ISECT_CROSS) {
        raw->reported = 1;
    } else if (kind == ISECT_OVERLAP) {
        raw->point[1] = p2;
        raw->s[1] = s2;
        raw->t[1] = t2;
        raw->reported = 2;
    } else {
        raw->reported = 0;
    }
}

// The fraction of a curve element from its first point at which `point` lies; false when no arc can be made.
bool curveParam(const TraceEle* ele, const Arc& arc, const Point3& point, double circleParam, double* param)
{
    Point3 projected;
    double t = 0.0;
    if (ele->kind == TELE_ARC) {
        if (ARCProjectPoint(&point, &arc, arc.radius, arc.startAngle, arc.endAngle, arc.clockwise, &projected, &t,
                            nullptr) != KRT_OK)
            return false;
        *param = t;
        return true;
    }
    if (arc.clockwise != 1) {
        // The circle routine already measures a counter-clockwise turn from the first point.
        *param = circleParam;
        return true;
    }
    // A clockwise record keeps its angles exchanged: the turn ending at the first point's angle runs back to it.
    if (ARCProjectPoint(&point, &arc, arc.radius, arc.endAngle - ARC_TWO_PI, arc.endAngle, 1, &projected, &t,
                        nullptr) != KRT_OK)
        return false;
    if (t <= -ZERO_TOL)
        t += 1.0;
    else if (t >= 1.0 + ZERO_TOL)
        t -= 1.0;
    *param = t;
    return true;
}

// Re-measures the parameters of one curve side (a when onA) of the first `n` solutions.
bool remeasure(const TraceEle* ele, bool onA, int n, RawSolutions* raw)
{
    if (!isCurve(ele)) return true;
    Arc arc = {};
    if (ARCFrom3Points2D(&ele->pts[0]->pos, &ele->pts[1]->pos, &ele->pts[2]->pos, &arc) != KRT_OK) return false;
    for (int i = 0; i < n; ++i) {
        double* param = onA ? &raw->s[i] : &raw->t[i];
        if (!curveParam(ele, arc, raw->point[i], *param, param)) return false;
    }
    return true;
}

bool counts(double s, double t)
{
    const double lo = -ZERO_TOL, hi = 1.0 + ZERO_TOL;
    return s > lo && s < hi && t > lo && t < hi;
}

// Whether both raw solutions name one place: the same XY point and the same parameters within 1e-14.
bool sameSolution(const RawSolutions& raw)
{
    return std::fabs(raw.point[0].x - raw.point[1].x) <= ZERO_TOL &&
           std::fabs(raw.point[0].y - raw.point[1].y) <= ZERO_TOL && std::fabs(raw.s[0] - raw.s[1]) <= ZERO_TOL &&
           std::fabs(raw.t[0] - raw.t[1]) <= ZERO_TOL;
}

// The raw solutions of the pair; false when an underlying computation failed or nothing was found.
bool solve(const TraceEle* a, const TraceEle* b, RawSolutions* raw)
{
    const bool curveA = isCurve(a), curveB = isCurve(b);
    if (curveA && curveB) {
        if (!curveCurve(a, b, raw)) return false;
    } else if (curveA && b->kind == TELE_LINE) {
        if (!lineCurve(b, a, false, raw)) return false;
    } else if (curveB && a->kind == TELE_LINE) {
        if (!lineCurve(a, b, true, raw)) return false;
    } else if (a->kind == TELE_LINE && b->kind == TELE_LINE) {
        lineLine(a, b, raw);
        return raw->reported > 0;
    } else {
        return false; // a point element crosses nothing
    }
    if (raw->reported == 0) return false;
    if (raw->reported == 1) raw->s[1] = raw->t[1] = -1.0;
    // The second solution is only re-measured when the curve routine gave one.
    const int n = raw->reported >= 2 ? 2 : 1;
    return remeasure(a, true, n, raw) && remeasure(b, false, n, raw);
}

} // namespace

void TRCQGetElementBox(const TraceEle* ele, Box* box)
{
    if (!ele) return;
    BOXInit(box);
    switch (ele->kind) {
    case TELE_LINE: SEGGetBox(&ele->pts[0]->pos, &ele->pts[1]->pos, box); break;
    case TELE_ARC:
    case TELE_CIRCLE:
        ARCGetBox(ele->kind == TELE_ARC ? 1 : 0, &ele->pts[0]->pos, &ele->pts[1]->pos, &ele->pts[2]->pos, box);
        break;
    default: break;
    }
}

int TRCQIntersectElements(const TraceEle* a, const TraceEle* b, Point3* p1, double* s1, double* t1, Point3* p2,
                          double* s2, double* t2, int* count)
{
    *count = 0;
    *s1 = *t1 = *s2 = *t2 = -1.0;
    RawSolutions raw;
    if (!a || !b || !solve(a, b, &raw)) return KRT_OK;
    const bool firstCounts = counts(raw.s[0], raw.t[0]);
    // A segment leaving a circle from a point on it has that point reported twice by the circle routine.
    const bool secondCounts = counts(raw.s[1], raw.t[1]) && !(firstCounts && sameSolution(raw));
    *count = (firstCounts ? 1 : 0) + (secondCounts ? 1 : 0);
    Point3 first = {raw.point[0].x, raw.point[0].y, a->pts[0]->pos.z};
    Point3 second = {raw.point[1].x, raw.point[1].y, b->pts[0]->pos.z};
    int i = 0, j = 1;
    if (*count < 2 && secondCounts) {
        std::swap(first, second);
        i = 1;
        j = 0;
    }
    *p1 = first;
    *s1 = raw.s[i];
    *t1 = raw.t[i];
    *p2 = second;
    *s2 = raw.s[j];
    *t2 = raw.t[j];
    return KRT_OK;
}
