#pragma once
// The area enclosed by a closed trace in XY, arcs and circles included.

#include "kernel/curves/trace.h"

// ---- Area ----
// 0 and the absolute XY area of a closed trace (lines by trapezoids, arcs by their stroke); KRT_ERR_ARG with area 0 for an open or missing trace.
int TRACEGetArea(Trace* trace, double* area);
