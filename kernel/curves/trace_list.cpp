// Trace lists: node rings of TraceNode that own their traces.

#include "kernel/curves/trace_list.h"

#include <cstdlib>

#include "kernel/foundation/status.h"

// Wraps traces in calloc'ed ring nodes that own them. A new node links to itself before it joins
// the list, and freeing runs over the same ring, so next must lead back to the first node.
int TRACEListAppendTrace(Trace* trace, TraceNode** list)
{
    if (!trace || !list) return KRT_ERR_ARG;
    TraceNode* node = static_cast<TraceNode*>(std::calloc(1, sizeof(TraceNode)));
    if (!node) return KRT_ERR_NOMEM;
    node->next = node->prev = node;
    node->trace = trace;
    return LSTNodeAppend(node, list);
}

int TRACEListFree(TraceNode** list)
{
    if (!list || !*list) return KRT_OK;
    TraceNode* node = *list;
    do {
        // Traces go while the ring is still linked; the nodes follow in one call.
        LSTDestroy(&node->trace);
        node = node->next;
    } while (node != *list);
    LSTNodeFreeAll(list);
    *list = nullptr;
    return KRT_OK;
}

int TRACEListCount(TraceNode* first) { return LSTNodeCount(first); }

int TRACEListMaxStamp(TraceNode* first)
{
    if (!first) return -1;
    int best = first->stamp;
    for (TraceNode* node = first->next; node != first; node = node->next)
        if (node->stamp > best) best = node->stamp;
    return best;
}
