#pragma once
// Chaining that may walk a trace against its direction: the endpoints of the
// traces meet in the point hash, so one graph node stands for every endpoint
// within the tolerance in its bucket; a walk that needs a trace backwards
// flips its branch pair and reverses the trace when the chain is joined.

#include "kernel/foundation/spatial_grid.h"
#include "kernel/contours/chaining.h"

// Buckets of the point hash the graph is built through.
constexpr int CHAIN_HASH_BUCKETS = 81397;

// ---- Joining ----
// 0; replaces the list by one trace per chain (pieces reversed where needed), then the traces of length at most 1e-14; KRT_ERR_ARG for no list address; KRT_ERR_NOMEM.
int CHAINJoinTracesUndirected(double tol, TraceNode** list);
// 0; *joined gets a joined copy of the chain through the trace, *chain one node per trace of the chain (not owning them); KRT_ERR_ARG; KRT_ERR_NOMEM.
int CHAINExtractChainOfTrace(double tol, Trace* trace, TraceNode** list, TraceNode** joined, TraceNode** chain);

// ---- Graph through the point hash ----
// 0 and *nodes a graph with shared endpoint nodes and one branch pair per trace; KRT_ERR_NOMEM (nothing handed out).
int CHAINBuildHashedGraph(double tol, TraceNode* first, ChainNode** nodes);
// 0 and *node the node within tol of the point in its bucket, made and linked into *nodes when none; KRT_ERR_ARG; KRT_ERR_NOMEM.
int CHAINFindOrAddNode(int buckets, double tol, SpatialGrid* hash, const Point3* point, ChainNode** node,
                       ChainNode** nodes);
// Bucket of the point with its coordinates rounded to the tolerance's decimal places in single precision.
unsigned CHAINHashPointRounded(double tol, int buckets, const Point3* point);

// ---- Walks ----
// 0; sets *result to null and walks the graph into chains, one joined trace per chain; KRT_ERR_NOMEM.
int CHAINWalkUndirected(ChainNode** nodes, PtrArray* path, TraceNode** result);
// 0; sets both results to null and walks the chain holding the trace: joined copy into *joined, the chain's traces into *chain; KRT_ERR_NOMEM.
int CHAINWalkFromTrace(Trace* trace, ChainNode** nodes, PtrArray* path, TraceNode** joined, TraceNode** chain);
// Start choice: a free end first, then a junction, then any free branch; reverse 1 for an incoming branch; nulls when none.
void CHAINStartUndirected(ChainNode* first, ChainNode** node, ChainBranch** branch, int* reverse);
// Next choice at the current branch's end: its only free outgoing branch, else the other free incoming one of two (reverse 1); null when none.
void CHAINNextUndirected(ChainBranch* current, ChainBranch** next, int* reverse);
// Where the walk of a trace starts: its outgoing branch, or the twin at its end node (reverse 1) when that end is free; nulls when absent.
void CHAINFindTraceBranch(Trace* trace, ChainNode* first, ChainNode** node, ChainBranch** branch, int* reverse);
// Turns an incoming member and its twin around so that the pair runs from the trace's end to its start.
void CHAINFlipBranch(ChainBranch* branch);
