// Heights, restarts, list tests and trace groups.

#include "kernel/contours/trace_edits.h"

#include <cfloat>
#include <cstdlib>

#include "kernel/curves/intersections.h"
#include "kernel/curves/trace_closed.h"
#include "kernel/curves/trace_closest.h"
#include "kernel/curves/trace_distance.h"
#include "kernel/curves/trace_join.h"
#include "kernel/curves/trace_measure.h"
#include "kernel/curves/trace_walk.h"
#include "kernel/foundation/ring.h"
#include "kernel/foundation/status.h"

namespace {

constexpr double kZero = 1e-14;

// Inserts the point where p -> q passes through height z; the walk then goes on at q.
int insertCrossing(double z, RNode* p, Trace* trace)
{
    const TracePt* a = TRACEPointOf(p);
    const Point3& b = TRACEPointOf(p->next)->pos;
    // The caller passes only segments whose ends lie strictly on either side of the height, so the
    // divisor is not zero. From z 0 to z 10 with a height of 4, t is 0.4, and x running from 0 to
    // 5 becomes 2.
    const double t = (z - a->pos.z) / (b.z - a->pos.z);
    // Starting from a copy of the segment's first point hands its other data on to the new point.
    TracePt crossing = *a;
    crossing.flags &= ~TRACEPT_ARC_MID; // a copied arc-middle flag would turn the next line into an arc
    crossing.pos = {a->pos.x + t * (b.x - a->pos.x), a->pos.y + t * (b.y - a->pos.y), z};
    return LSTInsertAfter(p, trace, &crossing);
}

} // namespace

void TRCFIXSetHeight(double z, Trace* trace)
{
    TRACEForEachPoint(trace, [z](TracePt* p) { p->pos.z = z; });
}

int TRCFIXSetHeightList(double z, TraceNode* first)
{
    TRACEForEachTrace(first, [z](Trace* t) { TRCFIXSetHeight(z, t); });
    return KRT_OK;
}

int TRCFIXClampToHeight(double z, Trace* trace)
{
    if (!trace || !trace->head) return KRT_OK;
    // The limit sits just under z, so a point already at z counts as neither below it nor in need
    // of a crossing.
    const double h = z - kZero;
    // The walk ends at the last point, so the step from the last point back to the head gets no
    // crossing.
    for (RNode* p = trace->head; p->next != trace->head;) {
        // Taken before the insertion, so the walk goes on from the old neighbour and does not
        // visit the new point.
        RNode* q = p->next;
        const double pz = TRACEPointOf(p)->pos.z, qz = TRACEPointOf(q)->pos.z;
        if ((pz < h && h < qz) || (qz < h && h < pz)) {
            const int status = insertCrossing(z, p, trace);
            if (status != KRT_OK) return status;
        }
        p = q;
    }
    // Must follow the insertions, which need the original heights. With z at 5, heights 0 and 10
    // first become 0, 5, 10 and then 5, 5, 10.
    TRACEForEachPoint(trace, [z, h](TracePt* p) {
        if (p->pos.z < h) p->pos.z = z;
    });
    return KRT_OK;
}

int TRCFIXClampListToHeight(double z, TraceNode* first)
{
    TraceNode* node = first;
    if (node) do {
            // A failure ends the walk at once; traces handled before it keep their changes.
            const int status = TRCFIXClampToHeight(z, node->trace);
            if (status != KRT_OK) return status;
            node = node->next;
        } while (node != first);
    return KRT_OK;
}

int TRCFIXAlignStartPoint(Trace* reference, Trace* trace)
{
    if (!reference || !trace) return KRT_ERR_EMPTY;
    // Only a closed trace can start elsewhere without changing its shape; an open one is left as
    // it is and counts as success.
    if (!TRCQIsClosed3D(trace)) return KRT_OK;
    Point3 start{}, tangent{};
    TRACEGetPointTangent(0, reference, &start, &tangent);
    TraceLoc loc{};
    loc.trace = trace;
    double dist = 0.0;
    TracePt *slot0 = nullptr, *slot1 = nullptr;
    RNode* after = nullptr;
    TRACEClosestPoint3D(&start, trace, &loc.point, &dist, &loc.param, &slot0, &slot1, &loc.startNode, &after);
    // Without a start node there is no place to restart from, so the trace stays unchanged.
    if (!loc.startNode) return KRT_OK;
    return TRACEStartAtLocation(&loc, trace);
}

int TRCFIXStartNearTrace(Trace* a, Point3* nearestOnA, Trace* b)
{
    if (!a || !b) return KRT_ERR_EMPTY;
    // The largest double marks that no distance was found; if it is still there after the search,
    // b is left alone.
    double dist = DBL_MAX, paramA = 0.0;
    Point3 onA{};
    TracePt* endsA[2] = {nullptr, nullptr};
    TracePt* endsB[2] = {nullptr, nullptr};
    RNode* nodesA[2] = {nullptr, nullptr};
    RNode* nodesB[2] = {nullptr, nullptr};
    TraceLoc loc{};
    loc.trace = b;
    TRACEMinDistance(a, b, &dist, &paramA, &onA, endsA, nodesA, &loc.param, &loc.point, endsB, nodesB);
    if (dist == DBL_MAX) return KRT_OK;
    // The element's own parameter of the nearest point: no chord ratio, which fails on vertical lines and on arcs.
    Point3 start{}, tangent{};
    TRACEGetPointTangent(0, b, &start, &tangent);
    // The nearest point may lie at another height, so it takes the z of b's present start before b
    // is restarted there.
    loc.point.z = start.z;
    loc.startNode = nodesB[0];
    const int status = TRACEStartAtLocation(&loc, b);
    // The caller's point is written only after a successful restart, and may be null when it is
    // not wanted.
    if (status == KRT_OK && nearestOnA) *nearestOnA = onA;
    return status;
}

int TRCQSamePositions(Trace* a, Trace* b)
{
    // A missing trace and one without a head both count as 0 points, so two such traces compare as
    // equal.
    const int n = a && a->head ? LSTCount(a) : 0;
    if (n != (b && b->head ? LSTCount(b) : 0)) return 0;
    RNode *p = n ? a->head : nullptr, *q = n ? b->head : nullptr;
    // Points are paired from each head onwards, so the same closed outline started at another
    // point does not match.
    for (int i = 0; i < n; ++i, p = p->next, q = q->next) {
        const Point3 &u = TRACEPointOf(p)->pos, &v = TRACEPointOf(q)->pos;
        if (u.x != v.x || u.y != v.y || u.z != v.z) return 0;
    }
    return 1;
}

int TRCQTraceInList(Trace* trace, TraceNode* first)
{
    TraceNode* node = first;
    if (node) do {
            if (TRCQSamePositions(trace, node->trace)) return 1;
            node = node->next;
        } while (node != first);
    return 0;
}

int TRCQCrossesAny(Trace* trace, TraceNode* first)
{
    TraceNode* node = first;
    if (node) do {
            int flag = 0;
            // The flag is cleared for each trace and the call's status is not used; the first
            // crossing found ends the search.
            TRCQTracesCross(kZero, trace, node->trace, &flag);
            if (flag) return 1;
            node = node->next;
        } while (node != first);
    return 0;
}

int TRCFIXAddToLastGroup(TraceNode** item, CutGroup** groups)
{
    if (!item || !groups) return KRT_ERR_ARG;
    if (!*groups) {
        CutGroup* group = static_cast<CutGroup*>(calloc(1, sizeof(CutGroup)));
        if (!group) return KRT_ERR_NOMEM;
        // A ring of one links to itself. This lets the append below reach the last group as the
        // first one's prev, whether there is one group or several.
        group->next = group->prev = group;
        *groups = group;
    }
    // The node now belongs to the group's list, which is why the caller's pointer is cleared
    // afterwards.
    LSTNodeAppend(*item, &(*groups)->prev->traces);
    *item = nullptr;
    return KRT_OK;
}
