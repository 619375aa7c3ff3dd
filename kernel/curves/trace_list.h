#pragma once
// Lists of traces (TraceList): appending, freeing, counting and the largest change stamp.

#include "kernel/curves/trace.h"

// ---- Lists ----
// 0 and a new node holding the trace (the list now owns it) appended to *list; KRT_ERR_ARG for no list or trace;
// KRT_ERR_NOMEM (the trace stays the caller's, the list as it was).
int TRACEListAppendTrace(Trace* trace, TraceNode** list);
// 0; destroys every trace, frees every node and nulls the list pointer.
int TRACEListFree(TraceNode** list);
// Number of nodes; 0 for none.
int TRACEListCount(TraceNode* first);
// The largest stamp of the list; -1 for an empty list.
int TRACEListMaxStamp(TraceNode* first);
