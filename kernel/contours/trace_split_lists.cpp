// The list forms of the cutting: the crossings are searched pair by pair of
// traces into one array, then each trace is cut once against the whole array.

#include <cstdlib>

#include "kernel/curves/intersections.h"
#include "kernel/contours/trace_split.h"
#include "kernel/curves/trace_list.h"
#include "kernel/foundation/status.h"

namespace {

// Appends the crossings of every trace of ring a with every trace of ring b, in list order.
int crossingsBetween(TraceNode* a, TraceNode* b, ElemArray* array)
{
    TraceNode* na = a;
    do {
        TraceNode* nb = b;
        do {
            const int status = TRCQIntersectTraces(na->trace, nb->trace, array);
            if (status != KRT_OK) return status;
            nb = nb->next;
        } while (nb != b);
        na = na->next;
    } while (na != a);
    return KRT_OK;
}

// Appends the crossings of every pair of traces of the list, the earlier trace first.
int crossingsWithin(TraceNode* list, ElemArray* array)
{
    for (TraceNode* i = list; i->next != list; i = i->next)
        for (TraceNode* j = i->next; j != list; j = j->next) {
            const int status = TRCQIntersectTraces(i->trace, j->trace, array);
            if (status != KRT_OK) return status;
        }
    return KRT_OK;
}

// Cuts each trace of the list in place: the head is popped, its pieces go to the tail and the cut trace is
// destroyed. A trace whose cutting fails goes back to the tail uncut, so nothing is lost.
int cutListInPlace(ElemArray* array, TraceNode** list)
{
    const int count = LSTNodeCount(*list);
    for (int i = 0; i < count; ++i) {
        TraceNode* node = nullptr;
        int status = LSTNodePop(list, &node);
        if (status != KRT_OK) return status;
        TraceNode* pieces = nullptr;
        status = TRCFIXSplitAtSelfIntersections(array, node->trace, &pieces);
        if (status != KRT_OK) {
            TRACEListFree(&pieces);
            LSTNodeAppend(node, list);
            return status;
        }
        LSTNodeConcat(pieces, list);
        LSTDestroy(&node->trace);
        std::free(node);
    }
    return KRT_OK;
}

} // namespace

int TRCFIXSplitAtMutualIntersections(TraceNode** list)
{
    if (!list || !*list) return KRT_ERR_ARG;
    if (LSTNodeCount(*list) < 2) return KRT_OK;
    ElemArray* array = nullptr;
    int status = ARRCreate(sizeof(Intersection), 10, 10, &array);
    if (status != KRT_OK) return status;
    // A failed search leaves the list as it was and is passed on.
    status = crossingsWithin(*list, array);
    TraceNode* result = nullptr;
    TraceNode* node = *list;
    while (status == KRT_OK) {
        TraceNode* pieces = nullptr;
        status = TRCFIXSplitAtSelfIntersections(array, node->trace, &pieces);
        LSTNodeConcat(pieces, &result);
        node = node->next;
        if (node == *list) break;
    }
    ARRFree(array);
    if (status != KRT_OK) {
        TRACEListFree(&result);
        return status;
    }
    TRACEListFree(list);
    *list = result;
    return KRT_OK;
}

int TRCFIXSplitListPairAtIntersections(TraceNode** a, TraceNode** b)
{
    if (!a || !*a || !b || !*b) return KRT_ERR_ARG;
    ElemArray* array = nullptr;
    int status = ARRCreate(sizeof(Intersection), 100, 100, &array);
    if (status != KRT_OK) return status;
    status = crossingsBetween(*a, *b, array);
    if (status == KRT_OK) status = cutListInPlace(array, a);
    if (status == KRT_OK) status = cutListInPlace(array, b);
    ARRFree(array);
    return status;
}

int TRCFIXSplitListByList(TraceNode* ring, TraceNode** b)
{
    if (!ring || !b || !*b) return KRT_ERR_ARG;
    ElemArray* array = nullptr;
    int status = ARRCreate(sizeof(Intersection), 100, 100, &array);
    if (status != KRT_OK) return status;
    status = crossingsBetween(ring, *b, array);
    if (status == KRT_OK) status = cutListInPlace(array, b);
    ARRFree(array);
    return status;
}
