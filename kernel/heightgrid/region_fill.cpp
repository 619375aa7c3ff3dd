#include "kernel/heightgrid/region_fill.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "kernel/curves/trace_walk.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/tolerance.h"

namespace {

bool hasPoints(const Trace* trace) { return trace && trace->head; }

// What the fill keeps from one call to the next, per thread: the inside toggles and the marks (boundary points'
// nearest nodes, crossings' own nodes) of the whole grid as one block of rows (one bit per row, `words` 64-bit words
// per column), so that the flag words are written in one sequential pass whatever the grid's height. The toggles and
// marks are zero between calls: the write pass clears what it reads. Fresh blocks for every fill would cost their pages each time.
struct FillScratch {
    std::vector<uint64_t>
        toggles; // (nx + 1) columns of words: a span of a row toggles its first and one past its last column
    std::vector<uint64_t> vertices; // nx columns of words: nodes inside whatever the toggles say
    std::vector<uint64_t> inside;   // one column of words: the running XOR of the toggles
};

FillScratch& fillScratch()
{
    thread_local FillScratch scratch;
    return scratch;
}

// Toggles a span of one row: the running XOR over the columns then yields one inside bit per row and column.
void toggleSpan(uint64_t* toggles, size_t words, int c0, int c1, size_t word, uint64_t bit)
{
    toggles[c0 * words + word] ^= bit;
    toggles[(c1 + 1) * words + word] ^= bit;
}

// Adds the merged spans of the current row to the toggles: spans that touch or overlap are joined first, since
// toggles of overlapping spans would cancel.
void addRowSpans(const PtrArray* active, uint64_t* toggles, size_t words, size_t word, uint64_t bit)
{
    int c0 = 0, c1 = 0, a = 0, b = -2;
    for (int n = 0; GBUFFSpanAt(active, n, &c0, &c1); ++n) {
        if (c1 < c0) std::swap(c0, c1);
        if (b >= a && c0 <= b + 1) {
            b = std::max(b, c1);
            continue;
        }
        if (b >= a) toggleSpan(toggles, words, a, b, word, bit);
        a = c0;
        b = c1;
    }
    if (b >= a) toggleSpan(toggles, words, a, b, word, bit);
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

const OutsideBytes outsideBytes;

template <int Rows>
void writeMixedColumn(uint32_t* column, uint64_t inside, int rows)
{
    constexpr uint32_t keep = ~static_cast<uint32_t>(GBUFF_OUTSIDE);
    for (int b0 = 0; b0 < rows; b0 += 8) {
        const uint32_t* words = outsideBytes.words[(inside >> b0) & 0xFF];
        if (Rows == 64 || rows - b0 >= 8) {
            for (int b = 0; b < 8; ++b) column[b0 + b] = (column[b0 + b] & keep) | words[b];
        } else {
            for (int b = 0; b < rows - b0; ++b) column[b0 + b] = (column[b0 + b] & keep) | words[b];
        }
    }
}

// The words of one 64-row word of a column; `rows` a constant for the whole words, so that the loops over a word
// wholly inside or outside compile to vector stores.
template <int Rows = 0>
void writeRows(uint32_t* column, uint64_t inside, int rows = Rows)
{
    constexpr uint32_t keep = ~static_cast<uint32_t>(GBUFF_OUTSIDE);
    const uint64_t full = rows == 64 ? ~uint64_t{0} : ((uint64_t{1} << rows) - 1);
    const uint64_t bits = inside & full;
    if (bits == 0) {
        for (int b = 0; b < rows; ++b) column[b] |= GBUFF_OUTSIDE;
    } else if (bits == full) {
        for (int b = 0; b < rows; ++b) column[b] &= keep;
    } else {
        writeMixedColumn<Rows>(column, bits, rows);
    }
}

// Writes the words w0..w1 (64 rows each) of every column: GBUFF_OUTSIDE set where neither the inside bit nor the
// vertex bit is set, other bits kept. Columns are contiguous, so this is one pass over the flag words; most 64-row
// words are wholly inside or outside. The toggles and vertex bits read are cleared for the next fill; none is set
// beyond those words.
void writeColumns(GBuff* grid, FillScratch& s, size_t words, int first, int last, size_t w0, size_t w1)
{
    std::fill(s.inside.begin() + w0, s.inside.begin() + w1 + 1, 0);
    for (int i = first; i <= last; ++i) {
        uint32_t* column = grid->flags + static_cast<size_t>(i) * grid->ny;
        uint64_t* toggles = &s.toggles[i * words];
        uint64_t* vertices = &s.vertices[i * words];
        for (size_t w = w0; w <= w1; ++w) {
            s.inside[w] ^= toggles[w];
            toggles[w] = 0;
            const int rows = std::min<int>(64, grid->ny - static_cast<int>(64 * w));
            if (rows == 64)
                writeRows<64>(column + 64 * w, s.inside[w] | vertices[w]);
            else
                writeRows(column + 64 * w, s.inside[w] | vertices[w], rows);
            vertices[w] = 0;
        }
    }
    // The column past the last: only spans' ends land there.
    std::fill(&s.toggles[(last + 1) * words + w0], &s.toggles[(last + 1) * words + w1 + 1], 0);
}

// How much of the grid a fill writes.
enum class Reach {
    Grid,   // every node
    Columns // the given columns, and of them only the 64-row words that hold a span or a boundary point
};

// Makes the fill's scratch cover the grid; KRT_ERR_NOMEM when it cannot.
int prepareScratch(const GBuff* grid, FillScratch& s, size_t words)
{
    try {
        // Grown only: what lies beyond this grid's columns is zero already.
        if (s.toggles.size() < (grid->nx + 1) * words) s.toggles.resize((grid->nx + 1) * words);
        if (s.vertices.size() < grid->nx * words) s.vertices.resize(grid->nx * words);
        s.inside.resize(words);
    } catch (const std::bad_alloc&) {
        return KRT_ERR_NOMEM;
    }
    return KRT_OK;
}

// GBUFF_OUTSIDE on every node but those of the spans of rows ymin..ymax of an edge table. Without an edge, or out of
// memory, every node is left outside.
int scanAndWrite(GBuff* grid, ElemArray* edgearray, int ymin, int ymax)
{
    if (!grid || !grid->flags) return KRT_ERR_ARG;
    GBuffRowWalk walk;
    int status = GBUFFRowWalkBegin(edgearray, &walk);
    FillScratch& s = fillScratch();
    const size_t words = (static_cast<size_t>(grid->ny) + 63) / 64;
    if (status == KRT_OK) status = prepareScratch(grid, s, words);
    if (status != KRT_OK) {
        GBUFFRowWalkEnd(&walk);
        GBUFFSetOutside(1, grid);
        return status;
    }
    ymin = std::max(ymin, 0);
    ymax = std::min(ymax, grid->ny - 1);
    for (int r = ymin; r <= ymax; ++r) {
        GBUFFRowWalkRow(grid, r, &walk);
        addRowSpans(walk.active, s.toggles.data(), words, r / 64, uint64_t{1} << (r % 64));
    }
    GBUFFRowWalkEnd(&walk);
    writeColumns(grid, s, words, 0, grid->nx - 1, 0, words - 1);
    return KRT_OK;
}

// The crossings and boundary points of closed traces, marked straight into the fill's row bits without an edge
// table, an active list or a sort. A node of a row lies on one of the row's spans (crossings 2n to 2n + 1 in
// column order, touching spans joined) exactly when an odd number of the row's crossings lie before its column or
// one lies on it: a closed trace crosses every row an even number of times, so no crossing is ever left without a
// partner. Each crossing therefore toggles the column past its own and marks its own, in any order, and a picture
// of thousands of outlines costs one walk over its points.
struct TraceMarks {
    const GBuff* grid;
    FillScratch& s;
    size_t words;
    int low = INT_MAX, high = INT_MIN; // rows of the marks
    long crossings = 0;

    // The crossings of the segment p..n with the rows jp..jn (not the upper one's), as GBUFFAdvanceEdge finds them.
    void segment(const Point3* p, const Point3* n, int jp, int jn)
    {
        const Point3* lower = jp < jn ? p : n;
        const Point3* upper = jp < jn ? n : p;
        GBuffEdge edge{};
        edge.firstrow = std::min(jp, jn);
        edge.lastrow = std::max(jp, jn);
        edge.xlow = lower->x;
        edge.ylow = lower->y;
        edge.xhigh = upper->x;
        edge.yhigh = upper->y;
        uint64_t* toggles = s.toggles.data();
        uint64_t* marks = s.vertices.data();
        for (int r = edge.firstrow; r < edge.lastrow; ++r) {
            GBUFFAdvanceEdge(r, grid, &edge);
            const size_t word = static_cast<size_t>(r) / 64;
            const uint64_t bit = uint64_t{1} << (r % 64);
            toggles[(edge.col + 1) * words + word] ^= bit;
            marks[edge.col * words + word] |= bit;
        }
        crossings += edge.lastrow - edge.firstrow;
        low = std::min(low, edge.firstrow);
        high = std::max(high, edge.lastrow);
    }

    // The rounded row of a y, unclamped: GBUFFNodeIndex and GBUFFVertexNode round it alike, so once serves both.
    double rowOf(double y) const { return TOLRound((y - grid->range[2]) / grid->dy); }

    // GBUFFNodeIndex's clamping of a rounded row.
    int clampedRow(double r) const
    {
        int k = 0;
        if (r >= grid->ny)
            k = grid->ny - 1;
        else if (r > 0)
            k = static_cast<int>(r);
        return std::max(k, 0);
    }

    // Every segment of the closed trace (the last point's to the first too) and every point's nearest node.
    void trace(Trace* trace)
    {
        if (!trace || !trace->head) return;
        uint64_t* marks = s.vertices.data();
        const RNode* node = trace->head;
        double rp = rowOf(TRACEPointOf(node)->pos.y);
        int jp = clampedRow(rp);
        do {
            const Point3* p = &TRACEPointOf(node)->pos;
            const Point3* n = &TRACEPointOf(node->next)->pos;
            const double rn = rowOf(n->y);
            const int jn = clampedRow(rn);
            if (jp != jn) segment(p, n, jp, jn);
            // The point's nearest node, as GBUFFVertexNode finds it.
            const double ri = TOLRound((p->x - grid->range[0]) / grid->dx);
            if (ri >= 0 && ri < grid->nx && rp >= 0 && rp < grid->ny) {
                const int i = static_cast<int>(ri), j = static_cast<int>(rp);
                marks[i * words + j / 64] |= uint64_t{1} << (j % 64);
                low = std::min(low, j);
                high = std::max(high, j);
            }
            rp = rn;
            jp = jn;
            node = node->next;
        } while (node != trace->head);
    }
};

// GBUFF_OUTSIDE on every node of columns first..last but those inside the closed traces `each` hands to its
// callback (even-odd) and their points' nearest nodes. With Reach::Columns only the 64-row words of the marked rows
// are written: every crossing and boundary point must lie within the columns, and every other node of them must be
// outside already. Without a crossing, or out of memory, every node is left outside.
template <typename EachTrace>
int fillTraces(GBuff* grid, EachTrace each, int first, int last, Reach reach)
{
    FillScratch& s = fillScratch();
    const size_t words = (static_cast<size_t>(grid->ny) + 63) / 64;
    const int status = prepareScratch(grid, s, words);
    if (status != KRT_OK) {
        GBUFFSetOutside(1, grid);
        return status;
    }
    TraceMarks marks{grid, s, words};
    each([&marks](Trace* trace) { marks.trace(trace); });
    if (marks.crossings == 0) {
        // No span: the points alone fill nothing. Their marks go, as the write pass would have cleared them.
        std::fill(s.vertices.begin(), s.vertices.end(), 0);
        GBUFFSetOutside(1, grid);
        return KRT_ERR_ARG;
    }
    // Beyond the rows a small region touches the columns' words are outside already: left alone, the fill of a
    // region costs its own height, not the grid's.
    size_t w0 = 0, w1 = words - 1;
    if (reach == Reach::Columns) {
        w0 = static_cast<size_t>(marks.low) / 64;
        w1 = static_cast<size_t>(marks.high) / 64;
    }
    writeColumns(grid, s, words, std::max(first, 0), std::min(last, grid->nx - 1), w0, w1);
    return KRT_OK;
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
    // Each point's row is found once: a segment's upper row is the next segment's lower one.
    int carried = 0;
    bool haveCarried = false;
    return LSTForEachNodeWhileOk(trace->head, [&](const RNode* node) -> int {
        const Point3* p = &TRACEPointOf(node)->pos;
        const Point3* n = &TRACEPointOf(node->next)->pos;
        int jp = carried, jn = 0;
        if (!haveCarried) GBUFFNodeIndex(1, grid, p->y, &jp);
        GBUFFNodeIndex(1, grid, n->y, &jn);
        carried = jn;
        haveCarried = true;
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
    int count = hasPoints(region->trace) ? LSTCount(region->trace) : 0;
    RGNForEachIsland(region,
                     [&count](const Loop* island) { count += hasPoints(island->trace) ? LSTCount(island->trace) : 0; });
    return count;
}

int GBUFFTraceListPointCount(TraceNode* list)
{
    int count = 0;
    TRACEForEachTrace(list, [&count](Trace* trace) { count += hasPoints(trace) ? LSTCount(trace) : 0; });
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
    // GBUFFCompareCrossings's order, compared here directly: a row of a picture of many outlines has dozens.
    void** slots = active->slots;
    for (int k = 1; k < active->count; ++k) {
        void* moving = slots[k];
        const int col = static_cast<const GBuffEdge*>(moving)->col;
        int m = k;
        while (m > 0 && static_cast<const GBuffEdge*>(slots[m - 1])->col > col) {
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
    // A stable counting sort by first row: the rows span the grid's height at most, and the order within a row is
    // the table's, which the active list's crossings of equal column keep.
    const GBuffEdge* edges = walk->edges;
    int32_t lo = edges[0].firstrow, hi = edges[0].firstrow;
    for (int k = 1; k < walk->nedges; ++k) {
        lo = std::min(lo, edges[k].firstrow);
        hi = std::max(hi, edges[k].firstrow);
    }
    int32_t* starts = static_cast<int32_t*>(std::calloc(static_cast<size_t>(hi - lo) + 2, sizeof(int32_t)));
    if (!starts) {
        GBUFFRowWalkEnd(walk);
        return KRT_ERR_NOMEM;
    }
    for (int k = 0; k < walk->nedges; ++k) ++starts[edges[k].firstrow - lo + 1];
    for (int32_t r = 1; r <= hi - lo; ++r) starts[r] += starts[r - 1];
    for (int k = 0; k < walk->nedges; ++k) walk->order[starts[edges[k].firstrow - lo]++] = k;
    std::free(starts);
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
    return scanAndWrite(grid, edgearray, ymin, ymax);
}

namespace {

int fillRegion(const Loop* region, GBuff* grid, int first, int last, Reach reach)
{
    if (!region || !hasPoints(region->trace)) return KRT_OK;
    if (!grid || !grid->flags) return KRT_ERR_ARG;
    return fillTraces(
        grid,
        [region](auto markTrace) {
            markTrace(region->trace);
            RGNForEachIsland(region, [&markTrace](const Loop* island) { markTrace(island->trace); });
        },
        first, last, reach);
}

} // namespace

int GBUFFFillRegion(const Loop* region, GBuff* grid)
{
    if (!grid) return KRT_ERR_ARG;
    return fillRegion(region, grid, 0, grid->nx - 1, Reach::Grid);
}

int GBUFFFillRegionInBox(const Loop* region, GBuff* grid, GBuffNodeBox* box)
{
    if (!grid || !grid->flags || !box) return KRT_ERR_ARG;
    int status = KRT_OK;
    if (GBUFFRegionBox(region, grid, box)) {
        status = GBUFFFillRegionColumns(region, grid, box->first, box->last);
    } else {
        *box = {0, grid->nx - 1, 0, grid->ny - 1};
        GBUFFClearFlags(grid);
        status = GBUFFFillRegion(region, grid);
    }
    // The grid and its flags are sound, so a refused fill is a region without a crossing, which holds no node.
    return status == KRT_ERR_ARG ? KRT_OK : status;
}

int GBUFFRegionBox(const Loop* region, const GBuff* grid, GBuffNodeBox* box)
{
    if (!region || !hasPoints(region->trace) || !grid || grid->nx <= 0 || grid->ny <= 0 || !box) return 0;
    double lo[2] = {0.0, 0.0}, hi[2] = {0.0, 0.0};
    bool any = false, wild[2] = {false, false};
    const auto widen = [&](Trace* trace) {
        if (!trace) return;
        TRACEForEachPoint(trace, [&](const TracePt* point) {
            const double v[2] = {point->pos.x, point->pos.y};
            for (int axis = 0; axis < 2; ++axis) {
                wild[axis] = wild[axis] || !std::isfinite(v[axis]);
                lo[axis] = any ? std::min(lo[axis], v[axis]) : v[axis];
                hi[axis] = any ? std::max(hi[axis], v[axis]) : v[axis];
            }
            any = true;
        });
    };
    // The islands too: one that strays beyond its border is still filled as the even-odd rule has it.
    widen(region->trace);
    RGNForEachIsland(region, [&](const Loop* island) { widen(island->trace); });
    // The spans end at the nearest nodes of crossings and the boundary points at their nearest nodes, all between
    // the nearest nodes of the lowest and highest coordinate: a node of room either side covers the rounding.
    int* const from[2] = {&box->first, &box->low};
    int* const to[2] = {&box->last, &box->high};
    const int count[2] = {grid->nx, grid->ny};
    for (int axis = 0; axis < 2; ++axis) {
        if (wild[axis]) {
            *from[axis] = 0;
            *to[axis] = count[axis] - 1;
            continue;
        }
        GBUFFNodeIndex(axis, grid, lo[axis], from[axis]);
        GBUFFNodeIndex(axis, grid, hi[axis], to[axis]);
        *from[axis] = std::max(*from[axis] - 1, 0);
        *to[axis] = std::min(*to[axis] + 1, count[axis] - 1);
    }
    return 1;
}

int GBUFFRegionColumns(const Loop* region, const GBuff* grid, int* first, int* last)
{
    GBuffNodeBox box{};
    if (!GBUFFRegionBox(region, grid, &box)) return 0;
    *first = box.first;
    *last = box.last;
    return 1;
}

int GBUFFFillRegionColumns(const Loop* region, GBuff* grid, int first, int last)
{
    return fillRegion(region, grid, first, last, Reach::Columns);
}

int GBUFFFillTraceList(TraceNode* list, GBuff* grid)
{
    // Empty when no trace of the list holds a point; the first that does ends the test.
    if (!LSTFindNode(list, [](const TraceNode* node) { return hasPoints(node->trace); })) return KRT_OK;
    if (!grid || !grid->flags) return KRT_ERR_ARG;
    return fillTraces(
        grid, [list](auto markTrace) { TRACEForEachTrace(list, markTrace); }, 0, grid->nx - 1, Reach::Grid);
}
