#pragma once
// The region tree: closed boundary traces nested by containment. The top ring
// holds the loops inside no other loop; every loop carries the ring of loops
// lying directly inside it (its islands). Loops borrow their traces from the
// caller's TraceList; the tree owns only its nodes and their owned lists.

#include <cstdint>

#include "kernel/curves/trace.h"

// One node of a region tree; allocated zero-filled and linked to itself.
struct Loop {
    Loop* next;           // next loop of the same ring
    Loop* prev;           // previous loop of the same ring
    Loop* innerloops;     // ring of loops lying directly inside this one; null when none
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
    RegionHolder* next;
    RegionHolder* prev;
    void* unused[2];
    TraceNode* traces; // the boundary traces
    Loop* sharedloops; // loops made on the holder's own traces
    Loop* copiedloops; // loops made on copies of the traces (each loop owns its copy)
};

// Results of the containment tests: 1 inside, 0 outside, -1 on the boundary.

// One new Loop per trace of the list, in list order, appended to the ring; 0, -9 (null list), -7.
int RGNLoopsFromTraces(TraceNode* list, Loop** ring);
// Nests the loops of the ring into a general tree; on a failure every loop is back in the ring; 0, -9, a test's status.
int RGNBuildTree(Loop** ring);
// Places one unlinked loop into a ring of a tree and nulls the loop pointer; unchanged on failure; 0, -9, -7.
int RGNInsertLoop(Loop** loop, Loop** ring);
// RGNTraceInTrace on the two loops' traces.
int RGNLoopInLoop(Loop* a, Loop* b, int* inside);
// Whether trace a lies inside closed trace b in XY: 1, 0, or -1 when a lies wholly on b; 0 or a test's status.
int RGNTraceInTrace(Trace* a, Trace* b, int* inside);
// Reshapes a general tree so that every boundary is in the top ring with only its direct islands; 0, -9.
int RGNLiftNestedBoundaries(Loop** ring);
// The point against the loop minus its islands ring (may be null): 1, 0, -1; 0 or a test's status.
int RGNPointInLoop(const Point3* point, Loop* loop, Loop* islands, int* inside);
// The point against every loop of a tree, stopping once decided (the caller sets *inside to 0 first).
int RGNPointInTree(const Point3* point, Loop* ring, int* inside);
// Tree of the closed loops (point test), open loops inserted after them (box test); 0, -9, a test's status.
int RGNBuildTreeWithOpen(Loop** ring);
// RGNInsertLoop with the test of ring loops inside the new one by mode: 1 point test, 0 box test.
int RGNInsertLoopByMode(int mode, Loop** loop, Loop** ring);
// Two-level reshaping with each boundary's lifted loops right behind it, depth first; 0, -9.
int RGNLiftNestedBoundariesDepthFirst(Loop** ring);
// Moves the loops of a nested ring and, behind each, its own lifted loops, to the tail of *out; 0, -9.
int RGNCollectNestedBoundaries(Loop** ring, Loop** out);
// RGNBuildHolderTree for each holder of the ring, stopping at the first failure; 0, -9, -7.
int RGNBuildHolderTrees(RegionHolder* ring);
// Loops on the holder's own traces, nested; 0, -9, -7.
int RGNBuildHolderTree(RegionHolder* holder);
// Loops on the holder's own traces, not nested; 0, -9, -7.
int RGNHolderLoopsFromTraces(RegionHolder* holder);
// Loops on copies of the holder's traces, each loop owning its copy; 0, -9, -7.
int RGNHolderLoopsFromCopies(RegionHolder* holder);
