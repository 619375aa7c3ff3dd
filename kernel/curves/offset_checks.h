#pragma once
// Checks of how near the points of one trace come to another, against an
// offset distance and a tolerance: the reference is read as the chain of
// segments between its consecutive points (arcs by their three points), the
// measured trace point by point, distances in XY. A check clears its flag
// first and sets it to 1 when it accepts the pair.

#include "kernel/curves/trace.h"

// ---- Checks ----
// 0 and *accepted 1 when the smallest distance from a point of `measured` to a segment of `reference` is at least
// distance - tolerance (rejected when nothing could be measured); KRT_ERR_ARG when a trace or the flag is missing.
int OFFSETMinDistanceCheck(double distance, double tolerance, Trace* reference, Trace* measured, int* accepted);
