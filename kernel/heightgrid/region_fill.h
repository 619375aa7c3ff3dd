#pragma once
// Region fill: marks which nodes of a height grid lie inside a region (an
// outer boundary with its islands) by even-odd scan conversion over the node
// rows. Only the GBUFF_OUTSIDE bit of the flag words is written, in one pass
// over them; each thread keeps the fill's row bits between calls.

#include <cstdint>

#include "kernel/contours/region_tree.h"
#include "kernel/foundation/array.h"
#include "kernel/heightgrid/gbuff.h"

// One boundary segment whose end points fall on different node rows.
struct GBuffEdge {
    int32_t firstrow; // node row of the lower end point
    int32_t lastrow;  // node row of the upper end point; always greater than firstrow
    int32_t col0;     // node column of the lower end point
    double slope;     // x advance per node row: (xu - xl) * cell / |yu - yl|, 0 when |yu - yl| <= 1e-14
    double x;         // x of the edge's crossing on the current row
    int32_t col;      // node column of that crossing
    double xlow;      // x of the lower end point
    double ylow;      // y of the lower end point
    double xhigh;     // x of the upper end point
    double yhigh;     // y of the upper end point
};

// Row-by-row walk over an edge table: the sorted crossings of each row in turn.
struct GBuffRowWalk {
    GBuffEdge* edges; // the table's edges (not owned)
    int32_t nedges;   // number of edges
    int32_t* order;   // edge indices by first row; owned
    int32_t nextin;   // next entry of order not yet active
    PtrArray* active; // edges taking part in the current row, sorted by column; owned
};

// ---- Filling ----
// Sets GBUFF_OUTSIDE on every node, then clears it inside the region and at its boundary points; 0, KRT_ERR_ARG, KRT_ERR_NOMEM.
int GBUFFFillRegion(const Loop* region, GBuff* grid);
// As GBUFFFillRegion within node columns first..last only, the others untouched: the caller has every node of the
// grid outside, and the columns hold the region (GBUFFRegionColumns). Of those columns only the rows the region
// spans are written (in words of 64 rows), so that a small region costs what it holds; 0, KRT_ERR_ARG,
// KRT_ERR_NOMEM.
int GBUFFFillRegionColumns(const Loop* region, GBuff* grid, int first, int last);
// A block of grid nodes: columns first..last, rows low..high.
struct GBuffNodeBox {
    int first, last, low, high;
};
// 1 and the nodes that hold every node the fill of the region may write (its extent, a node either side for
// rounding; along an axis with a coordinate that is not finite, the whole grid); 0 for a region without points.
int GBUFFRegionBox(const Loop* region, const GBuff* grid, GBuffNodeBox* box);
// The fill of one region of several, for builders that keep every node outside between regions: over the region's
// box (GBUFFFillRegionColumns), or over the whole grid with its flags cleared first when the region has no box; *box
// the nodes the fill may have written. A region that crosses no row of nodes (a speck or a sliver smaller than the
// spacing) holds no node: 0 with every node left outside, so that the builder goes on with the other regions.
// 0, KRT_ERR_ARG (no grid, flags or box), KRT_ERR_NOMEM.
int GBUFFFillRegionInBox(const Loop* region, GBuff* grid, GBuffNodeBox* box);
// The columns of GBUFFRegionBox.
int GBUFFRegionColumns(const Loop* region, const GBuff* grid, int* first, int* last);
// The same for every closed trace of a list taken together, even-odd; 0, KRT_ERR_ARG, KRT_ERR_NOMEM.
int GBUFFFillTraceList(TraceNode* list, GBuff* grid);

// ---- Scan: the rows' spans ----
// GBUFF_OUTSIDE on every node, cleared on the spans of rows ymin..ymax; 0, KRT_ERR_ARG (no edge, no flags), KRT_ERR_NOMEM.
int GBUFFScanEdges(GBuff* grid, ElemArray* edgearray, int ymin, int ymax);
// Prepares a walk whose rows start at or above ymin; 0, KRT_ERR_ARG (no edge), KRT_ERR_NOMEM.
int GBUFFRowWalkBegin(ElemArray* edgearray, GBuffRowWalk* walk);
// Makes the row current (rows in increasing order): walk->active holds its crossings by column.
void GBUFFRowWalkRow(const GBuff* grid, int row, GBuffRowWalk* walk);
// Frees what the walk owns.
void GBUFFRowWalkEnd(GBuffRowWalk* walk);
// Node columns of the n-th span of a sorted crossing list (crossings 2n and 2n + 1); 0 when none.
int GBUFFSpanAt(const PtrArray* active, int n, int* c0, int* c1);
// 1 and the edge's x and col brought to the row when the edge takes part in it (first row in, last row out), else 0.
int GBUFFAdvanceEdge(int row, const GBuff* grid, GBuffEdge* edge);
// Sorts activeedges slots by column; insertion sort, quick on the nearly sorted rows of a scan.
void GBUFFSortCrossings(PtrArray* active);
// Comparator of two activeedges slots by the crossing column: -1, 0, 1.
int GBUFFCompareCrossings(const void* a, const void* b);

// ---- Edge table ----
// GBUFFAddTraceEdges for the region's trace and then every island's trace in ring order; 0 or the first failure.
int GBUFFAddRegionEdges(const Loop* region, const GBuff* grid, ElemArray* edgearray, int* ymin, int* ymax);
// GBUFFAddTraceEdges for every trace of a list in list order; 0 or the first failure.
int GBUFFAddTraceListEdges(TraceNode* list, const GBuff* grid, ElemArray* edgearray, int* ymin, int* ymax);
// Appends one edge per segment of the closed trace that spans node rows and widens ymin..ymax; 0 or the append's status.
int GBUFFAddTraceEdges(Trace* trace, const GBuff* grid, ElemArray* edgearray, int* ymin, int* ymax);
// Nearest node index of a coordinate along axis 0 (x) or 1 (y), clamped to the lattice.
void GBUFFNodeIndex(int axis, const GBuff* grid, double value, int* index);
// The slope of an edge from its lower to its upper point, as kept in GBuffEdge.
void GBUFFEdgeSlope(const GBuff* grid, const Point3* lower, const Point3* upper, double* slope);
// 1 and the unclamped nearest node of a boundary point when it lies on the lattice, else 0.
int GBUFFVertexNode(const GBuff* grid, const TracePt* point, int* i, int* j);
// Number of points of a region's trace and its islands' traces.
int GBUFFRegionPointCount(const Loop* region);
// Number of points of all traces of a list.
int GBUFFTraceListPointCount(TraceNode* list);
