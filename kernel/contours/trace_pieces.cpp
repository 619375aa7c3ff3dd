// Pieces of a trace between places on it.

#include "kernel/contours/trace_pieces.h"

#include <cmath>
#include <cstdlib>

#include "kernel/contours/trace_split.h"
#include "kernel/curves/arc_eval.h"
#include "kernel/foundation/point_math.h"
#include "kernel/curves/trace_clean.h"
#include "kernel/curves/trace_measure.h"
#include "kernel/foundation/ring.h"
#include "kernel/foundation/status.h"

namespace {

// Assembles new traces from stretches of an existing one and joins the two ends of a trace list. A
// place is a node plus a point and a parameter from 0 to 1 on the element that begins at that
// node. A piece is laid down in order: a moved copy of the start record, a fresh middle point if
// the first element is curved, the vertices in between, then the same for the last element.
// buildTrace owns the trace while it is being filled, so a failing step leaves no half-built
// result with the caller.
constexpr double kZero = 1e-14;

bool curved(const TraceEle& ele) { return ele.kind == TELE_ARC || ele.kind == TELE_CIRCLE; }

// The element that begins at the node.
bool elementAt(Trace* trace, RNode* node, TraceEle* ele)
{
    // The lookup advances its cursor, so it works on a local copy and the caller's node stays put.
    RNode* cursor = node;
    return TRACENextElement(trace, &cursor, ele) != 0;
}

// A copy of the node's point record moved to the position, with flags added and removed.
TracePt movedCopy(RNode* node, const Point3& pos, int32_t add = 0, int32_t clear = 0)
{
    TracePt p = *TRACEPointOf(node);
    p.pos = pos;
    // Clearing comes after adding, so a flag named in both ends up off.
    p.flags = (p.flags | add) & ~clear;
    return p;
}

// The middle point of the part of an arc or circle element at parameter t: a copy of its middle record.
int middleAt(const TraceEle& ele, double t, TracePt* out)
{
    Point3 p{}, tangent{};
    const int status = ARCEvalPointTangent(ele.kind == TELE_ARC ? ARC_KIND_ARC : ARC_KIND_CIRCLE, &ele.pts[0]->pos,
                                           &ele.pts[1]->pos, &ele.pts[2]->pos, t, &p, &tangent);
    if (status != KRT_OK) return status;
    *out = *ele.pts[1];
    out->pos = p;
    // The source's middle record may carry a cut flag; it is dropped because this point lies
    // inside a piece, not at its end.
    out->flags = (out->flags | TRACEPT_ARC_MID) & ~TRACEPT_CUT;
    return KRT_OK;
}

int appendMiddle(const TraceEle& ele, double t, Trace* out)
{
    TracePt m{};
    const int status = middleAt(ele, t, &m);
    return status != KRT_OK ? status : LSTAppend(out, &m);
}

// Copies of the points from `from` forward to `to` inclusive, round the end of a closed trace without
// repeating its closing point; with clearCut the cut flag goes from the source points and the copies.
int appendRun(Trace* trace, RNode* from, RNode* to, Trace* out, bool clearCut)
{
    // Bounds the walk round the ring, so a `to` that belongs to another trace ends in an error
    // instead of an endless loop.
    const int limit = LSTCount(trace);
    RNode* node = from;
    for (int i = 0; i <= limit; ++i) {
        TracePt* p = TRACEPointOf(node);
        // This writes to the source trace as well, so an extraction across elements changes its
        // input.
        if (clearCut) p->flags &= ~TRACEPT_CUT;
        // After wrapping from tail to head, a head lying on the tail's position would double that
        // vertex. It is skipped, yet the test for `to` below still runs, so a run may end on the
        // skipped head.
        const bool repeatsTail =
            node == trace->head && i > 0 && ptDist(p->pos, TRACEPointOf(trace->head->prev)->pos) <= kZero;
        if (!repeatsTail) {
            const int status = LSTAppend(out, p);
            if (status != KRT_OK) return status;
        }
        if (node == to) return KRT_OK;
        node = node->next;
    }
    return KRT_ERR_ARG; // `to` is no node of the trace
}

int pieceForward(Trace* trace, const TraceLoc* s, const TraceLoc* e, Trace* out)
{
    TracePt first = movedCopy(s->startNode, s->point);
    int status = LSTAppend(out, &first);
    TraceEle eleS{}, eleE{};
    const bool haveS = elementAt(trace, s->startNode, &eleS);
    if (status == KRT_OK && s->startNode == e->startNode) {
        // Both places lie on one element, so the middle sits halfway between them: parameters 0.2
        // and 0.6 give 0.4.
        if (haveS && curved(eleS)) status = appendMiddle(eleS, (s->param + e->param) / 2, out);
    } else if (status == KRT_OK) {
        // The first element is used from the start parameter to its end at 1, so a start at 0.5
        // puts the middle at 0.75. The last element is used from 0, so an end at 0.5 puts its
        // middle at 0.25.
        if (haveS && curved(eleS)) status = appendMiddle(eleS, (s->param + 1) / 2, out);
        // Starting at the element's end node passes over the old middle point of an arc, which no
        // longer fits the shortened part.
        RNode* from = haveS ? eleS.endNode : s->startNode->next;
        if (status == KRT_OK) status = appendRun(trace, from, e->startNode, out, false);
        if (status == KRT_OK && elementAt(trace, e->startNode, &eleE) && curved(eleE))
            status = appendMiddle(eleE, e->param / 2, out);
    }
    if (status != KRT_OK) return status;
    TracePt last = movedCopy(e->startNode, e->point);
    return LSTAppend(out, &last);
}

// The piece between two places on different elements, its ends flagged cut.
int extractAcross(Trace* trace, RNode* n0, const Point3& p0, double t0, RNode* n1, const Point3& p1, double t1,
                  Trace* out)
{
    TracePt first = movedCopy(n0, p0, TRACEPT_CUT);
    int status = LSTAppend(out, &first);
    TraceEle ele0{}, ele1{};
    const bool have0 = elementAt(trace, n0, &ele0);
    // Every curved part keeps a middle point, also one from the very start of its arc.
    if (status == KRT_OK && have0 && curved(ele0)) status = appendMiddle(ele0, (t0 + 1) / 2, out);
    if (status == KRT_OK) status = appendRun(trace, have0 ? ele0.endNode : n0->next, n1, out, true);
    if (status != KRT_OK) return status;
    RNode* lastNode = out->head->prev;
    TracePt* last = TRACEPointOf(lastNode);
    // The run has just ended on the vertex where the last element begins. When the end place is
    // that vertex, the vertex itself becomes the cut end; appending another point would add an
    // element of no length.
    if (ptDist(last->pos, p1) <= kZero || t1 <= kZero) {
        last->pos = p1;
        last->flags |= TRACEPT_CUT;
        return KRT_OK;
    }
    const TracePt vertex = *last;
    if (elementAt(trace, n1, &ele1) && curved(ele1) && (status = appendMiddle(ele1, t1 / 2, out)) != KRT_OK)
        return status;
    TracePt end = vertex;
    end.pos = p1;
    end.flags |= TRACEPT_CUT;
    return LSTAppend(out, &end);
}

int newTrace(Trace** out) { return LSTCreate(sizeof(TracePt), out); }

// Builds a trace with the filler; hands it out only on success.
template <typename Fill>
int buildTrace(Trace** out, Fill fill)
{
    Trace* t = nullptr;
    int status = newTrace(&t);
    if (status == KRT_OK) status = fill(t);
    // A partly filled trace is released here and *out is not written.
    if (status != KRT_OK) {
        LSTDestroy(&t);
        return status;
    }
    *out = t;
    return KRT_OK;
}

int appendAsNode(Trace** trace, TraceNode** list)
{
    TraceNode* node = static_cast<TraceNode*>(calloc(1, sizeof(TraceNode)));
    // The trace is consumed on this path too: it is destroyed and the caller's pointer is not left
    // to be used again.
    if (!node) {
        LSTDestroy(trace);
        return KRT_ERR_NOMEM;
    }
    node->next = node->prev = node;
    node->trace = *trace;
    *trace = nullptr;
    LSTNodeAppend(node, list);
    return KRT_OK;
}

} // namespace

int TRCFIXPieceBetween(int mode, Trace* trace, const TraceLoc* start, const TraceLoc* end, Trace** out)
{
    if (!out) return KRT_ERR_ARG;
    *out = nullptr;
    if (!trace || !trace->head || !start || !end || !start->startNode || !end->startNode) return KRT_ERR_ARG;
    // With the places swapped, the piece is built forward from `end` and then reversed, so in
    // either mode the result begins at start's point.
    const TraceLoc* from = mode == 1 ? start : end;
    const TraceLoc* to = mode == 1 ? end : start;
    return buildTrace(out, [&](Trace* t) {
        const int status = pieceForward(trace, from, to, t);
        if (status == KRT_OK && mode != 1) LSTReverse(t);
        return status;
    });
}

int TRCFIXSplitAtPoint(Trace* trace, RNode* node, const Point3* point, double param, TraceNode** list)
{
    if (!trace || !trace->head || !node || !point || !list) return KRT_ERR_ARG;
    TraceEle ele{};
    const bool have = elementAt(trace, node, &ele);
    const bool arc = have && curved(ele);
    TracePt before{}, after{};
    int status = KRT_OK;
    // Both middles are evaluated before anything is built, so a failure here leaves the list
    // untouched. A cut at 0.4 puts them at 0.2 and 0.7.
    if (arc && ((status = middleAt(ele, param / 2, &before)) != KRT_OK ||
                (status = middleAt(ele, (param + 1) / 2, &after)) != KRT_OK))
        return status;
    const TracePt cut = movedCopy(node, *point, TRACEPT_CUT);
    Trace *first = nullptr, *second = nullptr;
    status = buildTrace(&first, [&](Trace* t) {
        int s = appendRun(trace, trace->head, node, t, false);
        if (s == KRT_OK && arc) s = LSTAppend(t, &before);
        return s == KRT_OK ? LSTAppend(t, &cut) : s;
    });
    if (status == KRT_OK)
        status = buildTrace(&second, [&](Trace* t) {
            int s = LSTAppend(t, &cut);
            if (s == KRT_OK && arc) s = LSTAppend(t, &after);
            RNode* from = have ? ele.endNode : node->next;
            // When the next vertex is the head, the ring has wrapped and no vertices follow the
            // cut; running on from there would copy the whole trace into the second half.
            return s == KRT_OK && from != trace->head ? appendRun(trace, from, trace->head->prev, t, false) : s;
        });
    if (status == KRT_OK) status = appendAsNode(&first, list);
    if (status == KRT_OK) status = appendAsNode(&second, list);
    // appendAsNode nulls the pointer of a trace it has put in the list, so only traces that never
    // got there are still held here.
    LSTDestroy(&first);
    LSTDestroy(&second);
    return status;
}

int TRCFIXExtractPiece(Trace* trace, RNode* node0, const Point3* point0, double param0, RNode* node1,
                       const Point3* point1, double param1, Trace** out)
{
    if (!out) return KRT_ERR_ARG;
    *out = nullptr;
    if (!trace || !trace->head || !node0 || !node1 || !point0 || !point1) return KRT_ERR_ARG;
    // An empty piece counts as success, with *out left null, so callers must check the pointer as
    // well as the status.
    if (node0 == node1 && (ptDist(*point0, *point1) <= kZero || std::fabs(param0 - param1) <= kZero)) return KRT_OK;
    if (node0 != node1)
        return buildTrace(
            out, [&](Trace* t) { return extractAcross(trace, node0, *point0, param0, node1, *point1, param1, t); });
    // On a single element the order of the parameters is free: 0.8 and 0.2 give a middle at 0.5
    // and a piece running from point0 back to point1.
    return buildTrace(out, [&](Trace* t) {
        TracePt a = movedCopy(node0, *point0, TRACEPT_CUT), b = movedCopy(node0, *point1, TRACEPT_CUT);
        int status = LSTAppend(t, &a);
        TraceEle ele{};
        if (status == KRT_OK && elementAt(trace, node0, &ele) && curved(ele))
            status = appendMiddle(ele, (param0 + param1) / 2, t);
        return status == KRT_OK ? LSTAppend(t, &b) : status;
    });
}

int TRCFIXJoinWrapAround(TraceNode** list)
{
    if (!list) return KRT_ERR_ARG;
    TraceNode* first = *list;
    // With fewer than two nodes there is nothing to join, and a lone trace is never appended to
    // itself.
    if (!first || first->next == first || !first->trace || !first->prev->trace) return KRT_OK;
    TraceNode* last = first->prev;
    Point3 start{}, end{}, tangent{};
    TRACEGetPointTangent(0, first->trace, &start, &tangent);
    TRACEGetPointTangent(1, last->trace, &end, &tangent);
    // Z is ignored, so ends at different heights still count as meeting.
    if (ptDistXY(start, end) > kZero) return KRT_OK;
    // `last` was taken before this pop because the pop changes the list's head. Once the points
    // have moved over, only the node's shell is left to free.
    TraceNode* node = nullptr;
    LSTNodePop(list, &node);
    const int status = TRACEAppend(&node->trace, &last->trace);
    free(node);
    return status;
}
