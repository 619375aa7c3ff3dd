#pragma once
// Length-based walks along a trace: moving a cursor a distance along the
// trace (by straight steps between points, or element by element with arcs
// and circles measured on their circles), resampling a trace at equal
// spacing, and spreading a z range over a trace by its XY length.
//
// A cursor is a node (the start node of the step or element holding the
// current position; null = the start of the trace) and a TracePt whose pos is
// the current position; both are updated in place.

#include "kernel/curves/trace.h"

// ---- Resampling ----
// 0 and *out a new trace through points at equal spacing (pieces, else spacing); KRT_ERR_EMPTY no or an empty trace; KRT_ERR_ARG bad or missing spacing and count; a stroke's status.
int TRACEResampleEven(Trace* trace, const double* spacing, const int* pieces, Trace** out);
// 0 and z spread from startZ to endZ by XY length along the points (0 for no trace); KRT_ERR_DEGENERATE for a trace without XY length.
int TRACERampZ(double startZ, double endZ, Trace* trace);

// ---- Cursor walks ----
// 1 and the cursor moved `distance` along straight steps between points (arc middle points count as points); 0 when nothing is left to walk.
int TRACEAdvanceCursorByPoints(Trace* trace, double distance, RNode** node, TracePt* position);
// 1 and the cursor moved `distance` element by element, arcs and circles along their circles; 0 when nothing is left to walk.
int TRACEAdvanceCursor(Trace* trace, double distance, RNode** node, TracePt* position);
