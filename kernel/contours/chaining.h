#pragma once
// Chaining of open traces end to start into longer traces. The traces of a
// list become the edges of a directed endpoint graph: every trace runs from a
// node at its start point to a node at its end point, and nodes closer than
// a tolerance in XY are merged. Walks follow the traces' own directions (no
// trace is reversed); at a junction the walk takes the sharpest right turn,
// or the sharpest left one when asked, separating traces that leave along
// the same tangent by where the shorter one departs from the longer one. A
// walk that comes back to a node where its own path began a branch, and
// would go on along that branch, is cut into a closed loop there.

#include <cstdint>

#include "kernel/curves/trace.h"
#include "kernel/foundation/array.h"
#include "kernel/foundation/types.h"

struct ChainBranch;

// A node of the endpoint graph; allocated zero-filled; a node ring addressed by its first node.
struct ChainNode {
    ChainNode* next;          // next node of the graph's node ring; the graph owns every node
    ChainNode* prev;          // previous node; the first node's prev is the last
    Point3 pt;                // the end point the node was made for; merging never moves it
    ChainBranch* inbranches;  // ring of branches whose trace ends here; owned by the node
    ChainBranch* outbranches; // ring of branches whose trace starts here; owned by the node
    int16_t merged;           // 1 once merged into another node (only inside the merge)
};

// One member of the branch pair of a trace: one sits in its start node's outbranches, its twin in its end node's inbranches.
struct ChainBranch {
    ChainBranch* next;    // next branch of the node's branch ring it is in (the node owns the ring)
    ChainBranch* prev;    // previous branch of that ring
    ChainBranch* twin;    // the other member of the pair, owned by the other node's ring
    ChainNode* endnode;   // node at the trace's end (in walk direction); the graph's
    ChainNode* startnode; // node at the trace's start (in walk direction); the graph's
    Trace* trace;         // borrowed from the caller's list; never freed by the graph
    int32_t set;          // input set of the trace, 0 or 1
    int16_t used;         // 1 while the pair belongs to the walk or a finished chain (set on both members)
    int16_t reversed;     // 1 when the pair runs against its trace
};

// One link of a chain: a ring of links holds the chain's branches in walk order.
struct ChainLink {
    ChainLink* next;     // next link of the chain's ring; the chains array owns the ring
    ChainLink* prev;     // previous link; the first link's prev is the last
    ChainBranch* branch; // the branch walked; the graph's
};

// One start candidate: a node and one of its out-branches.
struct ChainStart {
    ChainNode* node;     // the graph's
    ChainBranch* branch; // the graph's
};

// The start candidates of one pass of the start choice, in ring order, with a cursor that only moves forward.
struct ChainStartList {
    ChainStart* starts; // owned
    int32_t count;      // candidates in the list
    int32_t capacity;   // candidates the block holds
    int32_t cursor;     // the first candidate not yet found used
};

// Where the walks of one chaining start, in the order of CHAINStartOpenFirst, without rescanning the graph for each
// chain: the candidates of its three passes listed once. Valid while the graph keeps its shape and only finished
// chains mark branches used between two calls, so that a branch once found used stays used.
struct ChainStarts {
    ChainStartList passes[3]; // free starts of open chains, pass-through nodes, every out-branch
};

// Start chooser of a walk: a node and its branch to start from, both null when none is left.
typedef void (*ChainStartFn)(void* context, ChainNode* first, ChainNode** node, ChainBranch** branch);
// Next chooser of a walk: the branch that continues after `current`, null when the chain ends.
typedef void (*ChainNextFn)(void* context, ChainBranch* current, ChainBranch** next);

// ---- Joining (chaining.cpp) ----
// 0; sets aside the traces of length at most 1e-14, joins the others end to start within tol (right turns), appends the set-aside ones; KRT_ERR_ARG; KRT_ERR_NOMEM.
int CHAINJoinTraceList(double tol, TraceNode** list);
// 0; replaces the list's traces by one joined trace per chain (leftturns 0 prefers right turns); KRT_ERR_ARG for no list address; KRT_ERR_NOMEM.
int CHAINJoinTraces(double tol, int leftturns, TraceNode** list);
// 0; joins every chain into its first branch's trace and replaces the list by one node per chain (chains emptied); KRT_ERR_NOMEM with the list untouched.
int CHAINChainsToTraceList(PtrArray* chains, TraceNode** list);
// Frees the link rings held by the chains array and clears it.
void CHAINFreeChains(PtrArray* chains);

// ---- Endpoint graph (chain_graph.cpp) ----
// 0 and *nodes a new graph: a start node, an end node and a branch pair per trace of the list; KRT_ERR_NOMEM (nothing handed out).
int CHAINBuildGraph(TraceNode* first, ChainNode** nodes);
// 0; links an out and an in branch of the trace between two graph nodes; KRT_ERR_NOMEM with nothing linked.
int CHAINLinkBranchPair(Trace* trace, ChainNode* from, ChainNode* to);
// 0; merges every node into the first earlier live node within tol in XY and frees the merged ones; KRT_ERR_ARG for no address.
int CHAINMergeNodes(double tol, ChainNode** nodes);
// 0; moves next's trace onto the end of first's and relinks the graph so that first stands for both; nothing when they share a trace.
int CHAINJoinBranches(ChainBranch* first, ChainBranch* next);
// Frees every node with both of its branch rings and nulls *nodes; traces are not touched.
void CHAINFreeGraph(ChainNode** nodes);

// ---- Walks (chain_walk.cpp) ----
// 0 and one ChainLink ring per chain appended to `chains`, walking until the start chooser finds nothing; KRT_ERR_NOMEM or an array's status.
int CHAINWalkGraph(void* context, ChainStartFn start, ChainNextFn next, ChainNode** nodes, PtrArray* path,
                   PtrArray* chains);
// Start chooser: a free start of an open chain first, then a pass-through node, then any node with a free out-branch.
void CHAINStartOpenFirst(void* context, ChainNode* first, ChainNode** node, ChainBranch** branch);
// 0 and the start candidates of the graph's three passes with their cursors at the front; KRT_ERR_NOMEM with nothing owned.
int CHAINStartsBuild(ChainNode* first, ChainStarts* starts);
// The start CHAINStartOpenFirst would choose now, found from the cursors; both null when no branch is left.
void CHAINStartsNext(ChainStarts* starts, ChainNode** node, ChainBranch** branch);
// Frees what the starts own.
void CHAINStartsFree(ChainStarts* starts);
// Next chooser (context: address of the int leftturns): the free out-branch of the end node with the sharpest turn to the preferred side.
void CHAINNextByTurn(void* context, ChainBranch* current, ChainBranch** next);
// 0 and the signed XY turn in degrees from the end of from's trace to the start of to's, in (-180, 180], left positive.
int CHAINTurnAngle(ChainBranch* from, ChainBranch* to, double* angle);
// Makes the candidate the choice when it turns off to the preferred side of the choice where the shorter trace first departs from the longer.
void CHAINResolveOverlap(int leftturns, ChainBranch* current, ChainBranch* candidate, ChainBranch** choice);
