#pragma once
// Resolving traces that cross themselves: cutting them into open pieces,
// chaining the pieces into loops, keeping the longest loop, and cutting a
// trace into the simple closed loops a region is made of.

#include "kernel/curves/trace.h"

// ---- Loops of a region ----
// Cuts a self-intersecting trace into simple closed loops long and large enough for tol (none: the trace itself becomes the list's only member, *trace nulled); 0, KRT_ERR_EMPTY (no trace), a step's status.
int TRCFIXSplitIntoLoops(double tol, Trace** trace, TraceNode** out);
// TRCFIXSplitIntoLoops that also keeps the pieces which stay open (the tails of an open curve); same results.
int TRCFIXSplitIntoLoopsKeepOpen(double tol, Trace** trace, TraceNode** out);

// ---- Longest loop ----
// TRCFIXResolveSelfIntersections on every self-intersecting trace of the list; on a failure the list keeps every node; 0, KRT_ERR_ARG.
int TRCFIXResolveSelfIntersectionsList(TraceNode** list);
// Replaces a self-intersecting trace by its longest chained piece (the first of equal ones); 0, KRT_ERR_ARG, a step's status.
int TRCFIXResolveSelfIntersections(Trace** trace);

// ---- Pieces ----
// The pieces of TRCFIXSplitSelfIntersecting chained into loops (left turns), handed out only on success; 0, KRT_ERR_ARG, a step's status.
int TRCFIXSplitSelfIntersectingJoined(Trace* trace, TraceNode** out);
// *out the open pieces of the trace cut at its self-intersections (unchanged when it crosses nowhere); 0, KRT_ERR_ARG, a step's status.
int TRCFIXSplitSelfIntersecting(Trace* trace, TraceNode** out);
