#pragma once
// Clipping one trace to a region: the loop of a region tree minus its islands.
// The trace is cut where it crosses the loop or an island and every piece is
// kept or dropped by testing its middle point against the region.

#include "kernel/contours/region_tree.h"
#include "kernel/curves/trace.h"
#include "kernel/foundation/array.h"

// ---- Clipping ----
// 0 or the first failing status; appends to *out new nodes holding the pieces of the item's trace inside the loop and outside its innerloops (islands is not read); KRT_ERR_ARG for no item, loop, array or out.
int RGNClipTrace(TraceNode* item, Loop* loop, Loop* islands, ElemArray* found, TraceNode** out);
// 0 and the array cleared, then filled with the crossings of the item's trace with the loop's trace and each island's; KRT_ERR_ARG for no item, loop or array.
int RGNIntersectTraceWithLoop(TraceNode* item, Loop* loop, Loop* islands, ElemArray* found);
