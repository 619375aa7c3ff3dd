#pragma once
// Stroking arcs and circles of traces into points within a chord tolerance:
// a whole list in place, a stroked copy of a list, or one trace in place.

#include "kernel/curves/trace.h"

// ---- Stroking ----
// Replaces, in list order, every trace holding an arc or circle by its stroked copy; KRT_ERR_ARG null address; a failing stroke leaves that trace (unchanged) and the order in the list and returns its status.
int SHAPEStrokeTraceList(double tol, TraceNode** list);
// *out (set empty first) = a new list of copied nodes holding stroked copies of the traces; KRT_ERR_NOMEM; a failing stroke frees the new list and returns its status.
int SHAPECopyStrokedTraceList(double tol, TraceNode* first, TraceNode** out);
// Replaces every arc and circle element of the trace by points in place (removed middle points go to the ring's spares); KRT_ERR_EMPTY for no trace.
int SHAPEStrokeArcsInPlace(double tol, Trace* trace);
