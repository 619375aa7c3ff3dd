#pragma once
// Clipping a whole list of traces by a region (a Loop whose innerloops are its
// islands): the pieces of each trace inside the region, joined per trace, and
// the region's own boundaries cut at every crossing collected.

#include "kernel/contours/region_tree.h"
#include "kernel/curves/trace.h"
#include "kernel/foundation/array.h"

// ---- Clipping ----
// 0; consumes the list: *insidepieces gets per trace a ring of its joined inside pieces, *cutboundaries the cut boundary pieces; KRT_ERR_ARG; the first failure.
int CHAINClipTracesByRegion(Loop* region, ElemArray* intersections, TraceNode** list, PtrArray** cutboundaries,
                            PtrArray** insidepieces);
// 0 and inside 1 when the point half way along the trace by length lies in the region or on a boundary; inside 0 for a trace shorter than 1e-6; KRT_ERR_ARG.
int CHAINTraceMidInRegion(Trace* trace, Loop* region, Loop* islands, int* inside);
