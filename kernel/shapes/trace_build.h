#pragma once
// Building new traces and one-node trace lists from plain points, shared by
// the shape constructors. Built points are zero in every field but the
// position and, for an arc middle point, TRACEPT_ARC_MID.

#include "kernel/curves/trace.h"

// A point to append: its position and whether it is an arc middle point.
struct ShapePoint {
    Point3 pos;  // position
    bool arcMid; // true for an arc middle point (flagged TRACEPT_ARC_MID)
};

// ---- Building ----
// SHAPEBuildTrace wrapped by SHAPEMakeTraceNode; on any failure nothing is handed out and nothing leaks.
int SHAPEBuildTraceList(const ShapePoint* points, int count, TraceNode** node);
// 0 and *out a new trace of the points in order; KRT_ERR_NOMEM (nothing handed out, the partial trace destroyed); KRT_ERR_ARG for count < 1 or null arguments.
int SHAPEBuildTrace(const ShapePoint* points, int count, Trace** out);
// 0 and *node a new zero-filled one-node TraceList holding the trace; KRT_ERR_EMPTY for a null trace; KRT_ERR_NOMEM when the node cannot be allocated.
int SHAPEMakeTraceNode(Trace* trace, TraceNode** node);
