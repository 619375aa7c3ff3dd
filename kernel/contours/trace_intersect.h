#pragma once
// Crossings of traces in XY: one element against another and one trace
// against another, reported as Intersection records that name the place on
// both traces. Records point into the traces and own nothing.

#include <cstdint>

#include "kernel/curves/trace.h"
#include "kernel/foundation/array.h"
#include "kernel/foundation/types.h"

// A place on a trace (built zero-filled).
struct TraceLoc {
    Trace* trace;      // the trace the place lies on (not owned)
    RNode* startNode;  // node where the element holding the place begins (not owned)
    Point3 point;      // the place
    double param;      // 0 at the element's first point, 1 at its last
    int32_t index;     // element index, from 0 in iterator order
};

// One crossing of two traces (built zero-filled).
struct Intersection {
    int32_t kind;    // 1 as written here
    TraceLoc first;  // place on the first trace
    TraceLoc second; // place on the second trace
};

// The XY box of an element (empty first; a point element leaves it empty); nothing for no element.
void TRCQGetElementBox(const TraceEle* ele, Box* box);
// 0 always; up to two crossings of elements a and b (s on a, t on b), counted when both parameters lie within 1e-14 of 0..1.
int TRCQIntersectElements(const TraceEle* a, const TraceEle* b, Point3* p1, double* s1, double* t1, Point3* p2,
                          double* s2, double* t2, int* count);
// Appends one Intersection built from the two places unchanged; -9 when a trace or start node is missing; the append's status.
int TRCQAddIntersection(const Point3* point0, Trace* trace0, RNode* node0, double param0, int index0,
                        const Point3* point1, Trace* trace1, RNode* node1, double param1, int index1,
                        ElemArray* array);
// Appends one Intersection of the two elements' places at `point`, a place at an element's very end moved to the next element's start; -9 for missing arguments.
int TRCQAddNormalizedIntersection(const Point3* point, Trace* trace0, const TraceEle* ele0, RNode* cursor0,
                                  double param0, Trace* trace1, const TraceEle* ele1, RNode* cursor1, double param1,
                                  ElemArray* array);
// 0 and every crossing of the two traces appended (no trace: none); a failed append's status.
int TRCQIntersectTraces(Trace* trace0, Trace* trace1, ElemArray* array);
// 0 and *flag 1 when the traces cross anywhere (the tolerance has no effect); no trace gives 0.
int TRCQTracesCross(double tol, Trace* trace0, Trace* trace1, int* flag);
