#pragma once
// Contour tracing from cell flags: a marching-squares walk over the cells of
// a height grid that follows every chain of cell edges separating inside
// nodes from the rest and hands each chain out as one trace. Where the
// points go and which node pairs form a boundary is the callers' choice
// (an edge test and a point emitter); the walk keeps each cell's state in the
// trace state field of the flag word of the cell's first node.
//
// Cell (i, j) has corners 1 (i, j), 2 (i+1, j), 3 (i+1, j+1), 4 (i, j+1) and
// edges 1 (bottom, 1->2), 2 (right, 2->3), 3 (top, 3->4), 4 (left, 4->1),
// counter-clockwise; 0 stands for no edge.

#include "kernel/curves/trace.h"
#include "kernel/heightgrid/classify.h"
#include "kernel/heightgrid/gbuff.h"

// Trace states of a cell (value of the GBUFF_TRACESTATE field).
enum GBuffTraceState : uint32_t {
    GBUFF_TS_DEADEND = 1, // visited; fewer than two boundary edges
    GBUFF_TS_PASSED = 2,  // visited; two boundary edges; a contour went through
    GBUFF_TS_BLOCKED = 3, // visited; three boundary edges; a contour stopped here
    GBUFF_TS_SADDLE = 4,  // four boundary edges; may be passed twice
    GBUFF_TS_USED1 = 8,   // added to GBUFF_TS_SADDLE: edge 1 of the saddle used
    GBUFF_TS_USED2 = 16,  // edge 2 of the saddle used
    GBUFF_TS_USED3 = 32,  // edge 3 of the saddle used
    GBUFF_TS_USED4 = 64,  // edge 4 of the saddle used
};

// Cell filter: non-zero excludes cell (i, j) from starting a contour.
typedef int (*GBuffCellFilter)(void* context, GBuff* grid, int i, int j);
// Edge test: non-zero when the lattice edge between two adjacent nodes is a boundary edge.
typedef int (*GBuffEdgeTest)(void* context, GBuff* grid, int i1, int j1, int i2, int j2);
// Point emitter: appends the point of edge `edge` of cell (i, j) to *trace (creating it when null); non-zero on success.
typedef int (*GBuffPointEmitter)(void* context, GBuff* grid, int i, int j, int edge, Trace** trace);

// ---- Tracing ----
// GBUFFTraceContours over the whole grid with GBUFFIsBoundaryEdge as the edge test; its status.
int GBUFFTraceAllContours(GBuff* grid, void* classifyContext, GBuffNodePredicate classify, void* emitContext,
                          GBuffPointEmitter emit, TraceNode** list);
// Traces every contour started inside the window (null: the whole grid) into list; 0, KRT_ERR_ARG, KRT_ERR_NOMEM, KRT_ERR_ABORTED.
int GBUFFTraceContours(GBuff* grid, const Box* window, void* classifyContext, GBuffNodePredicate classify,
                       void* edgeContext, GBuffEdgeTest edgeTest, void* emitContext, GBuffPointEmitter emit,
                       TraceNode** list);
// As GBUFFTraceContours with a cell filter that marks and skips the cells it accepts; the same statuses.
int GBUFFTraceContoursFiltered(GBuff* grid, const Box* window, void* classifyContext, GBuffNodePredicate classify,
                               void* filterContext, GBuffCellFilter filter, void* edgeContext, GBuffEdgeTest edgeTest,
                               void* emitContext, GBuffPointEmitter emit, TraceNode** list);
// The default edge test on the marked, outside and touched bits of the two nodes; 0 or 1.
int GBUFFIsBoundaryEdge(void* context, GBuff* grid, int i1, int j1, int i2, int j2);

// ---- Steps of the walk ----
// 1 when cell (i, j) is unvisited, not filtered and has exactly two boundary edges; *edge the higher one.
int GBUFFIsStartCell(GBuff* grid, int i, int j, void* filterContext, GBuffCellFilter filter, void* edgeContext,
                     GBuffEdgeTest edgeTest, int* edge);
// 1 when the walk entering cell (i, j) through *edge leaves it; *edge becomes the exit edge.
int GBUFFNextEdge(GBuff* grid, int i, int j, Trace* trace, void* edgeContext, GBuffEdgeTest edgeTest, int* edge);
// Moves (*i, *j) across *edge and renumbers the edge for the new cell; 1 when that cell is in the grid.
int GBUFFCrossEdge(const GBuff* grid, int* i, int* j, int* edge);
// The trace state of cell (i, j).
inline uint32_t GBUFFCellState(const GBuff* grid, int i, int j)
{
    return (grid->flags[GBUFFNodeOffset(grid, i, j)] & GBUFF_TRACESTATE) >> GBUFF_TRACESTATE_SHIFT;
}
