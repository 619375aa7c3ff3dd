#pragma once
// Contour tracing from cell flags: a marching-squares walk over the cells of
// a height grid that follows every chain of cell edges separating inside
// nodes from the rest and hands each chain out as one trace. Where the
// points go and which node pairs form a boundary is the callers' choice
// (an edge test and a point emitter); after a call, each cell's state is in
// the trace state field of the flag word of the cell's first node.
//
// Cell (i, j) has corners 1 (i, j), 2 (i+1, j), 3 (i+1, j+1), 4 (i, j+1) and
// edges 1 (bottom, 1->2), 2 (right, 2->3), 3 (top, 3->4), 4 (left, 4->1),
// counter-clockwise; 0 stands for no edge.
//
// How a call runs. One pass over the flag words turns the edge test into
// two bit masks, one bit per lattice edge, and notes where an earlier call
// left trace states; on a large grid (GBUFFTraceCrewNodes) it runs on
// several threads by column ranges (the work crew, work_crew.h; as many threads as OMP_NUM_THREADS says, all cores by
// default) and polls the abort flag once per range. The edge test is called there once per lattice edge, lower node
// first, possibly from several threads at once: it must only read. Start
// cells are then found 64 at a time in the masks, and each contour is walked
// on the masks, its points recorded as (cell, edge) codes and handed to the
// emitter, in walk order, on the calling thread. The point nodes of the
// traces come from node blocks (ring_nodes.h): nodes of traces passed back in
// the output list are reused, block by block. Last, every visited cell's
// state goes to its flag word, where the block triangulation and the shaded
// drawing read it, and the states of the earlier call are cleared where no
// new one replaces them.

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

// The boundary edges of a grid as bits. Column i of each mask is `words`
// 64-bit words; bit j % 64 of word j / 64 stands for the edge from node
// (i, j) to (i + 1, j) in `alongX`, from node (i, j) to (i, j + 1) in
// `alongY`, and for node (i, j) itself in `stale`. Bits of edges outside the
// lattice are 0.
// The three are one block from GBUFFAllocMaskWords, `alongX` at its start;
// the block may hold more after them (the caller's, in the same memory).
struct GBuffEdgeMasks {
    uint64_t* alongX; // nx columns (the last one 0); the block's start, owned
    uint64_t* alongY; // nx columns, `capacity` words after alongX
    uint64_t* stale;  // nx columns: nodes whose flag word still holds a trace state; `capacity` words after alongY
    int32_t words;    // words per column, (ny + 63) / 64
    int64_t edges;    // boundary edges in both masks
    int64_t capacity; // words allocated for each of the three, kept for the next grid
};

// ---- Tracing (contour_trace.cpp) ----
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

// Grids of at least this many nodes (four megapixels) are worked on the work crew: the masks, the index of
// candidate words, the walk ahead of the emitter, the trace states' write. Smaller ones are done on the calling
// thread alone: there each pass takes about a millisecond or less on one thread, less than waking the crew on a
// busy machine, and a process's first call would also pay for starting its threads.
constexpr long kGBuffTraceCrewNodes = 1l << 22;
// The node count from which a call uses the crew (kGBuffTraceCrewNodes unless changed).
long GBUFFTraceCrewNodes();
// Changes it, for calls started afterwards (tests run the crew's paths on small grids); the previous value.
long GBUFFSetTraceCrewNodes(long nodes);

// ---- Edge masks (contour_masks.cpp) ----
// The default edge test on the marked, outside and touched bits of the two nodes; 0 or 1.
int GBUFFIsBoundaryEdge(void* context, GBuff* grid, int i1, int j1, int i2, int j2);
// Fills *masks (zeroed, or filled before: its memory is reused) from the edge test. Trace states in the flag words
// are marked in `stale` under the default test, and cleared first under a caller's test, which might read them;
// 0, KRT_ERR_ARG, KRT_ERR_NOMEM, KRT_ERR_ABORTED (the masks then hold nothing of use).
int GBUFFBuildEdgeMasks(GBuff* grid, void* edgeContext, GBuffEdgeTest edgeTest, GBuffEdgeMasks* masks);
// Frees the masks' memory and zeroes the record.
void GBUFFFreeEdgeMasks(GBuffEdgeMasks* masks);
// Uninitialised memory for `words` mask words, freed with std::free; on huge pages from 64 KB up, where the
// system has them (fewer faults on first use than small pages). Null without memory.
uint64_t* GBUFFAllocMaskWords(int64_t words);

// ---- Steps of a walk on the flag words (contour_trace.cpp): one cell at a time, as the tracer decides ----
// 1 when cell (i, j) is unvisited, not filtered and has exactly two boundary edges; *edge the higher one.
int GBUFFIsStartCell(GBuff* grid, int i, int j, void* filterContext, GBuffCellFilter filter, void* edgeContext,
                     GBuffEdgeTest edgeTest, int* edge);
// 1 when the walk entering cell (i, j) through *edge leaves it (never by a saddle edge used before); *edge becomes the exit.
int GBUFFNextEdge(GBuff* grid, int i, int j, Trace* trace, void* edgeContext, GBuffEdgeTest edgeTest, int* edge);
// Moves (*i, *j) across *edge and renumbers the edge for the new cell; 1 when that cell is in the grid.
int GBUFFCrossEdge(const GBuff* grid, int* i, int* j, int* edge);
// The trace state of cell (i, j).
inline uint32_t GBUFFCellState(const GBuff* grid, int i, int j)
{
    return (grid->flags[GBUFFNodeOffset(grid, i, j)] & GBUFF_TRACESTATE) >> GBUFF_TRACESTATE_SHIFT;
}
