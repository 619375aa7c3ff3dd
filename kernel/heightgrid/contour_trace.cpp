#include "kernel/heightgrid/contour_trace.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "kernel/curves/trace_list.h"
#include "kernel/curves/trace_walk.h"
#include "kernel/foundation/point_math.h"
#include "kernel/foundation/ring_nodes.h"
#include "kernel/foundation/run_state.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/tolerance.h"

namespace {

// The bits the default edge test reads.
constexpr uint32_t kEdgeBits = GBUFF_MARK | GBUFF_OUTSIDE | GBUFF_TOUCHED;
// Projections of the direction rule closer than this count as equal.
constexpr double kProjectionTie = 1e-14;
// Window indices are clamped to this before conversion to int.
constexpr double kIndexLimit = 1e9;

uint32_t& cellWord(GBuff* grid, int i, int j) { return grid->flags[GBUFFNodeOffset(grid, i, j)]; }

// Replaces the whole trace state field of cell (i, j).
void setCellState(GBuff* grid, int i, int j, uint32_t state)
{
    uint32_t& word = cellWord(grid, i, j);
    word = (word & ~static_cast<uint32_t>(GBUFF_TRACESTATE)) | ((state << GBUFF_TRACESTATE_SHIFT) & GBUFF_TRACESTATE);
}

bool cellInGrid(const GBuff* grid, int i, int j) { return i >= 0 && j >= 0 && i < grid->nx - 1 && j < grid->ny - 1; }

// Node of corner 1..4 of cell (i, j).
GBuffNode cornerNode(int i, int j, int corner)
{
    static const int di[5] = {0, 0, 1, 1, 0};
    static const int dj[5] = {0, 0, 0, 1, 1};
    return {i + di[corner], j + dj[corner]};
}

// The edges next to e counter-clockwise (the one starting at e's end) and
// clockwise (the one ending at e's start).
int ccwEdge(int e) { return e % 4 + 1; }
int cwEdge(int e) { return (e + 2) % 4 + 1; }

uint32_t usedBit(int e) { return (e >= 1 && e <= 4) ? static_cast<uint32_t>(GBUFF_TS_USED1) << (e - 1) : 0u; }

int usedCount(uint32_t state)
{
    int n = 0;
    for (int e = 1; e <= 4; ++e) n += (state & usedBit(e)) ? 1 : 0;
    return n;
}

// The edge test on edge e of cell (i, j), called with the edge's nodes in counter-clockwise order.
bool isBoundary(GBuff* grid, int i, int j, int e, void* context, GBuffEdgeTest edgeTest)
{
    const GBuffNode a = cornerNode(i, j, e), b = cornerNode(i, j, ccwEdge(e));
    return edgeTest(context, grid, a.i, a.j, b.i, b.j) != 0;
}

// The default edge test on two flag words: no boundary when neither node is
// touched or both are outside; else a boundary when exactly one is marked,
// or, neither being marked, when exactly one is touched or exactly one is
// outside. Written without branches: the walk calls it four times a cell.
int boundaryOfWords(uint32_t a, uint32_t b)
{
    const uint32_t differ = a ^ b;
    const int reached = (a | b) & GBUFF_TOUCHED ? 1 : 0;
    const int bothOutside = a & b & GBUFF_OUTSIDE ? 1 : 0;
    const int markDiffers = differ & GBUFF_MARK ? 1 : 0;
    const int unmarked = a & GBUFF_MARK ? 0 : 1;
    const int otherDiffers = differ & (GBUFF_TOUCHED | GBUFF_OUTSIDE) ? 1 : 0;
    return reached & (1 - bothOutside) & (markDiffers | (unmarked & otherDiffers));
}

// Bit e - 1 set for every boundary edge e of the cell, tested in the order 1
// to 4. The default test depends on nothing but the two flag words, so it is
// worked out here from the four corner words without the calls.
int boundaryEdges(GBuff* grid, int i, int j, void* context, GBuffEdgeTest edgeTest, int* count)
{
    if (edgeTest == GBUFFIsBoundaryEdge) {
        const uint32_t* c = grid->flags + GBUFFNodeOffset(grid, i, j);
        const uint32_t w1 = c[0], w4 = c[1], w2 = c[grid->ny], w3 = c[grid->ny + 1];
        const int mask = boundaryOfWords(w1, w2) | boundaryOfWords(w2, w3) << 1 | boundaryOfWords(w3, w4) << 2 |
                         boundaryOfWords(w4, w1) << 3;
        *count = __builtin_popcount(static_cast<unsigned>(mask));
        return mask;
    }
    int mask = 0;
    *count = 0;
    for (int e = 1; e <= 4; ++e)
        if (isBoundary(grid, i, j, e, context, edgeTest)) {
            mask |= 1 << (e - 1);
            ++*count;
        }
    return mask;
}

bool hasEdge(int mask, int e) { return e >= 1 && e <= 4 && (mask & (1 << (e - 1))); }

// The exit of a cell with two boundary edges entered through e (1 to 4):
// the other one, or when e is not among them the first found in e's
// preference order.
int passageExit(int mask, int e)
{
    static const int preference[5][3] = {{0, 0, 0}, {3, 2, 4}, {4, 3, 1}, {1, 2, 4}, {2, 1, 3}};
    if (hasEdge(mask, e)) {
        for (int k = 1; k <= 4; ++k)
            if (k != e && hasEdge(mask, k)) return k;
    }
    for (int k : preference[e])
        if (hasEdge(mask, k)) return k;
    return 0;
}

// Saddle passed for the second time: the unused edge other than the entry.
int secondPassExit(uint32_t state, int e)
{
    int exit = 0;
    for (int k = 1; k <= 4; ++k)
        if (k != e && !(state & usedBit(k))) exit = k;
    return exit;
}

// Saddle on a grid with heights: turn towards the higher corner of the entry edge.
int heightRuleExit(const GBuff* grid, int i, int j, int e)
{
    const GBuffNode a = cornerNode(i, j, e), b = cornerNode(i, j, ccwEdge(e));
    const float ha = grid->heights[GBUFFNodeOffset(grid, a.i, a.j)];
    const float hb = grid->heights[GBUFFNodeOffset(grid, b.i, b.j)];
    return ha < hb ? ccwEdge(e) : cwEdge(e);
}

// Midpoint of edge e of cell (i, j) at z = 0.
Point3 edgeMidpoint(const GBuff* grid, int i, int j, int e)
{
    const Point3 a = GBUFFNodePoint(grid, cornerNode(i, j, e).i, cornerNode(i, j, e).j);
    const Point3 b = GBUFFNodePoint(grid, cornerNode(i, j, ccwEdge(e)).i, cornerNode(i, j, ccwEdge(e)).j);
    Point3 mid = ptMid(a, b);
    mid.z = 0.0;
    return mid;
}

// Saddle on a grid without heights: keep going the way the trace runs. An
// emitter may report success without a point; the walk then has no
// direction and no last point, and takes the higher-numbered candidate.
int directionRuleExit(const GBuff* grid, int i, int j, int e, Trace* trace)
{
    const int lo = cwEdge(e), hi = ccwEdge(e);
    const int higher = lo > hi ? lo : hi;
    if (!trace || !trace->head) return higher;
    RNode* lastNode = trace->head->prev;
    const Point3 last = TRACEPointOf(lastNode)->pos;
    const Point3 cutvec = lastNode != trace->head ? pm::sub(last, TRACEPointOf(lastNode->prev)->pos) : Point3{0, 0, 0};
    const Point3 mid = edgeMidpoint(grid, i, j, e);
    const Point3 midLo = edgeMidpoint(grid, i, j, lo), midHi = edgeMidpoint(grid, i, j, hi);
    const double pLo = pm::dot(cutvec, pm::sub(midLo, mid)), pHi = pm::dot(cutvec, pm::sub(midHi, mid));
    if (std::fabs(pLo - pHi) > kProjectionTie) return pLo > pHi ? lo : hi;
    const Point3 toLo = pm::sub(midLo, last), toHi = pm::sub(midHi, last);
    const double dLo = pm::dot(toLo, toLo), dHi = pm::dot(toHi, toHi);
    if (dLo != dHi) return dLo < dHi ? lo : hi;
    return higher;
}

// Under the default edge test a cell whose four corners agree on the bits
// the test reads has no boundary edge, so it cannot start a contour.
bool uniformCell(const uint32_t* column, const uint32_t* nextColumn, int j)
{
    const uint32_t w = column[j];
    return (((w ^ column[j + 1]) | (w ^ nextColumn[j]) | (w ^ nextColumn[j + 1])) & kEdgeBits) == 0;
}

// Cells passed over at once when all of them are uniform.
constexpr int kSkipRun = 16;

// Whether the kSkipRun cells from j on are all uniform (one branch for the run).
bool uniformRun(const uint32_t* column, const uint32_t* nextColumn, int j)
{
    uint32_t differ = 0;
    for (int k = j; k < j + kSkipRun; ++k) {
        const uint32_t w = column[k];
        differ |= (w ^ column[k + 1]) | (w ^ nextColumn[k]) | (w ^ nextColumn[k + 1]);
    }
    return (differ & kEdgeBits) == 0;
}

// The cell range in which contours are started.
struct CellWindow {
    int i0, i1, j0, j1;
};

int roundedIndex(double offset, double spacing)
{
    const double v = TOLRound(offset / spacing);
    return static_cast<int>(std::fmax(-kIndexLimit, std::fmin(kIndexLimit, v)));
}

CellWindow cellWindow(const GBuff* grid, const Box* window)
{
    CellWindow w{0, grid->nx - 1, 0, grid->ny - 1};
    if (!window) return w;
    const double xlo = std::fmin(window->v[0], window->v[3]), xhi = std::fmax(window->v[0], window->v[3]);
    const double ylo = std::fmin(window->v[1], window->v[4]), yhi = std::fmax(window->v[1], window->v[4]);
    w.i0 = std::max(0, roundedIndex(xlo - grid->range[0], grid->dx) - 2);
    w.j0 = std::max(0, roundedIndex(ylo - grid->range[2], grid->dy) - 2);
    w.i1 = std::min(grid->nx - 1, roundedIndex(xhi - grid->range[0], grid->dx) + 2);
    w.j1 = std::min(grid->ny - 1, roundedIndex(yhi - grid->range[2], grid->dy) + 2);
    return w;
}

// What one tracing call works with.
//
// Point nodes are recycled: the traces handed back in the output list are
// emptied and their nodes gathered into one pool, from which every run
// draws and to which it returns what it did not use. A contour takes two
// traces (one per run) and keeps one, so nodes left with the traces would
// pile up in the output list call after call while other runs allocated new
// ones.
struct TraceCall {
    GBuff* grid;
    void* edgeContext;
    GBuffEdgeTest edgeTest;
    void* emitContext;
    GBuffPointEmitter emit;
    TraceNode** list;           // output list whose traces are reused, head first
    Trace* spare = nullptr;     // a reused trace taken and not needed after all (no nodes)
    RNode* pool = nullptr;      // spare point nodes for the next run
    TraceNode* found = nullptr; // the contours of this call, in the order found
};

// Moves a trace's spare nodes into the pool.
void poolSpareNodes(TraceCall& call, Trace* trace)
{
    if (!trace || !trace->spare) return;
    LSTNodeConcat(trace->spare, &call.pool);
    trace->spare = nullptr;
}

// A trace for a new run: the spare one, else the head trace of the output
// list, else a new one when there are pooled nodes for it, else none (the
// emitter creates it). The pooled nodes go with it.
Trace* takeTrace(TraceCall& call)
{
    Trace* trace = call.spare;
    call.spare = nullptr;
    TraceNode* node = nullptr;
    if (!trace && LSTNodePop(call.list, &node) == KRT_OK && node) {
        trace = node->trace;
        std::free(node);
    }
    if (!call.pool) return trace;
    if (!trace) {
        if (LSTCreate(sizeof(TracePt), &trace) != KRT_OK) return nullptr; // the emitter will try to make its own
    }
    LSTNodeConcat(call.pool, &trace->spare);
    call.pool = nullptr;
    return trace;
}

// Keeps an unneeded trace, emptied, for the next run; its nodes go to the pool.
void giveBack(TraceCall& call, Trace* trace)
{
    if (!trace) return;
    LSTClear(trace);
    poolSpareNodes(call, trace);
    if (!call.spare)
        call.spare = trace;
    else
        LSTDestroy(&trace);
}

bool emitPoint(TraceCall& call, int i, int j, int edge, Trace** trace)
{
    return call.emit(call.emitContext, call.grid, i, j, edge, trace) != 0;
}

// First run: from the start edge through the start cell's other boundary edge onward.
Trace* firstRun(TraceCall& call, int i, int j, int edge, bool* started)
{
    Trace* trace = takeTrace(call);
    *started = emitPoint(call, i, j, edge, &trace);
    if (!*started) return trace;
    while (GBUFFNextEdge(call.grid, i, j, trace, call.edgeContext, call.edgeTest, &edge)) {
        if (!emitPoint(call, i, j, edge, &trace) || !GBUFFCrossEdge(call.grid, &i, &j, &edge)) break;
    }
    poolSpareNodes(call, trace); // for the second run
    return trace;
}

// Second run: from the start edge the other way, across it first.
Trace* secondRun(TraceCall& call, int i, int j, int edge)
{
    Trace* trace = takeTrace(call);
    while (emitPoint(call, i, j, edge, &trace) && GBUFFCrossEdge(call.grid, &i, &j, &edge) &&
           GBUFFNextEdge(call.grid, i, j, trace, call.edgeContext, call.edgeTest, &edge)) {}
    return trace;
}

bool isEmpty(Trace* trace) { return !trace || !trace->head; }

// The contour through start cell (i, j): the second run backwards, then the first run forwards.
int traceContour(TraceCall& call, int i, int j, int edge)
{
    bool started = false;
    Trace* first = firstRun(call, i, j, edge, &started);
    if (!started) {
        giveBack(call, first); // the start cell stays unvisited
        return KRT_OK;
    }
    Trace* second = secondRun(call, i, j, edge);
    if (isEmpty(first)) {
        giveBack(call, first);
        first = nullptr;
    }
    if (isEmpty(second)) {
        giveBack(call, second);
        second = nullptr;
    }
    if (!first && !second) return KRT_OK;
    TraceNode* node = static_cast<TraceNode*>(std::calloc(1, sizeof(TraceNode)));
    int status = node ? KRT_OK : KRT_ERR_NOMEM;
    if (status == KRT_OK && first && second) {
        LSTReverse(second);
        status = LSTMergeInto(&first, &second);
    }
    if (status != KRT_OK) {
        std::free(node);
        LSTDestroy(&first);
        LSTDestroy(&second);
        return status;
    }
    node->trace = second ? second : first;
    poolSpareNodes(call, node->trace);
    return LSTNodeAppend(node, &call.found);
}

// Nodes left in the pool stay with the last trace of the output list for the
// next call.
void settlePool(TraceCall& call)
{
    if (!call.pool) return;
    TraceNode* last = call.found ? call.found->prev : (*call.list ? (*call.list)->prev : nullptr);
    Trace* keeper = last ? last->trace : nullptr;
    if (keeper) {
        LSTNodeConcat(call.pool, &keeper->spare);
        call.pool = nullptr;
    }
}

// The spare trace goes back to the head of the output list, where it came from.
int returnSpare(TraceCall& call)
{
    if (!call.spare) return KRT_OK;
    TraceNode* node = static_cast<TraceNode*>(std::calloc(1, sizeof(TraceNode)));
    if (!node) {
        LSTDestroy(&call.spare);
        return KRT_ERR_NOMEM;
    }
    node->trace = call.spare;
    call.spare = nullptr;
    return LSTNodePrepend(node, call.list);
}

void freePool(TraceCall& call) { RNODEFreeRing(&call.pool); }

// Drops what this call found; the output list keeps the traces not yet taken.
int abandon(TraceCall& call, int status)
{
    TRACEListFree(&call.found);
    LSTDestroy(&call.spare);
    freePool(call);
    return status;
}

// Empties every trace of the output list into the pool.
void emptyTraces(TraceCall& call)
{
    TRACEForEachTrace(*call.list, [&call](Trace* trace) {
        if (!trace) return;
        LSTClear(trace);
        poolSpareNodes(call, trace);
    });
}

// Calls visit(i, j) on the window's cells column by column, stopping at the
// first status other than KRT_OK; abort is checked once per column. Under the
// default edge test without a filter, cells whose corners agree on every bit
// the test reads have no boundary edge and are passed over, sixteen at a time
// where they can be.
template <typename Visit>
int forEachWindowCell(TraceCall& call, const CellWindow& w, GBuffCellFilter filter, bool stepProgress, Visit visit)
{
    GBuff* grid = call.grid;
    const bool quickSkip = call.edgeTest == GBUFFIsBoundaryEdge && !filter;
    for (int i = w.i0; i < w.i1; ++i) {
        if (KRTIsAborted()) return KRT_ERR_ABORTED;
        if (stepProgress) KRTStepProgress();
        const uint32_t* column = grid->flags + GBUFFNodeOffset(grid, i, 0);
        const uint32_t* nextColumn = column + grid->ny;
        for (int j = w.j0; j < w.j1; ++j) {
            if (quickSkip && j + kSkipRun <= w.j1 && uniformRun(column, nextColumn, j)) {
                j += kSkipRun - 1;
                continue;
            }
            if (quickSkip && uniformCell(column, nextColumn, j)) continue;
            const int status = visit(i, j);
            if (status != KRT_OK) return status;
        }
    }
    return KRT_OK;
}

// Traces a contour from every start cell of the window.
int scanWindow(TraceCall& call, const CellWindow& w, void* filterContext, GBuffCellFilter filter)
{
    return forEachWindowCell(call, w, filter, true, [&](int i, int j) -> int {
        int edge = 0;
        if (!GBUFFIsStartCell(call.grid, i, j, filterContext, filter, call.edgeContext, call.edgeTest, &edge))
            return KRT_OK;
        return traceContour(call, i, j, edge);
    });
}

// A saddle from which a contour not yet followed can start: not excluded by
// the filter, four boundary edges and fewer than four used; *edge the highest
// unused one.
bool isSaddleStart(TraceCall& call, int i, int j, void* filterContext, GBuffCellFilter filter, int* edge)
{
    GBuff* grid = call.grid;
    const uint32_t state = GBUFFCellState(grid, i, j);
    if (state != 0 && !((state & GBUFF_TS_SADDLE) && usedCount(state) < 4)) return false;
    if (filter) {
        uint32_t& word = cellWord(grid, i, j);
        if (word & GBUFF_CELLMARK) return false;
        if (filter(filterContext, grid, i, j)) {
            word |= GBUFF_CELLMARK;
            return false;
        }
    }
    int count = 0;
    boundaryEdges(grid, i, j, call.edgeContext, call.edgeTest, &count);
    if (count != 4) return false;
    for (int e = 4; e >= 1; --e)
        if (!(state & usedBit(e))) {
            *edge = e;
            return true;
        }
    return false;
}

// A contour that runs through saddles only has no cell with two boundary
// edges to start from (a node whose four diagonal neighbours are marked is
// the smallest), so the scan never starts it. Once the scan is over, every
// saddle with an edge left unused lies on such a contour: each is traced from
// the first of its saddles in scan order, after all the others.
int traceSaddleContours(TraceCall& call, const CellWindow& w, void* filterContext, GBuffCellFilter filter)
{
    return forEachWindowCell(call, w, filter, false, [&](int i, int j) -> int {
        int edge = 0;
        while (isSaddleStart(call, i, j, filterContext, filter, &edge)) {
            const uint32_t before = GBUFFCellState(call.grid, i, j);
            const int status = traceContour(call, i, j, edge);
            if (status != KRT_OK) return status;
            if (GBUFFCellState(call.grid, i, j) == before) break; // the emitter refused the start point
        }
        return KRT_OK;
    });
}

} // namespace

int GBUFFTraceContoursFiltered(GBuff* grid, const Box* window, void* classifyContext, GBuffNodePredicate classify,
                               void* filterContext, GBuffCellFilter filter, void* edgeContext, GBuffEdgeTest edgeTest,
                               void* emitContext, GBuffPointEmitter emit, TraceNode** list)
{
    if (!grid || !grid->flags || !edgeTest || !emit || !list || grid->nx < 1 || grid->ny < 1 ||
        static_cast<long long>(grid->nx) * grid->ny > grid->nnodes || !(grid->dx > 0) || !(grid->dy > 0))
        return KRT_ERR_ARG;
    if (classify) {
        const int status = GBUFFClassifyNodes(grid, classifyContext, classify);
        if (status != KRT_OK) return status;
    }
    GBUFFClearTraceState(grid);
    const CellWindow w = cellWindow(grid, window);
    TraceCall call{grid, edgeContext, edgeTest, emitContext, emit, list};
    emptyTraces(call);
    int status = scanWindow(call, w, filterContext, filter);
    if (status == KRT_OK) status = traceSaddleContours(call, w, filterContext, filter);
    if (status == KRT_OK) status = returnSpare(call);
    if (status != KRT_OK) return abandon(call, status);
    settlePool(call);
    freePool(call); // without any trace to keep them
    return LSTNodeConcat(call.found, list);
}

int GBUFFTraceContours(GBuff* grid, const Box* window, void* classifyContext, GBuffNodePredicate classify,
                       void* edgeContext, GBuffEdgeTest edgeTest, void* emitContext, GBuffPointEmitter emit,
                       TraceNode** list)
{
    return GBUFFTraceContoursFiltered(grid, window, classifyContext, classify, nullptr, nullptr, edgeContext, edgeTest,
                                      emitContext, emit, list);
}

int GBUFFTraceAllContours(GBuff* grid, void* classifyContext, GBuffNodePredicate classify, void* emitContext,
                          GBuffPointEmitter emit, TraceNode** list)
{
    return GBUFFTraceContours(grid, nullptr, classifyContext, classify, nullptr, GBUFFIsBoundaryEdge, emitContext, emit,
                              list);
}

int GBUFFIsBoundaryEdge(void* /*context*/, GBuff* grid, int i1, int j1, int i2, int j2)
{
    return boundaryOfWords(grid->flags[GBUFFNodeOffset(grid, i1, j1)], grid->flags[GBUFFNodeOffset(grid, i2, j2)]);
}

int GBUFFIsStartCell(GBuff* grid, int i, int j, void* filterContext, GBuffCellFilter filter, void* edgeContext,
                     GBuffEdgeTest edgeTest, int* edge)
{
    if (!grid || !grid->flags || !edgeTest || !edge || !cellInGrid(grid, i, j) || GBUFFCellState(grid, i, j) != 0)
        return 0;
    if (filter) {
        uint32_t& word = cellWord(grid, i, j);
        if (word & GBUFF_CELLMARK) return 0;
        if (filter(filterContext, grid, i, j)) {
            word |= GBUFF_CELLMARK;
            return 0;
        }
    }
    int count = 0;
    const int mask = boundaryEdges(grid, i, j, edgeContext, edgeTest, &count);
    if (count != 2) return 0;
    *edge = hasEdge(mask, 4) ? 4 : hasEdge(mask, 3) ? 3 : 2; // the higher of the two
    return 1;
}

int GBUFFNextEdge(GBuff* grid, int i, int j, Trace* trace, void* edgeContext, GBuffEdgeTest edgeTest, int* edge)
{
    if (!grid || !grid->flags || !edgeTest || !edge || *edge < 1 || *edge > 4 || !cellInGrid(grid, i, j)) return 0;
    uint32_t state = GBUFFCellState(grid, i, j);
    if (state == GBUFF_TS_DEADEND || state == GBUFF_TS_PASSED) return 0;
    // A saddle edge already used has had its contour followed through the
    // saddle: entering by it again (a closed contour's second run coming
    // back across its start edge) must end the walk, not take an edge of the
    // other contour.
    if ((state & GBUFF_TS_SADDLE) && (usedCount(state) == 4 || (state & usedBit(*edge)))) return 0;
    int count = 0;
    const int mask = boundaryEdges(grid, i, j, edgeContext, edgeTest, &count);
    const int entry = *edge;
    if (count < 2) {
        setCellState(grid, i, j, GBUFF_TS_DEADEND);
        return 0;
    }
    if (count == 2) {
        setCellState(grid, i, j, GBUFF_TS_PASSED);
        *edge = passageExit(mask, entry);
        return 1;
    }
    if (count == 3) {
        if (state == 0) setCellState(grid, i, j, GBUFF_TS_BLOCKED);
        *edge = 0;
        return 0;
    }
    if (state == 0) state = GBUFF_TS_SADDLE;
    int exit = 0;
    if (usedCount(state) == 2)
        exit = secondPassExit(state, entry);
    else if (grid->heights)
        exit = heightRuleExit(grid, i, j, entry);
    else
        exit = directionRuleExit(grid, i, j, entry, trace);
    setCellState(grid, i, j, state | usedBit(entry) | usedBit(exit));
    *edge = exit;
    return 1;
}

int GBUFFCrossEdge(const GBuff* grid, int* i, int* j, int* edge)
{
    if (!grid || !i || !j || !edge || !cellInGrid(grid, *i, *j)) return 0;
    switch (*edge) {
    case 1:
        *j -= 1;
        *edge = 3;
        break;
    case 2:
        *i += 1;
        *edge = 4;
        break;
    case 3:
        *j += 1;
        *edge = 1;
        break;
    case 4:
        *i -= 1;
        *edge = 2;
        break;
    default: return 0;
    }
    return cellInGrid(grid, *i, *j) ? 1 : 0;
}
