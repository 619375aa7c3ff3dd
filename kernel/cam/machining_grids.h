#pragma once
// Height grids prepared for machining: the scan lists of a machining set-up
// (a lattice over a box and one list of trace points per node column and
// row), the grid of a part seen through the cutter around a trace, and the
// contours of one grid cell traced at a tenth of the cell size.

#include "kernel/curves/trace.h"
#include "kernel/foundation/spatial_grid.h"
#include "kernel/heightgrid/contour_trace.h"
#include "kernel/heightgrid/gbuff.h"
#include "kernel/mesh/part.h"
#include "kernel/shapes/tool.h"

// What a machining set-up reads: two tolerances whose mean is the machining tolerance, the cutter, the part and
// the part's spatial grid of cutter offsets. Nothing here is owned.
struct MachiningParams {
    double tol1;        // first tolerance
    double tol2;        // second tolerance
    MTool* tool;        // the cutter
    PartGeom* part;     // the part machined
    SpatialGrid* sgrid; // the part's spatial grid of the cutter's tool offsets
};

// ---- Set-ups ----
// 0 with the grid's lattice over the ordered box (cell raised so that at least 100 cells lie along the longer
// side), its tolerance the params' mean, heights and flags grown to the lattice, and the scan stack and arrays
// made or emptied and one list per column and row made where missing (lists already there keep their points);
// KRT_ERR_ARG for a missing params, cutter, part, box or grid, a cell not above 0 or a box without extent;
// KRT_ERR_NOMEM; the first failing list operation's status (what was set up stays).
int GBUFFSetupScanLists(const MachiningParams* params, double cell, const Box* box, GBuff* grid);
// 0 and *out a new grid of the part seen through the params' cutter (its spatial grid as origin) over the trace's
// box widened by r + 10 h, h the cell from the cutter's cutting radius r and the machining tolerance c (the
// half-chord of depth c, at least c); KRT_ERR_ARG for a missing argument, cutter, part or spatial grid, or a
// radius or tolerance not above 0; KRT_ERR_NOMEM; the box's or the update's status.
int GBUFFBuildTraceCutterBuff(Trace* trace, const MachiningParams* params, GBuff** out);

// ---- Refined cells ----
// The contours of cell (i, j) of a grid of a part seen through a cutter, traced (GBUFFTraceContours with the
// given callbacks, appended to *list) in a grid fitted over the cell at a tenth of its size, sampled like the
// grid and keeping its z range; KRT_ERR_ARG for a missing grid, a grid of another kind, or a cell index off the
// lattice; KRT_ERR_NOMEM; the fitted grid's or tracer's status. The refined grid never outlives the call.
int GBUFFTraceCellContours(GBuff* grid, int i, int j, void* classifyContext, GBuffNodePredicate classify,
                           void* edgeContext, GBuffEdgeTest edgeTest, void* emitContext, GBuffPointEmitter emit,
                           TraceNode** list);
