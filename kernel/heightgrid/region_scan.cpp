/*
 * Turns region boundaries into edge tables over the node rows of a height grid and reads inside
 * spans from them, either for a caller or to find a lowest height. A caller's scan goes through a
 * context: load a table, make a row current, then take spans until 0 comes back. The height
 * queries build or receive their own edge table and walk it with GBuffRowWalk, so they neither
 * need nor disturb a context. They only ever lower the caller's value, which must therefore be
 * seeded first and can be carried across several regions.
 */
#include "kernel/heightgrid/region_scan.h"

#include <algorithm>
#include <cstdlib>

#include "kernel/foundation/status.h"

namespace {

int loadEdges(int points, GBuffScan* scan, int* ymin, int* ymax,
              int (*add)(const void*, const GBuff*, ElemArray*, int*, int*), const void* source, const GBuff* grid)
{
    // An empty source succeeds without touching the loaded table, *ymin or *ymax, so the caller
    // needs its own starting values for them.
    if (points == 0) return KRT_OK;
    // Built in a fresh array so that a failure leaves the loaded table as it was.
    ElemArray* edges = nullptr;
    int status = ARRCreate(static_cast<int>(sizeof(GBuffEdge)), 100, 100, &edges);
    if (status != KRT_OK) return status;
    // The range starts inverted so that the adder's widening gives the true extent. With 50 rows
    // it starts as 49..0, and if no edge is added it stays that way and a loop over it runs no
    // row.
    int lo = grid->ny - 1, hi = 0;
    status = add(source, grid, edges, &lo, &hi);
    if (status != KRT_OK) {
        ARRFree(edges);
        return status;
    }
    // The active slots point into the old table's storage, so they are emptied before that storage
    // is freed.
    ARRPtrClear(scan->activeedges);
    ARRFree(scan->edgearray);
    scan->edgearray = edges;
    scan->cursor = 0;
    *ymin = scan->ymin = lo;
    *ymax = scan->ymax = hi;
    return KRT_OK;
}

int addList(const void* list, const GBuff* grid, ElemArray* edges, int* lo, int* hi)
{
    return GBUFFAddTraceListEdges(static_cast<TraceNode*>(const_cast<void*>(list)), grid, edges, lo, hi);
}

int addRegion(const void* region, const GBuff* grid, ElemArray* edges, int* lo, int* hi)
{
    return GBUFFAddRegionEdges(static_cast<const Loop*>(region), grid, edges, lo, hi);
}

void lowerTo(const GBuff* grid, int i, int j, double* lowest)
{
    // Heights are stored column by column: with ny = 50, node (2, 7) is at 2 * 50 + 7 = 107. The
    // cast widens the product before it can overflow an int.
    const double h = grid->heights[static_cast<size_t>(i) * grid->ny + j];
    // A NaN height fails the comparison and leaves *lowest as it was.
    if (h < *lowest) *lowest = h;
}

// Boundary points can sit on nodes that no row span reaches, so they are looked up one by one.
// Points off the lattice are skipped.
void lowerAtVertices(Trace* trace, const GBuff* grid, double* lowest)
{
    if (!trace || !trace->head) return;
    RNode* node = trace->head;
    do {
        int i = 0, j = 0;
        if (GBUFFVertexNode(grid, static_cast<const TracePt*>(node->data), &i, &j)) lowerTo(grid, i, j, lowest);
        node = node->next;
    } while (node != trace->head);
}

} // namespace

int GBUFFScanCreate(GBuffScan** out)
{
    if (!out) return KRT_ERR_ARG;
    // Zeroed memory leaves both array pointers null, so the failure path below can hand a
    // half-built context to GBUFFScanFree.
    GBuffScan* scan = static_cast<GBuffScan*>(std::calloc(1, sizeof(GBuffScan)));
    if (!scan) return KRT_ERR_NOMEM;
    int status = ARRCreate(static_cast<int>(sizeof(GBuffEdge)), 100, 100, &scan->edgearray);
    if (status == KRT_OK) status = ARRPtrCreate(25, 25, &scan->activeedges);
    if (status != KRT_OK) {
        GBUFFScanFree(&scan);
        return status;
    }
    *out = scan;
    return KRT_OK;
}

void GBUFFScanFree(GBuffScan** scan)
{
    if (!scan || !*scan) return;
    ARRFree((*scan)->edgearray);
    ARRPtrFree((*scan)->activeedges);
    std::free(*scan);
    *scan = nullptr;
}

int GBUFFScanLoadTraceList(TraceNode* list, const GBuff* grid, GBuffScan* scan, int* ymin, int* ymax)
{
    if (!list || !scan || !grid) return KRT_ERR_ARG;
    return loadEdges(GBUFFTraceListPointCount(list), scan, ymin, ymax, addList, list, grid);
}

int GBUFFScanLoadRegion(const Loop* region, const GBuff* grid, GBuffScan* scan, int* ymin, int* ymax)
{
    if (!region || !scan || !grid) return KRT_ERR_ARG;
    const int points = (region->trace && region->trace->head) ? LSTCount(region->trace) : 0;
    return loadEdges(points, scan, ymin, ymax, addRegion, region, grid);
}

int GBUFFScanBeginRow(const GBuff* grid, int row, GBuffScan* scan)
{
    if (!scan || !grid) return KRT_ERR_ARG;
    scan->cursor = 0;
    int status = ARRPtrClear(scan->activeedges);
    GBuffEdge* edges = static_cast<GBuffEdge*>(scan->edgearray->data);
    for (int k = 0; status == KRT_OK && k < scan->edgearray->count; ++k) {
        // An edge takes part from its first row up to but not including its last: one from row 3
        // to row 5 counts on rows 3 and 4. Two edges meeting at row 5 on the way up thus give one
        // crossing there, which keeps the pairing even.
        if (GBUFFAdvanceEdge(row, grid, &edges[k])) status = ARRPtrAppend(&edges[k], scan->activeedges);
    }
    if (status == KRT_OK) GBUFFSortCrossings(scan->activeedges);
    return status;
}

int GBUFFScanNextSpan(GBuffScan* scan, int* c0, int* c1)
{
    // The cursor counts crossings, not spans: at 4 it asks for span 2, made of crossings 4 and 5.
    // Calling again after a 0 restarts the same row.
    if (!GBUFFSpanAt(scan->activeedges, scan->cursor / 2, c0, c1)) {
        scan->cursor = 0;
        return 0;
    }
    scan->cursor += 2;
    return 1;
}

int GBUFFScanLowestHeight(const GBuff* grid, ElemArray* edgearray, int ymin, int ymax, double* lowest)
{
    if (!grid || !grid->heights || !lowest) return KRT_ERR_ARG;
    GBuffRowWalk walk;
    const int status = GBUFFRowWalkBegin(edgearray, &walk);
    if (status != KRT_OK) return status;
    // Rows are clipped to the lattice because they index the heights directly.
    ymin = std::max(ymin, 0);
    ymax = std::min(ymax, grid->ny - 1);
    for (int r = ymin; r <= ymax; ++r) {
        GBUFFRowWalkRow(grid, r, &walk);
        int c0 = 0, c1 = 0;
        for (int n = 0; GBUFFSpanAt(walk.active, n, &c0, &c1); ++n) {
            for (int c = c0; c <= c1; ++c) lowerTo(grid, c, r, lowest);
        }
    }
    GBUFFRowWalkEnd(&walk);
    return KRT_OK;
}

int GBUFFRegionLowestHeight(const Loop* region, const GBuff* grid, double* lowest)
{
    const int points = (region && region->trace && region->trace->head) ? LSTCount(region->trace) : 0;
    // A region without outer points succeeds before the other arguments are checked, leaving
    // *lowest alone.
    if (points == 0) return KRT_OK;
    if (!grid || !grid->heights || !lowest) return KRT_ERR_ARG;
    ElemArray* edges = nullptr;
    int status = ARRCreate(static_cast<int>(sizeof(GBuffEdge)), points, points, &edges);
    if (status != KRT_OK) return status;
    int ymin = grid->ny - 1, ymax = 0;
    status = GBUFFAddRegionEdges(region, grid, edges, &ymin, &ymax);
    if (status == KRT_OK) status = GBUFFScanLowestHeight(grid, edges, ymin, ymax, lowest);
    if (status == KRT_OK) {
        lowerAtVertices(region->trace, grid, lowest);
        const Loop* island = region->innerloops;
        if (island) {
            do {
                lowerAtVertices(island->trace, grid, lowest);
                island = island->next;
            } while (island != region->innerloops);
        }
    }
    ARRFree(edges);
    return status;
}

int GBUFFTreeLowestHeight(const Loop* region, const GBuff* grid, double* lowest)
{
    // Each step goes down two levels, from a boundary past its first island to the first boundary
    // nested in that island. The island itself needs no visit, since its edges already bound the
    // spans of the region around it. A null region succeeds at once, and a failure keeps what
    // earlier levels lowered.
    while (region) {
        const int status = GBUFFRegionLowestHeight(region, grid, lowest);
        if (status != KRT_OK) return status;
        const Loop* island = region->innerloops;
        region = island ? island->innerloops : nullptr;
    }
    return KRT_OK;
}
