#pragma once
// The parameter of a point along one full turn of a circle record, measured
// counter-clockwise from a given angle, as the circle-level crossing and
// closest-point routines report it.

#include "kernel/curves/arc.h"
#include "kernel/foundation/types.h"

// ---- Turn parameter ----
// 0 and p's fraction of the turn from angle `start` brought into [0, 1) (within 1e-14), then 1 - t for a clockwise record; ARCParamAtPoint's failure.
int ARCTurnParamFrom(const Arc* arc, double start, const Point3* p, double* t);
