#pragma once
// Cutting traces into open pieces at the places of an Intersection array, and
// the list forms that cut the traces of one or two lists at their crossings.
// A piece carries TRACEPT_CUT on each cut end and on no other point; the
// points it copies from the input lose that bit, in the input too. Cut arcs
// and circles become three-point arcs whose new middle points lie on the
// input curve. Every piece carries the input trace's tag.

#include <cstdint>

#include "kernel/curves/trace.h"
#include "kernel/foundation/array.h"

// Flag bit of a TracePt: a trace was cut at this point.
constexpr int32_t TRACEPT_CUT = 0x40;

// ---- Lists (trace_split_lists.cpp) ----
// 0; replaces the list by the pieces of its traces cut at their crossings with one another; KRT_ERR_ARG for a missing or empty list; on failure the list is unchanged.
int TRCFIXSplitAtMutualIntersections(TraceNode** list);
// 0; replaces each list by the pieces of its traces cut at the crossings between a trace of a and one of b; KRT_ERR_ARG unless both lists are non-empty.
int TRCFIXSplitListPairAtIntersections(TraceNode** a, TraceNode** b);
// 0; replaces b by the pieces of its traces cut at their crossings with the traces of the ring (read only); KRT_ERR_ARG for a missing ring or b.
int TRCFIXSplitListByList(TraceNode* ring, TraceNode** b);

// ---- One trace (trace_split.cpp): the step of the list forms ----
// Appends the pieces of the trace cut at every place of the Intersection array on it (null or empty: one copy) to *out; 0 for no trace; KRT_ERR_ARG for no out list; a failed allocation's status.
int TRCFIXSplitAtSelfIntersections(ElemArray* intersections, Trace* trace, TraceNode** out);
