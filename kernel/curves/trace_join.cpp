// Joining traces end to end and re-starting closed traces.

#include "kernel/curves/trace_join.h"

#include <cfloat>
#include <cstdlib>

#include "kernel/curves/trace_closed.h"
#include "kernel/curves/arc_eval.h"
#include "kernel/curves/trace_clean.h"
#include "kernel/curves/trace_distance.h"
#include "kernel/curves/trace_list.h"
#include "kernel/curves/trace_measure.h"
#include "kernel/curves/trace_walk.h"
#include "kernel/foundation/point_math.h"
#include "kernel/foundation/ring_nodes.h"
#include "kernel/foundation/status.h"

namespace {

constexpr double kZero = 1e-14;
// Start value of the partner search of TRACEJoinEnds: farther than any pair of ends.
constexpr double kFarAway = 1e21;

// 0 and the start and end of the trace.
int endsOf(Trace* trace, Point3* start, Point3* end)
{
    Point3 tangent;
    int status = TRACEGetPointTangent(0, trace, start, &tangent);
    if (status != KRT_OK) return status;
    return TRACEGetPointTangent(1, trace, end, &tangent);
}

// 1 when the trace's ends lie more than tol apart in space; a node without a trace is never open.
int isOpen3D(double tol, Trace* trace, int* open)
{
    *open = 0;
    if (!trace) return KRT_OK;
    Point3 start, end;
    int status = endsOf(trace, &start, &end);
    if (status != KRT_OK) return status;
    *open = ptDist(end, start) > tol;
    return KRT_OK;
}

// isOpen3D with tolerance kZero, then the ends of an open trace.
int openEnds(Trace* trace, int* open, Point3* start, Point3* end)
{
    int status = isOpen3D(kZero, trace, open);
    if (status == KRT_OK && *open) status = endsOf(trace, start, end);
    return status;
}

// Unlinks the node from the list and frees it with whatever trace it still holds.
void dropNode(TraceNode* node, TraceNode** list)
{
    LSTNodeUnlink(node, list);
    node->next = node->prev = node;
    TRACEListFree(&node);
}

// The nearest open partner after t (positions i + 1 up to the list's current count).
struct Partner {
    TraceNode* node = nullptr;
    int pairing = 0;
    double distance = kFarAway;
};

int findPartner(double tol, TraceNode* t, int i, TraceNode* first, Partner* best)
{
    const int count = TRACEListCount(first);
    TraceNode* u = t->next;
    for (int j = i + 1; j <= count; ++j, u = u->next) {
        int open = 0;
        int status = isOpen3D(tol, u->trace, &open);
        if (status != KRT_OK) return status;
        if (!open || u == t) continue;
        int pairing = 0;
        double distance = 0.0;
        status = TRACEClosestEnds(t->trace, u->trace, &pairing, &distance);
        // Ends too far apart to be measured as a pairing never join.
        if (status == KRT_ERR_EMPTY) continue;
        if (status != KRT_OK) return status;
        if (distance < best->distance) *best = {u, pairing, distance};
    }
    return KRT_OK;
}

// Joins u's trace onto t's as the pairing says; t's node ends up holding the joined trace, u's node is freed.
int joinPair(TraceNode* t, const Partner& u, TraceNode** list)
{
    if (u.pairing == TRACE_PAIR_END_END || u.pairing == TRACE_PAIR_START_START) LSTReverse(u.node->trace);
    int status = KRT_OK;
    if (u.pairing == TRACE_PAIR_END_START || u.pairing == TRACE_PAIR_END_END) {
        status = TRACEAppend(&u.node->trace, &t->trace);
    } else {
        status = TRACEAppend(&t->trace, &u.node->trace);
        if (status == KRT_OK) {
            t->trace = u.node->trace;
            u.node->trace = nullptr;
        }
    }
    if (status != KRT_OK) return status;
    dropNode(u.node, list);
    return KRT_OK;
}

// Appends to t's trace the open trace whose start lies nearest t's end in XY, when nearer than tol, and frees that
// one's node; *joined tells whether it did. A trace closed in XY, or none, takes nothing.
int joinNearestStart(double tol, TraceNode* t, TraceNode** list, bool* joined)
{
    *joined = false;
    if (!t->trace) return KRT_OK;
    Point3 tStart, tEnd;
    int status = endsOf(t->trace, &tStart, &tEnd);
    if (status != KRT_OK || ptDistXY(tStart, tEnd) <= kZero) return status;

    TraceNode* best = nullptr;
    double bestDistance = DBL_MAX;
    status = LSTForEachNodeWhileOk(*list, [&](TraceNode* u) -> int {
        if (u == t) return KRT_OK;
        int open = 0;
        Point3 uStart, uEnd;
        const int result = openEnds(u->trace, &open, &uStart, &uEnd);
        if (result != KRT_OK || !open) return result;
        const double d = ptDistXY(tEnd, uStart);
        if (d < bestDistance) {
            bestDistance = d;
            best = u;
        }
        return KRT_OK;
    });
    if (status != KRT_OK || !best || !(bestDistance < tol)) return status;
    status = TRACEAppend(&best->trace, &t->trace);
    if (status != KRT_OK) return status;
    dropNode(best, list);
    *joined = true;
    return KRT_OK;
}

} // namespace

int TRACEListReverse(TraceNode* first)
{
    if (!first) return KRT_ERR_ARG;
    TRACEForEachTrace(first, [](Trace* trace) { LSTReverse(trace); });
    return KRT_OK;
}

int TRACEJoinEnds(double tol, TraceNode** list)
{
    if (!list || !*list) return KRT_ERR_ARG;
    for (;;) {
        const int n = TRACEListCount(*list);
        if (n < 2) return KRT_OK;
        TraceNode* t = *list;
        int i = 1;
        bool restart = false;
        while (!restart) {
            int open = 0;
            for (; i <= n; ++i, t = t->next) {
                int status = isOpen3D(tol, t->trace, &open);
                if (status != KRT_OK) return status;
                if (open) break;
            }
            if (i > n) return KRT_OK;

            Partner best;
            int status = findPartner(tol, t, i, *list, &best);
            if (status != KRT_OK) return status;
            if (!best.node || best.distance >= tol) {
                t = t->next;
                if (++i >= n) return KRT_OK;
                continue;
            }
            status = joinPair(t, best, list);
            if (status != KRT_OK) return status;
            // A trace grown at its end keeps growing from the same node; one
            // grown at its start may now meet traces before it: start over.
            if (best.pairing == TRACE_PAIR_START_START || best.pairing == TRACE_PAIR_START_END)
                restart = true;
            else if (i >= n)
                return KRT_OK;
        }
    }
}

int TRACEJoinEndToStart(double tol, TraceNode** list)
{
    if (!list || !*list) return KRT_ERR_ARG;
    bool joined = true;
    while (joined) {
        int status = KRT_OK;
        // A join may free the list's head, so the walk ends there and starts over.
        LSTFindNode(*list, [&](TraceNode* t) {
            status = joinNearestStart(tol, t, list, &joined);
            return status != KRT_OK || joined;
        });
        if (status != KRT_OK) return status;
    }
    return KRT_OK;
}

int TRACEJoinIntoList(double tol, TraceNode** loose, TraceNode** list)
{
    if (!list || !*list || !loose || !*loose) return KRT_ERR_ARG;
    TraceNode* n = *loose;
    Point3 s, e;
    int status = endsOf(n->trace, &s, &e);
    if (status != KRT_OK) return status;

    TraceNode* successor = nullptr;
    TraceNode* predecessor = nullptr;
    double bestSuccessor = DBL_MAX, bestPredecessor = DBL_MAX;
    status = LSTForEachNodeWhileOk(*list, [&](TraceNode* m) -> int {
        int open = 0;
        Point3 mStart, mEnd;
        const int result = openEnds(m->trace, &open, &mStart, &mEnd);
        if (result != KRT_OK || !open) return result;
        const double d1 = ptDist(mStart, e);
        const double d2 = ptDist(mEnd, s);
        if (d1 < bestSuccessor && d1 < tol) {
            bestSuccessor = d1;
            successor = m;
        } else if (d2 < bestPredecessor && d2 < tol) {
            bestPredecessor = d2;
            predecessor = m;
        }
        return KRT_OK;
    });
    if (status != KRT_OK) return status;

    if (!successor && !predecessor) return KRT_OK;
    if (successor) {
        status = TRACEAppend(&successor->trace, &n->trace);
        if (status != KRT_OK) return status;
        if (predecessor) {
            dropNode(successor, list);
        } else {
            successor->trace = n->trace;
            n->trace = nullptr;
        }
    }
    if (predecessor) {
        status = TRACEAppend(&n->trace, &predecessor->trace);
        if (status != KRT_OK) return status;
    }
    free(n);
    *loose = nullptr;
    return KRT_OK;
}

namespace {

// Inserts a copy of S's point with the position replaced directly after S.
int insertCopyAt(Trace* trace, RNode* s, const Point3& pos)
{
    TracePt pt = *TRACEPointOf(s);
    pt.pos = pos;
    return LSTInsertAfter(s, trace, &pt);
}

// Inserts an arc middle point at the position directly after S.
int insertMiddleAt(Trace* trace, RNode* s, const Point3& pos)
{
    TracePt pt{};
    pt.flags = TRACEPT_ARC_MID;
    pt.pos = pos;
    return LSTInsertAfter(s, trace, &pt);
}

// Takes the node out of the trace and frees it with its point.
void freeNode(Trace* trace, RNode* node)
{
    LSTUnlinkNode(node, trace);
    RNODEFree(node);
}

// Points on the element's arc or circle at two parameters.
int evalTwo(int kind, const TraceEle& ele, double t1, double t2, Point3* p1, Point3* p2)
{
    Point3 tangent;
    int status = ARCEvalPointTangent(kind, &ele.pts[0]->pos, &ele.pts[1]->pos, &ele.pts[2]->pos, t1, p1, &tangent);
    if (status != KRT_OK) return status;
    return ARCEvalPointTangent(kind, &ele.pts[0]->pos, &ele.pts[1]->pos, &ele.pts[2]->pos, t2, p2, &tangent);
}

// Replaces the full circle starting at S by one starting and ending at L; S itself leaves the ring.
int restartCircle(Trace* trace, RNode* s, const TraceEle& ele, const Point3& l, double t, RNode** newStart)
{
    Point3 p1, p2;
    int status = evalTwo(ARC_KIND_CIRCLE, ele, t + 0.3333333333333333, t + 0.6666666666666666, &p1, &p2);
    if (status != KRT_OK) return status;
    for (int k = 0; k < 3; ++k) freeNode(trace, s->next);
    if ((status = insertCopyAt(trace, s, l)) != KRT_OK) return status;
    if ((status = insertMiddleAt(trace, s, p2)) != KRT_OK) return status;
    if ((status = insertMiddleAt(trace, s, p1)) != KRT_OK) return status;
    if ((status = insertCopyAt(trace, s, l)) != KRT_OK) return status;
    *newStart = s->next;
    freeNode(trace, s);
    return KRT_OK;
}

// Splits the arc starting at S at L into S, P1, L and L, P2, end; the second L starts the trace.
int restartArc(Trace* trace, RNode* s, const TraceEle& ele, const Point3& l, double t)
{
    Point3 p1, p2;
    int status = evalTwo(ARC_KIND_ARC, ele, t * 0.5, (t + 1.0) * 0.5, &p1, &p2);
    if (status != KRT_OK) return status;
    freeNode(trace, s->next);
    if ((status = insertMiddleAt(trace, s, p2)) != KRT_OK) return status;
    if ((status = insertCopyAt(trace, s, l)) != KRT_OK) return status;
    if ((status = insertCopyAt(trace, s, l)) != KRT_OK) return status;
    if ((status = insertMiddleAt(trace, s, p1)) != KRT_OK) return status;
    trace->head = s->next->next->next;
    return KRT_OK;
}

// Splits the line starting at S at L into S, L and L, end; the second L starts the trace.
int restartLine(Trace* trace, RNode* s, const Point3& l)
{
    int status = insertCopyAt(trace, s, l);
    if (status == KRT_OK) status = insertCopyAt(trace, s, l);
    if (status == KRT_OK) trace->head = s->next->next;
    return status;
}

} // namespace

int TRACEStartAtLocation(TraceLoc* location, Trace* trace)
{
    if (!trace || !location) return KRT_ERR_ARG;
    if (!TRCQIsClosed(trace)) return KRT_OK;
    RNode* s = location->startNode;
    const double t = location->param;
    if (!s || (s == trace->head && t <= kZero)) return KRT_OK;

    if (t <= kZero) {
        int status = insertCopyAt(trace, s, TRACEPointOf(s)->pos);
        if (status == KRT_OK) trace->head = s->next;
        return status;
    }

    TraceEle ele{};
    if (!TRACENextElement(trace, &location->startNode, &ele)) return KRT_OK;
    int status = KRT_OK;
    RNode* newStart = s;
    switch (ele.kind) {
    case TELE_CIRCLE: status = restartCircle(trace, s, ele, location->point, t, &newStart); break;
    case TELE_ARC: status = restartArc(trace, s, ele, location->point, t); break;
    case TELE_LINE: status = restartLine(trace, s, location->point); break;
    default: break;
    }
    if (status != KRT_OK) return status;
    // S leaves the ring with a restarted circle: the circle now begins at the first copy of the location.
    location->startNode = newStart;
    return KRT_OK;
}
