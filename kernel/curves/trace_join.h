#pragma once
// Joining the traces of a list end to end, attaching a loose trace to the open
// traces of a list, reversing every trace of a list, and re-starting a closed
// trace at a location on it.

#include "kernel/curves/intersections.h"
#include "kernel/curves/trace.h"

// ---- Joining, reversing and re-starting ----
// 0; reverses the point order of every trace, the list order stays; KRT_ERR_ARG for no list.
int TRACEListReverse(TraceNode* first);
// 0 or the first failing status; joins open traces whose ends meet within tol, reversing where needed; KRT_ERR_ARG for no or an empty list.
int TRACEJoinEnds(double tol, TraceNode** list);
// 0 or the first failing status; appends to a trace the open trace whose start lies nearest its end in XY when below tol; KRT_ERR_ARG for no or an empty list.
int TRACEJoinEndToStart(double tol, TraceNode** list);
// 0 or the first failing status; attaches the loose node's trace between open list traces it meets (its node freed and nulled); KRT_ERR_ARG for no or an empty list.
int TRACEJoinIntoList(double tol, TraceNode** loose, TraceNode** list);
// 0 or the first failing status; a closed trace re-starts at the location, the element there split; the location's node names the element's start afterwards; KRT_ERR_ARG for no trace or location.
int TRACEStartAtLocation(TraceLoc* location, Trace* trace);
