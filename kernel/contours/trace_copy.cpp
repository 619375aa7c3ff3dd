// Deep copy of a trace: a ring copy, so the points keep every field.

#include "kernel/contours/trace_copy.h"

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
