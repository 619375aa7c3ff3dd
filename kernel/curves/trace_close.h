#pragma once
// Closing traces whose ends nearly meet: snapping the end onto the start,
// copying the start record over the end record of traces that are neither
// straight nor short, and sorting closable traces out of a list. The closed
// tests themselves and closing by an added point live in trace_closed.h.

#include "kernel/curves/trace.h"

// ---- Trace lists ----
// Moves every closed or closable trace of *in (closing it) to the tail of *out, the rest staying in order; the last straightness test's status; KRT_ERR_ARG for no out list.
int TRCFIXSeparateClosable(double tol, TraceNode** in, TraceNode** out);
// TRCFIXCloseBySnap on every trace of the ring.
void TRCFIXCloseBySnapList(double tol, TraceNode* ring);
// TRCFIXCloseNearlyClosed on every trace of the ring.
void TRCFIXCloseNearlyClosedList(double tol, TraceNode* ring);
// 0 when every trace of the ring is closed in XY; KRT_ERR_FAIL at the first that is not; KRT_ERR_EMPTY for no ring.
int TRCQAllClosed(TraceNode* ring);

// ---- Single traces ----
// Moves the last point onto the first (x, y, z) when their XY gap is above 1e-14 and at most tol.
void TRCFIXCloseBySnap(double tol, Trace* trace);
// Copies the first point record over the last when the 3-D gap is above 1e-14 and at most tol, the trace is not straight and longer than 2 tol.
void TRCFIXCloseNearlyClosed(double tol, Trace* trace);
