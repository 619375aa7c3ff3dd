#pragma once
// Chaining two sets of traces into groups of separate traces: chains that
// alternate between a first-set and a second-set trace, and chains of
// first-set traces bridged by second-set traces. Walked traces give their
// points to the group's new traces and stay empty in their input lists.

#include "kernel/contours/chaining.h"
#include "kernel/curves/cut_group.h"

// Tags of a group's list nodes (in the node's stamp word): the set a trace came from.
constexpr int32_t CHAIN_TAG_FIRST_SET = 101;  // the trace came from the first set
constexpr int32_t CHAIN_TAG_SECOND_SET = 103; // the trace came from the second set

// ---- Joining ----
// 0; appends one group per alternating chain (first-set lists at odd positions reversed first); KRT_ERR_ARG for a missing array; KRT_ERR_NOMEM.
int CHAINJoinAlternating(PtrArray* firstSet, PtrArray* secondSet, CutGroup** groups);
// 0; appends one group per bridged chain of first-set traces (every first-set list reversed when asked); KRT_ERR_ARG; KRT_ERR_NOMEM.
int CHAINJoinBridged(int reverseFirstSet, PtrArray* firstSet, PtrArray* secondSet, CutGroup** groups);

// ---- Steps: the graph, the walks and their choosers ----
// 0 and *nodes the graph of every trace of both sets, branches marked with their set (0 or 1); KRT_ERR_ARG; KRT_ERR_NOMEM (nothing handed out).
int CHAINBuildGraphTwoSets(PtrArray* firstSet, PtrArray* secondSet, ChainNode** nodes);
// 0; walks groups until the start chooser finds nothing, reversing second-set traces walked backwards; KRT_ERR_NOMEM.
int CHAINWalkAlternating(ChainStartFn start, ChainNextFn next, ChainNode** nodes, CutGroup** groups);
// 0; walks groups without reversal, ending a group where the bridge test fails; KRT_ERR_NOMEM.
int CHAINWalkBridged(ChainStartFn start, ChainNextFn next, ChainNode** nodes, CutGroup** groups);
// Start chooser: the first free first-set outgoing branch in node ring order; nulls when none.
void CHAINStartFirstSet(void* context, ChainNode* first, ChainNode** node, ChainBranch** branch);
// Next chooser of the alternating walk; context is the address of the walk's reversal flag, read and written.
void CHAINNextAlternating(void* reverse, ChainBranch* current, ChainBranch** next);
// Next chooser of the bridged walk: the first-set branch across a free second-set branch at the current start.
void CHAINNextBridged(void* context, ChainBranch* current, ChainBranch** next);
// 1 when two or more second-set branches link a node of b with a node of a; 0 (also when b is of the second set).
int CHAINIsBridgedPair(ChainBranch* a, ChainBranch* b);
