#pragma once
// Closed tests of a trace and closing a trace by appending its start point.

#include "kernel/curves/trace.h"

// ---- Closed tests ----
// 1 when the start and end points lie within 1e-14 of each other in XY; 0 otherwise, for no trace and when an end cannot be taken.
int TRCQIsClosed(Trace* trace);
// 1 when the start and end points lie within 1e-14 of each other in space; 0 otherwise and for no trace.
int TRCQIsClosed3D(Trace* trace);

// ---- Closing ----
// Appends a copy of the first point when the ends lie more than 1e-14 apart in XY; the append's status, 0 when closed; KRT_ERR_ARG for no trace.
int TRCFIXCloseByPoint(Trace* trace);
