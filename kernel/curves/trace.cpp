// The element iterators: the kernel's hottest loop. They read only the links
// and flags of at most four nodes per step and keep no state besides the
// caller's cursor and element.

#include "kernel/curves/trace.h"

#include <cstring>

#include "kernel/curves/trace_element.h"
#include "kernel/foundation/status.h"

namespace {

bool isMid(RNode* node) { return (TRACEPointOf(node)->flags & TRACEPT_ARC_MID) != 0; }

// A null c or d leaves its slot untouched, so pts[2] and pts[3] can still point to an earlier
// element's points.
void setPoints(TraceEle* ele, RNode* a, RNode* b, RNode* c, RNode* d)
{
    ele->pts[0] = TRACEPointOf(a);
    ele->pts[1] = TRACEPointOf(b);
    if (c) ele->pts[2] = TRACEPointOf(c);
    if (d) ele->pts[3] = TRACEPointOf(d);
}

} // namespace

int TRACENextElement(Trace* trace, RNode** cursor, TraceEle* ele)
{
    if (!trace || !trace->head) return 0;
    RNode* first = trace->head;
    // The ring links run on from the last node to the head, so every step compares against this
    // node to keep an element from wrapping.
    RNode* last = first->prev;
    RNode* start;
    if (!*cursor) {
        start = first;
        ele->index = 0;
    } else {
        if (*cursor == last) return 0;
        start = *cursor;
        // The number lives in the caller's record, so the same ele must be passed on each step. It
        // advances even when a cut-off arc then ends the walk.
        ele->index += 1;
    }
    // With M for a middle point, nodes B M B B give an arc over nodes 0 to 2 (index 0), then a
    // line from node 2 to node 3 (index 1). The cursor is then the last node and the third call
    // returns 0.
    RNode* end;
    RNode* q1 = start->next;
    if (!isMid(q1)) {
        // Only a one-node ring links a node to itself. The cursor then rests on the last node, so
        // the point is handed out once.
        ele->kind = (q1 == start) ? TELE_POINT : TELE_LINE;
        setPoints(ele, start, q1, nullptr, nullptr);
        end = q1;
    } else {
        // An arc cut off at the end of the trace is no element.
        if (q1 == last) return 0;
        RNode* q2 = q1->next;
        if (!isMid(q2)) {
            ele->kind = TELE_ARC;
            setPoints(ele, start, q1, q2, nullptr);
            end = q2;
        } else {
            if (q2 == last) return 0;
            RNode* q3 = q2->next;
            ele->kind = TELE_CIRCLE;
            setPoints(ele, start, q1, q2, q3);
            end = q3;
        }
    }
    *cursor = end;
    ele->startNode = start;
    ele->endNode = end;
    return 1;
}

int TRACEPrevElement(Trace* trace, RNode** cursor, TraceEle* ele)
{
    if (!trace || !trace->head) return 0;
    RNode* first = trace->head;
    RNode* end;
    if (!*cursor) {
        end = first->prev;
        // Counting walks the whole trace forward, so the first backward step costs a full pass;
        // later steps just subtract 1.
        ele->index = TRACECountElements(trace) - 1;
    } else {
        if (*cursor == first) return 0;
        end = *cursor;
        ele->index -= 1;
    }
    RNode* begin;
    RNode* p1 = end->prev;
    if (!isMid(p1)) {
        ele->kind = (p1 == end) ? TELE_POINT : TELE_LINE;
        setPoints(ele, p1, end, nullptr, nullptr);
        begin = p1;
    } else {
        // A middle point at the head has no start point before it; stepping further back would
        // wrap to the tail.
        if (p1 == first) return 0;
        RNode* p2 = p1->prev;
        if (!isMid(p2)) {
            ele->kind = TELE_ARC;
            setPoints(ele, p2, p1, end, nullptr);
            begin = p2;
        } else {
            if (p2 == first) return 0;
            RNode* p3 = p2->prev;
            ele->kind = TELE_CIRCLE;
            setPoints(ele, p3, p2, p1, end);
            begin = p3;
        }
    }
    ele->endNode = end;
    ele->startNode = begin;
    *cursor = begin;
    return 1;
}

int TRACECountElements(Trace* trace)
{
    TraceEle ele{};
    RNode* cursor = nullptr;
    int count = 0;
    while (TRACENextElement(trace, &cursor, &ele)) ++count;
    return count;
}

// Gets no trace and so cannot see where the ring ends: a boundary node passed in must not be the
// last one, or the element would wrap to the head. It leaves index, endNode and pts[3] as they
// were; the end node comes back through the cursor alone.
void TRACEElementAtNode(RNode** cursor, TraceEle* ele)
{
    RNode* c = *cursor;
    RNode* n = c->next;
    // The neighbours' flags tell which middle point c is. In a circle over nodes 0 to 3, node 2
    // has a middle point before it and node 1 has one after it; both give start 0 and cursor 3.
    if (isMid(c)) {
        RNode* p = c->prev;
        if (isMid(p)) {
            // c is the second middle point of a circle.
            ele->kind = TELE_CIRCLE;
            setPoints(ele, p->prev, p, c, nullptr);
            ele->startNode = p->prev;
            *cursor = n;
        } else if (isMid(n)) {
            // c is the first middle point of a circle.
            ele->kind = TELE_CIRCLE;
            setPoints(ele, p, c, n, nullptr);
            ele->startNode = p;
            *cursor = n->next;
        } else {
            ele->kind = TELE_ARC;
            setPoints(ele, p, c, n, nullptr);
            ele->startNode = p;
            *cursor = n;
        }
        return;
    }
    // A boundary node shared by two elements counts as the start of the later one.
    ele->startNode = c;
    if (isMid(n)) {
        RNode* q2 = n->next;
        if (isMid(q2)) {
            ele->kind = TELE_CIRCLE;
            setPoints(ele, c, n, q2, nullptr);
            *cursor = q2->next;
        } else {
            ele->kind = TELE_ARC;
            setPoints(ele, c, n, q2, nullptr);
            *cursor = q2;
        }
    } else {
        ele->kind = TELE_LINE;
        setPoints(ele, c, n, nullptr, nullptr);
        *cursor = n;
    }
}

int TRACEElementsEqual(const TraceEle* a, const TraceEle* b)
{
    // Compares node identity, not coordinates, so the same shape in a copied trace is not equal.
    // The index is ignored.
    return a->kind == b->kind && a->startNode == b->startNode && a->endNode == b->endNode;
}

namespace {

// Steps `step` from the cursor until an element at least tol long comes.
int findValid(int (*step)(Trace*, RNode**, TraceEle*), double tol, Trace* trace, RNode** cursor, TraceEle* ele)
{
    while (step(trace, cursor, ele)) {
        // Reset for each element, so one whose measuring leaves length unwritten counts as zero
        // and passes only when tol is not positive.
        double length = 0.0;
        TRACEElementLength(ele, &length);
        if (length >= tol) return KRT_OK;
    }
    return KRT_ERR_ARG;
}

} // namespace

int TRACENextValidElement(double tol, Trace* trace, RNode** cursor, TraceEle* ele)
{
    // Clearing the record also restarts index: after a non-null cursor the next element gets 1,
    // wherever it lies in the trace.
    std::memset(ele, 0, sizeof *ele);
    return findValid(TRACENextElement, tol, trace, cursor, ele);
}

int TRACEFirstValidElement(double tol, Trace* trace, TraceEle* ele)
{
    RNode* cursor = nullptr;
    return TRACENextValidElement(tol, trace, &cursor, ele);
}

int TRACELastValidElement(double tol, Trace* trace, TraceEle* ele)
{
    std::memset(ele, 0, sizeof *ele);
    RNode* cursor = nullptr;
    return findValid(TRACEPrevElement, tol, trace, &cursor, ele);
}

int TRACENextValidElementIs(double tol, Trace* trace, const TraceEle* ele, const TraceEle* other)
{
    TraceEle next{};
    // The search runs on a local cursor and record, leaving ele unchanged. A null endNode would
    // start it at the first element.
    RNode* cursor = ele->endNode;
    if (findValid(TRACENextElement, tol, trace, &cursor, &next) != KRT_OK) return 0;
    return TRACEElementsEqual(&next, other);
}
