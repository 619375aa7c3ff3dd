#include "kernel/heightgrid/contour_trace.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "kernel/curves/trace_list.h"
#include "kernel/curves/trace_walk.h"
#include "kernel/foundation/point_math.h"
#include "kernel/foundation/ring_nodes.h"
#include "kernel/foundation/run_state.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/tolerance.h"
#include "kernel/foundation/work_crew.h"

namespace {

// Projections of the direction rule closer than this count as equal.
constexpr double kProjectionTie = 1e-14;
// Window indices are clamped to this before conversion to int.
constexpr double kIndexLimit = 1e9;
// The node count from which calls use the work crew (GBUFFTraceCrewNodes).
std::atomic<long> g_crewNodes{kGBuffTraceCrewNodes};
// Column ranges of the write per thread: a thread that is preempted or wakes late holds up little.
constexpr int kWriteRangesPerThread = 8;
// Columns between the one whose trace states are written and the one whose flag words are fetched meanwhile.
constexpr int kWriteAhead = 2;

// ---- Cells, edges and the rules of a step, shared by both walks ----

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

// Bit e - 1 of a cell's set of edges (used or boundary).
int edgeBit(int e) { return (e >= 1 && e <= 4) ? 1 << (e - 1) : 0; }

// Number of edges in a set of four.
int edgeCount(int edges)
{
    static const int count[16] = {0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};
    return count[edges & 15];
}

// The used edges of a saddle state, as a set of four.
int usedEdges(uint32_t state) { return static_cast<int>(state / GBUFF_TS_USED1) & 15; }

// The state a visited cell is left in: by its number of boundary edges, and a saddle's used edges.
uint32_t visitedState(int edges, int used)
{
    switch (edgeCount(edges)) {
    case 0:
    case 1: return GBUFF_TS_DEADEND;
    case 2: return GBUFF_TS_PASSED;
    case 3: return GBUFF_TS_BLOCKED;
    default: return GBUFF_TS_SADDLE | static_cast<uint32_t>(used) * GBUFF_TS_USED1;
    }
}

// The exit of a cell with two boundary edges entered through e (1 to 4):
// the other one, or when e is not among them the first found in e's
// preference order.
int passageExit(int edges, int e)
{
    static const int preference[5][3] = {{0, 0, 0}, {3, 2, 4}, {4, 3, 1}, {1, 2, 4}, {2, 1, 3}};
    if (edges & edgeBit(e)) {
        for (int k = 1; k <= 4; ++k)
            if (k != e && (edges & edgeBit(k))) return k;
    }
    for (int k : preference[e])
        if (edges & edgeBit(k)) return k;
    return 0;
}

// Saddle passed for the second time: the unused edge other than the entry (the highest of them).
int secondPassExit(int used, int e)
{
    int exit = 0;
    for (int k = 1; k <= 4; ++k)
        if (k != e && !(used & edgeBit(k))) exit = k;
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

// The edge test on edge e of cell (i, j), called with the edge's nodes in counter-clockwise order.
bool isBoundary(GBuff* grid, int i, int j, int e, void* context, GBuffEdgeTest edgeTest)
{
    const GBuffNode a = cornerNode(i, j, e), b = cornerNode(i, j, ccwEdge(e));
    return edgeTest(context, grid, a.i, a.j, b.i, b.j) != 0;
}

// The boundary edges of cell (i, j) by the edge test, tested in the order 1 to 4.
int boundaryEdges(GBuff* grid, int i, int j, void* context, GBuffEdgeTest edgeTest)
{
    int edges = 0;
    for (int e = 1; e <= 4; ++e)
        if (isBoundary(grid, i, j, e, context, edgeTest)) edges |= edgeBit(e);
    return edges;
}

// GBUFFCrossEdge from a cell known to be in the grid: the walk crosses an edge per step.
inline bool crossEdge(const GBuff* grid, int& i, int& j, int& edge)
{
    switch (edge) {
    case 1:
        j -= 1;
        edge = 3;
        break;
    case 2:
        i += 1;
        edge = 4;
        break;
    case 3:
        j += 1;
        edge = 1;
        break;
    case 4:
        i -= 1;
        edge = 2;
        break;
    default: return false;
    }
    return cellInGrid(grid, i, j);
}

// The start edge of a cell with two boundary edges: the higher of the two.
int startEdge(int edges) { return (edges & edgeBit(4)) ? 4 : (edges & edgeBit(3)) ? 3 : 2; }

// ---- The window ----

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

// ---- The lattice as the walk sees it ----

// Used edges of visited saddles by cell: few cells are saddles, so a small
// open-addressing table serves them. A cell found with no used edge is an
// unvisited one.
class SaddleMap {
public:
    int get(uint64_t key) const
    {
        if (keys_.empty()) return 0;
        for (std::size_t at = slot(key);; at = (at + 1) & (keys_.size() - 1)) {
            if (keys_[at] == key) return used_[at];
            if (keys_[at] == kEmpty) return 0;
        }
    }
    // Forgets every cell, keeping the table's memory.
    void clear()
    {
        std::fill(keys_.begin(), keys_.end(), kEmpty);
        filled_ = 0;
    }
    void set(uint64_t key, int used)
    {
        if (2 * (filled_ + 1) > keys_.size()) grow();
        std::size_t at = slot(key);
        while (keys_[at] != key && keys_[at] != kEmpty) at = (at + 1) & (keys_.size() - 1);
        if (keys_[at] == kEmpty) ++filled_;
        keys_[at] = key;
        used_[at] = static_cast<uint8_t>(used);
    }

private:
    static constexpr uint64_t kEmpty = ~0ull;
    std::size_t slot(uint64_t key) const { return (key * 0x9E3779B97F4A7C15ull >> 20) & (keys_.size() - 1); }
    void grow()
    {
        std::vector<uint64_t> keys;
        std::vector<uint8_t> used;
        keys.swap(keys_);
        used.swap(used_);
        keys_.assign(std::max<std::size_t>(64, 2 * keys.size()), kEmpty);
        used_.assign(keys_.size(), 0);
        filled_ = 0;
        for (std::size_t k = 0; k < keys.size(); ++k)
            if (keys[k] != kEmpty) set(keys[k], used[k]);
    }
    std::vector<uint64_t> keys_;
    std::vector<uint8_t> used_;
    std::size_t filled_ = 0;
};

// The edge masks, which cells have been visited (one bit each, laid out as
// the masks), and the used edges of visited saddles. Together they are each
// cell's trace state: a visited cell's state follows from its number of
// boundary edges, and a saddle's from its used edges.
// A word of a column that holds cells with exactly two boundary edges
// (start candidates) or four (saddles), as bit sets.
struct CandidateWord {
    int i, w;
    uint64_t starts, saddles;
};

// The candidate words of the window in scan order, found on the work crew
// before the walk, so that the scans visit these words only instead of
// reading every cell's masks on the calling thread.
struct CandidateIndex {
    std::vector<std::vector<CandidateWord>> ranges; // by column range, in column order
    std::vector<int> rangeStart;                    // first column of each range, then the window's end
    bool built = false;
};

struct Lattice {
    GBuffEdgeMasks masks{};
    uint64_t* visited = nullptr; // a bit per cell, nx columns of masks.words, in the masks' block after them
    SaddleMap saddles;
    CandidateIndex index;

    ~Lattice() { GBUFFFreeEdgeMasks(&masks); }
    // Makes room for the masks and the visits of the grid in one block, so
    // that a first call faults one huge page for them rather than its small
    // pages one by one; false without memory.
    bool reserve(const GBuff* grid)
    {
        const int64_t columnWords = static_cast<int64_t>(grid->nx) * ((grid->ny + 63) / 64);
        if (visited && masks.capacity >= columnWords) return true;
        GBUFFFreeEdgeMasks(&masks);
        visited = nullptr;
        uint64_t* block = GBUFFAllocMaskWords(4 * columnWords);
        if (!block) return false;
        masks.alongX = block;
        masks.alongY = block + columnWords;
        masks.stale = block + 2 * columnWords;
        masks.capacity = columnWords;
        visited = block + 3 * columnWords;
        return true;
    }
    // Empties the visits for a grid whose masks are made in the reserved block.
    void clearVisits(int nx)
    {
        const std::size_t words = static_cast<std::size_t>(nx) * masks.words;
        std::fill(visited, visited + words, 0ull);
        saddles.clear();
    }
    int words() const { return masks.words; }
    std::size_t at(int i, int j) const { return static_cast<std::size_t>(i) * masks.words + (j >> 6); }
    uint64_t key(int i, int j) const { return static_cast<uint64_t>(i) << 32 | static_cast<uint32_t>(j); }

    // Boundary edges of cell (i, j), bit e - 1 for edge e.
    int edgesOf(int i, int j) const
    {
        const std::size_t w = at(i, j);
        const int b = j & 63;
        const uint64_t x = masks.alongX[w];
        const int e1 = static_cast<int>(x >> b) & 1;
        const int e3 = static_cast<int>(b < 63 ? x >> (b + 1) : masks.alongX[w + 1]) & 1;
        const int e4 = static_cast<int>(masks.alongY[w] >> b) & 1;
        const int e2 = static_cast<int>(masks.alongY[w + masks.words] >> b) & 1;
        return e1 | e2 << 1 | e3 << 2 | e4 << 3;
    }
    // The four edges of the 64 cells of word w of column i, as bit sets e1..e4 (see edgesOf).
    void edgeWords(int i, int w, uint64_t e[5]) const
    {
        const std::size_t k = static_cast<std::size_t>(i) * masks.words + w;
        e[1] = masks.alongX[k];
        e[3] = (masks.alongX[k] >> 1) | (w + 1 < masks.words ? masks.alongX[k + 1] << 63 : 0);
        e[4] = masks.alongY[k];
        e[2] = masks.alongY[k + masks.words];
    }
    bool isVisited(int i, int j) const { return (visited[at(i, j)] >> (j & 63)) & 1; }
    void setVisited(int i, int j, bool on)
    {
        const uint64_t bit = 1ull << (j & 63);
        if (on)
            visited[at(i, j)] |= bit;
        else
            visited[at(i, j)] &= ~bit;
    }
    int usedOf(int i, int j) const { return saddles.get(key(i, j)); }
};

// The window's cells of word w of a column, as bits.
uint64_t windowBits(const CellWindow& win, int w)
{
    const int lo = std::max(win.j0 - 64 * w, 0), hi = std::min(win.j1 - 64 * w, 64);
    if (lo >= hi) return 0;
    const uint64_t upTo = hi == 64 ? ~0ull : (1ull << hi) - 1;
    return upTo & ~((1ull << lo) - 1);
}

// ---- Point nodes ----

// Nodes for the points, from blocks: first those emptied out of the traces
// passed back in the output list, then new ones, growing from small (a call
// that finds little allocates little) to the size of a huge page.
class NodeSupply {
public:
    static constexpr int kFirstBlock = 256;
    // Reserves of fewer huge-page blocks are faulted in as they fill.
    static constexpr long kPrefaultBlocks = 4;
    // A reserve from this size up is made of huge-page blocks (see reserve). The traces handed out hold their
    // block until freed: from an eighth of a huge page up, a call's traces hold at most eight times the memory
    // they use, and a huge page's one fault costs less than the small pages' many.
    static constexpr long kHugePageReserveBytes = 256l << 10;

    ~NodeSupply()
    {
        RNODEBlockRelease(&current_);
        for (RNodeBlock*& block : queued_) RNODEBlockRelease(&block);
        while (RNodeBlock* block = RNODEBlockPop(&reclaimed_)) RNODEBlockRelease(&block);
    }
    // Where the nodes of emptied traces go; their emptied blocks wait there for reuse.
    RNodeBlock** reclaimed() { return &reclaimed_; }
    // Takes the emptied blocks of a chain filled elsewhere (see RNODEReclaimRing) for reuse.
    void adopt(RNodeBlock** chain)
    {
        while (RNodeBlock* block = RNODEBlockPop(chain)) queued_.push_back(block);
    }

    // Makes blocks for `count` nodes in all now. Large reserves are made,
    // and their pages faulted in, on all threads when `threads` allows:
    // fresh memory from the system costs its page faults and zeroing, far
    // more than filling it, and the emitter would otherwise meet them one at
    // a time. A reserve of more than a few dozen small pages takes whole
    // huge pages: one fault each, where its small pages would fault one by one.
    void reserve(long count, bool threads)
    {
        queueReclaimed();
        long room = RNODEBlockRoom(current_);
        for (RNodeBlock* block : queued_) room += RNODEBlockRoom(block);
        std::vector<int> sizes;
        const long huge = hugeBlockNodes();
        const long onHugePage = RNODEBlockNodesIn(kHugePageReserveBytes, sizeof(TracePt));
        for (long left = count - room; left > 0; left -= sizes.back())
            sizes.push_back(static_cast<int>(left >= onHugePage ? std::min(left, huge) : left));
        // A reserve on huge pages takes a whole one for its last block too, however few nodes are left for
        // it: that block's small pages would each fault as the emitter fills them (a reserve a little over a
        // huge page left dozens), and the reserve uses at least half of what it takes.
        if (!sizes.empty() && count - room >= onHugePage) sizes.back() = static_cast<int>(huge);
        const std::size_t first = queued_.size();
        const long made = static_cast<long>(sizes.size());
        threads = threads && made >= kPrefaultBlocks;
        queued_.resize(first + made, nullptr);
        CREWRunEach(static_cast<int>(made), threads ? CREWThreads() - 1 : 0, [&](int k) {
            RNodeBlock* block = RNODEBlockNew(sizes[k], sizeof(TracePt));
            if (threads) RNODEBlockPrefault(block);
            queued_[first + k] = block;
        });
        // Blocks the system refused leave no gap: the emitter allocates what they would have held.
        queued_.erase(std::remove(queued_.begin() + static_cast<long>(first), queued_.end(), nullptr), queued_.end());
    }

    // Links `count` nodes at the end of the ring in the slot; fewer without memory (the emitter then allocates).
    void take(int count, RNode** ringSlot)
    {
        while (count > 0) {
            if (RNODEBlockRoom(current_) == 0 && !nextBlock(count)) return;
            const int n = std::min(count, RNODEBlockRoom(current_));
            RNODEBlockTake(current_, n, ringSlot);
            count -= n;
            handed_ += n;
        }
    }

private:
    static int hugeBlockNodes() { return RNODEBlockNodesIn(2l << 20, sizeof(TracePt)); }

    void queueReclaimed()
    {
        while (RNodeBlock* block = RNODEBlockPop(&reclaimed_)) queued_.push_back(block);
    }

    bool nextBlock(int wanted)
    {
        RNODEBlockRelease(&current_);
        queueReclaimed();
        if (next_ < queued_.size()) {
            current_ = queued_[next_];
            queued_[next_++] = nullptr;
            return true;
        }
        const long size = std::min<long>(hugeBlockNodes(), std::max<long>({kFirstBlock, handed_, wanted}));
        current_ = RNODEBlockNew(static_cast<int>(size), sizeof(TracePt));
        return current_ != nullptr;
    }

    RNodeBlock* reclaimed_ = nullptr;
    RNodeBlock* current_ = nullptr;
    std::vector<RNodeBlock*> queued_;
    std::size_t next_ = 0;
    long handed_ = 0;
};

// ---- One call ----

// A point of a run: its cell and edge, handed to the emitter later.
struct PointCode {
    int32_t i, j, edge;
};

// What a saddle was before step `step` of the walk passed it.
struct SaddleBefore {
    int32_t step;
    int32_t visited;
    int32_t used;
};

// One of the two runs of a contour. The walk records points as codes and
// hands them to the emitter when the run ends, or earlier when the direction
// rule needs the points so far. Code k is recorded after step k (the start
// point, code 0, before any), so an emitter refusing code k ends the run
// there once steps k + 1 and later are undone: as if the walk had stopped
// when the emitter refused.
// Step k is in the cell of code k; a last step that left no code (a dead end
// or a blocked cell) is in cell `end`. A step in any cell but a saddle finds
// it unvisited (a visited one ends the walk before the step), so only the
// saddles' states before are kept to undo steps.
struct Run {
    Trace* trace = nullptr;
    bool fromList = false; // the trace came from the output list
    std::vector<PointCode> codes;
    std::vector<SaddleBefore> saddles; // in step order
    int32_t steps = 0;                 // steps taken
    int32_t endI = 0, endJ = 0;        // the cell of step `steps` when it left no code
    std::size_t emitted = 0;           // codes handed to the emitter
    bool refused = false;              // the emitter refused code `emitted`

    void reset(Trace* t, bool listed)
    {
        trace = t;
        fromList = listed;
        codes.clear();
        saddles.clear();
        steps = 0;
        emitted = 0;
        refused = false;
    }
};

// Where a scan stands after a contour: column i, word w of it, and the
// candidates of that word still to visit; for a contour of saddles only,
// also the saddle (i, j) it was traced from and that cell's state before.
struct ScanAt {
    int i = 0, w = 0;
    uint64_t bits = 0;
    bool saddles = false;
    int j = 0;
    bool visited = false;
    int used = 0;
};

// A run walked ahead of the emitter, or the end of the walk.
struct WalkedRun {
    bool end = false;    // no run: the walk is over, with `status`
    int status = KRT_OK; //
    int columns = 0;     // columns the scan entered since the record before (progress steps)
    int i = 0, j = 0;    // a contour's first run: its start cell and edge,
    int edge = 0;        //
    ScanAt at;           // and where the scan goes on after the contour
    long from = 0;       // a run: its first entry in the ring (a count of entries since the walk began)
    int codes = 0;       // its codes, entries from..from+codes
    int saddles = 0;     // its saddles' states before, the entries after the codes
    int steps = 0;       // its steps
    int endI = 0;        // the cell of its last step when that left no code
    int endJ = 0;        //
};

// An entry of the ring: a run's code, or a saddle's state before a step.
union RunEntry {
    PointCode code;
    SaddleBefore saddle;
};

// A walk on another thread, running ahead of the emitter. Walking and
// emitting are each about half of a call on a busy picture, and neither
// waits on the other as long as the emitter accepts every point: the walk
// does not depend on what the emitter makes of the points when the grid has
// heights (the direction rule, which reads them, is never used). When the
// emitter refuses one, the walk ahead is stopped and its steps undone, latest
// first, so the lattice is what the walk alone would have left; the call
// then goes on on its own thread from the refused contour. Each thread walks
// or emits in buffers of its own; runs pass between them through a ring of
// records and a ring of entries, copied in and out, so that no buffer is
// written on one core and grown or reused on the other.
class WalkAhead {
public:
    // What a sleeping walk waits for: records and ring entries let go of.
    struct Wake {
        long consumed, released;
    };
    static constexpr long kSlots = 1l << 14;
    static constexpr std::size_t kEntries = std::size_t(1) << 15; // grown for a longer run
    // Added to `consumed_` when the walk is to stop.
    static constexpr long kStop = 1l << 60;
    // Polls before waiting in the system: a run takes microseconds.
    static constexpr int kSpins = 1 << 14;
    // Records a sleeping emitter is woken for.
    static constexpr long kWakeBatch = 32;

    // ---- The walking thread ----
    // The run buffer of the walk.
    Run& walking() { return walking_; }
    // The next record, emptied, once the emitter has let go of its slot; null when the walk is to stop.
    WalkedRun* claim()
    {
        const long p = produced_.load(std::memory_order_relaxed);
        // Once asleep, it sleeps until a quarter of the slots is free.
        const Wake wake{std::min(p, p - kSlots + 1 + kSlots / 4), 0};
        if (!waitFor([&](long consumed) { return p - consumed < kSlots; }, wake)) return nullptr;
        WalkedRun& r = slots_[p % kSlots];
        r = WalkedRun{};
        return &r;
    }
    // Copies the walked run into the ring for the claimed record `r`; false when the walk is to stop.
    bool store(WalkedRun& r)
    {
        const Run& run = walking_;
        const std::size_t n = run.codes.size() + run.saddles.size();
        if (n > ring_.size()) {
            // A run longer than the ring: it grows once the emitter has taken everything in it.
            if (!waitFor([&](long) { return released_.load(std::memory_order_acquire) == head_; }, Wake{0, head_}))
                return false;
            ring_.resize(std::max(n, 2 * ring_.size()));
        }
        const std::size_t size = ring_.size();
        const std::size_t at = static_cast<std::size_t>(head_) % size;
        const long pad = at + n > size ? static_cast<long>(size - at) : 0; // a run is kept in one piece
        const long need = pad + static_cast<long>(n);
        // The entries in use, from the oldest the emitter has not let go of to the end of this run, fit the
        // ring; an empty ring takes any run.
        auto fits = [&](long) {
            const long released = released_.load(std::memory_order_acquire);
            return released == head_ || head_ + need - released <= static_cast<long>(size);
        };
        // Once asleep, it sleeps until this run and a quarter of the ring fit.
        const long quarter = static_cast<long>(size / 4);
        if (!waitFor(fits, Wake{0, std::min(head_, head_ + need + quarter - static_cast<long>(size))})) return false;
        head_ += pad;
        RunEntry* entry = ring_.data() + static_cast<std::size_t>(head_) % size;
        const std::size_t codes = run.codes.size();
        for (std::size_t k = 0; k < codes; ++k) entry[k].code = run.codes[k];
        for (std::size_t k = 0; k < run.saddles.size(); ++k) entry[codes + k].saddle = run.saddles[k];
        r.from = head_;
        r.codes = static_cast<int>(codes);
        r.saddles = static_cast<int>(run.saddles.size());
        r.steps = run.steps;
        r.endI = run.endI;
        r.endJ = run.endJ;
        head_ += static_cast<long>(n);
        return true;
    }
    // Hands the claimed record over; `last` for the record that ends the walk.
    void publish(bool last = false)
    {
        const long produced = produced_.fetch_add(1, std::memory_order_seq_cst) + 1;
        if (emitterSleeps_.load(std::memory_order_seq_cst) &&
            (last || produced >= wakeProduced_.load(std::memory_order_relaxed)))
            produced_.notify_one();
    }
    bool stopAsked() const { return consumed_.load(std::memory_order_relaxed) >= kStop; }
    void finish()
    {
        finished_.store(true, std::memory_order_release);
        finished_.notify_one();
    }

    WalkAhead() = default;
    WalkAhead(const WalkAhead&) = delete;
    WalkAhead& operator=(const WalkAhead&) = delete;
    ~WalkAhead()
    {
        if (!slots_) return;
        for (long k = 0; k < kSlots; ++k) slots_[k].~WalkedRun();
        std::free(slots_);
    }

    // ---- The emitting thread ----
    // Readies the rings for a walk; false, with nothing started, without memory for them. The records,
    // over a megabyte, are made by the first walk that needs them (on a huge page where the system has
    // them, so that they are not faulted in a small page at a time): a call too small to walk ahead
    // takes neither their memory nor their faults.
    bool start()
    {
        if (!slots_) {
            void* memory = RNODEAllocLarge(sizeof(WalkedRun) * kSlots);
            if (!memory) return false;
            slots_ = new (memory) WalkedRun[kSlots];
        }
        try {
            if (ring_.size() < kEntries) ring_.resize(kEntries);
        } catch (const std::bad_alloc&) {
            return false;
        }
        produced_.store(0, std::memory_order_relaxed);
        consumed_.store(0, std::memory_order_relaxed);
        released_.store(0, std::memory_order_relaxed);
        finished_.store(false, std::memory_order_relaxed);
        head_ = 0;
        next_ = 0;
        halted_ = false;
        return true;
    }
    // The next record, once walked.
    WalkedRun& next()
    {
        for (int spin = 0;; ++spin) {
            const long p = produced_.load(std::memory_order_acquire);
            if (p > next_) return slots_[next_ % kSlots];
            if (spin < kSpins)
                __builtin_ia32_pause();
            else {
                // Asleep, it is woken for a batch of records, for the last one, or when the walk
                // must wait for room itself.
                wakeProduced_.store(next_ + kWakeBatch, std::memory_order_relaxed);
                sleepUntilChanged(produced_, p, emitterSleeps_);
            }
        }
    }
    // Copies the next record's codes and steps into `run` and lets go of the record; false once halted.
    bool hold(Run& run)
    {
        if (halted_) return false;
        const WalkedRun& r = next();
        const RunEntry* entry = entryOf(r);
        run.codes.resize(static_cast<std::size_t>(r.codes));
        run.saddles.resize(static_cast<std::size_t>(r.saddles));
        for (int k = 0; k < r.codes; ++k) run.codes[k] = entry[k].code;
        for (int k = 0; k < r.saddles; ++k) run.saddles[k] = entry[r.codes + k].saddle;
        run.steps = r.steps;
        run.endI = r.endI;
        run.endJ = r.endJ;
        release(r.from + r.codes + r.saddles);
        return true;
    }
    // Lets go of the next record, whose entries end at `entriesEnd` (0: it has none).
    void release(long entriesEnd)
    {
        ++next_;
        if (entriesEnd > 0) released_.store(entriesEnd, std::memory_order_release);
        const long consumed = consumed_.fetch_add(1, std::memory_order_seq_cst) + 1;
        if (walkerSleeps_.load(std::memory_order_seq_cst) &&
            wakeConsumed_.load(std::memory_order_relaxed) <= consumed &&
            wakeReleased_.load(std::memory_order_relaxed) <= released_.load(std::memory_order_relaxed))
            consumed_.notify_one();
    }
    // Stops the walk and undoes, latest first, the steps of every record not
    // yet handed over: undo(codes, saddles, record) for each.
    template <typename Undo>
    void halt(Undo undo)
    {
        if (halted_) return;
        halted_ = true;
        consumed_.fetch_add(kStop, std::memory_order_acq_rel);
        consumed_.notify_one();
        while (!finished_.load(std::memory_order_acquire)) finished_.wait(false, std::memory_order_acquire);
        for (long k = produced_.load(std::memory_order_acquire) - 1; k >= next_; --k) {
            const WalkedRun& r = slots_[k % kSlots];
            if (r.end) continue;
            const RunEntry* entry = entryOf(r);
            undo(entry, entry + r.codes, r);
        }
    }
    bool halted() const { return halted_; }

private:
    const RunEntry* entryOf(const WalkedRun& r) const
    {
        return ring_.data() + static_cast<std::size_t>(r.from) % ring_.size();
    }
    // Waits (on the walking thread) until `room(consumed)` holds; false when the walk is to stop.
    // Should it fall asleep, the emitter wakes it only once `wake` holds too, which gives room for
    // many runs: a thread woken for every run handed over sleeps again at once, and each wake-up is
    // a system call on the emitting thread.
    template <typename Room>
    bool waitFor(Room room, Wake wake)
    {
        for (int spin = 0;; ++spin) {
            const long c = consumed_.load(std::memory_order_acquire);
            if (c >= kStop) return false;
            if (room(c)) return true;
            if (spin < kSpins) {
                __builtin_ia32_pause();
                continue;
            }
            wakeConsumed_.store(wake.consumed, std::memory_order_relaxed);
            wakeReleased_.store(wake.released, std::memory_order_relaxed);
            // A sleeping emitter waiting for a whole batch would otherwise never free the room.
            if (emitterSleeps_.load(std::memory_order_seq_cst)) produced_.notify_one();
            sleepUntilChanged(consumed_, c, walkerSleeps_);
        }
    }
    // Sleeps until `counter` is no longer `seen`, with `sleeps` raised meanwhile: the other thread
    // wakes a sleeper only when it sees the flag. The flag is raised before the counter is read again
    // and the counter changed before the flag is read (both sequentially consistent), so one of the
    // two threads always sees the other.
    static void sleepUntilChanged(std::atomic<long>& counter, long seen, std::atomic<bool>& sleeps)
    {
        sleeps.store(true, std::memory_order_seq_cst);
        if (counter.load(std::memory_order_seq_cst) == seen) counter.wait(seen, std::memory_order_acquire);
        sleeps.store(false, std::memory_order_relaxed);
    }

    std::vector<RunEntry> ring_;
    WalkedRun* slots_ = nullptr; // kSlots records, made by the first start()
    Run walking_;                // the walking thread's
    long head_ = 0;              // the walking thread's: entries stored
    // Each thread writes its own counters, on cache lines of their own.
    alignas(64) std::atomic<long> produced_{0}; // records published by the walk
    alignas(64) std::atomic<long> consumed_{0}; // records let go of by the emitter, plus kStop
    std::atomic<long> released_{0};             // entries let go of by the emitter
    alignas(64) std::atomic<bool> finished_{false};
    alignas(64) std::atomic<bool> walkerSleeps_{false};   // the walking thread waits for room
    std::atomic<long> wakeConsumed_{0}, wakeReleased_{0}; // and wants this much let go of first
    alignas(64) std::atomic<bool> emitterSleeps_{false};  // the emitting thread waits for a record
    std::atomic<long> wakeProduced_{0};                   // and wants this many published first
    long next_ = 0;                                       // the record to hand over next
    bool halted_ = false;                                 // the walk was stopped
};

// The memory a call works in, kept for the next call: masks, visits and
// the runs' buffers, several megabytes for a large grid, whose first use
// would cost a page fault every few kilobytes.
struct Scratch {
    Lattice lattice;
    Run first, second; // the runs of the contour being traced
    WalkAhead ahead;
};

// Scratch larger than this is not kept.
constexpr std::size_t kKeptScratchBytes = std::size_t(64) << 20;

// One scratch is kept for the process; a call meanwhile on another thread makes its own.
std::atomic<Scratch*> g_keptScratch{nullptr};

// A new scratch: small until a call needs its buffers, which each grows to its grid.
Scratch* newScratch() { return new (std::nothrow) Scratch; }

void freeScratch(Scratch* scratch) { delete scratch; }

Scratch* takeScratch()
{
    Scratch* scratch = g_keptScratch.exchange(nullptr);
    return scratch ? scratch : newScratch();
}

void keepScratch(Scratch* scratch)
{
    const Lattice& l = scratch->lattice;
    std::size_t bytes = sizeof(uint64_t) * 4 * l.masks.capacity;
    for (const std::vector<CandidateWord>& words : l.index.ranges) bytes += sizeof(CandidateWord) * words.capacity();
    if (bytes > kKeptScratchBytes) {
        freeScratch(scratch);
        return;
    }
    freeScratch(g_keptScratch.exchange(scratch));
}

// What one tracing call works with.
struct TraceCall {
    GBuff* grid;
    void* edgeContext;
    GBuffEdgeTest edgeTest;
    void* emitContext;
    GBuffPointEmitter emit;
    TraceNode** list;           // output list whose traces are reused, head first
    Lattice& lattice;           // masks and visits
    Run& first;                 // the runs of the contour being traced
    Run& second;                //
    NodeSupply nodes;           // point nodes
    Trace* spare = nullptr;     // an unneeded trace, emptied, for the next run
    bool spareFromList = false; // the spare trace came from the output list
    TraceNode* found = nullptr; // the contours of this call, in the order found
    WalkAhead* ahead = nullptr; // the walk running ahead of the emitter, if any
};

// Empties a trace; its nodes go back to their blocks (or the heap).
void emptyTrace(TraceCall& call, Trace* trace)
{
    LSTClear(trace);
    RNODEReclaimRing(&trace->spare, sizeof(TracePt), call.nodes.reclaimed());
}

// Starts a run in a trace: the spare one, else the head trace of the output
// list, else a new one (none without memory: the emitter then makes one).
void startRun(TraceCall& call, Run& run)
{
    Trace* trace = call.spare;
    bool fromList = call.spareFromList;
    call.spare = nullptr;
    TraceNode* node = nullptr;
    if (!trace && LSTNodePop(call.list, &node) == KRT_OK && node) {
        trace = node->trace;
        fromList = true;
        std::free(node);
    }
    if (!trace) {
        fromList = false;
        if (LSTCreate(sizeof(TracePt), &trace) != KRT_OK) trace = nullptr;
    }
    run.reset(trace, fromList);
}

// Keeps an unneeded trace, emptied, for the next run.
void giveBack(TraceCall& call, Trace* trace, bool fromList)
{
    if (!trace) return;
    emptyTrace(call, trace);
    if (!call.spare) {
        call.spare = trace;
        call.spareFromList = fromList;
    } else {
        LSTDestroy(&trace);
    }
}

// Puts the cells of steps `from` + 1 to `steps` back as they were, latest
// first: code(k) gives the code of step k, saddle(n) the n-th saddle's state
// before (`saddles` of them). Returns the saddles left.
template <typename Code, typename Saddle>
int undoStepsAfter(Lattice& lattice, int from, int steps, int codes, int endI, int endJ, Code code, Saddle saddle,
                   int saddles)
{
    for (int k = steps; k > from; --k) {
        const int i = k < codes ? code(k).i : endI, j = k < codes ? code(k).j : endJ;
        if (edgeCount(lattice.edgesOf(i, j)) == 4) {
            const SaddleBefore& before = saddle(--saddles);
            lattice.setVisited(i, j, before.visited != 0);
            lattice.saddles.set(lattice.key(i, j), before.used);
        } else {
            lattice.setVisited(i, j, false);
        }
    }
    return saddles;
}

// Undoes the run's steps from step `from` + 1 on, latest first.
void undoSteps(Lattice& lattice, Run& run, int from)
{
    if (run.steps <= from) return;
    const int left = undoStepsAfter(
        lattice, from, run.steps, static_cast<int>(run.codes.size()), run.endI, run.endJ,
        [&run](int k) -> const PointCode& { return run.codes[k]; },
        [&run](int n) -> const SaddleBefore& { return run.saddles[n]; }, static_cast<int>(run.saddles.size()));
    run.saddles.resize(static_cast<std::size_t>(left));
    run.steps = from;
}

// Stops the walk running ahead, if any, and undoes what it walked past the run being emitted.
void haltWalkAhead(TraceCall& call)
{
    if (!call.ahead) return;
    Lattice& lattice = call.lattice;
    call.ahead->halt([&lattice](const RunEntry* codes, const RunEntry* saddles, const WalkedRun& r) {
        undoStepsAfter(
            lattice, 0, r.steps, r.codes, r.endI, r.endJ, [codes](int k) -> const PointCode& { return codes[k].code; },
            [saddles](int n) -> const SaddleBefore& { return saddles[n].saddle; }, r.saddles);
    });
}

// Hands the codes not yet emitted to the emitter, into nodes taken for them
// in one piece. When the emitter refuses one, the run ends there.
bool emitCodes(TraceCall& call, Run& run)
{
    if (run.refused) return false;
    if (run.trace) call.nodes.take(static_cast<int>(run.codes.size() - run.emitted), &run.trace->spare);
    for (; run.emitted < run.codes.size(); ++run.emitted) {
        const PointCode& c = run.codes[run.emitted];
        if (!call.emit(call.emitContext, call.grid, c.i, c.j, c.edge, &run.trace)) {
            run.refused = true;
            haltWalkAhead(call); // its steps come after this run's
            undoSteps(call.lattice, run, static_cast<int>(run.emitted));
            // The refused point's step stays: its cell becomes the run's last, with no code.
            if (run.steps == static_cast<int>(run.emitted) && run.emitted < run.codes.size()) {
                run.endI = run.codes[run.emitted].i;
                run.endJ = run.codes[run.emitted].j;
            }
            run.codes.resize(run.emitted);
            return false;
        }
    }
    return true;
}

// GBUFFNextEdge on the lattice: 1 when the walk entering cell (i, j) through
// *edge leaves it, *edge then the exit; the cell's state is kept in the run first.
bool step(TraceCall& call, Run& run, int i, int j, int* edge)
{
    Lattice& lattice = call.lattice;
    const int entry = *edge;
    const bool visited = lattice.isVisited(i, j);
    const int edges = lattice.edgesOf(i, j);
    const int count = edgeCount(edges);
    const int used = count == 4 && visited ? lattice.usedOf(i, j) : 0;
    if (visited && count < 4) return false; // a dead end, passed or blocked
    // A saddle edge already used has had its contour followed through the
    // saddle: entering by it again (a closed contour's second run coming
    // back across its start edge) ends the walk.
    if (used & edgeBit(entry)) return false;
    // The direction rule reads the points so far: they are emitted first.
    const bool byDirection = count == 4 && edgeCount(used) != 2 && !call.grid->heights;
    if (byDirection && !emitCodes(call, run)) return false;
    ++run.steps;
    if (count == 4) run.saddles.push_back({run.steps, visited, used});
    lattice.setVisited(i, j, true);
    if (count < 2 || count == 3) {
        run.endI = i;
        run.endJ = j;
        return false;
    }
    if (count == 2) {
        *edge = passageExit(edges, entry);
        return true;
    }
    int exit = 0;
    if (edgeCount(used) == 2)
        exit = secondPassExit(used, entry);
    else if (byDirection)
        exit = directionRuleExit(call.grid, i, j, entry, run.trace);
    else
        exit = heightRuleExit(call.grid, i, j, entry);
    lattice.saddles.set(lattice.key(i, j), used | edgeBit(entry) | edgeBit(exit));
    *edge = exit;
    return true;
}

// First run: from the start edge through the start cell's other boundary edge onward.
void walkFirstRun(TraceCall& call, Run& run, int i, int j, int edge)
{
    run.codes.push_back({i, j, edge});
    while (step(call, run, i, j, &edge)) {
        run.codes.push_back({i, j, edge});
        if (!crossEdge(call.grid, i, j, edge)) break;
    }
}

// Second run: from the start edge the other way, across it first.
void walkSecondRun(TraceCall& call, Run& run, int i, int j, int edge)
{
    run.codes.push_back({i, j, edge});
    while (crossEdge(call.grid, i, j, edge) && step(call, run, i, j, &edge)) run.codes.push_back({i, j, edge});
}

// The run walked ahead when there is one, else walked now.
void walkRun(TraceCall& call, Run& run, bool first, int i, int j, int edge)
{
    if (call.ahead && call.ahead->hold(run)) return;
    if (first)
        walkFirstRun(call, run, i, j, edge);
    else
        walkSecondRun(call, run, i, j, edge);
}

bool isEmpty(Trace* trace) { return !trace || !trace->head; }

// The contour through start cell (i, j): the second run backwards, then the first run forwards.
int traceContour(TraceCall& call, int i, int j, int edge)
{
    startRun(call, call.first);
    walkRun(call, call.first, true, i, j, edge);
    emitCodes(call, call.first);
    Trace* first = call.first.trace;
    if (call.first.emitted == 0) {
        giveBack(call, first, call.first.fromList); // the start cell stays unvisited
        return KRT_OK;
    }
    startRun(call, call.second);
    walkRun(call, call.second, false, i, j, edge);
    emitCodes(call, call.second);
    Trace* second = call.second.trace;
    if (isEmpty(first)) {
        giveBack(call, first, call.first.fromList);
        first = nullptr;
    }
    if (isEmpty(second)) {
        giveBack(call, second, call.second.fromList);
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
    return LSTNodeAppend(node, &call.found);
}

// Stands for a walk ahead told to stop; never returned by the tracer.
constexpr int kWalkStopped = 1;

// Calls visit(i, j, after), in scan order, on the window's cells whose bits
// `candidates` sets, 64 cells (a word of a column) at a time, until it
// returns a status other than KRT_OK; `after` is where the scan goes on. The
// bits of a word are computed before its first visit: visit checks what a
// contour traced meanwhile changed. Abort is checked once per column entered,
// then column() called, which may stop the scan (kWalkStopped). With `from`,
// the scan goes on from there (that column counts as entered already).
template <typename Candidates, typename Column, typename Visit>
int forEachCandidate(TraceCall& call, const CellWindow& win, const ScanAt* from, Candidates candidates, Column column,
                     Visit visit)
{
    Lattice& lattice = call.lattice;
    const int w0 = win.j0 >> 6, w1 = (win.j1 + 63) >> 6;
    for (int i = from ? from->i : win.i0; i < win.i1; ++i) {
        const bool resumed = from && i == from->i;
        if (!resumed) {
            if (KRTIsAborted()) return KRT_ERR_ABORTED;
            if (!column()) return kWalkStopped;
        }
        for (int w = resumed ? from->w : w0; w < w1; ++w) {
            uint64_t bits = 0;
            if (resumed && w == from->w) {
                bits = from->bits;
            } else {
                uint64_t e[5];
                lattice.edgeWords(i, w, e);
                bits = candidates(e, lattice.visited[lattice.at(i, 64 * w)]) & windowBits(win, w);
            }
            while (bits) {
                const int b = __builtin_ctzll(bits);
                bits &= ~(1ull << b);
                ScanAt after;
                after.i = i;
                after.w = w;
                after.bits = bits;
                const int status = visit(i, 64 * w + b, after);
                if (status != KRT_OK) return status;
            }
        }
    }
    return KRT_OK;
}

// forEachCandidate over the candidate index: the same visits in the same
// order, reading only the words that hold candidates.
template <typename Column, typename Visit>
int forEachIndexed(TraceCall& call, const CellWindow& win, const ScanAt* from, bool saddles, Column column, Visit visit)
{
    const Lattice& lattice = call.lattice;
    const CandidateIndex& index = lattice.index;
    const std::size_t ranges = index.ranges.size();
    std::size_t r = 0, k = 0;
    const int first = from ? from->i : win.i0;
    while (r < ranges && first >= index.rangeStart[r + 1]) ++r;
    if (from && r < ranges) {
        const std::vector<CandidateWord>& words = index.ranges[r];
        while (k < words.size() && (words[k].i < from->i || (words[k].i == from->i && words[k].w < from->w))) ++k;
    }
    for (int i = first; i < win.i1; ++i) {
        const bool resumed = from && i == from->i;
        if (!resumed) {
            if (KRTIsAborted()) return KRT_ERR_ABORTED;
            if (!column()) return kWalkStopped;
        }
        while (r < ranges && i >= index.rangeStart[r + 1]) {
            ++r;
            k = 0;
        }
        if (r == ranges) continue;
        const std::vector<CandidateWord>& words = index.ranges[r];
        for (; k < words.size() && words[k].i == i; ++k) {
            const CandidateWord& c = words[k];
            uint64_t bits = 0;
            if (resumed && c.w == from->w)
                bits = from->bits;
            else
                bits = saddles ? c.saddles : c.starts & ~lattice.visited[lattice.at(i, 64 * c.w)];
            while (bits) {
                const int b = __builtin_ctzll(bits);
                bits &= ~(1ull << b);
                ScanAt after;
                after.i = i;
                after.w = c.w;
                after.bits = bits;
                const int status = visit(i, 64 * c.w + b, after);
                if (status != KRT_OK) return status;
            }
        }
    }
    return KRT_OK;
}

// Exactly two of four sets hold each bit.
uint64_t exactlyTwo(const uint64_t e[5])
{
    const uint64_t s1 = e[1] ^ e[2], c1 = e[1] & e[2], s2 = e[3] ^ e[4], c2 = e[3] & e[4];
    return ((c1 ^ c2) & ~(s1 | s2)) | (~(c1 | c2) & s1 & s2);
}

// GBUFFIsStartCell's filter: false when the cell carries the filter's mark or the filter now excludes it.
bool passesFilter(GBuff* grid, int i, int j, void* filterContext, GBuffCellFilter filter)
{
    if (!filter) return true;
    uint32_t& word = cellWord(grid, i, j);
    if (word & GBUFF_CELLMARK) return false;
    if (filter(filterContext, grid, i, j)) {
        word |= GBUFF_CELLMARK;
        return false;
    }
    return true;
}

// Cells that may start a contour: without a filter, those with exactly two boundary edges; all with one.
uint64_t startCandidates(const uint64_t e[5], uint64_t visited, bool filtered)
{
    return (filtered ? ~0ull : exactlyTwo(e)) & ~visited;
}

// Cells with four boundary edges.
uint64_t saddleCandidates(const uint64_t e[5], uint64_t) { return e[1] & e[2] & e[3] & e[4]; }

// forEachCandidate on the start candidates, through the index when there is one.
template <typename Column, typename Visit>
int forEachStart(TraceCall& call, const CellWindow& win, const ScanAt* from, bool filtered, Column column, Visit visit)
{
    if (call.lattice.index.built && !filtered) return forEachIndexed(call, win, from, false, column, visit);
    auto starts = [filtered](const uint64_t e[5], uint64_t visited) { return startCandidates(e, visited, filtered); };
    return forEachCandidate(call, win, from, starts, column, visit);
}

// forEachCandidate on the saddles, through the index when there is one.
template <typename Column, typename Visit>
int forEachSaddle(TraceCall& call, const CellWindow& win, const ScanAt* from, Column column, Visit visit)
{
    if (call.lattice.index.built) return forEachIndexed(call, win, from, true, column, visit);
    return forEachCandidate(call, win, from, saddleCandidates, column, visit);
}

// Traces a contour from every start cell of the window: unvisited, not
// excluded by the filter (which is offered every unvisited cell, in order),
// with exactly two boundary edges. With `from`, the scan goes on from there.
int scanWindow(TraceCall& call, const CellWindow& win, void* filterContext, GBuffCellFilter filter,
               const ScanAt* from = nullptr)
{
    Lattice& lattice = call.lattice;
    auto column = [] {
        KRTStepProgress();
        return true;
    };
    return forEachStart(call, win, from, filter != nullptr, column, [&](int i, int j, const ScanAt&) {
        if (lattice.isVisited(i, j) || !passesFilter(call.grid, i, j, filterContext, filter)) return int(KRT_OK);
        const int edges = lattice.edgesOf(i, j);
        if (edgeCount(edges) != 2) return int(KRT_OK);
        return traceContour(call, i, j, startEdge(edges));
    });
}

// A contour that runs through saddles only has no cell with two boundary
// edges to start from (a node whose four diagonal neighbours are marked is
// the smallest), so the scan never starts it. Once the scan is over, every
// saddle with an edge left unused lies on such a contour: each is traced from
// the first of its saddles in scan order, on the highest unused edge, after
// all the others.
// With `from`, the scan goes on from a contour of saddles, whose saddle
// is traced again first unless the emitter refused that contour's start.
template <typename Trace>
int forEachSaddleContour(TraceCall& call, const CellWindow& win, const ScanAt* from, Trace traceFrom)
{
    Lattice& lattice = call.lattice;
    // A saddle's contours, one after the other, until none is left or the emitter refuses one's start.
    auto saddle = [&](int i, int j, const ScanAt& after) {
        for (;;) {
            ScanAt at = after;
            at.saddles = true;
            at.j = j;
            at.visited = lattice.isVisited(i, j);
            at.used = at.visited ? lattice.usedOf(i, j) : 0;
            if (at.visited && edgeCount(at.used) != 2) return int(KRT_OK);
            int edge = 4;
            while (at.used & edgeBit(edge)) --edge;
            const int status = traceFrom(i, j, edge, at);
            if (status != KRT_OK) return status;
            if (lattice.isVisited(i, j) == at.visited && lattice.usedOf(i, j) == at.used) return int(KRT_OK); // refused
        }
    };
    if (from && from->saddles) {
        const bool refused =
            lattice.isVisited(from->i, from->j) == from->visited && lattice.usedOf(from->i, from->j) == from->used;
        if (!refused) {
            const int status = saddle(from->i, from->j, *from);
            if (status != KRT_OK) return status;
        }
    }
    return forEachSaddle(
        call, win, from, [] { return true; }, saddle);
}

int traceSaddleContours(TraceCall& call, const CellWindow& win, void* filterContext, GBuffCellFilter filter,
                        const ScanAt* from = nullptr)
{
    return forEachSaddleContour(call, win, from, [&](int i, int j, int edge, const ScanAt&) {
        if (!passesFilter(call.grid, i, j, filterContext, filter)) return int(KRT_OK);
        return traceContour(call, i, j, edge);
    });
}

// ---- Walking ahead of the emitter ----

// Calls with fewer boundary edges are walked on their own thread: the
// second thread would cost more than it saves.
constexpr int64_t kWalkAheadEdges = 1 << 12;

// The walking thread: the scan and the contours of saddles, as on the
// emitter's thread when the emitter accepts every point, into the ring.
void walkAhead(TraceCall& call, const CellWindow& win, WalkAhead& ahead)
{
    Lattice& lattice = call.lattice;
    int columns = 0;
    Run& run = ahead.walking();
    auto contour = [&](int i, int j, int edge, const ScanAt& at) {
        WalkedRun* first = ahead.claim();
        if (!first) return kWalkStopped;
        first->columns = columns;
        columns = 0;
        first->i = i;
        first->j = j;
        first->edge = edge;
        first->at = at;
        run.reset(nullptr, false);
        walkFirstRun(call, run, i, j, edge);
        if (!ahead.store(*first)) {
            undoSteps(call.lattice, run, 0); // never published: the emitter cannot undo it
            return kWalkStopped;
        }
        ahead.publish();
        WalkedRun* second = ahead.claim();
        if (!second) return kWalkStopped;
        run.reset(nullptr, false);
        walkSecondRun(call, run, i, j, edge);
        if (!ahead.store(*second)) {
            undoSteps(call.lattice, run, 0);
            return kWalkStopped;
        }
        ahead.publish();
        return int(KRT_OK);
    };
    auto column = [&] {
        ++columns;
        return !ahead.stopAsked();
    };
    int status = forEachStart(call, win, nullptr, false, column, [&](int i, int j, const ScanAt& after) {
        if (lattice.isVisited(i, j)) return int(KRT_OK);
        const int edges = lattice.edgesOf(i, j);
        if (edgeCount(edges) != 2) return int(KRT_OK);
        return contour(i, j, startEdge(edges), after);
    });
    if (status == KRT_OK) status = forEachSaddleContour(call, win, nullptr, contour);
    if (status != kWalkStopped) {
        if (WalkedRun* end = ahead.claim()) {
            end->end = true;
            end->status = status;
            end->columns = columns;
            ahead.publish(true);
        }
    }
    ahead.finish();
}

// The emitting thread: each contour walked ahead, handed to the emitter,
// until the walk ends or the emitter refuses a point (then *resume says
// where the scan goes on, on this thread).
int emitWalked(TraceCall& call, WalkAhead& ahead, bool* resume, ScanAt* at)
{
    for (;;) {
        WalkedRun& record = ahead.next();
        for (int k = 0; k < record.columns; ++k) KRTStepProgress();
        if (record.end) return record.status;
        const int i = record.i, j = record.j, edge = record.edge;
        *at = record.at;
        const int status = traceContour(call, i, j, edge);
        if (status != KRT_OK) {
            haltWalkAhead(call);
            return status;
        }
        if (ahead.halted()) {
            *resume = true;
            return KRT_OK;
        }
    }
}

// Both scans with the walk on a crew thread; false when no crew thread was had (nothing done then).
bool traceWalkingAhead(TraceCall& call, const CellWindow& win, WalkAhead& ahead, int* status)
{
    if (CREWThreads() < 2) return false;
    bool resume = false;
    ScanAt at;
    if (!ahead.start()) return false;
    const bool paired = CREWRunBesideEach([&](int k) {
        if (k == 1) {
            // The walk's own copy of the call: the emitting thread writes
            // beside the fields a step reads, and sharing their cache lines
            // would cost a transfer per point.
            TraceCall walking{call.grid,     call.edgeContext,
                              call.edgeTest, call.emitContext,
                              call.emit,     call.list,
                              call.lattice,  call.first,
                              call.second,   {},
                              nullptr,       false,
                              nullptr};
            walkAhead(walking, win, ahead);
        } else {
            call.ahead = &ahead;
            *status = emitWalked(call, ahead, &resume, &at);
            call.ahead = nullptr;
        }
    });
    if (!paired) return false;
    if (resume) {
        if (!at.saddles) *status = scanWindow(call, win, nullptr, nullptr, &at);
        if (*status == KRT_OK) *status = traceSaddleContours(call, win, nullptr, nullptr, at.saddles ? &at : nullptr);
    }
    return true;
}

// Writes the state of every visited cell of columns c0 .. c1 - 1 into its
// flag word, and clears the states an earlier call left in the others. A
// word that holds its state already is not written: on a repeated call most
// do, and a line left clean need not go back to memory.
void writeColumns(const Lattice& lattice, GBuff* grid, int c0, int c1)
{
    const int columns = grid->nx, words = lattice.words();
    for (int i = c0; i < c1; ++i) {
        const std::size_t column = static_cast<std::size_t>(i) * words;
        // The cells to write are few and scattered in a column: the lines
        // of a column further on are fetched while this one is written.
        if (i + kWriteAhead < columns) {
            const std::size_t ahead = column + static_cast<std::size_t>(kWriteAhead) * words;
            const uint32_t* flags = grid->flags + GBUFFNodeOffset(grid, i + kWriteAhead, 0);
            for (int w = 0; w < words; ++w) {
                const uint64_t bits = lattice.visited[ahead + w] | lattice.masks.stale[ahead + w];
                if (!bits) continue;
                for (int line = 0; line < 4; ++line)
                    if ((bits >> (16 * line)) & 0xFFFF) __builtin_prefetch(flags + 64 * w + 16 * line, 1);
            }
        }
        for (int w = 0; w < words; ++w) {
            const uint64_t visited = lattice.visited[column + w];
            uint64_t bits = visited | lattice.masks.stale[column + w];
            while (bits) {
                const int b = __builtin_ctzll(bits);
                bits &= bits - 1;
                const int j = 64 * w + b;
                uint32_t state = 0;
                if ((visited >> b) & 1) {
                    const int edges = lattice.edgesOf(i, j);
                    state = visitedState(edges, edgeCount(edges) == 4 ? lattice.usedOf(i, j) : 0);
                }
                uint32_t& word = cellWord(grid, i, j);
                const uint32_t written = (word & ~static_cast<uint32_t>(GBUFF_TRACESTATE)) |
                                         ((state << GBUFF_TRACESTATE_SHIFT) & GBUFF_TRACESTATE);
                if (written != word) word = written;
            }
        }
    }
}

// Threads for a pass over `nodes` nodes: one for small grids, where waking others costs more than they save.
int passThreads(long nodes) { return nodes >= GBUFFTraceCrewNodes() ? CREWThreads() : 1; }

// writeColumns over the whole grid, column ranges on the work crew.
void writeStates(TraceCall& call)
{
    GBuff* grid = call.grid;
    const int columns = grid->nx;
    const int threads = passThreads(static_cast<long>(grid->nx) * grid->ny);
    const int ranges = std::min(columns, threads * kWriteRangesPerThread);
    CREWRunEach(ranges, threads - 1, [&](int r) {
        writeColumns(call.lattice, grid, static_cast<int>(static_cast<long>(columns) * r / ranges),
                     static_cast<int>(static_cast<long>(columns) * (r + 1) / ranges));
    });
}

// A spare trace of the output list goes back to its head, where it came from; one made here goes.
int returnSpare(TraceCall& call)
{
    if (call.spare && !call.spareFromList) LSTDestroy(&call.spare);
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

// Drops what this call found; the output list keeps the traces not yet taken.
int abandon(TraceCall& call, int status)
{
    TRACEListFree(&call.found);
    LSTDestroy(&call.spare);
    return status;
}

// Output lists with fewer traces are emptied on the calling thread alone.
constexpr std::size_t kParallelTraces = 64;
// Shares of the traces per thread: traces differ widely in length.
constexpr int kEmptyPartsPerThread = 4;

// Empties every trace of the output list; their nodes' blocks come back for
// this call's points. Emptying walks every node of the last call's traces, a
// pointer chase through a million nodes on a busy picture, so large lists are
// shared out over the crew, each share gathering the blocks it empties in a
// chain of its own.
void emptyTraces(TraceCall& call)
{
    std::vector<Trace*> traces;
    try {
        TRACEForEachTrace(*call.list, [&traces](Trace* trace) {
            if (trace) traces.push_back(trace);
        });
    } catch (const std::bad_alloc&) {
        traces.clear();
    }
    const int threads = CREWThreads();
    if (traces.size() < kParallelTraces || threads < 2) {
        TRACEForEachTrace(*call.list, [&call](Trace* trace) {
            if (trace) emptyTrace(call, trace);
        });
        return;
    }
    const int parts = threads * kEmptyPartsPerThread;
    std::vector<RNodeBlock*> chains;
    try {
        chains.assign(static_cast<std::size_t>(parts), nullptr);
    } catch (const std::bad_alloc&) {
        for (Trace* trace : traces) emptyTrace(call, trace);
        return;
    }
    const std::size_t count = traces.size();
    CREWRunEach(parts, threads - 1, [&](int k) {
        for (std::size_t t = count * k / parts; t < count * (k + 1) / parts; ++t) {
            LSTClear(traces[t]);
            RNODEReclaimRing(&traces[t]->spare, sizeof(TracePt), &chains[static_cast<std::size_t>(k)]);
        }
    });
    for (RNodeBlock*& chain : chains) call.nodes.adopt(&chain);
}

// Finds the candidate words of the window on the work crew; on one thread or
// without memory the index is left unbuilt and the scans read the masks
// themselves.
void buildIndex(Lattice& lattice, const CellWindow& win)
{
    CandidateIndex& index = lattice.index;
    index.built = false;
    const int columns = std::max(0, win.i1 - win.i0);
    const int w0 = win.j0 >> 6, w1 = (win.j1 + 63) >> 6;
    const int threads = passThreads(static_cast<long>(columns) * (w1 - w0) * 64);
    // On one thread the index would read every word as the scans do, and its
    // lists are fresh memory: on a process's first call a page fault per few
    // hundred candidate words, more than the scans it saves.
    if (threads < 2) return;
    const int ranges = std::max(1, std::min(columns, threads * kWriteRangesPerThread));
    try {
        index.ranges.resize(static_cast<std::size_t>(ranges));
        index.rangeStart.resize(static_cast<std::size_t>(ranges) + 1);
    } catch (const std::bad_alloc&) {
        return;
    }
    for (int r = 0; r <= ranges; ++r)
        index.rangeStart[r] = win.i0 + static_cast<int>(static_cast<long>(columns) * r / ranges);
    std::atomic<bool> failed{false};
    CREWRunEach(ranges, threads - 1, [&](int r) {
        std::vector<CandidateWord>& words = index.ranges[r];
        words.clear();
        try {
            for (int i = index.rangeStart[r]; i < index.rangeStart[r + 1]; ++i)
                for (int w = w0; w < w1; ++w) {
                    uint64_t e[5];
                    lattice.edgeWords(i, w, e);
                    const uint64_t inside = windowBits(win, w);
                    const uint64_t starts = exactlyTwo(e) & inside, saddles = saddleCandidates(e, 0) & inside;
                    if (starts | saddles) words.push_back(CandidateWord{i, w, starts, saddles});
                }
        } catch (const std::bad_alloc&) {
            failed.store(true, std::memory_order_relaxed);
        }
    });
    index.built = !failed.load();
}

int traceWithScratch(GBuff* grid, const Box* window, void* filterContext, GBuffCellFilter filter, void* edgeContext,
                     GBuffEdgeTest edgeTest, void* emitContext, GBuffPointEmitter emit, TraceNode** list,
                     Scratch& scratch)
{
    TraceCall call{grid,          edgeContext,    edgeTest, emitContext, emit,  list,   scratch.lattice,
                   scratch.first, scratch.second, {},       nullptr,     false, nullptr};
    emptyTraces(call);
    // The masks are built into the block reserved with the visits, which they never outgrow.
    int status = call.lattice.reserve(grid) ? GBUFFBuildEdgeMasks(grid, edgeContext, edgeTest, &call.lattice.masks)
                                            : KRT_ERR_NOMEM;
    if (status == KRT_OK) call.lattice.clearVisits(grid->nx);
    if (status != KRT_OK) {
        GBUFFClearTraceState(grid); // what the masks noted may be incomplete: every stale state goes
        return abandon(call, status);
    }
    // Without a window every boundary edge is a point, and each contour adds
    // two or three repeats: the nodes are made at once, their pages faulted
    // in on all threads rather than one at a time as the emitter fills them.
    if (!window)
        call.nodes.reserve(call.lattice.masks.edges + call.lattice.masks.edges / 32,
                           passThreads(static_cast<long>(grid->nx) * grid->ny) > 1);
    // A run's codes are at most one per boundary edge and its start: its
    // buffer is sized once, so that a long contour's codes are not copied
    // into fresh pages each time they double (pages never reached are never
    // faulted in).
    try {
        const std::size_t codes = static_cast<std::size_t>(call.lattice.masks.edges) + 1;
        call.first.codes.reserve(codes);
        call.second.codes.reserve(codes);
    } catch (const std::bad_alloc&) {
        // the buffers grow as the runs need
    }
    const CellWindow win = cellWindow(grid, window);
    if (filter)
        call.lattice.index.built = false; // a filter is offered every unvisited cell, not the candidates only
    else
        buildIndex(call.lattice, win);
    // The walk goes ahead on a second thread only where the emitter's points cannot steer it.
    const bool ahead = grid->heights && !filter && call.lattice.masks.edges >= kWalkAheadEdges &&
                       static_cast<long>(grid->nx) * grid->ny >= GBUFFTraceCrewNodes();
    if (!ahead || !traceWalkingAhead(call, win, scratch.ahead, &status)) {
        status = scanWindow(call, win, filterContext, filter);
        if (status == KRT_OK) status = traceSaddleContours(call, win, filterContext, filter);
    }
    writeStates(call);
    if (status == KRT_OK) status = returnSpare(call);
    if (status != KRT_OK) return abandon(call, status);
    return LSTNodeConcat(call.found, list);
}

} // namespace

long GBUFFTraceCrewNodes() { return g_crewNodes.load(std::memory_order_relaxed); }

long GBUFFSetTraceCrewNodes(long nodes) { return g_crewNodes.exchange(nodes, std::memory_order_relaxed); }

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
    Scratch* scratch = takeScratch();
    if (!scratch) return KRT_ERR_NOMEM;
    int status =
        traceWithScratch(grid, window, filterContext, filter, edgeContext, edgeTest, emitContext, emit, list, *scratch);
    keepScratch(scratch);
    return status;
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

// ---- Steps of a walk on the flag words ----

int GBUFFIsStartCell(GBuff* grid, int i, int j, void* filterContext, GBuffCellFilter filter, void* edgeContext,
                     GBuffEdgeTest edgeTest, int* edge)
{
    if (!grid || !grid->flags || !edgeTest || !edge || !cellInGrid(grid, i, j) || GBUFFCellState(grid, i, j) != 0)
        return 0;
    if (!passesFilter(grid, i, j, filterContext, filter)) return 0;
    const int edges = boundaryEdges(grid, i, j, edgeContext, edgeTest);
    if (edgeCount(edges) != 2) return 0;
    *edge = startEdge(edges);
    return 1;
}

int GBUFFNextEdge(GBuff* grid, int i, int j, Trace* trace, void* edgeContext, GBuffEdgeTest edgeTest, int* edge)
{
    if (!grid || !grid->flags || !edgeTest || !edge || *edge < 1 || *edge > 4 || !cellInGrid(grid, i, j)) return 0;
    uint32_t state = GBUFFCellState(grid, i, j);
    if (state == GBUFF_TS_DEADEND || state == GBUFF_TS_PASSED) return 0;
    // Entering a saddle by an edge already used ends the walk (see step above).
    if ((state & GBUFF_TS_SADDLE) && (usedEdges(state) & edgeBit(*edge))) return 0;
    const int edges = boundaryEdges(grid, i, j, edgeContext, edgeTest);
    const int count = edgeCount(edges);
    const int entry = *edge;
    if (count < 2) {
        setCellState(grid, i, j, GBUFF_TS_DEADEND);
        return 0;
    }
    if (count == 2) {
        setCellState(grid, i, j, GBUFF_TS_PASSED);
        *edge = passageExit(edges, entry);
        return 1;
    }
    if (count == 3) {
        if (state == 0) setCellState(grid, i, j, GBUFF_TS_BLOCKED);
        *edge = 0;
        return 0;
    }
    if (state == 0) state = GBUFF_TS_SADDLE;
    const int used = usedEdges(state);
    int exit = 0;
    if (edgeCount(used) == 2)
        exit = secondPassExit(used, entry);
    else if (grid->heights)
        exit = heightRuleExit(grid, i, j, entry);
    else
        exit = directionRuleExit(grid, i, j, entry, trace);
    setCellState(grid, i, j, visitedState(15, used | edgeBit(entry) | edgeBit(exit)));
    *edge = exit;
    return 1;
}

int GBUFFCrossEdge(const GBuff* grid, int* i, int* j, int* edge)
{
    if (!grid || !i || !j || !edge || !cellInGrid(grid, *i, *j)) return 0;
    return crossEdge(grid, *i, *j, *edge) ? 1 : 0;
}
