#pragma once
// The area centroid of a trace in XY.

#include "kernel/curves/trace.h"

// The area centroid (z 0) of a closed trace, arcs by their stroke; the middle by length of an open trace; the point of a one-point trace; zero for no trace.
void TRACEGetCentroid(Trace* trace, Point3* centroid);
