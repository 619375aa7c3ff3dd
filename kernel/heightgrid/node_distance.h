#pragma once
// Distances from the inside nodes of a height grid to the nearest straight
// element of a set of traces, each node measured from its own height and each
// element by SEGClosestPoint3D, so that every distance is the one a walk over
// every element gives, bit for bit, at any number of threads.
//
// The nodes are taken in square tiles of a quadtree. A tile keeps only the
// elements that can be nearest to one of its nodes: an element whose distance
// from the tile's centre exceeds the least such distance by more than the
// tile's diameter is farther from every node of the tile than the element
// that is least far. Elements are kept as plain coordinate arrays and
// measured with a fast formula whose error is bounded; the exact measure
// decides where the fast one cannot tell which float a distance rounds to,
// and for the nodes that may hold the largest distance. Tiles are shared out
// among threads.

#include "kernel/curves/trace.h"
#include "kernel/heightgrid/gbuff.h"

// ---- Nearest distances ----
// Stores in the height of every node without GBUFF_OUTSIDE (as a float) its distance to the nearest line element of
// the traces, from the point (x, y, its height), 1e10 when no element is nearer, and the largest of those distances
// (0 without inside nodes) in *dmax; 0, KRT_ERR_ARG (no grid, heights or flags; a trace holding an arc or circle),
// KRT_ERR_NOMEM (heights as they were), KRT_ERR_ABORTED once the running operation is aborted (some heights then
// distances, the rest as they were).
int GBUFFNearestDistances(GBuff* grid, Trace* const* traces, int ntraces, double* dmax);
// The same for the inside nodes of columns first..last only (clamped to the grid), every other node untouched:
// the pass over a region's columns costs what the region holds, not what the grid does.
int GBUFFNearestDistancesInColumns(GBuff* grid, int first, int last, Trace* const* traces, int ntraces, double* dmax);
// The same for the inside nodes of columns first..last and rows low..high only (clamped to the grid).
int GBUFFNearestDistancesInBox(GBuff* grid, int first, int last, int low, int high, Trace* const* traces, int ntraces,
                               double* dmax);
