#pragma once
// The closest point of a trace to a point, element by element, in XY or in
// space, with the element and parameter where it lies.

#include "kernel/curves/trace.h"

// ---- Closest point ----
// 0 always; the XY-closest point of the trace with its distance (1e10 when no element), element parameter, the element's first two point slots, start node and the node after it.
int TRACEClosestPoint2D(const Point3* point, Trace* trace, Point3* closest, double* distance, double* parameter,
                        TracePt** firstSlot, TracePt** secondSlot, RNode** startNode, RNode** nextNode);
// 0 always; the same measured in space.
int TRACEClosestPoint3D(const Point3* point, Trace* trace, Point3* closest, double* distance, double* parameter,
                        TracePt** firstSlot, TracePt** secondSlot, RNode** startNode, RNode** nextNode);
