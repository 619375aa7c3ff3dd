// Section crossings and span midpoints of a trace.

#include "kernel/contours/trace_rays.h"

#include <cfloat>
#include <cmath>

#include "kernel/contours/point_in_trace.h"
#include "kernel/curves/arc_eval.h"
#include "kernel/curves/line_arc_intersect.h"
#include "kernel/foundation/point_math.h"
#include "kernel/curves/seg_intersect.h"
#include "kernel/curves/trace_box.h"
#include "kernel/curves/arc_section.h"
#include "kernel/foundation/array.h"
#include "kernel/foundation/primitives3d.h"
#include "kernel/foundation/status.h"

namespace {

// Answers two queries by walking a trace element by element and intersecting each one with a plane
// or a ray. The plane query keeps a running best by XY distance and hands back the crossing with
// its place on the trace. The midpoint query takes a seed in the middle of an element, casts a ray
// from it and halves the gap between the first two crossings. A direction that gives no usable gap
// is dropped, and the ray is turned for another try, up to a fixed number.
constexpr double kZero = 1e-14;
constexpr double kRangeHigh = 1.00000000000001;
constexpr double kShortSeed = 1e-6;

// Lets rounding slip past both ends, so -5e-15 passes and -2e-14 does not. The seed lies on the
// trace, so its own crossing has a ray parameter near 0 that may come out slightly negative.
bool inRange(double v) { return v > -kZero && v < kRangeHigh; }
Point3 flat(const TracePt* p) { return {p->pos.x, p->pos.y, 0.0}; }

// Up to two crossings of one element with the section plane.
int sectionCrossings(const TraceEle& ele, const Point3* q, const Point3* n, Point3 x[2], double t[2], int* count)
{
    *count = 0;
    if (ele.kind == TELE_LINE) {
        int flag = 0;
        G3DLinePlane(&ele.pts[0]->pos, &ele.pts[1]->pos, q, n, &x[0], &t[0], &flag);
        // Both ends count, so a plane through a vertex shared by two lines can report that point
        // once for each.
        if (flag && t[0] >= 0.0 && t[0] <= 1.0) *count = 1;
        return KRT_OK;
    }
    if (ele.kind == TELE_ARC)
        return G3DArcSection(&ele.pts[0]->pos, &ele.pts[1]->pos, &ele.pts[2]->pos, q, n, &x[0], &t[0], &x[1], &t[1],
                             count);
    if (ele.kind == TELE_CIRCLE)
        return G3DCircleSection(&ele.pts[0]->pos, &ele.pts[1]->pos, &ele.pts[2]->pos, q, n, &x[0], &t[0], &x[1], &t[1],
                                count);
    return KRT_OK;
}

// The seed of the span midpoint: the middle of the first arc or circle, or of the first line longer than 1e-6 in XY.
bool spanSeed(Trace* trace, Point3* seed, int* status)
{
    RNode* cursor = nullptr;
    TraceEle ele{};
    while (TRACENextElement(trace, &cursor, &ele)) {
        if (ele.kind == TELE_ARC || ele.kind == TELE_CIRCLE) {
            Point3 tangent{};
            *status = ARCEvalPointTangent(ele.kind == TELE_ARC ? ARC_KIND_ARC : ARC_KIND_CIRCLE, &ele.pts[0]->pos,
                                          &ele.pts[1]->pos, &ele.pts[2]->pos, 0.5, seed, &tangent);
            seed->z = 0.0;
            // A failed evaluation ends the search; later elements are not tried as seeds.
            return *status == KRT_OK;
        }
        if (ele.kind == TELE_LINE && ptDistXY(ele.pts[0]->pos, ele.pts[1]->pos) > kShortSeed) {
            *seed = ptMid(ele.pts[0]->pos, ele.pts[1]->pos);
            seed->z = 0.0;
            return true;
        }
    }
    // The status is left as the caller set it, which tells "no usable element" apart from a failed
    // evaluation.
    return false;
}

// The parameter stored is the one along the ray, not along the element, so that sorting can order
// crossings by distance from the seed.
int addCrossing(const Point3& x, double s, ElemArray* crossings)
{
    TraceLoc loc{};
    loc.point = x;
    loc.param = s;
    return ARRAppend(&loc, crossings);
}

// The crossings of one element with the ray; *degenerate when a line runs parallel to it.
int rayCrossings(const Point3* rs, const Point3* re, const TraceEle& ele, ElemArray* crossings, bool* degenerate)
{
    Point3 x1{}, x2{};
    double s1 = 0, t1 = 0, s2 = 0, t2 = 0;
    int count = 0, status = KRT_OK;
    // Elements are projected to z 0 because the seed has its z cleared too.
    const Point3 q0 = flat(ele.pts[0]), q1 = flat(ele.pts[1]);
    if (ele.kind == TELE_LINE) {
        int kind = ISECT_NONE;
        ISECTSegmentSegment(rs, re, &q0, &q1, &x1, &s1, &t1, &x2, &s2, &t2, &kind);
        if (kind == ISECT_PARALLEL || kind == ISECT_OVERLAP) {
            *degenerate = true;
            return KRT_OK;
        }
        return kind == ISECT_CROSS && inRange(s1) && inRange(t1) ? addCrossing(x1, s1, crossings) : KRT_OK;
    }
    if (ele.kind != TELE_ARC && ele.kind != TELE_CIRCLE) return KRT_OK;
    const Point3 q2 = flat(ele.pts[2]);
    status = ele.kind == TELE_ARC ? ISECTLineArc(rs, re, &q0, &q1, &q2, &x1, &s1, &t1, &x2, &s2, &t2, &count)
                                  : ISECTLineCircle(rs, re, &q0, &q1, &q2, &x1, &s1, &t1, &x2, &s2, &t2, &count);
    if (status != KRT_OK) return status;
    if (count >= 1 && inRange(s1) && inRange(t1) && (status = addCrossing(x1, s1, crossings)) != KRT_OK) return status;
    // Tested only for a count of 2: an unset second crossing would still hold zeros, which pass
    // inRange and would add a false point at the origin.
    if (count == 2 && inRange(s2) && inRange(t2)) status = addCrossing(x2, s2, crossings);
    return status;
}

// One try along the ray: *decided with the midpoint when the first two crossings lie apart by more than 2 tol.
int spanTry(double tol, Trace* trace, const Point3* seed, const Point3* end, ElemArray* crossings, Point3* out,
            bool* decided)
{
    *decided = false;
    // The array is shared by all tries, so crossings of the previous direction must go first.
    ARRClear(crossings);
    bool degenerate = false;
    RNode* cursor = nullptr;
    TraceEle ele{};
    while (!degenerate && TRACENextElement(trace, &cursor, &ele)) {
        const int status = rayCrossings(seed, end, ele, crossings, &degenerate);
        if (status != KRT_OK) return status;
    }
    if (degenerate || crossings->count < 2) return KRT_OK;
    // Crossings were collected in trace order; the midpoint needs the two lowest along the ray.
    ARRSort(crossings, TRCQCompareLocations);
    const TraceLoc* c = static_cast<const TraceLoc*>(crossings->data);
    const Point3 m = ptMid(c[0].point, c[1].point);
    // With tol 0.01, crossings 0.03 apart give a half gap of 0.015 and are accepted; 0.02 apart
    // gives 0.01 and is refused. Two hits on one shared vertex give 0 and are refused as well.
    if (ptDistXY(c[0].point, m) > tol) {
        *out = m;
        *decided = true;
    }
    return KRT_OK;
}

} // namespace

int TRCQNearestSectionCrossing(Trace* trace, const Point3* point, const Point3* normal, TraceLoc* out, int* found)
{
    if (!found) return KRT_ERR_ARG;
    *found = 0;
    if (!trace) return KRT_OK;
    if (!point || !normal || !out) return KRT_ERR_ARG;
    double best = DBL_MAX;
    RNode* cursor = nullptr;
    TraceEle ele{};
    while (TRACENextElement(trace, &cursor, &ele)) {
        Point3 x[2]{};
        double t[2]{};
        int count = 0;
        const int status = sectionCrossings(ele, point, normal, x, t, &count);
        if (status != KRT_OK) return status;
        for (int i = 0; i < count; ++i) {
            // Height is ignored: from the origin, a crossing at (3, 4, 10) is at 5 and beats one
            // at (6, 0, 0).
            const double d = ptDistXY(x[i], *point);
            // On a tie the crossing met first along the trace stays.
            if (!(d < best)) continue;
            best = d;
            out->trace = trace;
            out->startNode = ele.startNode;
            out->point = x[i];
            out->param = t[i];
            *found = 1;
        }
    }
    return KRT_OK;
}

int TRCQSpanMidpoint(double tol, Trace* trace, Point3* out, int* found)
{
    if (!found) return KRT_ERR_ARG;
    *found = 0;
    if (!trace) return KRT_ERR_EMPTY;
    if (!out) return KRT_ERR_ARG;
    if (!trace->head || LSTCount(trace) < 3) return KRT_OK;
    Point3 seed{};
    int status = KRT_OK;
    // Without a seed the status is still KRT_OK and found stays 0.
    if (!spanSeed(trace, &seed, &status)) return status;
    Box box{};
    TRACEGetBox(trace, &box);
    TraceRay ray{};
    TRCQRayBegin(&box, &ray);
    ElemArray* crossings = nullptr;
    if ((status = ARRCreate(sizeof(TraceLoc), 10, 10, &crossings)) != KRT_OK) return status;
    for (int attempt = 0; attempt < TRCQ_RAY_TRIES && status == KRT_OK; ++attempt) {
        // The first try uses the starting direction as it is.
        if (attempt > 0) TRCQRayTurn(&ray);
        const Point3 end = TRCQRayEnd(&seed, &ray);
        bool decided = false;
        status = spanTry(tol, trace, &seed, &end, crossings, out, &decided);
        if (status == KRT_OK && decided) {
            *found = 1;
            break;
        }
    }
    // Reached after success, failure and exhausted tries alike, so the array is released once on
    // each path.
    ARRFree(crossings);
    return status;
}
