// Cut group operations.

#include "kernel/curves/trace_groups.h"

#include <cstdlib>

#include "kernel/curves/trace_clean.h"
#include "kernel/curves/trace_list.h"
#include "kernel/curves/trace_measure.h"
#include "kernel/foundation/point_math.h"
#include "kernel/foundation/status.h"

namespace {

// Groups meet, and moved traces count as pieces, from this length on.
constexpr double kMeet = 1e-6;

// The first node of the group, walking from its first node (forward) or its last (backward), that holds a trace.
TraceNode* firstWithTrace(CutGroup* group, bool backward)
{
    if (!group || !group->traces) return nullptr;
    TraceNode* start = backward ? group->traces->prev : group->traces;
    TraceNode* node = start;
    do {
        if (node->trace) return node;
        node = backward ? node->prev : node->next;
    } while (node != start);
    return nullptr;
}

// Frees one node with whatever trace it holds.
void freeTraceNode(TraceNode* node)
{
    node->next = node->prev = node;
    TRACEListFree(&node);
}

// Merges the group's traces into its first trace; on a failure the popped nodes go back in front, in order.
int mergeGroup(CutGroup* group)
{
    TraceNode* head = nullptr;
    if (LSTNodePop(&group->traces, &head) != KRT_OK) return KRT_OK;
    TraceNode* next = nullptr;
    while (LSTNodePop(&group->traces, &next) == KRT_OK) {
        int status = KRT_OK;
        if (!head->trace) {
            head->trace = next->trace;
            next->trace = nullptr;
        } else if (next->trace) {
            status = TRACEAppend(&next->trace, &head->trace);
        }
        if (status != KRT_OK) {
            LSTNodePrepend(next, &group->traces);
            LSTNodePrepend(head, &group->traces);
            return status;
        }
        freeTraceNode(next);
    }
    LSTNodeAppend(head, &group->traces);
    return KRT_OK;
}

// True when the trace's length can be measured and is at least kMeet.
bool isPiece(Trace* trace)
{
    double length = 0.0;
    return trace && TRACEGetLength(trace, &length) == KRT_OK && length >= kMeet;
}

// Moves the group's trace nodes, in order, to the end of the kept group's list; empty and tiny traces are freed.
void handOver(CutGroup* group, CutGroup* kept)
{
    TraceNode* node = nullptr;
    while (LSTNodePop(&group->traces, &node) == KRT_OK) {
        if (isPiece(node->trace))
            LSTNodeAppend(node, &kept->traces);
        else
            freeTraceNode(node);
    }
}

} // namespace

int TRACEGroupFree(CutGroup** group)
{
    if (!group || !*group) return KRT_OK;
    TRACEListFree(&(*group)->traces);
    free(*group);
    *group = nullptr;
    return KRT_OK;
}

int TRACEListFreeGroups(CutGroup** list)
{
    if (!list) return KRT_OK;
    CutGroup* group = nullptr;
    while (LSTNodePop(list, &group) == KRT_OK) TRACEGroupFree(&group);
    *list = nullptr;
    return KRT_OK;
}

int TRACEGroupEnd(int which, CutGroup* group, Point3* point, Point3* tangent)
{
    TraceNode* node = firstWithTrace(group, which != 0);
    if (!node) return KRT_ERR_ARG;
    TRACEGetPointTangent(which == 0 ? 0 : 1, node->trace, point, tangent);
    return KRT_OK;
}

int TRACEGroupsMergeTraces(CutGroup* first)
{
    if (!first) return KRT_OK;
    CutGroup* group = first;
    do {
        int status = mergeGroup(group);
        if (status != KRT_OK) return status;
        group = group->next;
    } while (group != first);
    return KRT_OK;
}

int TRACEGroupsJoinByEnds(CutGroup** list)
{
    if (!list) return KRT_ERR_ARG;
    CutGroup* result = nullptr;
    CutGroup* kept = nullptr;
    CutGroup* group = nullptr;
    while (LSTNodePop(list, &group) == KRT_OK) {
        Point3 start, end, tangent;
        if (TRACEGroupEnd(0, group, &start, &tangent) != KRT_OK) {
            TRACEGroupFree(&group);
            continue;
        }
        if (kept) {
            int status = TRACEGroupEnd(1, kept, &end, &tangent);
            if (status != KRT_OK) {
                // Nothing is lost: the groups kept so far, this one and the rest go back in order.
                LSTNodeAppend(group, &result);
                LSTNodeConcat(*list, &result);
                *list = result;
                return status;
            }
            if (pm::length(pm::sub(start, end)) <= kMeet) {
                handOver(group, kept);
                TRACEGroupFree(&group);
                continue;
            }
        }
        LSTNodeAppend(group, &result);
        kept = group;
    }
    *list = result;
    return KRT_OK;
}
