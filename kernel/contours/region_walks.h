#pragma once
// Walks over a finished region tree: orientation and reversal, depth numbers,
// boxes, the nearest point of a loop and its islands, conversions back into
// trace lists, flattening, filters by turning sense and point marking.

#include "kernel/contours/region_tree.h"

// Nearest point of a loop or its islands, with the element it lies on.
struct RegionClosest {
    Loop* loop;       // the loop whose trace holds the point; the tree's
    Point3 point;     // the nearest point
    double distance;  // its XY distance
    TracePt* first;   // first point of the nearest element (into the loop's trace)
    TracePt* second;  // second point of the nearest element (into the loop's trace)
    RNode* startNode; // the element's start node (into the loop's trace)
    RNode* nextNode;  // the node after it (into the loop's trace)
    double parameter; // parameter on the element
};

// ---- Orientation and depth ----
// Top-ring loops counter-clockwise, islands clockwise, and so on down; 0 for a null ring, or the sense's status.
int RGNOrientTree(Loop* ring);
// Reverses every trace of the tree.
void RGNReverseTree(Loop* ring);
// Writes the depth of every loop, the top ring one deeper than *depth (which is restored).
void RGNNumberDepths(Loop* ring, int* depth);

// ---- Nearest point ----
// Nearest point in XY on the loop's trace or an island's trace; ties keep the loop, then the earlier island.
void RGNClosestPointOnLoop(const Point3* point, Loop* loop, Loop* islands, RegionClosest* out);

// ---- Boxes ----
// 0 and the box of a loop's trace and of everything inside it; KRT_ERR_EMPTY for a null loop.
int RGNLoopBox(Loop* loop, Box* box);
// 0; widens the box by every trace of the tree; KRT_ERR_EMPTY for a null ring.
int RGNTreeBoxAdd(Loop* ring, Box* box);
// 0 and the box of the traces of one ring, not descending; KRT_ERR_EMPTY for a null ring.
int RGNRingBox(Loop* ring, Box* box);

// ---- Back into trace lists ----
// Appends copies of every trace of the tree, depth first; 0 for a null ring, a copy's status, KRT_ERR_NOMEM.
int RGNTreeCopyToTraceList(Loop* ring, TraceNode** list);
// Appends copies of the loop's trace and its islands' traces to the list; 0 or a copy's status, KRT_ERR_NOMEM.
int RGNLoopCopyToTraceList(Loop* loop, TraceNode** list);
// Moves every trace of the tree into new nodes of the list; 0 for a null ring, KRT_ERR_NOMEM.
int RGNTreeMoveToTraceList(Loop* ring, TraceNode** list);
// Moves the loop's trace and its islands' traces into new nodes of the list; 0, KRT_ERR_NOMEM.
int RGNLoopMoveToTraceList(Loop* loop, TraceNode** list);

// ---- Flattening and filters by turning sense ----
// Moves every loop of the tree into one flat ring, each loop before what lies inside it.
void RGNFlattenTree(Loop** ring, Loop** out);
// Consumes the tree, keeping loops turning as wanted and islands turning against their loop; KRT_ERR_EMPTY, KRT_ERR_NOMEM, a sense's status.
int RGNSelectByTurn(int turn, Loop** ring, TraceNode** list);
// RGNSelectByTurn with islands turning as wanted promoted in place of their loop; KRT_ERR_EMPTY, KRT_ERR_NOMEM, a sense's status.
int RGNSelectByTurnPromote(int turn, Loop** ring, TraceNode** list);
// Consumes the tree, keeping islands that turn against their parent as loops of their own; KRT_ERR_EMPTY, KRT_ERR_NOMEM, a sense's status.
int RGNSelectAlternatingTurns(Loop** ring, TraceNode** list);
// Removes islands turning as their loop, their inner loops moving up, at every level; 0 for a null ring, a sense's status.
int RGNMergeSameTurnIslands(Loop* ring);

// ---- Marking ----
// Flags word of every point: 2 on the traces of the ring, 1 on their islands', then the same for every island's inner loops; 0.
int RGNMarkTreePoints(Loop* ring);
