// Stroking of arcs and circles in traces and trace lists.

#include "kernel/shapes/arc_stroking.h"

#include <cstdlib>

#include "kernel/curves/arc.h"
#include "kernel/curves/arc_stroke.h"
#include "kernel/curves/trace_convert.h"
#include "kernel/curves/trace_element.h"
#include "kernel/curves/trace_list.h"
#include "kernel/foundation/array.h"
#include "kernel/foundation/csys.h"
#include "kernel/foundation/point_math.h"
#include "kernel/foundation/status.h"

namespace {

// Stroked copy of the trace; the partial copy of a failed stroke is destroyed.
int strokedCopy(double tol, Trace* trace, Trace** out)
{
    // The result goes into a local first, so *out is written only on success and a caller's
    // pointer keeps its old value when the stroke fails.
    Trace* stroked = nullptr;
    int status = TRACEStroke(tol, trace, &stroked);
    if (status != KRT_OK) {
        if (stroked) LSTDestroy(&stroked);
        return status;
    }
    *out = stroked;
    return KRT_OK;
}

// Moves `count` nodes from the head of the list to its tail, unchanged.
void rotateNodes(TraceNode** list, int count)
{
    // Each pass pops the head and appends it at the tail, so the ring turns by `count` places and
    // no node is created or freed.
    for (int i = 0; i < count; ++i) {
        TraceNode* node = nullptr;
        if (LSTNodePop(list, &node) != KRT_OK) return;
        LSTNodeAppend(node, list);
    }
}

} // namespace

int SHAPEStrokeTraceList(double tol, TraceNode** list)
{
    if (!list) return KRT_ERR_ARG;
    // The count is fixed before the loop because the list is cycled through itself: every node is
    // popped from the head and appended at the tail, so after `count` passes the original order is
    // back.
    const int count = LSTNodeCount(*list);
    for (int i = 0; i < count; ++i) {
        TraceNode* node = nullptr;
        int status = LSTNodePop(list, &node);
        if (status != KRT_OK) return status;
        if (TRACEHasArcs(node->trace)) {
            Trace* stroked = nullptr;
            status = strokedCopy(tol, node->trace, &stroked);
            if (status != KRT_OK) {
                // The trace stays the list's, and the list its order.
                LSTNodeAppend(node, list);
                // With A, B, C, D and a failure on B (i = 1), the list reads C, D, A, B after the
                // append; moving 4 - 1 - 1 = 2 nodes restores A, B, C, D.
                rotateNodes(list, count - i - 1);
                return status;
            }
            // The old trace goes only once its replacement exists. The node itself survives, but
            // pointers to its former trace or that trace's points do not.
            LSTDestroy(&node->trace);
            node->trace = stroked;
        }
        LSTNodeAppend(node, list);
    }
    return KRT_OK;
}

int SHAPECopyStrokedTraceList(double tol, TraceNode* first, TraceNode** out)
{
    if (!out) return KRT_ERR_ARG;
    *out = nullptr;
    if (!first) return KRT_OK;
    TraceNode* source = first;
    do {
        TraceNode* node = static_cast<TraceNode*>(std::malloc(sizeof(TraceNode)));
        if (!node) {
            TRACEListFree(out);
            return KRT_ERR_NOMEM;
        }
        *node = *source;
        // The struct copy brought over the source's links and trace pointer. The links must close
        // on the new node before it is appended, and the trace must be cleared, or freeing the new
        // list after a failure would destroy the caller's trace.
        node->next = node->prev = node;
        node->trace = nullptr;
        int status = strokedCopy(tol, source->trace, &node->trace);
        // Appended before the status is checked, so that the one TRACEListFree below also releases
        // this node.
        LSTNodeAppend(node, out);
        if (status != KRT_OK) {
            TRACEListFree(out);
            return status;
        }
        source = source->next;
    } while (source != first);
    return KRT_OK;
}

namespace {

// The arc or circle through the element's defining points, with the world centre.
int elementCircle(const TraceEle& ele, Arc* arc, Point3* centre)
{
    Csys frame{};
    const Point3* p[3] = {&ele.pts[0]->pos, &ele.pts[1]->pos, &ele.pts[2]->pos};
    int status = ele.kind == TELE_ARC ? ARCFrom3Points3D(p[0], p[1], p[2], arc, &frame)
                                      : ARCCircleFrom3Points3D(p[0], p[1], p[2], arc, &frame);
    // The builder gives the centre in frame coordinates; the normals in strokeElement are taken
    // from world points, so it is converted here.
    if (status == KRT_OK) pttoabs(&frame, &arc->centre, centre);
    return status;
}

// Replaces the middle point(s) of one arc or circle element by its stroke.
int strokeElement(double tol, Trace* trace, const TraceEle& ele, ElemArray* pts)
{
    // One array serves all elements of the trace, so the points of the previous element must go
    // first.
    ARRClear(pts);
    Arc arc{};
    Point3 centre{};
    int status = elementCircle(ele, &arc, &centre);
    if (status != KRT_OK) return status;
    const Point3 p0 = ele.pts[0]->pos, p1 = ele.pts[1]->pos, p2 = ele.pts[2]->pos;
    status =
        ele.kind == TELE_ARC ? ARCTessellate(tol, &p0, &p1, &p2, pts) : ARCTessellateCircle(tol, &p0, &p1, &p2, pts);
    // Every failure up to here returns before the ring is touched, which leaves the element as it
    // was.
    if (status != KRT_OK) return status;

    // The middle nodes go back to the ring's spares; the end nodes stay.
    RNode* start = ele.startNode;
    const TracePt startPt = *TRACEPointOf(start);
    while (start->next != ele.endNode) LSTRemove(start->next, trace);

    const Point3* q = static_cast<const Point3*>(pts->data);
    // The first and last stroke points stand for the end nodes still in the ring, so both are
    // skipped. Inserting backwards after the same node gives travel order: with 5 points, q[3],
    // q[2], q[1] go in and the ring reads start, q[1], q[2], q[3], end. With 2 points nothing is
    // inserted and a straight segment remains.
    for (int i = pts->count - 2; i >= 1; --i) {
        // Fields other than position and normal are inherited from the element's start point.
        TracePt pt = startPt;
        pt.pos = q[i];
        Point3 dir = pm::sub(q[i], centre);
        const double length = pm::length(dir);
        // The normal is the unit vector from the centre out to the point; a length near zero is
        // left unscaled to avoid the division.
        pt.normal = length > 1e-14 ? pm::scale(dir, 1.0 / length) : dir;
        if ((status = LSTInsertAfter(start, trace, &pt)) != KRT_OK) return status;
    }
    return KRT_OK;
}

} // namespace

int SHAPEStrokeArcsInPlace(double tol, Trace* trace)
{
    if (!trace) return KRT_ERR_EMPTY;
    ElemArray* pts = nullptr;
    int status = ARRCreate(sizeof(Point3), 25, 25, &pts);
    if (status != KRT_OK) return status;
    RNode* cursor = nullptr;
    TraceEle ele{};
    // The ring is edited during the walk; strokeElement takes out only nodes strictly between the
    // element's start and end nodes. A failure stops the walk with earlier elements already
    // stroked.
    while (status == KRT_OK && TRACENextElement(trace, &cursor, &ele)) {
        if (ele.kind == TELE_ARC || ele.kind == TELE_CIRCLE) status = strokeElement(tol, trace, ele, pts);
    }
    ARRFree(pts);
    return status;
}
