#pragma once
// Conversions of whole traces: rounding coordinates to nine decimals,
// stroking arcs and circles into points, and moving a trace into or out of a
// coordinate frame. Each has a list form over a TraceList.

#include "kernel/curves/trace.h"

// ---- Rounding ----
// TRACERoundCoords on every trace of the list.
void TRACEListRoundCoords(TraceNode* first);
// Rounds every coordinate of every position to 9 decimals (0.0 and -0.0 stay).
void TRACERoundCoords(Trace* trace);

// ---- Stroking ----
// 0 and *out a new trace of points only, arcs and circles stroked within tol; KRT_ERR_EMPTY for no trace; the first failing status (partial output kept).
int TRACEStroke(double tol, Trace* trace, Trace** out);

// ---- Frames ----
// TRACETransformCsys on every trace of the list.
void TRACEListTransformCsys(int direction, const Csys* csys, TraceNode* first);
// Converts every position and normal into the frame (direction 0) or out of it (any other value).
void TRACETransformCsys(int direction, const Csys* csys, Trace* trace);
