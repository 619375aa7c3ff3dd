/*
 * Cuts a trace into triangles by repeatedly removing an ear, and records each triangle as three
 * integer tags carried by the points. The top routine works on a copy: it finds the turning sense,
 * reverses a clockwise copy, numbers the points and only then starts clipping, since the clipper
 * consumes the trace it is given. Each clipping pass walks from the head, filters points by their
 * turn, runs the costlier ear test on the rest and ends at the first cut. The ear test closes the
 * trace for a moment and opens it again, so between steps the trace is kept open.
 */
#include "kernel/contours/trace_ear_clip.h"

#include <cmath>

#include "kernel/contours/point_in_trace.h"
#include "kernel/curves/contour_utils.h"
#include "kernel/curves/seg_intersect.h"
#include "kernel/curves/trace_closed.h"
#include "kernel/curves/trace_copy.h"
#include "kernel/curves/trace_walk.h"
#include "kernel/foundation/point_math.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/tolerance.h"

namespace {

constexpr double kTol = 1e-14;

const Point3& posOf(const RNode* node) { return TRACEPointOf(node)->pos; }

// 1 when the diagonal from a0 to a1 crosses the segment b0-b1 at one point strictly inside the diagonal; a touch at
// either end of the diagonal, a parallel or overlapping pair and a miss are passed over.
bool diagonalCrosses(const Point3& a0, const Point3& a1, const Point3& b0, const Point3& b1)
{
    Point3 p{}, p2{};
    double tA = 0, tB = 0, tA2 = 0, tB2 = 0;
    int kind = ISECT_NONE;
    ISECTSegmentSegment(&a0, &a1, &b0, &b1, &p, &tA, &tB, &p2, &tA2, &tB2, &kind);
    // Only the diagonal's parameter is checked, so a reported crossing at an end of b0-b1 still
    // blocks the diagonal.
    return kind == ISECT_CROSS && !TOLEqual(tA, 0.0) && !TOLEqual(tA, 1.0);
}

int appendTriangle(ElemArray* indices, int a, int b, int c)
{
    int status = ARRAppend(&a, indices);
    if (status == KRT_OK) status = ARRAppend(&b, indices);
    if (status == KRT_OK) status = ARRAppend(&c, indices);
    return status;
}

} // namespace

int TRIClassifyTracePoint(const Point3* prev, const Point3* cur, const Point3* next)
{
    const Point3 forward = pm::sub(*next, *cur);
    const Point3 backward = pm::sub(*prev, *cur);
    if (pm::length(forward) < kTol || pm::length(backward) < kTol) return TRI_TRACE_DEGENERATE;
    // Both vectors start at cur, so a left turn gives a positive value. For (0,0), (1,0), (1,1),
    // forward is (0,1), backward is (-1,0) and cz is 1, hence convex.
    const double cz = forward.x * backward.y - forward.y * backward.x;
    if (TOLEqual(cz, 0.0)) return TRI_TRACE_COLLINEAR;
    return cz < 0 ? TRI_TRACE_REFLEX : TRI_TRACE_CONVEX;
}

int TRIIsTraceEar(Trace* trace, RNode* node, int* isEar)
{
    *isEar = 0;
    RNode* prev = node->prev;
    RNode* next = node->next;
    const Point3& a = posOf(prev);
    const Point3& b = posOf(next);
    // Neighbours that coincide in XY leave no diagonal to test, so the point is not an ear.
    if (ptDistXY(a, b) < kTol) return KRT_OK;

    // Every segment of the open trace, the closing one from the last point to the first included: a diagonal that
    // crosses it would make a triangle outside the trace.
    const bool crossed = LSTFindNode(trace->head, [&](RNode* end) {
                             RNode* start = end->prev;
                             // Together the two tests pass over the segments that touch prev, node
                             // or next; these meet the diagonal's ends or belong to the triangle
                             // itself. In a triangle that is every segment.
                             if (end == node || end == prev || end == next) return false;
                             if (start == node || start == prev || start == next) return false;
                             return diagonalCrosses(a, b, posOf(start), posOf(end));
                         }) != nullptr;
    if (crossed) return KRT_OK;

    const Point3 mid = ptMid(a, b);
    int inside = 0;
    // The inside test gets a closed trace, so a closing point is added for it. The drop below runs
    // even after a failure, to leave the trace open again, and its status counts only when nothing
    // failed earlier.
    int status = TRCFIXCloseByPoint(trace);
    if (status == KRT_OK) status = TRCQPointInTrace(&mid, trace, &inside);
    const int dropStatus = G3DDropClosingPoint(trace);
    if (status == KRT_OK) status = dropStatus;
    if (status == KRT_OK) *isEar = inside != 0;
    return status;
}

int TRIClipTraceEar(Trace* trace, RNode* node, ElemArray* indices, int* cut)
{
    *cut = 0;
    int isEar = 0;
    int status = TRIIsTraceEar(trace, node, &isEar);
    if (status != KRT_OK || !isEar) return status;
    // In a counter-clockwise square tagged 0 to 3, cutting point 0 appends 0, 1, 3. The append
    // comes before the removal because the tags are read through the node's links, and a failed
    // append must leave the point in the trace.
    status = appendTriangle(indices, TRITracePointTag(TRACEPointOf(node)), TRITracePointTag(TRACEPointOf(node->next)),
                            TRITracePointTag(TRACEPointOf(node->prev)));
    if (status != KRT_OK) return status;
    LSTRemove(node, trace);
    *cut = 1;
    return KRT_OK;
}

int TRIClipTraceEars(Trace* trace, ElemArray* indices)
{
    if (!trace || !indices) return KRT_ERR_ARG;
    int status = KRT_OK;
    while (status == KRT_OK && LSTCount(trace) > 2) {
        // A closing point repeats the first one and would add a segment of no length. Dropping it
        // can bring the count down to two, hence the second check.
        status = G3DDropClosingPoint(trace);
        if (status != KRT_OK || LSTCount(trace) <= 2) break;
        int cut = 0;
        LSTFindNode(trace->head, [&](RNode* node) {
            const int cls = TRIClassifyTracePoint(&posOf(node->prev), &posOf(node), &posOf(node->next));
            // Collinear points may be cut too, as flat triangles; otherwise points along a
            // straight edge could stay behind and block the end of the clipping.
            if (cls != TRI_TRACE_CONVEX && cls != TRI_TRACE_COLLINEAR) return false;
            status = TRIClipTraceEar(trace, node, indices, &cut);
            // The walk has to stop after a cut, since the node it stands on has just left the
            // ring.
            return status != KRT_OK || cut != 0;
        });
        // A pass that cuts nothing would find nothing the next time either.
        if (!cut) break;
    }
    return status;
}

int TRITriangulateTrace(Trace* trace, ElemArray** indices)
{
    if (!trace || !indices) return KRT_ERR_ARG;
    if (LSTCount(trace) <= 2) return KRT_OK;
    Trace* copy = nullptr;
    int status = TRCFIXCopyTrace(trace, &copy);
    if (status != KRT_OK) return status;
    // Counted before the closing point is added, so a larger count further down shows that one was
    // added.
    const int n = LSTCount(copy);
    if (n > 2) {
        ElemArray* made = nullptr;
        // A full triangulation of n points has n - 2 triangles, so five points need 9 indices.
        status = ARRCreate(sizeof(int), 3 * (n - 2), 3, &made);
        if (status == KRT_OK) *indices = made;
        // The turn sums the trace's own segments; an open trace would leave out its closing one.
        int sense = 0;
        if (status == KRT_OK) status = TRCFIXCloseByPoint(copy);
        if (status == KRT_OK) status = G3DTraceTurn(copy, &sense);
        // Runs whatever the status is; the added point is the last node and must not receive a tag
        // of its own.
        if (LSTCount(copy) > n) LSTRemove(copy->head->prev, copy);
        // The clipper takes left turns as candidates, so a clockwise copy has to be reversed
        // first. Tags are given after this, in the turned order.
        if (status == KRT_OK && sense == -1) status = LSTReverse(copy);
        if (status == KRT_OK) {
            int tag = 0;
            TRACEForEachPoint(copy, [&tag](TracePt* pt) { TRISetTracePointTag(pt, tag++); });
            status = TRIClipTraceEars(copy, made);
        }
    }
    LSTDestroy(&copy);
    return status;
}
