#pragma once
// Walkers over every point of a trace and every trace of a list, for the
// trace modules that apply one operation to all of them.

#include "kernel/curves/trace.h"

// ---- Walkers ----
// Calls fn(TracePt*) on every point of the trace in path order; nothing for no trace.
template <typename Fn>
void TRACEForEachPoint(Trace* trace, Fn fn)
{
    if (trace) LSTForEachNode(trace->head, [&fn](RNode* node) { fn(TRACEPointOf(node)); });
}

// Calls fn(Trace*) on the trace of every node of the list in order; nothing for no list.
template <typename Fn>
void TRACEForEachTrace(TraceNode* first, Fn fn)
{
    LSTForEachNode(first, [&fn](TraceNode* node) { fn(node->trace); });
}
