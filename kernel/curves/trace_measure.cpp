// Trace measures. None of them changes the trace or allocates.

#include "kernel/curves/trace_measure.h"

#include "kernel/curves/arc_eval.h"
#include "kernel/foundation/point_math.h"
#include "kernel/curves/segment.h"
#include "kernel/curves/trace_element.h"
#include "kernel/foundation/status.h"
#include "kernel/curves/arc_measures.h"

namespace {

// Answers geometric questions about a trace in two ways. Lengths, points at a distance and frames
// come from walking elements with TRACENextElement, while the count-based middle, plane and
// straightness tests step through the ring's points. The halfway point takes two passes, one to
// sum the length and one to find the element holding half of it, so both must measure and stop
// alike. Differences of at most 1e-14 count as no direction, which lets repeated points and tiny
// lines be passed over.
const Point3 kZero{0.0, 0.0, 0.0};

bool isCurved(const TraceEle& ele) { return ele.kind == TELE_ARC || ele.kind == TELE_CIRCLE; }

// Any kind other than an arc maps to 0, the circle, so callers test isCurved first.
int arcKind(const TraceEle& ele) { return ele.kind == TELE_ARC ? 1 : 0; }

bool isMid(RNode* node) { return (TRACEPointOf(node)->flags & TRACEPT_ARC_MID) != 0; }

// Unit direction of d, or false when d is not longer than 1e-14.
bool unitOf(const Point3& d, Point3* out)
{
    double len = pm::length(d);
    // On false *out stays untouched; elementEndTangent relies on that to keep the caller's zero
    // tangent.
    if (len <= 1e-14) return false;
    *out = pm::scale(d, 1.0 / len);
    return true;
}

// The unit tangent of an element at parameter 0 or 1; zero for a point or a too short line.
void elementEndTangent(const TraceEle& ele, double t, Point3* tangent)
{
    if (isCurved(ele)) {
        Point3 at, dir;
        if (ARCEvalPointTangent(arcKind(ele), &ele.pts[0]->pos, &ele.pts[1]->pos, &ele.pts[2]->pos, t, &at, &dir) ==
            KRT_OK)
            *tangent = dir;
    } else if (ele.kind == TELE_LINE) {
        unitOf(pm::sub(ele.pts[1]->pos, ele.pts[0]->pos), tangent);
    }
}

int pointCount(Trace* trace) { return trace->head ? LSTCount(trace) : 0; }

// Sums element lengths; lines in XY when xyOnly.
int sumLength(Trace* trace, bool xyOnly, double* length)
{
    *length = 0.0;
    if (!trace) return KRT_ERR_EMPTY;
    TraceEle ele{};
    RNode* cursor = nullptr;
    while (TRACENextElement(trace, &cursor, &ele)) {
        double part = 0.0;
        // Lines alone are projected; arcs and circles keep their full length in XY mode too. A
        // line from (0,0,0) to (3,4,12) adds 5 here, against 13 in space.
        if (xyOnly && ele.kind == TELE_LINE)
            part = ptDistXY(ele.pts[1]->pos, ele.pts[0]->pos);
        else
            TRACEElementLength(&ele, &part);
        *length += part;
    }
    return KRT_OK;
}

// Point and tangent at distance `along` into an element of length `length`.
int pointInElement(const TraceEle& ele, double along, double length, Point3* point, Point3* tangent)
{
    if (isCurved(ele)) {
        // The curve parameter is the fraction of the length covered: 2.5 into an arc of length 10
        // gives t = 0.25. A zero length falls back to the start instead of dividing by zero.
        double t = length > 0.0 ? along / length : 0.0;
        return ARCEvalPointTangent(arcKind(ele), &ele.pts[0]->pos, &ele.pts[1]->pos, &ele.pts[2]->pos, t, point,
                                   tangent);
    }
    Point3 dir = pm::sub(ele.pts[1]->pos, ele.pts[0]->pos);
    unitOf(dir, &dir);
    *point = pm::add(ele.pts[0]->pos, pm::scale(dir, along));
    *tangent = dir;
    return KRT_OK;
}

// First point after b (in path order) more than 1e-14 from b, or null.
RNode* firstApart(Trace* trace, RNode* b)
{
    // Stopping at the head keeps the search from wrapping round the ring, so null means that every
    // point after b coincides with it.
    for (RNode* node = b->next; node != trace->head; node = node->next)
        if (ptDist(TRACEPointOf(node)->pos, TRACEPointOf(b)->pos) > 1e-14) return node;
    return nullptr;
}

// Unit direction from a to p in space, false when they lie within 1e-14.
bool directionFrom(RNode* a, RNode* p, Point3* dir)
{
    return unitOf(pm::sub(TRACEPointOf(p)->pos, TRACEPointOf(a)->pos), dir);
}

} // namespace

// Selects the start (0), the end (1) or the point halfway along the length (2); another value
// leaves point and tangent zero and still returns KRT_OK.
int TRACEGetPointTangent(int which, Trace* trace, Point3* point, Point3* tangent)
{
    if (!trace) return KRT_ERR_ARG;
    *point = kZero;
    *tangent = kZero;
    if (!trace->head) return KRT_ERR_EMPTY;
    RNode* first = trace->head;
    RNode* last = first->prev;
    TraceEle ele{};
    switch (which) {
    case 0:
        *point = TRACEPointOf(first)->pos;
        // The position comes from the first ring point, but the tangent from the first element
        // long enough to have one. If there is none, the tangent stays zero and the status is
        // still KRT_OK.
        if (TRACEFirstValidElement(1e-14, trace, &ele) == KRT_OK) elementEndTangent(ele, 0.0, tangent);
        break;
    case 1:
        *point = TRACEPointOf(last)->pos;
        if (TRACELastValidElement(1e-14, trace, &ele) == KRT_OK) elementEndTangent(ele, 1.0, tangent);
        break;
    case 2: {
        RNode* node = nullptr;
        Point3 firstPos = TRACEPointOf(first)->pos;
        Point3 lastPos = TRACEPointOf(last)->pos;
        TRACEPointAtDistance(trace, first, &firstPos, last, &lastPos, &node, point, tangent);
        break;
    }
    default: break;
    }
    return KRT_OK;
}

// The first element from start onwards that has a direction settles tangent and normal. With no
// such element both stay zero.
int TRACEFrameAtDistance(double t, TracePt*, TracePt*, RNode* start, RNode*, Trace* trace, Point3* point,
                         Point3* tangent, Point3* normal)
{
    if (!trace) return KRT_ERR_ARG;
    *point = *tangent = *normal = kZero;
    if (!trace->head) return KRT_ERR_EMPTY;
    *point = TRACEPointOf(trace->head)->pos;
    TraceEle ele{};
    RNode* cursor = start;
    while (TRACENextElement(trace, &cursor, &ele)) {
        if (isCurved(ele)) {
            Point3 at;
            ARCEvalPointTangentNormal(arcKind(ele), &ele.pts[0]->pos, &ele.pts[1]->pos, &ele.pts[2]->pos, t, &at,
                                      tangent, normal);
            break;
        }
        if (ele.kind != TELE_LINE) continue;
        Point3 dir;
        // A line too short for a direction is skipped in favour of the next element. The normal is
        // the direction turned clockwise in XY: travel along (1,0,0) gives (0,-1,0), to the right.
        if (!unitOf(pm::sub(ele.pts[1]->pos, ele.pts[0]->pos), &dir)) continue;
        *tangent = dir;
        *normal = Point3{dir.y, -dir.x, 0.0};
        break;
    }
    return KRT_OK;
}

// Finds the middle by point count, not by length: with 4 points it takes the span between the
// second and third. Coincident neighbours move the search on towards the end.
int TRACEMidPoint(Trace* trace, Point3* point)
{
    if (!trace || !trace->head) return KRT_ERR_ARG;
    int n = LSTCount(trace);
    RNode* node = trace->head;
    for (int i = 0; i < n / 2; ++i) node = node->next;
    for (int i = n / 2; i < n; ++i, node = node->next) {
        RNode* before = node->prev;
        if (ptDist(TRACEPointOf(node)->pos, TRACEPointOf(before)->pos) <= 1e-14) continue;
        // An arc's middle point may be either end of the chosen span, so both are tested to
        // recover the whole arc. For an arc of three points, n / 2 = 1 lands on the middle point,
        // and its two neighbours are the arc's ends.
        if (isMid(node))
            return SHAPEArcMidPoint(TRACEPointOf(before), TRACEPointOf(node), TRACEPointOf(node->next), point);
        if (isMid(before))
            return SHAPEArcMidPoint(TRACEPointOf(before->prev), TRACEPointOf(before), TRACEPointOf(node), point);
        *point = ptMid(TRACEPointOf(before)->pos, TRACEPointOf(node)->pos);
        return KRT_OK;
    }
    return KRT_OK;
}

int TRACEGetLength(Trace* trace, double* length) { return sumLength(trace, false, length); }

int TRACEGetLengthXY(Trace* trace, double* length) { return sumLength(trace, true, length); }

int TRACEGetLengthBetween(Trace* trace, RNode* from, RNode* to, double* length)
{
    *length = 0.0;
    if (!trace) return KRT_ERR_EMPTY;
    TraceEle ele{};
    RNode* cursor = from;
    while (TRACENextElement(trace, &cursor, &ele)) {
        double part = 0.0;
        TRACEElementLength(&ele, &part);
        *length += part;
        // Tested after adding, so the element that brings the cursor to the end node is counted.
        // If the cursor never lands there, the sum runs on to the last element.
        if (cursor == to) break;
    }
    return KRT_OK;
}

int TRACEPointAtDistance(Trace* trace, RNode* from, const Point3* fromPos, RNode* to, const Point3*, RNode** node,
                         Point3* point, Point3* tangent)
{
    if (!trace) return KRT_ERR_EMPTY;
    *point = *tangent = kZero;
    *node = nullptr;
    double total = 0.0;
    int status = TRACEGetLengthBetween(trace, from, to, &total);
    if (status != KRT_OK) return status;
    // Without any length there is no element to divide, so the start position is returned with a
    // zero tangent.
    if (total == 0.0) {
        *point = *fromPos;
        *node = from;
        return KRT_OK;
    }
    double target = 0.5 * total;
    double cum = 0.0;
    TraceEle ele{};
    RNode* cursor = from;
    while (TRACENextElement(trace, &cursor, &ele)) {
        // The same element lengths as the total, so the target is always reached.
        double length = 0.0;
        TRACEElementLength(&ele, &length);
        // cum is below target whenever this is reached, so an element of zero length is never
        // chosen. For lengths 4, 6 and 2 the target is 6: the first element ends at 4, the second
        // is entered by 2. A target exactly on a joint belongs to the earlier element.
        if (target <= cum + length) {
            status = pointInElement(ele, target - cum, length, point, tangent);
            if (status != KRT_OK) return status;
            *node = ele.startNode;
            return KRT_OK;
        }
        // Must match the stop in TRACEGetLengthBetween, or the two passes would cover different
        // elements.
        if (cursor == to) break;
        cum += length;
    }
    return KRT_OK;
}

// Takes a normal from the first points that are not in line, then checks the remaining points
// against it. The normal is also returned when the trace proves not planar; *planar tells the two
// apart.
int TRACEGetPlaneNormal(double tol, Trace* trace, int* planar, Point3* normal)
{
    *planar = 0;
    *normal = kZero;
    if (!trace) return KRT_ERR_ARG;
    int n = pointCount(trace);
    if (n < 2) return KRT_ERR_DEGENERATE;
    if (n < 3) return KRT_ERR_COLLINEAR;
    RNode* b = trace->head;
    RNode* a = firstApart(trace, b);
    if (!a) return KRT_ERR_DEGENERATE;
    Point3 u{};
    // firstApart has already ensured the distance, so the result needs no check.
    directionFrom(b, a, &u);
    Point3 candidate{};
    double candidateLen = 0.0;
    for (RNode* p = a->next; p != trace->head; p = p->next) {
        Point3 v;
        if (!directionFrom(a, p, &v)) continue;
        Point3 c = pm::cross(u, v);
        // Skips points in line with u, whose cross product vanishes. For the square (0,0), (1,0),
        // (1,1), (0,1), u is (1,0,0) and the first v is (0,1,0), giving the normal (0,0,1).
        if (pm::length(c) >= 1e-14) {
            candidate = c;
            candidateLen = pm::length(c);
            break;
        }
    }
    if (candidateLen == 0.0) return KRT_ERR_DEGENERATE;
    *normal = pm::scale(candidate, 1.0 / candidateLen);
    for (RNode* p = a->next; p != trace->head; p = p->next) {
        Point3 v, w;
        if (!directionFrom(a, p, &v)) continue;
        if (!unitOf(pm::cross(u, v), &w)) continue;
        // The inner fabs accepts opposite normals, since points may lie on either side of u. tol
        // bounds 1 - |cos| of the angle between normals, not a distance: 1e-6 allows about 0.0014
        // radians.
        if (std::fabs(1.0 - std::fabs(pm::dot(w, *normal))) > tol) return KRT_OK;
    }
    *planar = 1;
    return KRT_OK;
}

int TRACEIsStraight(double tol, Trace* trace, int* straight)
{
    *straight = 0;
    if (!trace) return KRT_ERR_ARG;
    int n = pointCount(trace);
    if (n < 2) return KRT_ERR_DEGENERATE;
    double length = 0.0;
    TRACEGetLength(trace, &length);
    // A trace shorter than the tolerance would pass whatever its shape, so it is refused.
    if (tol > length) return KRT_ERR_DEGENERATE;
    if (n == 2) {
        *straight = 1;
        return KRT_OK;
    }
    Point3 start, end, tangent;
    TRACEGetPointTangent(0, trace, &start, &tangent);
    TRACEGetPointTangent(1, trace, &end, &tangent);
    RNode* node = trace->head;
    do {
        Point3 foot;
        double t = 0.0, dist = 0.0;
        SEGProjectToLine3D(&TRACEPointOf(node)->pos, &start, &end, &foot, &t, &dist);
        // Checks the points, arc middle points included, against the line through both ends. With
        // (0,0), (5,0.2), (10,0) and tol 0.1, the middle one is 0.2 off, so *straight stays 0 with
        // KRT_OK.
        if (dist > tol) return KRT_OK;
        node = node->next;
    } while (node != trace->head);
    *straight = 1;
    return KRT_OK;
}
