// Arc fitting of traced contours.

#include "kernel/shapes/arc_fitting.h"

#include <cmath>

#include "kernel/curves/arc.h"
#include "kernel/curves/arc_eval.h"
#include "kernel/foundation/csys.h"
#include "kernel/foundation/point_math.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/tolerance.h"
#include "kernel/foundation/vector.h"

namespace {

constexpr double kTiny = 1e-14;
constexpr double kSenseTol = 5e-7;
constexpr double kTwoPi = 6.283185307179586;

const Point3& posOf(RNode* node) { return TRACEPointOf(node)->pos; }

// Nodes from first to last inclusive, following the ring.
int nodesBetween(RNode* first, RNode* last)
{
    int count = 1;
    for (RNode* node = first; node != last; node = node->next) ++count;
    return count;
}

// A candidate or accepted circle.
struct Circle {
    Point3 centre;
    Point3 normal; // zero: no circle
    double radius;
};

bool present(const Circle& c) { return !VECIsZero(&c.normal); }

// Takes the nodes strictly between first and last out of the ring, from last's predecessor backwards, into the
// spares; positions[k] receives the position of the node taken at step picks[k] (steps counted from 1).
void removeBetween(Trace* trace, RNode* first, RNode* last, const int* picks, Point3* positions, int pickCount)
{
    int step = 0;
    while (last->prev != first) {
        RNode* node = last->prev;
        ++step;
        for (int k = 0; k < pickCount; ++k)
            if (picks[k] == step) positions[k] = posOf(node);
        LSTRemove(node, trace);
    }
}

// Inserts a new arc middle point at the position after `node`.
int insertMiddle(Trace* trace, RNode* node, const Point3& pos)
{
    TracePt pt{};
    pt.flags = TRACEPT_ARC_MID;
    pt.pos = pos;
    return LSTInsertAfter(node, trace, &pt);
}

// Emits the run first..last with the circle unless it is too short; the replacement's status.
int emitRun(double minArcLength, Trace* trace, RNode* first, RNode* last, const Circle& c)
{
    if (FITArcTooShort(minArcLength, first, last, &c.centre, &c.normal, c.radius)) return KRT_OK;
    return FITReplaceRunByArc(trace, first, last, &c.centre, &c.normal, c.radius);
}

} // namespace

int FITFindRunBoundary(Trace* trace, RNode* start, RNode** /*current*/, RNode** boundary, int* count)
{
    if (!trace || !trace->head || !start || !boundary || !count) return KRT_ERR_ARG;
    *boundary = trace->head->prev;
    *count = nodesBetween(start, *boundary);
    return KRT_OK;
}

int FITCircleThrough3Points(const Point3* p1, const Point3* p2, const Point3* p3, Point3* centre, Point3* normal,
                            double* radius)
{
    *radius = 0.0;
    Arc arc{};
    Csys frame{};
    const int status = ARCFrom3Points3D(p1, p2, p3, &arc, &frame);
    if (status != KRT_OK) return status;
    pttoabs(&frame, &arc.centre, centre);
    *normal = pm::row(frame.axes, 2);
    *radius = arc.radius;
    return KRT_OK;
}

int FITPointOnCircle(double tol, const Point3* point, const Point3* centre, const Point3* normal, double radius)
{
    const Point3 v = pm::sub(*point, *centre);
    const double d = pm::length(v);
    if (d <= kTiny) return 0;
    if (std::fabs(radius - d) > 2.0 * tol) return 0;
    if (std::fabs(pm::dot(v, *normal) / radius) > tol) return 0;
    return 1;
}

int FITRunOnCircle(double tol, RNode* tail, RNode* head, const Point3* centre, const Point3* normal, double radius)
{
    for (RNode* p = tail; p != head; p = p->next) {
        RNode* q = p->next;
        const Point3 mid = pm::scale(pm::add(posOf(p), posOf(q)), 0.5);
        if (!FITPointOnCircle(tol, &posOf(q), centre, normal, radius)) return 0;
        if (!FITPointOnCircle(tol, &mid, centre, normal, radius)) return 0;
    }
    return 1;
}

int FITRunCoversArc(double tol, RNode* tail, RNode* middle, RNode* head, const Point3* centre)
{
    double arcLength = 0.0;
    ARCGetLength(ARC_KIND_ARC, &posOf(tail), &posOf(middle), &posOf(head), &arcLength);
    if (arcLength < kTiny) return 0;
    double reach = 0.0;
    for (RNode* p = tail; p != head; p = p->next) reach = std::fmax(reach, pm::length(pm::sub(posOf(p), *centre)));
    if (reach < kTiny) return 0;
    auto pushed = [&](RNode* node) {
        Point3 u = pm::sub(posOf(node), *centre);
        const double length = pm::length(u);
        if (length > kTiny) u = pm::scale(u, 1.0 / length);
        return pm::addScaled(posOf(node), u, reach);
    };
    double sum = 0.0;
    for (RNode* p = tail; p != head; p = p->next) sum += pm::length(pm::sub(pushed(p->next), pushed(p)));
    return arcLength + tol <= sum ? 1 : 0;
}

int FITRunFitsCircle(double tol, RNode* tail, RNode* middle, RNode* head, const Point3* centre, const Point3* normal,
                     const Point3* goodNormal, double radius)
{
    // One run keeps one plane and one turning sense.
    if (!VECIsZero(goodNormal) && !VECNearlyEqual(normal, goodNormal, kSenseTol)) return 0;
    const Point3 toTail = pm::sub(posOf(tail), *centre);
    const Point3 toHead = pm::sub(posOf(head), *centre);
    double angle = 0.0;
    if (VECAngleBetween(&toTail, &toHead, normal, &angle) != KRT_OK) return 0;
    // A run that turns back on itself is no arc.
    const Point3 back = pm::sub(posOf(head->prev), posOf(head->prev->prev));
    const Point3 ahead = pm::sub(posOf(head), posOf(head->prev));
    if (pm::dot(back, ahead) < 0.0) return 0;
    if (!FITRunOnCircle(tol, tail, head, centre, normal, radius)) return 0;
    return FITRunCoversArc(tol, tail, middle, head, centre);
}

int FITArcTooShort(double minArcLength, RNode* first, RNode* last, const Point3* centre, const Point3* normal,
                   double radius)
{
    if (nodesBetween(first, last) < 4) return 1;
    const Point3 toFirst = pm::sub(posOf(first), *centre);
    const Point3 toLast = pm::sub(posOf(last), *centre);
    double angle = 0.0;
    if (VECAngleBetween(&toFirst, &toLast, normal, &angle) != KRT_OK) return 0;
    if (angle == 0.0) angle = kTwoPi; // a run that closes is a full turn
    return angle * radius < minArcLength ? 1 : 0;
}

int FITReplaceRunByArc(Trace* trace, RNode* first, RNode* last, const Point3* centre, const Point3* normal,
                       double radius)
{
    double arcTol = 0.0;
    TOLGet(TOL_ARC, &arcTol);
    if (VECEqualWithin(&posOf(first), &posOf(last), arcTol))
        return FITReplaceRunByCircle(trace, first, last, centre, normal, radius);
    const int n = nodesBetween(first, last);
    if (n < 3) return KRT_ERR_ARG;
    const int pick = n / 2;
    Point3 middle{};
    removeBetween(trace, first, last, &pick, &middle, 1);
    return insertMiddle(trace, first, middle);
}

int FITReplaceRunByCircle(Trace* trace, RNode* first, RNode* last, const Point3* /*centre*/, const Point3* /*normal*/,
                          double /*radius*/)
{
    const int n = nodesBetween(first, last);
    if (n < 4) return KRT_ERR_ARG;
    // Taken backwards from the last node: the pick at a third lies nearer the last node.
    const int picks[2] = {n / 3, 2 * n / 3};
    Point3 positions[2] = {};
    removeBetween(trace, first, last, picks, positions, 2);
    const Point3& nearLast = positions[0];
    const Point3& nearFirst = positions[1];
    // Inserted backwards after the first node, the two middles read first, nearFirst, nearLast, last: the circle
    // runs in the sense of the points it replaces.
    int status = insertMiddle(trace, first, nearLast);
    if (status == KRT_OK) status = insertMiddle(trace, first, nearFirst);
    return status;
}

namespace {

// The state of the fitter over one trace.
struct Fitter {
    double tol;
    double minArcLength;
    Trace* trace;
    RNode* boundary;
    RNode* tail;
    RNode* middle;
    RNode* head;
    int toggle;
    Circle good;

    // Starts a new run at the tail; false when no candidate of 4 nodes fits before the boundary.
    bool restart()
    {
        middle = tail->next;
        head = middle->next;
        toggle = 0;
        good = {};
        return tail != boundary && middle != boundary && head != boundary;
    }

    // Grows the candidate by one node: the head always, the middle every second time.
    void grow()
    {
        if (toggle == 1) middle = middle->next;
        toggle ^= 1;
        head = head->next;
    }

    // The candidate failed: emits the run that fitted before it, if any, and moves the tail on.
    int reject(bool* done)
    {
        const bool runFitted = middle != tail->next;
        const bool headAtEnd = head == boundary;
        if (!runFitted) {
            tail = tail->next;
        } else {
            RNode* last = head->prev;
            const int status = emitRun(minArcLength, trace, tail, last, good);
            if (status != KRT_OK) return status;
            tail = last;
        }
        *done = headAtEnd || !restart();
        return KRT_OK;
    }

    int run()
    {
        tail = trace->head;
        if (!restart()) return KRT_OK;
        for (;;) {
            grow();
            Circle c{};
            const int built =
                FITCircleThrough3Points(&posOf(tail), &posOf(middle), &posOf(head), &c.centre, &c.normal, &c.radius);
            const bool closes = VECEqualWithin(&posOf(head), &posOf(tail), kTiny) != 0;
            if (closes && present(good)) {
                // The run came round to its own start: all of it, this head included, is the good circle.
                const int status = emitRun(minArcLength, trace, tail, head, good);
                return status;
            }
            const bool fits = !closes && built == KRT_OK &&
                              FITRunFitsCircle(tol, tail, middle, head, &c.centre, &c.normal, &good.normal, c.radius);
            if (fits && head == boundary) return emitRun(minArcLength, trace, tail, head, c);
            if (fits) {
                good = c;
                continue;
            }
            bool done = false;
            const int status = reject(&done);
            if (status != KRT_OK || done) return status;
        }
    }
};

} // namespace

int FITFitArcs(double tol, double minArcLength, Trace* trace)
{
    if (!trace || !trace->head || trace->head->next == trace->head) return KRT_OK;
    RNode* boundary = nullptr;
    int count = 0;
    FITFindRunBoundary(trace, trace->head, nullptr, &boundary, &count);
    if (count < 4) return KRT_OK;
    Fitter fitter{tol, minArcLength, trace, boundary, nullptr, nullptr, nullptr, 0, {}};
    return fitter.run();
}

int FITFitArcsList(double tol, double minArcLength, TraceNode* first)
{
    if (!first) return KRT_OK;
    TraceNode* node = first;
    do {
        const int status = FITFitArcs(tol, minArcLength, node->trace);
        if (status != KRT_OK) return status;
        node = node->next;
    } while (node != first);
    return KRT_OK;
}
