#pragma once
// Traces: the kernel's path, a ring of TracePt in path order encoding lines,
// three-point arcs and full circles; the element record handed out by the
// iterators, the point cursor and the list of traces.
//
// Encoding: a point flagged TRACEPT_ARC_MID is an arc middle point. Boundary,
// boundary is a line; boundary, middle, boundary a three-point arc; boundary,
// middle, middle, boundary a full circle through its first three points (the
// fourth repeats the first). Elements never wrap from the last node to the
// first: a closed trace repeats its start point at the end.

#include <cstdint>

#include "kernel/foundation/ring.h"
#include "kernel/foundation/types.h"

// Flag bit of a TracePt: the point is the middle point of an arc.
constexpr int32_t TRACEPT_ARC_MID = 0x10;

// One point of a trace. Builders start from a zero-filled record.
struct TracePt {
    int32_t flags; // TRACEPT_ARC_MID (0x10); other bits belong to the callers
    Point3 pos;    // position
    double value;  // scalar carried with the point, never transformed
    Point3 sidePt; // second point beside the position (moved and scaled with it)
    Point3 auxPt;  // third point (moved and scaled with the position)
    Point3 normal; // direction vector (never translated)
    Point3 auxVec; // second direction vector (never translated)
};

// A trace is a Ring of TracePt; its reserved word is an integer tag.
using Trace = Ring;

// Element kinds of TraceEle.
enum TraceEleKind : int32_t {
    TELE_POINT = 1,  // the only element of a one-point trace
    TELE_LINE = 2,   // start, end
    TELE_ARC = 3,    // start, middle, end
    TELE_CIRCLE = 4, // start, first middle, second middle, end
};

// One element as the iterators hand it out; pointers point into the trace.
struct TraceEle {
    int32_t kind;     // TraceEleKind
    int32_t index;    // element number, 0 for the first element
    RNode* startNode; // node of the element's first point (into the trace)
    RNode* endNode;   // node of the element's last point (into the trace)
    TracePt* pts[4];  // the element's points in path order (into the trace); unused slots keep what they held
};

// A node of a TraceList; a list is addressed by its first node (null when empty).
struct TraceNode {
    TraceNode* next;      // next node of the list ring; the list owns every node
    TraceNode* prev;      // previous node; the first node's prev is the last
    Trace* trace;         // owned by the node
    int32_t stamp;        // change stamp
    int32_t userData[11]; // zero-filled on creation, copied with the node
};

// A list of traces: the pointer to its first node (null when empty); its address is a TraceNode**.
using TraceList = TraceNode*;

// A point cursor over one trace; start it as {trace, first node, null}.
struct TracePtCursor {
    Trace* trace;   // the trace walked; borrowed
    RNode* next;    // node to hand out next (into the trace)
    RNode* current; // node handed out last (into the trace)
};

// ---- Points ----
// The point held by a node of a trace.
inline TracePt* TRACEPointOf(RNode* node) { return static_cast<TracePt*>(node->data); }
// The point held by a node of a trace, read only.
inline const TracePt* TRACEPointOf(const RNode* node) { return static_cast<const TracePt*>(node->data); }

// ---- Iteration ----
// 1 and the next element after the cursor (null cursor: the first), 0 at the end; the cursor ends on the element's end node.
int TRACENextElement(Trace* trace, RNode** cursor, TraceEle* ele);
// 1 and the element before the cursor (null cursor: the last), 0 at the start; the cursor ends on the element's start node.
int TRACEPrevElement(Trace* trace, RNode** cursor, TraceEle* ele);
// Number of elements the forward iterator hands out; 0 for no trace.
int TRACECountElements(Trace* trace);
// The element holding the cursor's node (also a middle point); sets kind, startNode and pts[0..2]; the cursor ends on the element's end.
void TRACEElementAtNode(RNode** cursor, TraceEle* ele);
// 1 when kind, startNode and endNode agree.
int TRACEElementsEqual(const TraceEle* a, const TraceEle* b);
// 0 and the next element after the cursor at least tol long; KRT_ERR_ARG when none is left.
int TRACENextValidElement(double tol, Trace* trace, RNode** cursor, TraceEle* ele);
// 0 and the first element at least tol long; KRT_ERR_ARG when there is none.
int TRACEFirstValidElement(double tol, Trace* trace, TraceEle* ele);
// 0 and the last element at least tol long; KRT_ERR_ARG when there is none.
int TRACELastValidElement(double tol, Trace* trace, TraceEle* ele);
// 1 when the first element at least tol long after `ele` equals `other`; 0 when it differs or none follows.
int TRACENextValidElementIs(double tol, Trace* trace, const TraceEle* ele, const TraceEle* other);
