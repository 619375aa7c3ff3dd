#pragma once
// Crossings of traces in XY: one element against another, a trace against
// itself, two traces against each other and one trace against a list. Each
// crossing is an Intersection naming its place on both traces as a TraceLoc;
// arrays of them are ElemArrays (capacity 10, grow step 10 when made here).
// z is carried along and never compared, except for the duplicate test of
// TRCQIntersectWithList.

#include <cstdint>

#include "kernel/curves/trace.h"
#include "kernel/foundation/array.h"
#include "kernel/foundation/types.h"

// A place on a trace; built zero-filled. Places on one trace order by element index, then parameter.
struct TraceLoc {
    Trace* trace;     // the trace the place lies on (not owned)
    RNode* startNode; // node where the element holding the place begins (not owned)
    Point3 point;     // the place
    double param;     // fraction of the element from its first point (of the full turn for a circle)
    int32_t eleIndex; // index of the element in iterator order, from 0
};

// One crossing of two traces; built zero-filled. A self-crossing names one trace twice with one point.
struct Intersection {
    int32_t kind;    // always 1 as written here
    TraceLoc first;  // the place on the first trace
    TraceLoc second; // the place on the second trace
};

// ---- Trace crossings (intersections.cpp) ----
// Clears the array and fills it with the crossings of the trace with every other trace of the list, duplicates per pair dropped; KRT_ERR_ARG for a missing argument or empty list.
int TRCQIntersectWithList(Trace* trace, TraceNode* list, ElemArray* array);
// Appends every crossing of trace0's elements with trace1's; 0 with nothing for a missing trace; a failed append's status.
int TRCQIntersectTraces(Trace* trace0, Trace* trace1, ElemArray* array);
// Appends every crossing of the trace with itself (joints of neighbouring elements and the closing joint left out); KRT_ERR_EMPTY for no trace.
int TRCQSelfIntersections(Trace* trace, ElemArray* array);
// 0 and *flag 1 when the trace crosses itself, else 0; KRT_ERR_EMPTY for no trace (flag 0).
int TRCQIsSelfIntersecting(Trace* trace, int* flag);
// 0 and *flag 1 when the traces cross anywhere (the tolerance is not used); flag 0 for a missing trace.
int TRCQTracesCross(double tol, Trace* trace0, Trace* trace1, int* flag);
// 0 and *flag 1 when the traces cross away from their ends (within tol of an end does not count); the valid-element search's failure.
int TRCQTracesCrossInside(double tol, Trace* trace0, Trace* trace1, int* flag);
// -1, 0 or 1 ordering two TraceLoc by element index, then parameter; the comparator for ARRSort.
int TRCQCompareLocations(const void* a, const void* b);

// ---- Recording a crossing (intersections.cpp) ----
// Appends one Intersection (kind 1) of the two places as given; the append's status; KRT_ERR_EMPTY for a missing trace, node or point.
int TRCQAddIntersection(const Point3* point0, Trace* trace0, RNode* node0, double param0, int index0,
                        const Point3* point1, Trace* trace1, RNode* node1, double param1, int index1, ElemArray* array);
// Appends one Intersection of the point on both elements, a place at an element's very end moved to the next element's start; KRT_ERR_EMPTY for a missing argument.
int TRCQAddNormalizedIntersection(const Point3* point, Trace* trace0, const TraceEle* ele0, RNode* const* cursor0,
                                  double param0, Trace* trace1, const TraceEle* ele1, RNode* const* cursor1,
                                  double param1, ElemArray* array);

// ---- Element crossings (element_crossings.cpp): the steps of the calls above ----
// Empty box, then the XY-and-z box of a line, arc or circle element; a point element leaves it empty; nothing for no element.
void TRCQGetElementBox(const TraceEle* ele, Box* box);
// Always 0; up to two crossings of elements a and b (s on a, t on b), *count 0, 1 or 2; a counting solution always comes first.
int TRCQIntersectElements(const TraceEle* a, const TraceEle* b, Point3* p1, double* s1, double* t1, Point3* p2,
                          double* s2, double* t2, int* count);
