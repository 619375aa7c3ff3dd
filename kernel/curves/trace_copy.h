#pragma once
// Deep copies of traces.

#include "kernel/curves/trace.h"

// ---- Copies ----
// 0 and *out a new list of byte copies of the nodes, each with its own deep copy of the trace (null stays null); KRT_ERR_ARG for no list; KRT_ERR_NOMEM or a copy's status, the partial list freed and *out null.
int TRCFIXCopyTraceList(TraceNode* list, TraceNode** out);
// 0 and *out a new trace with copies of all points, in order and with all fields; KRT_ERR_ARG for no trace; *out null on failure.
int TRCFIXCopyTrace(Trace* trace, Trace** out);
