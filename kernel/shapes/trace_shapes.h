#pragma once
// Simple shapes as a trace wrapped in a new one-node TraceList: a point, a
// line, a quadrilateral, the rectangle of a box, a rectangle with quarter-arc
// corners, a polyline. On success the node is handed out (and the int
// out-parameter, where there is one, set to 0); on failure nothing is handed
// out and nothing is left allocated. Every call returns 0, KRT_ERR_ARG for a
// missing argument or KRT_ERR_NOMEM, besides what is said below.

#include "kernel/curves/trace.h"
#include "kernel/foundation/array.h"
#include "kernel/foundation/types.h"

// ---- Shapes ----
// One point; KRT_ERR_NOMEM when memory runs out.
int SHAPEMakePointTraceList(const Point3* point, TraceNode** out, int* status);
// The line p1 to p2.
int SHAPEMakeLineTraceList(const Point3* p1, const Point3* p2, TraceNode** out, int* status);
// The closed plan rectangle of the box at its middle height, from (min x, min y) counter-clockwise; KRT_ERR_ARG for no box.
int SHAPEMakeBoxRectTraceList(const Box* box, TraceNode** out);
// The closed rectangle p0..p3 with each corner a quarter arc of the radius (at most half the shorter side).
int SHAPEMakeRoundedRectTraceList(const Point3 corners[4], double radius, TraceNode** out);
// The closed quadrilateral p0, p1, p2, p3, p0.
int SHAPEMakeQuadTraceList(const Point3 corners[4], TraceNode** out, int* status);
// The array's points (z replaced by *height when given), closed when `close` unless already closed in plan; KRT_ERR_ARG for no or an empty array.
int SHAPEMakePolylineTraceList(int close, const double* height, ElemArray* points, TraceNode** out, int* status);
