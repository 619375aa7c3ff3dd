// Distances between traces and elements, and the side of a point.

#include "kernel/curves/trace_distance.h"

#include <cfloat>
#include <cmath>

#include "kernel/curves/arc.h"
#include "kernel/curves/circle_closest.h"
#include "kernel/curves/segment.h"
#include "kernel/curves/trace_closest.h"
#include "kernel/curves/trace_element.h"
#include "kernel/curves/trace_measure.h"
#include "kernel/foundation/status.h"

namespace {

constexpr double kZero = 1e-14;
// Squared distance beyond which two ends do not pair.
constexpr double kFarSquared = 1e10;
// Elements shorter than this take no part in the trace distance.
constexpr double kMinElementLength = 1e-6;

// ---- Closest ends ----

double distSq(const Point3& a, const Point3& b)
{
    const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

int traceEnds(Trace* trace, Point3* start, Point3* end)
{
    Point3 tangent{};
    const int status = TRACEGetPointTangent(0, trace, start, &tangent);
    return status != KRT_OK ? status : TRACEGetPointTangent(1, trace, end, &tangent);
}

// ---- Element distance ----

bool isCurved(const TraceEle* e) { return e->kind == TELE_ARC || e->kind == TELE_CIRCLE; }
bool isArc(const TraceEle* e) { return e->kind == TELE_ARC; }
const Point3& pos(const TraceEle* e, int slot) { return e->pts[slot]->pos; }

// An arc parameter inside the arc, both bounds strict.
bool insideArc(double t) { return t > -kZero && t < 1.0 + kZero; }

// Parameter of p projected on the arc through the element's first three points.
int paramOnElement(const TraceEle* e, const Point3& p, double* t)
{
    Arc arc{};
    const int status = ARCFrom3Points2D(&pos(e, 0), &pos(e, 1), &pos(e, 2), &arc);
    if (status != KRT_OK) return status;
    Point3 projected{};
    return ARCProjectPoint(&p, &arc, arc.radius, arc.startAngle, arc.endAngle, arc.clockwise, &projected, t, nullptr);
}

// Distance, points and parameters of one element pair.
struct Approach {
    double dist = DBL_MAX;
    Point3 pA{}, pB{};
    double tA = 0.0, tB = 0.0;
};

// The nearer of the arc's two ends to `from` (its start on a tie), with the XY distance.
void nearerArcEnd(const TraceEle* arc, const Point3& from, Point3* end, double* dist)
{
    const double dStart = std::hypot(pos(arc, 0).x - from.x, pos(arc, 0).y - from.y);
    const double dEnd = std::hypot(pos(arc, 2).x - from.x, pos(arc, 2).y - from.y);
    *end = dEnd < dStart ? pos(arc, 2) : pos(arc, 0);
    *dist = dEnd < dStart ? dEnd : dStart;
}

// The nearer of the arc's two ends to the circle element (start on a tie): the arc's end, the circle's point, the gap.
int arcEndToCircle(const TraceEle* arc, const TraceEle* circle, Point3* onArc, Point3* onCircle, double* dist)
{
    double dStart = 0.0, dEnd = 0.0;
    Point3 qStart{}, qEnd{};
    int status =
        ARCCircleClosestPoint(&pos(arc, 0), &pos(circle, 0), &pos(circle, 1), &pos(circle, 2), &dStart, &qStart);
    if (status != KRT_OK ||
        (status = ARCCircleClosestPoint(&pos(arc, 2), &pos(circle, 0), &pos(circle, 1), &pos(circle, 2), &dEnd, &qEnd)))
        return status;
    const bool end = dEnd < dStart;
    *onArc = end ? pos(arc, 2) : pos(arc, 0);
    *onCircle = end ? qEnd : qStart;
    *dist = end ? dEnd : dStart;
    return KRT_OK;
}

// Both elements arcs or circles: the circles' closest approach, pulled onto the arcs' ends where it falls off them.
int curvedPair(const TraceEle* a, const TraceEle* b, Approach& r)
{
    double tA = 0.0, tB = 0.0;
    int status = ARCCircleCircleClosest(&pos(a, 0), &pos(a, 1), &pos(a, 2), &pos(b, 0), &pos(b, 1), &pos(b, 2), &r.dist,
                                        &tA, &r.pA, &tB, &r.pB);
    if (status != KRT_OK || (status = paramOnElement(a, r.pA, &tA)) != KRT_OK ||
        (status = paramOnElement(b, r.pB, &tB)) != KRT_OK)
        return status;
    const bool inA = insideArc(tA), inB = insideArc(tB);
    if (isArc(a) && isArc(b)) {
        if (inA && !inB)
            nearerArcEnd(b, r.pA, &r.pB, &r.dist);
        else if (!inA && inB)
            nearerArcEnd(a, r.pB, &r.pA, &r.dist);
        else if (!inA && !inB)
            SEGNearestEnds(&pos(a, 0), &pos(a, 2), &pos(b, 0), &pos(b, 2), &r.dist, &r.pA, &r.pB);
    } else if (isArc(a) && !inA) {
        status = arcEndToCircle(a, b, &r.pA, &r.pB, &r.dist);
    } else if (isArc(b) && !inB) {
        status = arcEndToCircle(b, a, &r.pB, &r.pA, &r.dist);
    }
    return status;
}

// Arc or circle `curve` against line `line`; the results land on the curve's side (c) and the line's side (l).
int curveLinePair(const TraceEle* curve, const TraceEle* line, double* dist, Point3* pc, Point3* pl, double* tl)
{
    double tc = 0.0;
    int status = ARCSegmentCircleClosest(&pos(line, 0), &pos(line, 1), &pos(curve, 0), &pos(curve, 1), &pos(curve, 2),
                                         dist, tl, pl, &tc, pc);
    if (status != KRT_OK || (status = paramOnElement(curve, *pc, &tc)) != KRT_OK) return status;
    if (isArc(curve) && !insideArc(tc)) {
        SEGNearestEnds(&pos(curve, 0), &pos(curve, 2), &pos(line, 0), &pos(line, 1), dist, pc, pl);
        // The line's point is now one of its ends: its parameter follows it.
        *tl = (pl->x == pos(line, 0).x && pl->y == pos(line, 0).y && pl->z == pos(line, 0).z) ? 0.0 : 1.0;
    }
    return KRT_OK;
}

int elementApproach(const TraceEle* a, const TraceEle* b, Approach& r)
{
    if (isCurved(a) && isCurved(b)) return curvedPair(a, b, r);
    if (isCurved(a)) return curveLinePair(a, b, &r.dist, &r.pA, &r.pB, &r.tB);
    if (isCurved(b)) return curveLinePair(b, a, &r.dist, &r.pB, &r.pA, &r.tA);
    SEGSegmentDistance2D(&pos(a, 0), &pos(a, 1), &pos(b, 0), &pos(b, 1), &r.dist, &r.tA, &r.pA, &r.tB, &r.pB);
    return KRT_OK;
}

bool measurable(const TraceEle* e) { return e->kind == TELE_LINE || isCurved(e); }

// ---- Trace distance ----

// The element's last point: slot 1 of a line, 2 of an arc, the closing point of a circle.
TracePt* lastPointOf(const TraceEle* e) { return e->kind == TELE_LINE ? e->pts[1] : TRACEPointOf(e->endNode); }

bool longEnough(const TraceEle* e)
{
    double length = 0.0;
    TRACEElementLength(e, &length);
    return length >= kMinElementLength;
}

// ---- Side of a point ----

// Unit XY direction of the path at `closest` on the element starting at `start`; false when it has none.
bool pathDirection(Trace* trace, RNode* start, const Point3& closest, Point3* dir)
{
    RNode* cursor = start;
    TraceEle ele{};
    TRACEElementAtNode(&cursor, &ele);
    if (isCurved(&ele)) {
        Arc arc{};
        if (ARCFrom3Points2D(&pos(&ele, 0), &pos(&ele, 1), &pos(&ele, 2), &arc) != KRT_OK) return false;
        const double rx = closest.x - arc.centre.x, ry = closest.y - arc.centre.y;
        const double len = std::hypot(rx, ry);
        if (len <= kZero) return false;
        const double sense = arc.clockwise == 1 ? -1.0 : 1.0;
        *dir = {-ry / len * sense, rx / len * sense, 0.0};
        return true;
    }
    // A line too short for a direction borrows it from the next element that has one.
    for (bool more = true; more; more = TRACENextElement(trace, &cursor, &ele)) {
        const double dx = pos(&ele, 1).x - pos(&ele, 0).x, dy = pos(&ele, 1).y - pos(&ele, 0).y;
        const double len = std::hypot(dx, dy);
        if (ele.kind != TELE_POINT && len > kZero) {
            *dir = {dx / len, dy / len, 0.0};
            return true;
        }
    }
    return false;
}

} // namespace

int TRACEClosestEnds(Trace* first, Trace* second, int* pairing, double* distance)
{
    if (!first || !second) return KRT_ERR_ARG;
    Point3 s1{}, e1{}, s2{}, e2{};
    int status = traceEnds(first, &s1, &e1);
    if (status != KRT_OK || (status = traceEnds(second, &s2, &e2)) != KRT_OK) return status;
    const double candidates[4] = {distSq(e1, s2), distSq(e1, e2), distSq(s1, s2), distSq(s1, e2)};
    double best = kFarSquared, nearest = candidates[0];
    int bestPairing = -1;
    for (int i = 0; i < 4; ++i) {
        if (candidates[i] < best) {
            best = candidates[i];
            bestPairing = i;
        }
        nearest = std::fmin(nearest, candidates[i]);
    }
    // Ends this far apart do not pair; the distance still tells how far they are.
    *distance = std::sqrt(nearest);
    if (bestPairing < 0) return KRT_ERR_EMPTY;
    *pairing = bestPairing;
    return KRT_OK;
}

int TRACEPointSide2D(const Point3* point, Trace* trace)
{
    if (!trace || !point) return 0;
    Point3 closest{};
    double distance = 0.0, parameter = 0.0;
    TracePt *firstSlot = nullptr, *secondSlot = nullptr;
    RNode *start = nullptr, *next = nullptr;
    TRACEClosestPoint2D(point, trace, &closest, &distance, &parameter, &firstSlot, &secondSlot, &start, &next);
    if (!start || distance <= kZero) return 0;
    Point3 dir{};
    if (!pathDirection(trace, start, closest, &dir)) return 0;
    const double dx = point->x - closest.x, dy = point->y - closest.y;
    const double len = std::hypot(dx, dy);
    if (len <= kZero) return 0;
    const double s = (dx * dir.y - dy * dir.x) / len;
    if (std::fabs(s) <= kZero) return 0;
    return s > 0.0 ? -1 : 1;
}

void TRACEMinDistance(Trace* a, Trace* b, double* distance, double* paramA, Point3* pointA, TracePt* endsA[2],
                      RNode* nodesA[2], double* paramB, Point3* pointB, TracePt* endsB[2], RNode* nodesB[2])
{
    *distance = *paramA = *paramB = DBL_MAX;
    if (!a || !b) return;
    RNode* cursorA = nullptr;
    TraceEle eleA{};
    while (TRACENextElement(a, &cursorA, &eleA)) {
        if (!longEnough(&eleA)) continue;
        RNode* cursorB = nullptr;
        TraceEle eleB{};
        while (TRACENextElement(b, &cursorB, &eleB)) {
            if (!longEnough(&eleB)) continue;
            Approach r;
            if (TRACEElementDistance2D(&eleA, &eleB, &r.dist, &r.pA, &r.pB, &r.tA, &r.tB) != KRT_OK ||
                !(r.dist < *distance))
                continue;
            *distance = r.dist;
            *pointA = r.pA;
            *pointB = r.pB;
            *paramA = r.tA;
            *paramB = r.tB;
            endsA[0] = eleA.pts[0];
            endsA[1] = lastPointOf(&eleA);
            nodesA[0] = eleA.startNode;
            nodesA[1] = eleA.endNode;
            endsB[0] = eleB.pts[0];
            endsB[1] = lastPointOf(&eleB);
            nodesB[0] = eleB.startNode;
            nodesB[1] = eleB.endNode;
        }
    }
}

int TRACEElementDistance2D(const TraceEle* a, const TraceEle* b, double* distance, Point3* pointA, Point3* pointB,
                           double* paramA, double* paramB)
{
    *distance = DBL_MAX;
    if (!a || !b) return KRT_ERR_EMPTY;
    // A point element has no second point to measure with.
    if (!measurable(a) || !measurable(b)) return KRT_ERR_ARG;
    Approach r;
    int status = elementApproach(a, b, r);
    if (status == KRT_OK && isCurved(a)) status = paramOnElement(a, r.pA, &r.tA);
    if (status == KRT_OK && isCurved(b)) status = paramOnElement(b, r.pB, &r.tB);
    if (status != KRT_OK) return status;
    *distance = r.dist;
    *pointA = r.pA;
    *pointB = r.pB;
    *paramA = r.tA;
    *paramB = r.tB;
    return KRT_OK;
}
