#include "kernel/heightgrid/region_fill.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "kernel/curves/trace_walk.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/tolerance.h"

namespace {

int traceCount(Trace* trace) { return (trace && trace->head) ? LSTCount(trace) : 0; }

// Rows of one block of the scan: one bit per row in kBlockWords 64-bit words
// per column. A block writes 2 KB of each column at a time, which keeps the
// page and cache-line traffic of the column-wise write close to a plain pass.
constexpr int kBlockWords = 8;
constexpr int kBlockRows = 64 * kBlockWords;

// Clears a span of one row in the block's column toggles: the running XOR over
// the columns then yields one inside bit per row and column.
void toggleSpan(uint64_t* delta, int c0, int c1, int word, uint64_t bit)
{
    delta[c0 * kBlockWords + word] ^= bit;
    delta[(c1 + 1) * kBlockWords + word] ^= bit;
}

// Adds the merged spans of the current row to the toggles: spans that touch or
// overlap are joined first, since toggles of overlapping spans would cancel.
void addRowSpans(const PtrArray* active, uint64_t* delta, int word, uint64_t bit)
{
    int c0 = 0, c1 = 0, a = 0, b = -2;
    for (int n = 0; GBUFFSpanAt(active, n, &c0, &c1); ++n) {
        if (c1 < c0) std::swap(c0, c1);
        if (b >= a && c0 <= b + 1) {
            b = std::max(b, c1);
            continue;
        }
        if (b >= a) toggleSpan(delta, a, b, word, bit);
        a = c0;
        b = c1;
    }
    if (b >= a) toggleSpan(delta, a, b, word, bit);
}

// GBUFF_OUTSIDE words for the eight rows of one byte of inside bits.
struct OutsideBytes {
    uint32_t words[256][8];
    OutsideBytes()
    {
        for (int v = 0; v < 256; ++v)
            for (int b = 0; b < 8; ++b) words[v][b] = ((v >> b) & 1) ? 0u : static_cast<uint32_t>(GBUFF_OUTSIDE);
    }
};

void writeMixedColumn(uint32_t* column, uint64_t inside, int rows)
{
    static const OutsideBytes table;
    constexpr uint32_t keep = ~static_cast<uint32_t>(GBUFF_OUTSIDE);
    for (int b0 = 0; b0 < rows; b0 += 8) {
        const uint32_t* words = table.words[(inside >> b0) & 0xFF];
        const int n = rows - b0 < 8 ? rows - b0 : 8;
        for (int b = 0; b < n; ++b) column[b0 + b] = (column[b0 + b] & keep) | words[b];
    }
}

void writeRows(uint32_t* column, uint64_t inside, int rows)
{
    constexpr uint32_t keep = ~static_cast<uint32_t>(GBUFF_OUTSIDE);
    const uint64_t full = rows == 64 ? ~uint64_t{0} : ((uint64_t{1} << rows) - 1);
    const uint64_t bits = inside & full;
    if (bits == 0) {
        for (int b = 0; b < rows; ++b) column[b] |= GBUFF_OUTSIDE;
    } else if (bits == full) {
        for (int b = 0; b < rows; ++b) column[b] &= keep;
    } else {
        writeMixedColumn(column, bits, rows);
    }
}

// Writes the block's rows of every column: GBUFF_OUTSIDE set where the inside
// bit is clear, other bits kept. Columns are contiguous, so this is one pass;
// most columns are wholly inside or outside over 64 rows.
void writeBlock(GBuff* grid, const uint64_t* delta, int j0, int rows)
{
    uint64_t inside[kBlockWords] = {};
    for (int i = 0; i < grid->nx; ++i) {
        uint32_t* column = grid->flags + static_cast<size_t>(i) * grid->ny + j0;
        for (int w = 0; w * 64 < rows; ++w) {
            inside[w] ^= delta[i * kBlockWords + w];
            writeRows(column + w * 64, inside[w], std::min(64, rows - w * 64));
        }
    }
}

void clearVertexNodes(Trace* trace, GBuff* grid)
{
    if (!trace) return;
    LSTForEachNode(trace->head, [grid](const RNode* node) {
        int i = 0, j = 0;
        if (GBUFFVertexNode(grid, TRACEPointOf(node), &i, &j))
            grid->flags[static_cast<size_t>(i) * grid->ny + j] &= ~static_cast<uint32_t>(GBUFF_OUTSIDE);
    });
}

int createEdgeArray(int points, ElemArray** out)
{
    return ARRCreate(static_cast<int>(sizeof(GBuffEdge)), points, points, out);
}

} // namespace

void GBUFFNodeIndex(int axis, const GBuff* grid, double value, int* index)
{
    const double origin = axis == 0 ? grid->range[0] : grid->range[2];
    const double step = axis == 0 ? grid->dx : grid->dy;
    const int count = axis == 0 ? grid->nx : grid->ny;
    const double r = TOLRound((value - origin) / step);
    int k = 0;
    if (r >= count)
        k = count - 1;
    else if (r > 0)
        k = static_cast<int>(r);
    *index = std::max(k, 0);
}

void GBUFFEdgeSlope(const GBuff* grid, const Point3* lower, const Point3* upper, double* slope)
{
    const double rise = std::fabs(upper->y - lower->y);
    *slope = rise <= 1e-14 ? 0.0 : (upper->x - lower->x) * grid->cell / rise;
}

int GBUFFCompareCrossings(const void* a, const void* b)
{
    const int ca = (*static_cast<GBuffEdge* const*>(a))->col;
    const int cb = (*static_cast<GBuffEdge* const*>(b))->col;
    return ca < cb ? -1 : (ca > cb ? 1 : 0);
}

int GBUFFAdvanceEdge(int row, const GBuff* grid, GBuffEdge* edge)
{
    if (row < edge->firstrow || row >= edge->lastrow) return 0;
    // The crossing is taken where the row's line meets the edge, not by
    // stepping a slope from the lower end's node: a long, nearly flat edge
    // would otherwise drift by most of a cell per row.
    const double rise = edge->yhigh - edge->ylow;
    double t = 0.0;
    if (rise > 1e-14) {
        const double yrow = grid->range[2] + row * grid->dy;
        t = std::clamp((yrow - edge->ylow) / rise, 0.0, 1.0);
    }
    edge->x = edge->xlow + t * (edge->xhigh - edge->xlow);
    GBUFFNodeIndex(0, grid, edge->x, &edge->col);
    return 1;
}

int GBUFFAddTraceEdges(Trace* trace, const GBuff* grid, ElemArray* edgearray, int* ymin, int* ymax)
{
    if (!trace) return KRT_OK;
    return LSTForEachNodeWhileOk(trace->head, [&](const RNode* node) -> int {
        const Point3* p = &TRACEPointOf(node)->pos;
        const Point3* n = &TRACEPointOf(node->next)->pos;
        int jp = 0, jn = 0;
        GBUFFNodeIndex(1, grid, p->y, &jp);
        GBUFFNodeIndex(1, grid, n->y, &jn);
        if (jp == jn) return KRT_OK;
        const Point3* lower = jp < jn ? p : n;
        const Point3* upper = jp < jn ? n : p;
        GBuffEdge edge{};
        edge.firstrow = std::min(jp, jn);
        edge.lastrow = std::max(jp, jn);
        GBUFFNodeIndex(0, grid, lower->x, &edge.col0);
        GBUFFEdgeSlope(grid, lower, upper, &edge.slope);
        edge.xlow = lower->x;
        edge.ylow = lower->y;
        edge.xhigh = upper->x;
        edge.yhigh = upper->y;
        edge.col = edge.col0;
        *ymin = std::min(*ymin, edge.firstrow);
        *ymax = std::max(*ymax, edge.lastrow);
        return ARRAppend(&edge, edgearray);
    });
}

int GBUFFAddRegionEdges(const Loop* region, const GBuff* grid, ElemArray* edgearray, int* ymin, int* ymax)
{
    const int status = GBUFFAddTraceEdges(region->trace, grid, edgearray, ymin, ymax);
    if (status != KRT_OK) return status;
    return RGNForEachIslandWhileOk(region, [&](const Loop* island) {
        return island->trace ? GBUFFAddTraceEdges(island->trace, grid, edgearray, ymin, ymax) : KRT_OK;
    });
}

int GBUFFAddTraceListEdges(TraceNode* list, const GBuff* grid, ElemArray* edgearray, int* ymin, int* ymax)
{
    return LSTForEachNodeWhileOk(
        list, [&](const TraceNode* node) { return GBUFFAddTraceEdges(node->trace, grid, edgearray, ymin, ymax); });
}

int GBUFFRegionPointCount(const Loop* region)
{
    int count = traceCount(region->trace);
    RGNForEachIsland(region, [&count](const Loop* island) { count += traceCount(island->trace); });
    return count;
}

int GBUFFTraceListPointCount(TraceNode* list)
{
    int count = 0;
    TRACEForEachTrace(list, [&count](Trace* trace) { count += traceCount(trace); });
    return count;
}

int GBUFFVertexNode(const GBuff* grid, const TracePt* point, int* i, int* j)
{
    const double ri = TOLRound((point->pos.x - grid->range[0]) / grid->dx);
    const double rj = TOLRound((point->pos.y - grid->range[2]) / grid->dy);
    if (!(ri >= 0 && ri < grid->nx && rj >= 0 && rj < grid->ny)) return 0;
    *i = static_cast<int>(ri);
    *j = static_cast<int>(rj);
    return 1;
}

void GBUFFSortCrossings(PtrArray* active)
{
    void** slots = active->slots;
    for (int k = 1; k < active->count; ++k) {
        void* moving = slots[k];
        int m = k;
        while (m > 0 && GBUFFCompareCrossings(&slots[m - 1], &moving) > 0) {
            slots[m] = slots[m - 1];
            --m;
        }
        slots[m] = moving;
    }
}

int GBUFFSpanAt(const PtrArray* active, int n, int* c0, int* c1)
{
    const int pairs = active->count / 2; // an odd last crossing has no partner
    if (n < 0 || n >= pairs) return 0;
    *c0 = static_cast<GBuffEdge*>(active->slots[2 * n])->col;
    *c1 = static_cast<GBuffEdge*>(active->slots[2 * n + 1])->col;
    return 1;
}

int GBUFFRowWalkBegin(ElemArray* edgearray, GBuffRowWalk* walk)
{
    std::memset(walk, 0, sizeof(*walk));
    if (!edgearray || edgearray->count == 0) return KRT_ERR_ARG;
    walk->edges = static_cast<GBuffEdge*>(edgearray->data);
    walk->nedges = edgearray->count;
    walk->order = static_cast<int32_t*>(std::malloc(sizeof(int32_t) * walk->nedges));
    if (!walk->order) return KRT_ERR_NOMEM;
    const int status = ARRPtrCreate(walk->nedges, walk->nedges, &walk->active);
    if (status != KRT_OK) {
        GBUFFRowWalkEnd(walk);
        return status;
    }
    for (int k = 0; k < walk->nedges; ++k) walk->order[k] = k;
    const GBuffEdge* edges = walk->edges;
    std::sort(walk->order, walk->order + walk->nedges, [edges](int32_t a, int32_t b) {
        return edges[a].firstrow != edges[b].firstrow ? edges[a].firstrow < edges[b].firstrow : a < b;
    });
    return KRT_OK;
}

void GBUFFRowWalkRow(const GBuff* grid, int row, GBuffRowWalk* walk)
{
    PtrArray* active = walk->active;
    // The active list has room for every edge, so appends here cannot fail.
    while (walk->nextin < walk->nedges && walk->edges[walk->order[walk->nextin]].firstrow <= row)
        ARRPtrAppend(&walk->edges[walk->order[walk->nextin++]], active);
    int kept = 0;
    for (int k = 0; k < active->count; ++k) {
        GBuffEdge* edge = static_cast<GBuffEdge*>(active->slots[k]);
        if (GBUFFAdvanceEdge(row, grid, edge)) active->slots[kept++] = edge;
    }
    active->count = kept;
    GBUFFSortCrossings(active);
}

void GBUFFRowWalkEnd(GBuffRowWalk* walk)
{
    std::free(walk->order);
    walk->order = nullptr;
    if (walk->active) ARRPtrFree(walk->active);
    walk->active = nullptr;
}

int GBUFFScanEdges(GBuff* grid, ElemArray* edgearray, int ymin, int ymax)
{
    if (!grid || !grid->flags) return KRT_ERR_ARG;
    GBuffRowWalk walk;
    int status = GBUFFRowWalkBegin(edgearray, &walk);
    uint64_t* delta = nullptr;
    if (status == KRT_OK) {
        delta = static_cast<uint64_t*>(std::malloc(sizeof(uint64_t) * kBlockWords * (grid->nx + 1)));
        if (!delta) status = KRT_ERR_NOMEM;
    }
    if (status != KRT_OK) {
        GBUFFRowWalkEnd(&walk);
        GBUFFSetOutside(1, grid);
        return status;
    }
    ymin = std::max(ymin, 0);
    ymax = std::min(ymax, grid->ny - 1);
    // Rows are scanned in blocks and written column by column, since a
    // column's nodes are contiguous: setting and clearing GBUFF_OUTSIDE then
    // costs one pass over the flag words.
    for (int j0 = 0; j0 < grid->ny; j0 += kBlockRows) {
        const int rows = std::min(kBlockRows, grid->ny - j0);
        std::memset(delta, 0, sizeof(uint64_t) * kBlockWords * (grid->nx + 1));
        for (int r = std::max(j0, ymin); r <= std::min(j0 + rows - 1, ymax); ++r) {
            GBUFFRowWalkRow(grid, r, &walk);
            addRowSpans(walk.active, delta, (r - j0) / 64, uint64_t{1} << ((r - j0) % 64));
        }
        writeBlock(grid, delta, j0, rows);
    }
    std::free(delta);
    GBUFFRowWalkEnd(&walk);
    return KRT_OK;
}

int GBUFFFillRegion(const Loop* region, GBuff* grid)
{
    if (!region || !traceCount(region->trace)) return KRT_OK;
    if (!grid || !grid->flags) return KRT_ERR_ARG;
    ElemArray* edges = nullptr;
    int status = createEdgeArray(traceCount(region->trace), &edges);
    if (status != KRT_OK) return status;
    int ymin = grid->ny - 1, ymax = 0;
    status = GBUFFAddRegionEdges(region, grid, edges, &ymin, &ymax);
    if (status == KRT_OK) status = GBUFFScanEdges(grid, edges, ymin, ymax);
    if (status == KRT_OK) {
        clearVertexNodes(region->trace, grid);
        RGNForEachIsland(region, [grid](const Loop* island) { clearVertexNodes(island->trace, grid); });
    }
    ARRFree(edges);
    return status;
}

int GBUFFFillTraceList(TraceNode* list, GBuff* grid)
{
    const int points = GBUFFTraceListPointCount(list);
    if (points == 0) return KRT_OK;
    if (!grid || !grid->flags) return KRT_ERR_ARG;
    ElemArray* edges = nullptr;
    int status = createEdgeArray(points, &edges);
    if (status != KRT_OK) return status;
    int ymin = grid->ny - 1, ymax = 0;
    status = GBUFFAddTraceListEdges(list, grid, edges, &ymin, &ymax);
    if (status == KRT_OK) status = GBUFFScanEdges(grid, edges, ymin, ymax);
    if (status == KRT_OK) TRACEForEachTrace(list, [grid](Trace* trace) { clearVertexNodes(trace, grid); });
    ARRFree(edges);
    return status;
}
