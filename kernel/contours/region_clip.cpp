// Clipping a trace to a region.

#include "kernel/contours/region_clip.h"

#include "kernel/curves/intersections.h"
#include "kernel/curves/trace_copy.h"
#include "kernel/contours/trace_split.h"
#include "kernel/curves/trace_list.h"
#include "kernel/curves/trace_measure.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/tolerance.h"

namespace {

// Straight traces shorter than this are never cut; ends within it are at one height.
constexpr double kShort = 1e-6;
// Points closer than this are one point.
constexpr double kDistinct = 1e-14;

Intersection* intersectionAt(ElemArray* found, int i)
{
    return reinterpret_cast<Intersection*>(static_cast<char*>(found->data) + static_cast<long>(i) * found->elemSize);
}

// Decides whether the trace lies in one horizontal plane for the heights of its crossings; clears the crossings of a tiny straight trace.
int flatness(Trace* trace, ElemArray* found, bool* flat)
{
    int planar = 0;
    Point3 normal;
    int status = TRACEGetPlaneNormal(1e-14, trace, &planar, &normal);
    *flat = planar != 0;
    // Points on one line come back as collinear (two points) or degenerate (more).
    if (status == KRT_ERR_COLLINEAR || status == KRT_ERR_DEGENERATE) {
        double length = 0.0;
        TRACEGetLength(trace, &length);
        if (length < kShort) return ARRClear(found);
        Point3 start, end, tangent;
        TRACEGetPointTangent(0, trace, &start, &tangent);
        TRACEGetPointTangent(1, trace, &end, &tangent);
        *flat = TOLEqualWithin(start.z, end.z, kShort);
        return KRT_OK;
    }
    return status;
}

// Gives both places of every crossing the height of the clipped trace there.
void setHeights(Trace* trace, ElemArray* found, bool flat)
{
    Point3 start, tangent;
    TRACEGetPointTangent(0, trace, &start, &tangent);
    for (int i = 0; i < found->count; ++i) {
        Intersection* x = intersectionAt(found, i);
        double z = start.z;
        if (!flat) {
            const RNode* node = x->first.startNode;
            const double z0 = TRACEPointOf(const_cast<RNode*>(node))->pos.z;
            const double z1 = TRACEPointOf(node->next)->pos.z;
            z = z0 + x->first.param * (z1 - z0);
        }
        x->first.point.z = z;
        x->second.point.z = z;
    }
}

// Whether the trace's middle point lies in the loop and outside its islands, or on one of their boundaries.
int middleInRegion(Trace* trace, Loop* loop, bool* keep)
{
    Point3 mid;
    int status = TRACEMidPoint(trace, &mid);
    if (status != KRT_OK) return status;
    int inside = 0;
    status = RGNPointInLoop(&mid, loop, loop->innerloops, &inside);
    *keep = inside != 0;
    return status;
}

// A cut at or next to a vertex can leave a piece that has no extent; such a
// piece is no path and is never handed out.
bool hasTwoDistinctPoints(Trace* trace)
{
    if (!trace || !trace->head) return false;
    const Point3& first = TRACEPointOf(trace->head)->pos;
    for (RNode* node = trace->head->next; node != trace->head; node = node->next) {
        const Point3& p = TRACEPointOf(node)->pos;
        const double dx = p.x - first.x, dy = p.y - first.y, dz = p.z - first.z;
        if (dx * dx + dy * dy + dz * dz > kDistinct * kDistinct) return true;
    }
    return false;
}

// Appends a deep copy of the one node (not of the ring it may belong to).
int appendCopy(TraceNode* item, TraceNode** out)
{
    TraceNode alone = *item;
    alone.next = alone.prev = &alone;
    TraceNode* copy = nullptr;
    int status = TRCFIXCopyTraceList(&alone, &copy);
    if (status != KRT_OK) return status;
    return LSTNodeConcat(copy, out);
}

// Moves the pieces in the middle of the region to *out and frees the others; on a failure the untested pieces are freed too.
int keepInsidePieces(TraceNode** pieces, Loop* loop, TraceNode** out)
{
    TraceNode* piece = nullptr;
    while (LSTNodePop(pieces, &piece) == KRT_OK) {
        bool keep = false;
        int status = KRT_OK;
        if (hasTwoDistinctPoints(piece->trace)) status = middleInRegion(piece->trace, loop, &keep);
        if (status != KRT_OK || !keep) TRACEListFree(&piece);
        if (status != KRT_OK) {
            TRACEListFree(pieces);
            return status;
        }
        if (keep) LSTNodeAppend(piece, out);
    }
    return KRT_OK;
}

} // namespace

int RGNIntersectTraceWithLoop(TraceNode* item, Loop* loop, Loop* islands, ElemArray* found)
{
    if (!item || !loop || !found) return KRT_ERR_ARG;
    ARRClear(found);
    int status = TRCQIntersectTraces(item->trace, loop->trace, found);
    if (status != KRT_OK || !islands) return status;
    Loop* island = islands;
    do {
        status = TRCQIntersectTraces(item->trace, island->trace, found);
        if (status != KRT_OK) return status;
        island = island->next;
    } while (island != islands);
    return KRT_OK;
}

int RGNClipTrace(TraceNode* item, Loop* loop, Loop* /*islands*/, ElemArray* found, TraceNode** out)
{
    if (!item || !loop || !found || !out) return KRT_ERR_ARG;
    Trace* trace = item->trace;
    int status = RGNIntersectTraceWithLoop(item, loop, loop->innerloops, found);
    if (status != KRT_OK) return status;
    if (found->count > 0) {
        bool flat = false;
        status = flatness(trace, found, &flat);
        if (status != KRT_OK) return status;
        setHeights(trace, found, flat);
    }
    if (found->count == 0) {
        // A trace without points still fails its middle-point test below.
        if (trace && trace->head && !hasTwoDistinctPoints(trace)) return KRT_OK;
        bool keep = false;
        status = middleInRegion(trace, loop, &keep);
        if (status != KRT_OK || !keep) return status;
        return appendCopy(item, out);
    }
    TraceNode* pieces = nullptr;
    status = TRCFIXSplitAtSelfIntersections(found, trace, &pieces);
    if (status != KRT_OK) {
        TRACEListFree(&pieces);
        return status;
    }
    return keepInsidePieces(&pieces, loop, out);
}
