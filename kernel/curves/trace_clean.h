#pragma once
// Clean-up of traces: removal of zero-length elements and of degenerate
// traces, appending one trace to another, and the list filters that drop or
// separate traces.

#include "kernel/curves/trace.h"

// ---- Trace lists ----
// 0 or the first failing status; TRACERemoveDegenerate on every trace, nodes of vanished traces freed.
int TRACEListRemoveDegenerate(TraceNode** list);
// 0; degenerate traces of the list destroyed with their nodes.
int TRACEListDropDegenerate(TraceNode** list);
// 0; traces not longer than minLength destroyed with their nodes.
int TRACEListDropShort(double minLength, TraceNode** list);
// 0; traces of length at most 1e-14 moved to the end of *second, the rest kept in order.
int TRACEListSeparateEmpty(TraceNode** list, TraceNode** second);
// 0; traces longer than 1e-14 and closed in space moved to the end of *second, the rest kept in order.
int TRACEListSeparateClosed(TraceNode** list, TraceNode** second);

// ---- Single traces ----
// 0 or the first failing status; the source's points moved behind the destination's, the source destroyed and nulled, then the destination cleaned.
int TRACEAppend(Trace** source, Trace** destination);
// 0 or the first failing status; zero-length elements removed; a trace left with one point is destroyed and *trace nulled.
int TRACERemoveDegenerate(Trace** trace);
// 1 when the trace has fewer than two points or no measurable non-zero length (also for no trace), else 0.
int TRACEIsDegenerate(Trace* trace);
// 0; unlinks and frees the point node after `node`; KRT_ERR_EMPTY when the node, its successor or the trace is missing.
int TRACERemoveNextPoint(RNode* node, Trace** trace);
