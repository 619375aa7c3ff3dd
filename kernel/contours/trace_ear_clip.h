#pragma once
// Ear clipping of a simple closed trace in XY into triangles of vertex
// indices. Every point of the trace carries its vertex index in its `value`
// (TRITracePointTag, polygon_triangulate.h): the clipper creates no
// points, it appends triples of those indices to an ElemArray of int, one
// triple (vertex, next, previous) per ear in the order the ears are cut, so a
// counter-clockwise trace gives counter-clockwise triangles.
//
// An ear is a point whose diagonal from its predecessor to its successor
// crosses no other segment of the trace (the closing segment from the last
// point to the first included) and whose midpoint lies inside the trace or on
// it; the "on it" answer is what lets collinear points and the last triangle
// be cut. Every comparison uses 1e-14. Each ear test walks the whole trace and
// every cut restarts from the head, so a trace of n points costs about n^3.

#include "kernel/curves/polygon_triangulate.h"
#include "kernel/curves/trace.h"
#include "kernel/foundation/array.h"

// Classes of TRIClassifyTracePoint.
enum TriTracePointClass : int {
    TRI_TRACE_REFLEX = -1,    // the trace turns right at the point
    TRI_TRACE_DEGENERATE = 0, // a neighbouring segment is shorter than 1e-14 in space
    TRI_TRACE_COLLINEAR = 1,  // the neighbours lie on one line through the point (turn within 1e-14 of 0)
    TRI_TRACE_CONVEX = 2,     // the trace turns left at the point
};

// ---- Entry points ----
// 0 and the triangles of the trace's tags appended to `indices` (int elements); clipped points leave the trace; a
// pass that finds no ear ends with 0 and the triangles so far; KRT_ERR_ARG for no trace or array; a failed append's
// status (the triangles so far kept).
int TRIClipTraceEars(Trace* trace, ElemArray* indices);
// 0 and *indices a new int array of the triangles of a copy of the trace, turned counter-clockwise and tagged 0, 1,
// 2, ... (for a clockwise trace of n points tag k names point n - 1 - k; an open trace is turned as if closed); no
// array for at most two points;
// KRT_ERR_ARG for no trace or slot; the caller owns the array as soon as it is made, also when a later step fails.
int TRITriangulateTrace(Trace* trace, ElemArray** indices);

// ---- Steps ----
// The TriTracePointClass of `cur` between `prev` and `next` (turn in XY, lengths in space).
int TRIClassifyTracePoint(const Point3* prev, const Point3* cur, const Point3* next);
// 0 and *isEar 1 when the point of `node` (a node of the open trace) is an ear; a closing or point test's status.
int TRIIsTraceEar(Trace* trace, RNode* node, int* isEar);
// 0 and *cut 1 when the point of `node` was an ear: its triangle appended and the node unlinked; else *cut 0.
int TRIClipTraceEar(Trace* trace, RNode* node, ElemArray* indices, int* cut);
