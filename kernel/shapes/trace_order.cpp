// Searching, tagging and ordering of trace lists.

#include "kernel/shapes/trace_order.h"

#include <cfloat>
#include <cstdlib>

#include "kernel/curves/trace_copy.h"
#include "kernel/curves/trace_box.h"
#include "kernel/curves/trace_closest.h"
#include "kernel/curves/trace_join.h"
#include "kernel/curves/trace_list.h"
#include "kernel/curves/trace_measure.h"
#include "kernel/curves/trace_walk.h"
#include "kernel/foundation/box.h"
#include "kernel/foundation/point_math.h"
#include "kernel/foundation/status.h"
#include "kernel/curves/trace_translate.h"

namespace {

// The reference point of the ordering routines, one per thread.
thread_local Point3 referencePoint = {0.0, 0.0, 0.0};

// 0 and the start (which 0) or end (which 1) point of the trace.
int endOf(int which, Trace* trace, Point3* point)
{
    Point3 tangent{};
    return TRACEGetPointTangent(which, trace, point, &tangent);
}

// Squared distance, enough where just the order of two distances matters: an offset of (3, 4, 0)
// gives 25, not 5.
double distance2(const Point3& a, const Point3& b)
{
    const Point3 d = pm::sub(a, b);
    return pm::dot(d, d);
}

// The node of the list whose trace starts nearest `from` (a later one wins only when nearer by more than
// 1e-14); the first failure to read a start is returned.
int nearestStart(TraceNode* first, const Point3& from, TraceNode** out)
{
    double best = DBL_MAX;
    int status = KRT_OK;
    LSTForEachNode(first, [&](TraceNode* node) {
        Point3 start{};
        // Returning here ends one callback, not the walk, so the status test makes the remaining
        // nodes pass without work and keeps the first failure.
        if (status != KRT_OK || (status = endOf(0, node->trace, &start)) != KRT_OK) return;
        const double d = pm::length(pm::sub(start, from));
        // A null *out means no candidate yet, so the caller must clear it beforehand.
        if (!*out || d < best - 1e-14) {
            best = d;
            *out = node;
        }
    });
    return status;
}

} // namespace

int SHAPEFindNearestTraceEnd(const Point3* point, TraceNode* first, TraceNode** out, int* atStart)
{
    if (!first || !point) return KRT_ERR_EMPTY;
    double best = DBL_MAX;
    TraceNode* found = nullptr;
    int startNearer = 0;
    LSTForEachNode(first, [&](TraceNode* node) {
        Point3 start{}, end{};
        // A trace with an unreadable end is skipped rather than failing the search; if that leaves
        // no candidate, the result is KRT_ERR_EMPTY.
        if (endOf(0, node->trace, &start) != KRT_OK || endOf(1, node->trace, &end) != KRT_OK) return;
        const double ds = pm::length(pm::sub(start, *point));
        const double de = pm::length(pm::sub(end, *point));
        const double d = ds < de ? ds : de;
        // On equal distances the earlier node stays.
        if (!found || d < best) {
            best = d;
            found = node;
            startNearer = ds < de ? 1 : 0;
        }
    });
    if (!found) return KRT_ERR_EMPTY;
    *out = found;
    *atStart = startNearer;
    return KRT_OK;
}

int SHAPESetListTag(int tag, TraceNode* first)
{
    TRACEForEachTrace(first, [tag](Trace* trace) {
        if (trace) trace->reserved = tag;
    });
    return KRT_OK;
}

int SHAPEFindLeftmostTrace(TraceNode* first, TraceNode** out, Point3* endPoint)
{
    if (!first) return KRT_ERR_FAIL;
    double best = DBL_MAX;
    TraceNode* found = nullptr;
    LSTForEachNode(first, [&](TraceNode* node) {
        Box box{};
        if (TRACEGetBox(node->trace, &box) != KRT_OK) return;
        // The strict comparison keeps the earlier trace when two boxes share the same minimum x.
        if (box.v[0] < best) {
            best = box.v[0];
            found = node;
        }
    });
    if (!found) return KRT_ERR_FAIL;
    // The end is read into a local first, so a failure leaves both outputs and the shared
    // reference point as they were.
    Point3 end{};
    const int status = endOf(1, found->trace, &end);
    if (status != KRT_OK) return status;
    *out = found;
    *endPoint = end;
    referencePoint = end;
    return KRT_OK;
}

int SHAPEOrderTracesByNearest(int fromLeftmost, TraceNode** list)
{
    if (!list) return KRT_ERR_ARG;
    if (!*list) return KRT_OK;
    TraceNode* start = *list;
    if (fromLeftmost) {
        Point3 unused{};
        // Without a usable leftmost trace the list keeps its order, and the call still reports
        // success.
        if (SHAPEFindLeftmostTrace(*list, &start, &unused) != KRT_OK) return KRT_OK;
    }
    TraceNode* ordered = nullptr;
    TraceNode* node = start;
    int status = KRT_OK;
    while (node) {
        // The node leaves the source list before the search, so it cannot be picked again. Ends
        // are compared with starts and no trace is reversed: with A from 0 to 10, B from 30 to 40
        // and C from 11 to 20, starting at A gives A, C, B.
        LSTNodeUnlink(node, list);
        LSTNodeAppend(node, &ordered);
        Point3 current{};
        if ((status = endOf(1, node->trace, &current)) != KRT_OK) break;
        // Cleared because the search reads null as no candidate, and because the loop ends on null
        // once the source list is empty.
        node = nullptr;
        if (*list && (status = nearestStart(*list, current, &node)) != KRT_OK) break;
    }
    // On a failure the traces not yet ordered follow the ordered ones: none is lost.
    LSTNodeConcat(*list, &ordered);
    *list = ordered;
    return status;
}

int SHAPECompareStartDistance(const void* first, const void* second)
{
    const TraceNode* a = first ? *static_cast<TraceNode* const*>(first) : nullptr;
    const TraceNode* b = second ? *static_cast<TraceNode* const*>(second) : nullptr;
    if (!a || !b) return 0;
    Point3 sa{}, sb{};
    // Unreadable starts compare as equal, as do null entries, since a comparator has no way to
    // report a status.
    if (endOf(0, a->trace, &sa) != KRT_OK || endOf(0, b->trace, &sb) != KRT_OK) return 0;
    const double da = distance2(sa, referencePoint);
    const double db = distance2(sb, referencePoint);
    if (da > db) return 1;
    if (da < db) return -1;
    return 0;
}

int SHAPEStartTraceNearPoint(const Point3* point, Trace* trace)
{
    if (!trace) return KRT_ERR_EMPTY;
    if (!point) return KRT_ERR_ARG;
    TraceLoc loc{};
    loc.trace = trace;
    double distance = 0.0;
    TracePt* firstSlot = nullptr;
    TracePt* secondSlot = nullptr;
    RNode* next = nullptr;
    // The closest-point query fills the location piece by piece; its start node doubles as the
    // sign that an element was found.
    TRACEClosestPoint3D(point, trace, &loc.point, &distance, &loc.param, &firstSlot, &secondSlot, &loc.startNode,
                        &next);
    // A trace without elements has no nearest point to start from.
    if (!loc.startNode) return KRT_OK;
    return TRACEStartAtLocation(&loc, trace);
}

int SHAPENodeListBox(CutGroup* first, Box* box)
{
    if (!first) return KRT_ERR_EMPTY;
    BOXInit(box);
    CutGroup* group = first;
    do {
        // Groups without traces, and those whose box is unset, add nothing; if that is true of the
        // whole ring, the result is 0 with the box as BOXInit left it.
        if (group->traces) {
            Box part{};
            if (TRACEListGetBox(group->traces, &part) == KRT_OK && BOXIsSet(&part)) BOXUnion(box, &part, box);
        }
        group = group->next;
    } while (group != first);
    return KRT_OK;
}

namespace {

// Appends to *out a copy of the node (links renewed) holding a copy of its trace.
int appendCopy(TraceNode* node, TraceNode** out)
{
    TraceNode* copy = static_cast<TraceNode*>(std::malloc(sizeof(TraceNode)));
    if (!copy) return KRT_ERR_NOMEM;
    *copy = *node;
    // The struct copy brought along the source's neighbours, so the links must point back to the
    // copy before it is appended.
    copy->next = copy->prev = copy;
    // Cleared so that the copy does not share the source's trace while its own is being made.
    copy->trace = nullptr;
    const int status = TRCFIXCopyTrace(node->trace, &copy->trace);
    if (status != KRT_OK) {
        std::free(copy);
        return status;
    }
    return LSTNodeAppend(copy, out);
}

} // namespace

int SHAPETranslateCopyNodeLists(const Point3* vector, CutGroup* first, TraceNode** out)
{
    if (!first || !out || !vector) return KRT_OK;
    return LSTForEachNodeWhileOk(first, [vector, out](CutGroup* group) {
        // The source traces are moved in place and stay moved, also when copying fails later. Two
        // calls with (5, 0, 0) therefore give copies 5 and then 10 away from the first position.
        XFMTranslateTraceList(group->traces, vector);
        return LSTForEachNodeWhileOk(group->traces, [out](TraceNode* node) { return appendCopy(node, out); });
    });
}

int SHAPECountNodes(void* first) { return LSTNodeCount(first); }
