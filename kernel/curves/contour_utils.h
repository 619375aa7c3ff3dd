#pragma once
// Small operations the contour code shares on single traces and trace lists:
// the turning sense of a trace, dropping a repeated closing point, the side of
// the stored side points with the list orientation built on it, and midpoint
// smoothing.

#include "kernel/curves/trace.h"

// ---- Turning sense and closing point ----
// 0 and sense 1 counter-clockwise, -1 clockwise, 0 no turn (twice the XY area below 1e-12); KRT_ERR_ARG for no trace; a failing arc sum's status (sense 0).
int G3DTraceTurn(Trace* trace, int* sense);
// 0; removes the last point when it meets the first within 1e-14 in XY; KRT_ERR_ARG for no trace; an end query's status.
int G3DDropClosingPoint(Trace* trace);

// ---- Side of the side points ----
// 0 or the first failing status; reverses traces so their side points lie right (side 0) or left (side 1) of travel.
int G3DOrientTracesBySide(int side, TraceNode* first);
// 0 and sense -1 when the side points lie left of the direction of travel on the whole, else 0; the trace must exist.
int G3DTraceSideSense(Trace* trace, int* sense);

// ---- Smoothing ----
// 0 and the trace replaced by two passes of G3DAverageTrace (unchanged up to 3 points); KRT_ERR_ARG for no trace; on a failure the trace stays.
int G3DSmoothTrace(Trace** trace);
// 0 and a new trace: first point, the midpoints of consecutive points, last point (a plain copy up to 3 points); 0 untouched for no input.
int G3DAverageTrace(Trace* trace, Trace** out);
