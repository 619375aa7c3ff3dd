// Degenerate clean-up, appending and the list filters.

#include "kernel/curves/trace_clean.h"

#include <cstdlib>

#include "kernel/curves/trace_closed.h"
#include "kernel/curves/arc_eval.h"
#include "kernel/foundation/point_math.h"
#include "kernel/foundation/ring_nodes.h"
#include "kernel/curves/trace_list.h"
#include "kernel/curves/trace_measure.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/tolerance.h"

namespace {

// Points to remove after the element's start node: 0 when the element has length.
int pointsToRemove(const TraceEle& ele)
{
    const Point3& p0 = ele.pts[0]->pos;
    double length = 0.0;
    switch (ele.kind) {
    case TELE_CIRCLE:
        // An arc length that cannot be computed counts as zero.
        if (ARCGetLength(0, &p0, &ele.pts[1]->pos, &ele.pts[2]->pos, &length) != KRT_OK || TOLEqual(length, 0.0))
            return 3;
        return 0;
    case TELE_ARC:
        if (ARCGetLength(1, &p0, &ele.pts[1]->pos, &ele.pts[2]->pos, &length) != KRT_OK || TOLEqual(length, 0.0))
            return 2;
        return 0;
    case TELE_LINE: return TOLEqual(ptDist(ele.pts[1]->pos, p0), 0.0) ? 1 : 0;
    default: return 0;
    }
}

// What a list filter does with one node.
enum class Fate { Keep, Drop, Move };

void dropNode(TraceNode* node)
{
    LSTDestroy(&node->trace);
    std::free(node);
}

// Pops every node of *list and keeps, drops or moves it to *second as decide says (decide returns a status).
// A failing decision keeps its node and the nodes not yet visited, in order, and returns the status.
template <typename Decide>
int filterList(TraceNode** list, TraceNode** second, Decide decide)
{
    if (!list) return KRT_ERR_ARG;
    TraceNode* kept = nullptr;
    int count = TRACEListCount(*list);
    for (int i = 0; i < count; ++i) {
        TraceNode* node = nullptr;
        int status = LSTNodePop(list, &node);
        if (status != KRT_OK) break;
        Fate fate = Fate::Keep;
        status = decide(node, &fate);
        if (status != KRT_OK) {
            LSTNodeAppend(node, &kept);
            LSTNodeConcat(*list, &kept);
            *list = kept;
            return status;
        }
        if (fate == Fate::Drop)
            dropNode(node);
        else if (fate == Fate::Move && second)
            LSTNodeAppend(node, second);
        else
            LSTNodeAppend(node, &kept);
    }
    LSTNodeConcat(*list, &kept);
    *list = kept;
    return KRT_OK;
}

double traceLength(Trace* trace)
{
    double length = 0.0;
    TRACEGetLength(trace, &length);
    return length;
}

} // namespace

int TRACERemoveDegenerate(Trace** trace)
{
    if (!trace || !*trace || !(*trace)->head) return KRT_OK;
    TraceEle ele{};
    RNode* cursor = nullptr;
    while (TRACENextElement(*trace, &cursor, &ele)) {
        int removals = pointsToRemove(ele);
        for (int i = 0; i < removals; ++i) {
            int status = TRACERemoveNextPoint(ele.startNode, trace);
            if (status != KRT_OK) return status;
        }
        // Go on with the element that now begins at the shortened element's start.
        if (removals > 0) cursor = ele.startNode;
    }
    if (LSTCount(*trace) == 1) LSTDestroy(trace);
    return KRT_OK;
}

int TRACERemoveNextPoint(RNode* node, Trace** trace)
{
    if (!node || !trace || !*trace) return KRT_ERR_EMPTY;
    RNode* next = node->next;
    // A node linked to itself has no successor to remove.
    if (!next || next == node) return KRT_ERR_EMPTY;
    LSTUnlinkNode(next, *trace);
    RNODEFree(next);
    return KRT_OK;
}

int TRACEIsDegenerate(Trace* trace)
{
    if (!trace || !trace->head || LSTCount(trace) < 2) return 1;
    double length = 0.0;
    if (TRACEGetLength(trace, &length) != KRT_OK) return 1;
    return TOLEqual(length, 0.0) ? 1 : 0;
}

int TRACEAppend(Trace** source, Trace** destination)
{
    if (!source || !*source) return KRT_ERR_ARG;
    int status = LSTMergeInto(source, destination);
    if (status != KRT_OK) return status;
    return TRACERemoveDegenerate(destination);
}

int TRACEListDropDegenerate(TraceNode** list)
{
    return filterList(list, nullptr, [](TraceNode* node, Fate* fate) {
        *fate = TRACEIsDegenerate(node->trace) ? Fate::Drop : Fate::Keep;
        return KRT_OK;
    });
}

int TRACEListDropShort(double minLength, TraceNode** list)
{
    return filterList(list, nullptr, [minLength](TraceNode* node, Fate* fate) {
        *fate = minLength >= traceLength(node->trace) ? Fate::Drop : Fate::Keep;
        return KRT_OK;
    });
}

int TRACEListRemoveDegenerate(TraceNode** list)
{
    return filterList(list, nullptr, [](TraceNode* node, Fate* fate) {
        int status = TRACERemoveDegenerate(&node->trace);
        *fate = node->trace ? Fate::Keep : Fate::Drop;
        return status;
    });
}

int TRACEListSeparateEmpty(TraceNode** list, TraceNode** second)
{
    if (!second) return KRT_ERR_ARG;
    return filterList(list, second, [](TraceNode* node, Fate* fate) {
        *fate = traceLength(node->trace) <= 1e-14 ? Fate::Move : Fate::Keep;
        return KRT_OK;
    });
}

int TRACEListSeparateClosed(TraceNode** list, TraceNode** second)
{
    if (!second) return KRT_ERR_ARG;
    return filterList(list, second, [](TraceNode* node, Fate* fate) {
        bool closed = traceLength(node->trace) > 1e-14 && TRCQIsClosed3D(node->trace);
        *fate = closed ? Fate::Move : Fate::Keep;
        return KRT_OK;
    });
}
