#pragma once
// Filters that thin a trace list in place by a measure of each trace. A
// dropped trace is destroyed and its node freed; kept nodes are relinked in
// their order, never copied. None reports a failure: a trace that cannot be
// measured is dropped. A null list address does nothing.

#include "kernel/curves/trace.h"

// ---- Filters ----
// Drops closed traces (XY) of area <= minArea and open traces of length <= minLength; 0.
int OFFSETDropSmallTraces(double minLength, double minArea, TraceNode** list);
// Drops open traces, closed traces of area <= minArea and, when maxArea is given, of area > *maxArea; 0.
int OFFSETDropTracesByArea(double minArea, const double* maxArea, TraceNode** list);
// Drops every trace that is not closed in XY; 0.
int OFFSETKeepClosedTraces(TraceNode** list);
