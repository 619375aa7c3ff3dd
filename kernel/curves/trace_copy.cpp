// Deep copy of a trace: a ring copy, so the points keep every field.

#include "kernel/curves/trace_copy.h"

#include <cstdlib>

#include "kernel/curves/trace_list.h"
#include "kernel/foundation/status.h"

int TRCFIXCopyTrace(Trace* trace, Trace** out)
{
    *out = nullptr;
    if (!trace) return KRT_ERR_ARG;
    Trace* copy = nullptr;
    int status = LSTCopy(trace, &copy);
    if (status != KRT_OK) return status;
    *out = copy;
    return KRT_OK;
}

int TRCFIXCopyTraceList(TraceNode* list, TraceNode** out)
{
    *out = nullptr;
    if (!list) return KRT_ERR_ARG;
    TraceNode* copies = nullptr;
    TraceNode* node = list;
    do {
        TraceNode* copy = static_cast<TraceNode*>(std::calloc(1, sizeof(TraceNode)));
        int status = copy ? KRT_OK : KRT_ERR_NOMEM;
        if (copy) {
            *copy = *node;
            copy->next = copy->prev = copy;
            copy->trace = nullptr;
            // A node without a trace is copied as such; a trace that cannot be
            // copied fails the whole copy rather than hand out a list with a hole.
            if (node->trace) status = TRCFIXCopyTrace(node->trace, &copy->trace);
            if (status != KRT_OK) std::free(copy);
        }
        if (status != KRT_OK) {
            TRACEListFree(&copies);
            return KRT_ERR_NOMEM;
        }
        LSTNodeAppend(copy, &copies);
        node = node->next;
    } while (node != list);
    *out = copies;
    return KRT_OK;
}
