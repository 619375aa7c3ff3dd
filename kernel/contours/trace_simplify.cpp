// One forward pass of trace thinning with removal marks, and the split of
// traces at marked points.

#include "kernel/contours/trace_simplify.h"

#include <cmath>
#include <cstdlib>

#include "kernel/curves/arc.h"
#include "kernel/curves/arc_eval.h"
#include "kernel/foundation/point_math.h"
#include "kernel/curves/segment.h"
#include "kernel/foundation/csys.h"
#include "kernel/foundation/ring.h"
#include "kernel/foundation/status.h"

namespace {

constexpr double kZero = 1e-14;

bool marked(RNode* node) { return TRACEPointOf(node)->flags == TRCFIX_REMOVE_MARK; }
void mark(TracePt* p) { p->flags = TRCFIX_REMOVE_MARK; }
bool arcMiddle(RNode* node) { return (TRACEPointOf(node)->flags & TRACEPT_ARC_MID) != 0; }

// A circle without radius loses its middle points.
void thinCircle(const TraceEle& ele)
{
    Arc arc{};
    Csys frame{};
    if (ARCCircleFrom3Points3D(&ele.pts[0]->pos, &ele.pts[1]->pos, &ele.pts[2]->pos, &arc, &frame) != KRT_OK ||
        arc.radius <= kZero) {
        mark(ele.pts[1]);
        mark(ele.pts[2]);
    }
}

// An arc that stays within tol of its chord (or has no circle) loses its middle point.
int thinArc(double tol, const TraceEle& ele)
{
    const Point3 &p0 = ele.pts[0]->pos, &p1 = ele.pts[1]->pos, &p2 = ele.pts[2]->pos;
    Arc arc{};
    Csys frame{};
    if (ARCFrom3Points3D(&p0, &p1, &p2, &arc, &frame) != KRT_OK) {
        mark(ele.pts[1]);
        return KRT_OK;
    }
    Point3 centre{};
    pttoabs(&frame, &arc.centre, &centre);
    if (std::fabs(arc.radius - ptDist(ptMid(p0, p2), centre)) > tol) return KRT_OK;
    Point3 middle{}, tangent{}, foot{};
    const int status = ARCEvalPointTangent(ARC_KIND_ARC, &p0, &p1, &p2, 0.5, &middle, &tangent);
    if (status != KRT_OK) return status;
    double t = 0.0, dist = 0.0;
    SEGClosestPoint3D(&middle, &p0, &p2, &foot, &t, &dist);
    if (dist <= tol) mark(ele.pts[1]);
    return KRT_OK;
}

// Whether every node strictly between the anchor and the kept node lies within tol of the segment joining them.
bool runWithin(double tol, RNode* anchor, RNode* kept)
{
    const Point3 &a = TRACEPointOf(anchor)->pos, &b = TRACEPointOf(kept)->pos;
    for (RNode* n = anchor->next; n != kept; n = n->next) {
        Point3 foot{};
        double t = 0.0, dist = 0.0;
        SEGClosestPoint3D(&TRACEPointOf(n)->pos, &a, &b, &foot, &t, &dist);
        if (dist > tol) return false;
    }
    return true;
}

// Thins the arc or circle that begins at `start`; *end is its end node; false when no such element can be read.
bool thinCurve(double tol, Trace* trace, RNode* start, RNode** end, int* status)
{
    RNode* cursor = start;
    TraceEle ele{};
    if (!TRACENextElement(trace, &cursor, &ele)) return false;
    *end = ele.endNode;
    if (ele.kind == TELE_CIRCLE)
        thinCircle(ele);
    else if (ele.kind == TELE_ARC)
        *status = thinArc(tol, ele);
    return ele.kind == TELE_ARC || ele.kind == TELE_CIRCLE;
}

// The marking pass; returns the first failure.
int markRemovals(double tol, int user, TrcSimplifyFn allow, Trace* trace)
{
    RNode* head = trace->head;
    RNode* anchor = head;
    for (;;) {
        RNode* candidate = nullptr;
        TRCFIXNextKept(trace, anchor, &candidate);
        if (candidate == head) return KRT_OK;
        int status = KRT_OK;
        RNode* end = nullptr;
        // An arc from the anchor is judged as an arc, never point by point, so the anchor never rests on its middle.
        RNode* curveStart = arcMiddle(candidate) ? anchor : candidate;
        if (thinCurve(tol, trace, curveStart, &end, &status)) {
            if (status != KRT_OK) return status;
            anchor = end;
            continue;
        }
        RNode* kept = nullptr;
        TRCFIXNextKept(trace, candidate, &kept);
        if (kept == head) return KRT_OK; // the candidate is the last point
        if (runWithin(tol, anchor, kept) &&
            (!allow || allow(user, TRACEPointOf(candidate), TRACEPointOf(anchor), TRACEPointOf(kept))))
            mark(TRACEPointOf(candidate));
        else
            anchor = candidate;
    }
}

// Unlinks every marked node onto the trace's spare ring.
void removeMarked(Trace* trace, int count)
{
    RNode* node = trace->head;
    for (int i = 0; i < count && node; ++i) {
        RNode* next = node->next;
        if (marked(node)) LSTRemove(node, trace);
        node = next;
    }
}

TraceNode* newNode(Trace* trace)
{
    TraceNode* node = static_cast<TraceNode*>(calloc(1, sizeof(TraceNode)));
    if (!node) return nullptr;
    node->next = node->prev = node;
    node->trace = trace;
    return node;
}

// Splits one trace into its unmarked runs appended to *results; the holder node keeps what is not yet split on failure.
int splitTrace(TraceNode* holder, TraceNode** results)
{
    Trace* rest = holder->trace;
    for (;;) {
        RNode* head = rest->head;
        RNode* cut = nullptr;
        if (head)
            for (RNode* n = head->next; n != head && !cut; n = n->next)
                if (marked(n) != marked(n->prev)) cut = n->prev;
        if (!cut) {
            if (!head || marked(head)) {
                LSTDestroy(&rest);
                free(holder);
            } else {
                holder->trace = rest;
                LSTNodeAppend(holder, results);
            }
            return KRT_OK;
        }
        Trace* tail = nullptr;
        int status = LSTSplitAfter(cut, rest, &tail);
        TraceNode* piece = nullptr;
        if (status == KRT_OK && !marked(cut) && !(piece = newNode(rest))) {
            LSTMoveAll(tail, rest); // put the run back together: nothing is lost
            LSTDestroy(&tail);
            status = KRT_ERR_NOMEM;
        }
        if (status != KRT_OK) {
            holder->trace = rest;
            return status;
        }
        if (piece)
            LSTNodeAppend(piece, results);
        else
            LSTDestroy(&rest);
        rest = tail;
    }
}

} // namespace

void TRCFIXNextKept(Trace* trace, RNode* node, RNode** out)
{
    RNode* head = trace ? trace->head : nullptr;
    if (!node || !head) {
        *out = head;
        return;
    }
    RNode* n = node->next;
    while (n != head && marked(n)) n = n->next;
    *out = n;
}

int TRCFIXSimplify(double tol, int user, TrcSimplifyFn allow, Trace* trace)
{
    if (!trace) return KRT_ERR_ARG;
    const int count = trace->head ? LSTCount(trace) : 0;
    if (count <= 2) return KRT_OK;
    const int status = markRemovals(tol, user, allow, trace);
    // Also after a failure: a marked point would read as an arc's middle point.
    removeMarked(trace, count);
    return status;
}

int TRCFIXSimplifyList(double tol, int user, TrcSimplifyFn allow, TraceNode** list)
{
    if (!list) return KRT_ERR_ARG;
    TraceNode* done = nullptr;
    TraceNode* node = nullptr;
    int status = KRT_OK;
    while (status == KRT_OK && LSTNodePop(list, &node) == KRT_OK) {
        status = TRCFIXSimplify(tol, user, allow, node->trace);
        if (status == KRT_OK && node->trace && !node->trace->head) {
            LSTDestroy(&node->trace);
            free(node);
            continue;
        }
        LSTNodeAppend(node, &done);
    }
    // The treated traces go first, the untreated ones stay behind them.
    LSTNodeConcat(*list, &done);
    *list = done;
    return status;
}

int TRCFIXSplitAtMarks(TraceNode** list)
{
    if (!list) return KRT_OK;
    TraceNode* results = nullptr;
    TraceNode* node = nullptr;
    int status = KRT_OK;
    while (status == KRT_OK && LSTNodePop(list, &node) == KRT_OK) {
        if (!node->trace) {
            free(node);
            continue;
        }
        status = splitTrace(node, &results);
        if (status != KRT_OK) LSTNodeAppend(node, &results);
    }
    LSTNodeConcat(*list, &results);
    *list = results;
    return status;
}
