#pragma once
// The parameter lines of a surface: the u and v values of an iso-parameter grid that follows the surface within a
// chord tolerance, from the domain's edges, the cusps and the cuts the quadtree's subdivision rule would make.

#include "kernel/curves/nlib_records.h"
#include "kernel/foundation/array.h"

// 0 and two new lists of doubles (the caller frees them), ascending, each holding its direction's domain ends and
// every cut inside, values nearer than the surface's knot tolerance to the one before counted once (the domain's
// upper end kept). KRT_ERR_EMPTY for no record, no NLib surface or no out-pointer; KRT_ERR_ARG for a tolerance not
// positive and finite; the knot tolerance's, the cusps' or the cut collection's failure; KRT_ERR_NOMEM (nothing
// handed out on failure).
int NLIBSurfaceParameterLines(double tolerance, const KdrSurface* surface, ElemArray** uValues, ElemArray** vValues);
