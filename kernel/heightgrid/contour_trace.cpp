#include "kernel/heightgrid/contour_trace.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "kernel/curves/trace_list.h"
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

uint32_t& cellWord(GBuff* grid, int i, int j) { return grid->flags[GBUFFNodeIndex(grid, i, j)]; }

// Replaces the whole trace state field of cell (i, j).
void setCellState(GBuff* grid, int i, int j, uint32_t state) {
    uint32_t& word = cellWord(grid, i, j);
    word = (word & ~static_cast<uint32_t>(GBUFF_TRACESTATE)) |
           ((state << GBUFF_TRACESTATE_SHIFT) & GBUFF_TRACESTATE);
}

bool cellInGrid(const GBuff* grid, int i, int j) { return i >= 0 && j >= 0 && i < grid->nx - 1 && j < grid->ny - 1; }

// Node of corner 1..4 of cell (i, j).
GBuffNode cornerNode(int i, int j, int corner) {
    static const int di[5] = {0, 0, 1, 1, 0};
    static const int dj[5] = {0, 0, 0, 1, 1};
    return {i + di[corner], j + dj[corner]};
}

// The edges next to e counter-clockwise (the one starting at e's end) and
// clockwise (the one ending at e's start).
int nextEdge(int e) { return e % 4 + 1; }
int prevEdge(int e) { return (e + 2) % 4 + 1; }

uint32_t usedBit(int e) { return (e >= 1 && e <= 4) ? static_cast<uint32_t>(GBUFF_TS_USED1) << (e - 1) : 0u; }

int usedCount(uint32_t state) {
    int n = 0;
    for (int e = 1; e <= 4; ++e)
        n += (state & usedBit(e)) ? 1 : 0;
    return n;
}

// The edge test on edge e of cell (i, j), called with the edge's nodes in counter-clockwise order.
bool isBoundary(GBuff* grid, int i, int j, int e, void* context, GBuffEdgeTest edgeTest) {
    const GBuffNode a = cornerNode(i, j, e), b = cornerNode(i, j, nextEdge(e));
    return edgeTest(context, grid, a.i, a.j, b.i, b.j) != 0;
}

// Bit e - 1 set for every boundary edge e of the cell, tested in the order 1 to 4.
int boundaryEdges(GBuff* grid, int i, int j, void* context, GBuffEdgeTest edgeTest, int* count) {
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

// The exit of a cell with two boundary edges entered through e: the other
// one, or when e is not among them the first found in e's preference order.
int passageExit(int mask, int e) {
    static const int preference[5][4] = {{1, 2, 3, 4}, {3, 2, 4, 0}, {4, 3, 1, 0}, {1, 2, 4, 0}, {2, 1, 3, 0}};
    if (hasEdge(mask, e)) {
        for (int k = 1; k <= 4; ++k)
            if (k != e && hasEdge(mask, k))
                return k;
    }
    for (int k : preference[(e >= 1 && e <= 4) ? e : 0])
        if (hasEdge(mask, k))
            return k;
    return 0;
}

// Saddle passed for the second time: the unused edge other than the entry.
int secondPassExit(uint32_t state, int e) {
    int exit = 0;
    for (int k = 1; k <= 4; ++k)
        if (k != e && !(state & usedBit(k)))
            exit = k;
    return exit;
}

// Saddle on a grid with heights: turn towards the higher corner of the entry edge.
int heightRuleExit(const GBuff* grid, int i, int j, int e) {
    const GBuffNode a = cornerNode(i, j, e), b = cornerNode(i, j, nextEdge(e));
    const float ha = grid->heights[GBUFFNodeIndex(grid, a.i, a.j)];
    const float hb = grid->heights[GBUFFNodeIndex(grid, b.i, b.j)];
    return ha < hb ? nextEdge(e) : prevEdge(e);
}

// Midpoint of edge e of cell (i, j) at z = 0.
Point3 edgeMidpoint(const GBuff* grid, int i, int j, int e) {
    const Point3 a = GBUFFNodePoint(grid, cornerNode(i, j, e).i, cornerNode(i, j, e).j);
    const Point3 b = GBUFFNodePoint(grid, cornerNode(i, j, nextEdge(e)).i, cornerNode(i, j, nextEdge(e)).j);
    return {(a.x + b.x) / 2, (a.y + b.y) / 2, 0.0};
}

double dot(Point3 a, Point3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Point3 minus(Point3 a, Point3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// Saddle on a grid without heights: keep going the way the trace runs. An
// emitter may report success without a point; the walk then has no
// direction and no last point, and takes the higher-numbered candidate.
int directionRuleExit(const GBuff* grid, int i, int j, int e, Trace* trace) {
    const int lo = prevEdge(e), hi = nextEdge(e);
    const int higher = lo > hi ? lo : hi;
    const int points = trace ? LSTCount(trace) : 0;
    if (points == 0)
        return higher;
    const Point3 last = TRACEPointOf(trace->head->prev)->pos;
    const Point3 cutvec = points >= 2 ? minus(last, TRACEPointOf(trace->head->prev->prev)->pos) : Point3{0, 0, 0};
    const Point3 mid = edgeMidpoint(grid, i, j, e);
    const Point3 midLo = edgeMidpoint(grid, i, j, lo), midHi = edgeMidpoint(grid, i, j, hi);
    const double pLo = dot(cutvec, minus(midLo, mid)), pHi = dot(cutvec, minus(midHi, mid));
    if (std::fabs(pLo - pHi) > kProjectionTie)
        return pLo > pHi ? lo : hi;
    const Point3 toLo = minus(midLo, last), toHi = minus(midHi, last);
    const double dLo = dot(toLo, toLo), dHi = dot(toHi, toHi);
    if (dLo != dHi)
        return dLo < dHi ? lo : hi;
    return higher;
}

// The default edge test on two flag words.
int boundaryOfWords(uint32_t a, uint32_t b) {
    const bool touchedA = a & GBUFF_TOUCHED, touchedB = b & GBUFF_TOUCHED;
    const bool outsideA = a & GBUFF_OUTSIDE, outsideB = b & GBUFF_OUTSIDE;
    const bool markA = a & GBUFF_MARK, markB = b & GBUFF_MARK;
    if (!touchedA && !touchedB)
        return 0;
    if (outsideA && outsideB)
        return 0;
    if (markA != markB)
        return 1;
    if (markA)
        return 0;
    if (touchedA != touchedB)
        return 1;
    return outsideA != outsideB ? 1 : 0;
}

// Under the default edge test a cell whose four corners agree on the bits
// the test reads has no boundary edge, so it cannot start a contour.
bool uniformCell(const uint32_t* column, const uint32_t* nextColumn, int j) {
    const uint32_t w = column[j];
    return (((w ^ column[j + 1]) | (w ^ nextColumn[j]) | (w ^ nextColumn[j + 1])) & kEdgeBits) == 0;
}

// The cell range in which contours are started.
struct CellWindow {
    int i0, i1, j0, j1;
};

int roundedIndex(double offset, double spacing) {
    const double v = TOLRound(offset / spacing);
    return static_cast<int>(std::fmax(-kIndexLimit, std::fmin(kIndexLimit, v)));
}

CellWindow cellWindow(const GBuff* grid, const Box* window) {
    CellWindow w{0, grid->nx - 1, 0, grid->ny - 1};
    if (!window)
        return w;
    const double xlo = std::fmin(window->v[0], window->v[3]), xhi = std::fmax(window->v[0], window->v[3]);
    const double ylo = std::fmin(window->v[1], window->v[4]), yhi = std::fmax(window->v[1], window->v[4]);
    w.i0 = std::max(0, roundedIndex(xlo - grid->range[0], grid->dx) - 2);
    w.j0 = std::max(0, roundedIndex(ylo - grid->range[2], grid->dy) - 2);
    w.i1 = std::min(grid->nx - 1, roundedIndex(xhi - grid->range[0], grid->dx) + 2);
    w.j1 = std::min(grid->ny - 1, roundedIndex(yhi - grid->range[2], grid->dy) + 2);
    return w;
}

// What one tracing call works with.
struct TraceCall {
    GBuff* grid;
    void* edgeContext;
    GBuffEdgeTest edgeTest;
    void* emitContext;
    GBuffPointEmitter emit;
    TraceNode** list;      // output list whose traces are reused, head first
    Trace* spare = nullptr; // a reused trace taken and not needed after all
    TraceNode* found = nullptr;  // the contours of this call, in the order found
};

// A trace for a new run: the spare one, else the head trace of the output list, else none.
Trace* takeTrace(TraceCall& call) {
    if (call.spare) {
        Trace* trace = call.spare;
        call.spare = nullptr;
        return trace;
    }
    TraceNode* node = nullptr;
    if (LSTNodePop(call.list, &node) != KRT_OK || !node)
        return nullptr;
    Trace* trace = node->trace;
    std::free(node);
    return trace;
}

// Keeps an unneeded trace, emptied, for the next run.
void giveBack(TraceCall& call, Trace* trace) {
    if (!trace)
        return;
    LSTClear(trace);
    if (!call.spare)
        call.spare = trace;
    else
        LSTDestroy(&trace);
}

bool emitPoint(TraceCall& call, int i, int j, int edge, Trace** trace) {
    return call.emit(call.emitContext, call.grid, i, j, edge, trace) != 0;
}

// First run: from the start edge through the start cell's other boundary edge onward.
Trace* firstRun(TraceCall& call, int i, int j, int edge, bool* started) {
    Trace* trace = takeTrace(call);
    *started = emitPoint(call, i, j, edge, &trace);
    if (!*started)
        return trace;
    while (GBUFFNextEdge(call.grid, i, j, trace, call.edgeContext, call.edgeTest, &edge)) {
        if (!emitPoint(call, i, j, edge, &trace) || !GBUFFCrossEdge(call.grid, &i, &j, &edge))
            break;
    }
    return trace;
}

// Second run: from the start edge the other way, across it first.
Trace* secondRun(TraceCall& call, int i, int j, int edge) {
    Trace* trace = takeTrace(call);
    while (emitPoint(call, i, j, edge, &trace) && GBUFFCrossEdge(call.grid, &i, &j, &edge) &&
           GBUFFNextEdge(call.grid, i, j, trace, call.edgeContext, call.edgeTest, &edge)) {
    }
    return trace;
}

bool isEmpty(Trace* trace) { return !trace || LSTCount(trace) == 0; }

// The contour through start cell (i, j): the second run backwards, then the first run forwards.
int traceContour(TraceCall& call, int i, int j, int edge) {
    bool started = false;
    Trace* first = firstRun(call, i, j, edge, &started);
    if (!started) {
        giveBack(call, first);  // the start cell stays unvisited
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
    if (!first && !second)
        return KRT_OK;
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
    return LSTNodeAppend(node, &call.found);
}

// The spare trace goes back to the head of the output list, where it came from.
int returnSpare(TraceCall& call) {
    if (!call.spare)
        return KRT_OK;
    TraceNode* node = static_cast<TraceNode*>(std::calloc(1, sizeof(TraceNode)));
    if (!node) {
        LSTDestroy(&call.spare);
        return KRT_ERR_NOMEM;
    }
    node->trace = call.spare;
    call.spare = nullptr;
    return LSTNodePrepend(node, call.list);
}

// Drops what this call found; the output list keeps the traces not yet taken.
int abandon(TraceCall& call, int status) {
    TRACEListFree(&call.found);
    LSTDestroy(&call.spare);
    return status;
}

void emptyTraces(TraceNode* list) {
    TraceNode* node = list;
    if (!node)
        return;
    do {
        if (node->trace)
            LSTClear(node->trace);
        node = node->next;
    } while (node != list);
}

// Walks the window column by column and traces a contour from every start cell.
int scanWindow(TraceCall& call, const CellWindow& w, void* filterContext, GBuffCellFilter filter) {
    GBuff* grid = call.grid;
    const bool quickSkip = call.edgeTest == GBUFFIsBoundaryEdge && !filter;
    for (int i = w.i0; i < w.i1; ++i) {
        if (KRTIsAborted())
            return KRT_ERR_ABORTED;
        KRTStepProgress();
        const uint32_t* column = grid->flags + GBUFFNodeIndex(grid, i, 0);
        const uint32_t* nextColumn = column + grid->ny;
        for (int j = w.j0; j < w.j1; ++j) {
            if (quickSkip && uniformCell(column, nextColumn, j))
                continue;
            int edge = 0;
            if (!GBUFFIsStartCell(grid, i, j, filterContext, filter, call.edgeContext, call.edgeTest, &edge))
                continue;
            const int status = traceContour(call, i, j, edge);
            if (status != KRT_OK)
                return status;
        }
    }
    return KRT_OK;
}

}  // namespace

int GBUFFTraceContoursFiltered(GBuff* grid, const Box* window, void* classifyContext, GBuffNodePredicate classify,
                               void* filterContext, GBuffCellFilter filter, void* edgeContext,
                               GBuffEdgeTest edgeTest, void* emitContext, GBuffPointEmitter emit,
                               TraceNode** list) {
    if (!grid || !grid->flags || !edgeTest || !emit || !list || grid->nx < 1 || grid->ny < 1 ||
        static_cast<long long>(grid->nx) * grid->ny > grid->nnodes || !(grid->dx > 0) || !(grid->dy > 0))
        return KRT_ERR_ARG;
    if (classify) {
        const int status = GBUFFClassifyNodes(grid, classifyContext, classify);
        if (status != KRT_OK)
            return status;
    }
    GBUFFClearTraceState(grid);
    const CellWindow w = cellWindow(grid, window);
    emptyTraces(*list);
    TraceCall call{grid, edgeContext, edgeTest, emitContext, emit, list};
    int status = scanWindow(call, w, filterContext, filter);
    if (status == KRT_OK)
        status = returnSpare(call);
    if (status != KRT_OK)
        return abandon(call, status);
    return LSTNodeConcat(call.found, list);
}

int GBUFFTraceContours(GBuff* grid, const Box* window, void* classifyContext, GBuffNodePredicate classify,
                       void* edgeContext, GBuffEdgeTest edgeTest, void* emitContext, GBuffPointEmitter emit,
                       TraceNode** list) {
    return GBUFFTraceContoursFiltered(grid, window, classifyContext, classify, nullptr, nullptr, edgeContext,
                                      edgeTest, emitContext, emit, list);
}

int GBUFFTraceAllContours(GBuff* grid, void* classifyContext, GBuffNodePredicate classify, void* emitContext,
                          GBuffPointEmitter emit, TraceNode** list) {
    return GBUFFTraceContours(grid, nullptr, classifyContext, classify, nullptr, GBUFFIsBoundaryEdge, emitContext,
                              emit, list);
}

int GBUFFIsBoundaryEdge(void* /*context*/, GBuff* grid, int i1, int j1, int i2, int j2) {
    return boundaryOfWords(grid->flags[GBUFFNodeIndex(grid, i1, j1)], grid->flags[GBUFFNodeIndex(grid, i2, j2)]);
}

int GBUFFIsStartCell(GBuff* grid, int i, int j, void* filterContext, GBuffCellFilter filter, void* edgeContext,
                     GBuffEdgeTest edgeTest, int* edge) {
    if (GBUFFCellState(grid, i, j) != 0)
        return 0;
    if (filter) {
        uint32_t& word = cellWord(grid, i, j);
        if (word & GBUFF_CELLMARK)
            return 0;
        if (filter(filterContext, grid, i, j)) {
            word |= GBUFF_CELLMARK;
            return 0;
        }
    }
    int count = 0;
    const int mask = boundaryEdges(grid, i, j, edgeContext, edgeTest, &count);
    if (count != 2)
        return 0;
    *edge = hasEdge(mask, 4) ? 4 : hasEdge(mask, 3) ? 3 : 2;  // the higher of the two
    return 1;
}

int GBUFFNextEdge(GBuff* grid, int i, int j, Trace* trace, void* edgeContext, GBuffEdgeTest edgeTest, int* edge) {
    uint32_t state = GBUFFCellState(grid, i, j);
    if (state == GBUFF_TS_DEADEND || state == GBUFF_TS_PASSED)
        return 0;
    if ((state & GBUFF_TS_SADDLE) && usedCount(state) == 4)
        return 0;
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
        if (state == 0)
            setCellState(grid, i, j, GBUFF_TS_BLOCKED);
        *edge = 0;
        return 0;
    }
    if (state == 0)
        state = GBUFF_TS_SADDLE;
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

int GBUFFCrossEdge(const GBuff* grid, int* i, int* j, int* edge) {
    if (!cellInGrid(grid, *i, *j))
        return 0;
    switch (*edge) {
    case 1: *j -= 1; *edge = 3; break;
    case 2: *i += 1; *edge = 4; break;
    case 3: *j += 1; *edge = 1; break;
    case 4: *i -= 1; *edge = 2; break;
    default: return 0;
    }
    return cellInGrid(grid, *i, *j) ? 1 : 0;
}
