#pragma once
// Releasing region trees and rings of cut loops, and clipping every trace of a
// list to a region.

#include "kernel/contours/region_tree.h"
#include "kernel/curves/trace.h"
#include "kernel/foundation/array.h"

// ---- Clipping ----
// 0 or the first failing status; every trace replaced, in order, by its pieces inside the region and outside its islands; on a failure the trace being clipped goes back to the head of the list.
int G3DClipTraceListByRegion(ElemArray* found, Loop* region, TraceNode** list);

// ---- Freeing ----
// 0; frees every loop of a region tree at every depth with the lists each owns, never the traces it borrows; the ring is empty afterwards.
int LSTFreePartList(Loop** ring);
// 0; frees every cut loop of the ring with its islands and its own trace; the ring is empty afterwards.
int LSTFreeCutLoops(Loop** ring);
