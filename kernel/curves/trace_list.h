#pragma once
// Lists of traces (TraceList): freeing, counting and the largest change stamp.

#include "kernel/curves/trace.h"

// ---- Lists ----
// 0; destroys every trace, frees every node and nulls the list pointer.
int TRACEListFree(TraceNode** list);
// Number of nodes; 0 for none.
int TRACEListCount(TraceNode* first);
// The largest stamp of the list; -1 for an empty list.
int TRACEListMaxStamp(TraceNode* first);
