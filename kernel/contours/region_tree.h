#pragma once
// The region tree: closed boundary traces nested by containment. The top ring
// holds the loops inside no other loop; every loop carries the ring of loops
// lying directly inside it (its islands). Loops borrow their traces from the
// caller's TraceList; the tree owns only its nodes and their owned lists.

#include <cstdint>

#include "kernel/curves/trace.h"

// One node of a region tree; allocated zero-filled and linked to itself.
struct Loop {
    Loop* next;           // next loop of the same ring; the tree owns every loop
    Loop* prev;           // previous loop of the same ring
    Loop* innerloops;     // ring of loops lying directly inside this one (the tree's); null when none
    Trace* trace;         // the boundary; borrowed from the caller's list
    TraceNode* tracelist; // traces owned by the node
    void* cutgroups;      // ring of trace groups owned by the node
    void* cutloops;       // ring of cut-loop records owned by the node
    int32_t depth;        // nesting level, written by RGNNumberDepths
};

// Calls fn(Loop*) on every island of the loop (its innerloops ring) in order; nothing when it has none.
template <typename Fn>
void RGNForEachIsland(const Loop* loop, Fn fn)
{
    LSTForEachNode(loop->innerloops, fn);
}
// As RGNForEachIsland with fn returning a status: stops at the first one other than KRT_OK and returns it; KRT_OK else.
template <typename Fn>
int RGNForEachIslandWhileOk(const Loop* loop, Fn fn)
{
    return LSTForEachNodeWhileOk(loop->innerloops, fn);
}

// A holder of boundary traces and the loops made on them.
struct RegionHolder {
    RegionHolder* next; // next holder of the caller's holder ring
    RegionHolder* prev; // previous holder; the first holder's prev is the last
    void* unused[2];    // zero, not read
    TraceNode* traces;  // the boundary traces; the holder's own list, which sharedloops borrow from
    Loop* sharedloops;  // loops made on the holder's own traces; owned by the holder
    Loop* copiedloops;  // loops made on copies of the traces (each loop owns its copy); owned by the holder
};

// ---- Holders ----
// RGNBuildHolderTree for each holder of the ring, stopping at the first failure; 0, KRT_ERR_EMPTY, KRT_ERR_NOMEM.
int RGNBuildHolderTrees(RegionHolder* ring);
// Loops on the holder's own traces, nested; 0, KRT_ERR_EMPTY, KRT_ERR_NOMEM.
int RGNBuildHolderTree(RegionHolder* holder);
// Loops on the holder's own traces, not nested; 0, KRT_ERR_EMPTY, KRT_ERR_NOMEM.
int RGNHolderLoopsFromTraces(RegionHolder* holder);
// Loops on copies of the holder's traces, each loop owning its copy; 0, KRT_ERR_EMPTY, KRT_ERR_NOMEM.
int RGNHolderLoopsFromCopies(RegionHolder* holder);

// ---- Building trees ----
// One new Loop per trace of the list, in list order, appended to the ring; 0, KRT_ERR_EMPTY (null list), KRT_ERR_NOMEM.
int RGNLoopsFromTraces(TraceNode* list, Loop** ring);
// Nests the loops of the ring into a general tree; on a failure every loop is back in the ring; 0, KRT_ERR_EMPTY, a test's status.
int RGNBuildTree(Loop** ring);
// Tree of the closed loops (point test), open loops inserted after them (box test); 0, KRT_ERR_EMPTY, a test's status.
int RGNBuildTreeWithOpen(Loop** ring);
// Places one unlinked loop into a ring of a tree and nulls the loop pointer; unchanged on failure; 0, KRT_ERR_EMPTY, KRT_ERR_NOMEM.
int RGNInsertLoop(Loop** loop, Loop** ring);
// RGNInsertLoop with the test of ring loops inside the new one by mode: 1 point test, 0 box test; as RGNInsertLoop.
int RGNInsertLoopByMode(int mode, Loop** loop, Loop** ring);

// ---- Reshaping ----
// Reshapes a general tree so that every boundary is in the top ring with only its direct islands; 0, KRT_ERR_EMPTY.
int RGNLiftNestedBoundaries(Loop** ring);
// Two-level reshaping with each boundary's lifted loops right behind it, depth first; 0, KRT_ERR_EMPTY.
int RGNLiftNestedBoundariesDepthFirst(Loop** ring);
// Moves the loops of a nested ring and, behind each, its own lifted loops, to the tail of *out; 0, KRT_ERR_EMPTY.
int RGNCollectNestedBoundaries(Loop** ring, Loop** out);

// ---- Containment tests: 1 inside, 0 outside, -1 on the boundary ----
// The point against every loop of a tree, stopping once decided (the caller sets *inside to 0 first); 0 or a test's status.
int RGNPointInTree(const Point3* point, Loop* ring, int* inside);
// The point against the loop minus its islands ring (may be null): 1, 0, -1; 0 or a test's status.
int RGNPointInLoop(const Point3* point, Loop* loop, Loop* islands, int* inside);
// RGNTraceInTrace on the two loops' traces; its status.
int RGNLoopInLoop(Loop* a, Loop* b, int* inside);
// Whether trace a lies inside closed trace b in XY: 1, 0, or -1 when a lies wholly on b; 0 or a test's status.
int RGNTraceInTrace(Trace* a, Trace* b, int* inside);
