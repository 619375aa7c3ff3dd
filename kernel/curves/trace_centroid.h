#pragma once
// The area centroid of a closed trace in XY (arcs and circles by their
// stroke), the middle by length of an open trace, the point of a one-point
// trace.

#include "kernel/curves/trace.h"

// ---- Centroid ----
// 0 and the centroid (z 0 for a closed trace); KRT_ERR_ARG no trace, KRT_ERR_DEGENERATE a closed trace without area, an arc sum's failure; *centroid stays zero on failure.
int TRACEGetCentroid(Trace* trace, Point3* centroid);
