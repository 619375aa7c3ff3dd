// Even-odd point-in-trace test with retried ray directions.

#include "kernel/contours/point_in_trace.h"

#include <algorithm>
#include <cmath>

#include "kernel/curves/arc.h"
#include "kernel/curves/arc_stroke.h"
#include "kernel/curves/circle_closest.h"
#include "kernel/curves/line_arc_intersect.h"
#include "kernel/foundation/point_math.h"
#include "kernel/curves/seg_intersect.h"
#include "kernel/curves/segment.h"
#include "kernel/curves/trace_box.h"
#include "kernel/curves/trace_convert.h"
#include "kernel/curves/trace_element.h"
#include "kernel/curves/trace_measure.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/tolerance.h"
#include "kernel/foundation/vector.h"

namespace {

constexpr double kZero = 1e-14;
constexpr double kRangeHigh = 1.00000000000001;
constexpr double kShortElement = 1e-6;
constexpr double kRayTurn = 0.19198621771937627; // 11 degrees

bool inRange(double v) { return v > -kZero && v < kRangeHigh; }
bool atElementEnd(double t) { return std::fabs(t) <= kZero || std::fabs(t - 1.0) <= kZero; }
bool atRayStart(const Point3& x, const Point3& start, double s)
{
    return (std::fabs(x.x - start.x) <= kZero && std::fabs(x.y - start.y) <= kZero) || std::fabs(s) <= kZero;
}

Point3 flat(const TracePt* p) { return {p->pos.x, p->pos.y, 0.0}; }

void crossLine(const Point3* rs, const Point3* re, const TraceEle* ele, int* count, int* degenerate, int* result)
{
    const Point3 a = flat(ele->pts[0]), b = flat(ele->pts[1]);
    Point3 x{}, x2{};
    double s = 0, t = 0, s2 = 0, t2 = 0;
    int kind = ISECT_NONE;
    ISECTSegmentSegment(rs, re, &a, &b, &x, &s, &t, &x2, &s2, &t2, &kind);
    // Along or parallel to the line: no crossing point of its own, so the count cannot be trusted.
    if (kind == ISECT_PARALLEL || kind == ISECT_OVERLAP || kind == ISECT_TOO_SHORT) {
        *degenerate = 1;
        return;
    }
    if (kind != ISECT_CROSS) return;
    if (atRayStart(x, *rs, s)) {
        *result = -1;
        return;
    }
    if (atElementEnd(t)) *degenerate = 1;
    if (s > 0.0 && s < 1.0 && t > 0.0 && t < 1.0) ++*count;
}

// One crossing of the ray's line with an arc or circle: its point, ray parameter and element parameter.
struct ArcHit {
    Point3 x;
    double s, t;
};

// The crossings of the ray with the element's own span (a circle's whole turn); false when none or no circle.
bool arcHits(const Point3* rs, const Point3* re, const TraceEle* ele, ArcHit hits[2], int* n, int* degenerate)
{
    const Point3 q0 = flat(ele->pts[0]), q1 = flat(ele->pts[1]), q2 = flat(ele->pts[2]);
    int found = 0;
    if (ISECTLineCircle(rs, re, &q0, &q1, &q2, &hits[0].x, &hits[0].s, &hits[0].t, &hits[1].x, &hits[1].s, &hits[1].t,
                        &found) != KRT_OK ||
        found == 0)
        return false;
    Arc arc{};
    if (ARCFrom3Points2D(&q0, &q1, &q2, &arc) != KRT_OK) return false;
    Point3 foot{};
    double u = 0, d = 0;
    SEGProjectToLine2D(&arc.centre, rs, re, &foot, &u, &d);
    if (found == 1 && std::fabs(d - arc.radius) < kZero) {
        *degenerate = 1; // the ray only touches the circle
        return false;
    }
    *n = 0;
    for (int i = 0; i < found; ++i) {
        ArcHit h = hits[i];
        if (ele->kind == TELE_ARC) {
            Point3 onArc{};
            if (ARCProjectPoint(&h.x, &arc, arc.radius, arc.startAngle, arc.endAngle, arc.clockwise, &onArc, &h.t,
                                nullptr) != KRT_OK)
                continue;
        }
        // Only the element's own span counts: the rest of its circle is no part of the trace.
        if (inRange(h.t)) hits[(*n)++] = h;
    }
    return *n > 0;
}

void crossArc(const Point3* rs, const Point3* re, const TraceEle* ele, int* count, int* degenerate, int* result)
{
    ArcHit hits[2]{};
    int n = 0;
    if (!arcHits(rs, re, ele, hits, &n, degenerate)) return;
    for (int i = 0; i < n; ++i)
        if (atRayStart(hits[i].x, *rs, hits[i].s)) {
            *result = -1;
            return;
        }
    for (int i = 0; i < n; ++i) {
        if (!inRange(hits[i].s)) continue;
        // Through the joint with the next element: both would count it, so the direction is retried.
        if (atElementEnd(hits[i].t)) {
            *degenerate = 1;
            continue;
        }
        ++*count;
    }
}

// Whether a line element lies wholly on one side of the ray's line, clear of it by far more than the rounding of
// any crossing, and is surely not parallel to the ray: such a line can neither cross the ray nor hold its start,
// so it leaves the count as it is. On a trace of thousands of lines most are such, and the test costs a few
// products instead of a full crossing test. `span` bounds every distance on the trace (the ray's length).
bool lineClearOfRay(const Point3* start, const Point3& dir, double span, const TraceEle& ele)
{
    const Point3& a = ele.pts[0]->pos;
    const Point3& b = ele.pts[1]->pos;
    const double sideA = dir.x * (a.y - start->y) - dir.y * (a.x - start->x);
    const double sideB = dir.x * (b.y - start->y) - dir.y * (b.x - start->x);
    const double dirSize = std::fabs(dir.x) + std::fabs(dir.y);
    const double margin = 1e-9 * dirSize * (span + 1.0);
    if (!((sideA > margin && sideB > margin) || (sideA < -margin && sideB < -margin))) return false;
    // Nearly parallel lines go to the full test, which calls them degenerate whatever their place.
    const double ex = b.x - a.x, ey = b.y - a.y;
    return std::fabs(dir.x * ey - dir.y * ex) > 1e-12 * dirSize * (std::fabs(ex) + std::fabs(ey));
}

// One ray cast: the crossing count, whether it was degenerate, and -1 in *result when the point lies on the trace.
void castRay(const Point3* start, const Point3* end, Trace* trace, int* count, int* degenerate, int* result)
{
    *count = 0;
    *degenerate = 0;
    const Point3 dir{end->x - start->x, end->y - start->y, 0.0};
    const double span = std::fabs(dir.x) + std::fabs(dir.y);
    RNode* cursor = nullptr;
    TraceEle ele{};
    while (TRACENextElement(trace, &cursor, &ele)) {
        if (ele.kind == TELE_LINE && lineClearOfRay(start, dir, span, ele)) continue;
        double length = 0.0;
        TRACEElementLength(&ele, &length);
        if (length < kShortElement) continue;
        TRCQRayCrossElement(start, end, &ele, count, degenerate, result);
        if (*result == -1 || *degenerate) return;
    }
}

// Tests one point of b against a; -1 and 1 both count as inside.
int testPoint(const Point3* p, Trace* a, int* inside)
{
    int result = 0;
    const int status = TRCQPointInTrace(p, a, &result);
    *inside = result != 0;
    return status;
}

// Walks b's elements; *flag as TRCQAllPointsInside hands it out.
int allPointsInside(double chordTol, Trace* a, Trace* b, int* flag)
{
    ElemArray* scratch = nullptr;
    ARCGetScratchPoints(&scratch);
    if (!scratch) return KRT_ERR_NOMEM;
    RNode* cursor = nullptr;
    TraceEle ele{};
    int inside = 0, status = KRT_OK;
    while (TRACENextElement(b, &cursor, &ele)) {
        if (ele.kind == TELE_ARC || ele.kind == TELE_CIRCLE) {
            const Point3 *p0 = &ele.pts[0]->pos, *p1 = &ele.pts[1]->pos, *p2 = &ele.pts[2]->pos;
            status = ele.kind == TELE_ARC ? ARCTessellate(chordTol, p0, p1, p2, scratch)
                                          : ARCTessellateCircle(chordTol, p0, p1, p2, scratch);
            if (status != KRT_OK) return status;
            const Point3* pts = static_cast<const Point3*>(scratch->data);
            for (int i = 0; i < scratch->count; ++i) {
                testPoint(&pts[i], a, &inside);
                if (!inside) return KRT_OK;
            }
            continue;
        }
        if ((status = testPoint(&ele.pts[0]->pos, a, &inside)) != KRT_OK) return status;
        if (!inside) return KRT_OK;
        if (ele.kind == TELE_POINT) {
            *flag = 1;
            return KRT_OK;
        }
    }
    if (!b->head) return KRT_OK;
    if ((status = testPoint(&TRACEPointOf(b->head->prev)->pos, a, &inside)) != KRT_OK) return status;
    *flag = inside;
    return KRT_OK;
}

} // namespace

void TRCQRayBegin(const Box* box, TraceRay* ray)
{
    const Point3 zAxis{0.0, 0.0, 1.0};
    XFMAxisRotation(std::cos(kRayTurn), std::sin(kRayTurn), &zAxis, &ray->turn);
    ray->dir = pm::apply(ray->turn, Point3{1.0, 0.0, 0.0});
    const Point3 lo = box->minCorner(), hi = box->maxCorner();
    const Point3 centre = ptMid(lo, hi);
    ray->length = 4.0 * std::max(ptDistXY(centre, lo), ptDistXY(centre, hi));
}

void TRCQRayTurn(TraceRay* ray) { ray->dir = pm::apply(ray->turn, ray->dir); }

Point3 TRCQRayEnd(const Point3* start, const TraceRay* ray)
{
    return {start->x + ray->length * ray->dir.x, start->y + ray->length * ray->dir.y, 0.0};
}

int TRCQPointOutsideBox(const Point3* point, const Box* box, double tol, int* result)
{
    if (point->x < box->v[0] - tol || point->x > box->v[3] + tol || point->y < box->v[1] - tol ||
        point->y > box->v[4] + tol)
        *result = -1;
    return KRT_OK;
}

int TRCQRayCrossElement(const Point3* rayStart, const Point3* rayEnd, const TraceEle* ele, int* count, int* degenerate,
                        int* result)
{
    *degenerate = 0;
    if (ele->kind == TELE_ARC || ele->kind == TELE_CIRCLE)
        crossArc(rayStart, rayEnd, ele, count, degenerate, result);
    else if (ele->kind == TELE_LINE)
        crossLine(rayStart, rayEnd, ele, count, degenerate, result);
    return KRT_OK;
}

int TRCQPointInTrace(const Point3* point, Trace* trace, int* result)
{
    if (!result) return KRT_ERR_ARG;
    *result = 0;
    if (!trace) return KRT_ERR_EMPTY;
    if (!point) return KRT_ERR_ARG;
    if (!trace->head) return KRT_OK;
    Box box{};
    TRACEGetBox(trace, &box);
    return TRCQPointInTraceBoxed(point, trace, &box, result);
}

int TRCQPointInTraceBoxed(const Point3* point, Trace* trace, const Box* box, int* result)
{
    if (!result) return KRT_ERR_ARG;
    *result = 0;
    if (!trace) return KRT_ERR_EMPTY;
    if (!point || !box) return KRT_ERR_ARG;
    if (!trace->head) return KRT_OK;
    int outside = 0;
    TRCQPointOutsideBox(point, box, kZero, &outside);
    if (outside == -1) return KRT_OK;

    TraceRay ray{};
    TRCQRayBegin(box, &ray);
    const Point3 start{point->x, point->y, 0.0};
    int count = 0, degenerate = 0, onTrace = 0;
    for (int attempt = 0; attempt < TRCQ_RAY_TRIES; ++attempt) {
        if (attempt > 0) TRCQRayTurn(&ray);
        const Point3 end = TRCQRayEnd(&start, &ray);
        castRay(&start, &end, trace, &count, &degenerate, &onTrace);
        if (onTrace == -1) {
            *result = -1;
            return KRT_OK;
        }
        if (!degenerate) break;
    }
    *result = count % 2;
    return KRT_OK;
}

int TRCQAllPointsInside(const Csys* frame, Trace* a, Trace* b, int* flag)
{
    if (flag) *flag = 0;
    if (!a || !b) return KRT_ERR_EMPTY;
    if (!frame || !flag) return KRT_ERR_ARG;
    double chordTol = 0.0;
    int status = TOLGet(TOL_ARC, &chordTol);
    if (status != KRT_OK) return status;
    TRACETransformCsys(0, frame, a);
    if (b != a) TRACETransformCsys(0, frame, b);
    status = allPointsInside(chordTol, a, b, flag);
    TRACETransformCsys(1, frame, a);
    if (b != a) TRACETransformCsys(1, frame, b);
    return status;
}
