// The endpoint graph of the chaining: building it from a trace list, merging
// nodes within a tolerance, joining branches and freeing it.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <new>
#include <vector>

#include "kernel/contours/chaining.h"
#include "kernel/foundation/point_math.h"
#include "kernel/curves/trace.h"
#include "kernel/foundation/ring.h"
#include "kernel/foundation/status.h"

namespace {

// Adds one trace to the graph: two nodes of its own and a branch pair; -7 with nothing added.
int addTrace(Trace* trace, ChainNode** nodes)
{
    // Only the end points are needed: the tangents at the ends would walk the trace's points for nothing. An empty
    // trace gives the origin at both ends, as the measure does.
    const Point3 start = trace->head ? TRACEPointOf(trace->head)->pos : Point3{};
    const Point3 end = trace->head ? TRACEPointOf(trace->head->prev)->pos : Point3{};
    ChainNode* from = static_cast<ChainNode*>(calloc(1, sizeof(ChainNode)));
    ChainNode* to = static_cast<ChainNode*>(calloc(1, sizeof(ChainNode)));
    if (!from || !to || CHAINLinkBranchPair(trace, from, to) != KRT_OK) {
        free(from);
        free(to);
        return KRT_ERR_NOMEM;
    }
    from->next = from->prev = from;
    to->next = to->prev = to;
    from->pt = start;
    to->pt = end;
    LSTNodeAppend(from, nodes);
    LSTNodeAppend(to, nodes);
    return KRT_OK;
}

// Every branch of the ring gets the node as its end (or start) node, on both members of its pair.
void redirect(ChainBranch* ring, ChainNode* node, bool asEnd)
{
    if (!ring) return;
    ChainBranch* b = ring;
    do {
        if (asEnd)
            b->endnode = b->twin->endnode = node;
        else
            b->startnode = b->twin->startnode = node;
        b = b->next;
    } while (b != ring);
}

// Moves b's branches to a; b is left empty and marked merged.
void mergeInto(ChainNode* a, ChainNode* b)
{
    redirect(b->inbranches, a, true);
    redirect(b->outbranches, a, false);
    LSTNodeConcat(b->inbranches, &a->inbranches);
    LSTNodeConcat(b->outbranches, &a->outbranches);
    b->inbranches = b->outbranches = nullptr;
    b->merged = 1;
}

// Coordinates beyond this are compared one by one rather than through the grid, as are NaN and infinities, so
// that one wild point neither coarsens the cells of all others nor overflows a cell index.
constexpr double kGridReach = 0x1p50;
// The cells span at least this share of the nodes' extent, so that cell indices stay small and exact enough.
constexpr double kFinestShare = 0x1p-24;

bool onGrid(double x, double y) { return std::fabs(x) <= kGridReach && std::fabs(y) <= kGridReach; }

// One node of the merge, by ring index: its position copied beside it, so that comparisons do not chase nodes.
struct MergeEntry {
    double x, y;     // the node's position in XY
    ChainNode* node; // the graph's
    int32_t next;    // next survivor of the same cell, by ring index; -1 at the end
};

// One cell of the hash: its key and the first and last of its survivors; first -1 for an empty slot.
struct CellSlot {
    uint64_t key;
    int32_t first;
    int32_t last;
};

// The merge's arrays, kept by each thread between calls: a large graph would otherwise pay for fresh pages every
// time, which costs more than the merge itself.
struct MergeScratch {
    std::vector<MergeEntry> entries;
    std::vector<CellSlot> slots;
    std::vector<int32_t> loose;     // survivors off the grid, in ring order
    std::vector<int32_t> survivors; // every survivor in ring order, kept only when some node lies off the grid
};

// The surviving nodes by cell. A cell is at least four times the tolerance wide, so a node within the tolerance of
// another lies in the same cell or, when it sits within the tolerance of a cell's side, across that side: most
// queries look at one cell. Each cell lists its survivors in ring order.
class SurvivorGrid {
public:
    SurvivorGrid(double tol, MergeScratch& scratch) : entries_(scratch.entries), slots_(scratch.slots)
    {
        double x1 = -INFINITY, y1 = -INFINITY;
        for (const MergeEntry& e : entries_)
            if (onGrid(e.x, e.y)) {
                x0_ = std::min(x0_, e.x);
                y0_ = std::min(y0_, e.y);
                x1 = std::max(x1, e.x);
                y1 = std::max(y1, e.y);
            }
        const double extent = x1 >= x0_ ? std::max(x1 - x0_, y1 - y0_) : 0.0;
        cell_ = std::max({4.0 * tol, extent * kFinestShare, DBL_MIN});
        // The reach of the tolerance in cells, widened far beyond the rounding of the scaled coordinates (a few
        // units in 2^-53 of at most 2^24 cells).
        reach_ = tol / cell_ + 1e-6;
        // At most four slots in five in use, when every node survives.
        size_t slots = 16;
        for (shift_ = 60; 4 * slots < 5 * entries_.size(); --shift_) slots *= 2;
        slots_.assign(slots, CellSlot{0, -1, -1});
    }

    // Adds a survivor (ring index k), after every survivor of a lower index.
    void add(int32_t k)
    {
        const uint64_t key = pack(cellIndex(entries_[k].x, x0_), cellIndex(entries_[k].y, y0_));
        CellSlot& s = slots_[find(key)];
        s.key = key;
        if (s.first < 0)
            s.first = k;
        else
            entries_[s.last].next = k;
        s.last = k;
    }

    // Where the slot of the cell holding (x, y) would be first looked for, to be asked for ahead of its use.
    const CellSlot* homeSlot(double x, double y) const
    {
        return slots_.data() + hashOf(pack(cellIndex(x, x0_), cellIndex(y, y0_)));
    }

    // Calls visit(k) on the survivors of every cell that may hold one within the tolerance of (x, y), each cell in
    // ring order, leaving a cell when visit returns true.
    template <typename Visit>
    void near(double x, double y, Visit visit) const
    {
        const double u = (x - x0_) / cell_, v = (y - y0_) / cell_;
        const double fu = u - std::floor(u), fv = v - std::floor(v);
        const int64_t iu = static_cast<int64_t>(std::floor(u)), iv = static_cast<int64_t>(std::floor(v));
        for (int64_t du = fu < reach_ ? -1 : 0; du <= (1.0 - fu < reach_ ? 1 : 0); ++du)
            for (int64_t dv = fv < reach_ ? -1 : 0; dv <= (1.0 - fv < reach_ ? 1 : 0); ++dv)
                for (int32_t k = slots_[find(pack(iu + du, iv + dv))].first; k >= 0; k = entries_[k].next)
                    if (visit(k)) break;
    }

private:
    int64_t cellIndex(double v, double origin) const { return static_cast<int64_t>(std::floor((v - origin) / cell_)); }
    static uint64_t pack(int64_t iu, int64_t iv)
    {
        return (static_cast<uint64_t>(iu) << 32) ^ static_cast<uint32_t>(iv);
    }

    // The slot holding the key, or the empty one where it would go.
    size_t find(uint64_t key) const
    {
        const size_t mask = slots_.size() - 1;
        size_t h = hashOf(key);
        while (slots_[h].first >= 0 && slots_[h].key != key) h = (h + 1) & mask;
        return h;
    }

    // The high bits of the product depend on every bit of the key.
    size_t hashOf(uint64_t key) const { return (key * 0x9E3779B97F4A7C15ull) >> shift_; }

    std::vector<MergeEntry>& entries_;
    std::vector<CellSlot>& slots_;
    double x0_ = INFINITY, y0_ = INFINITY;
    double cell_ = 1.0;
    double reach_ = 1.0;
    int shift_ = 60; // 64 less the bits of a slot index
};

// Merges every node into the survivor of lowest ring index within tol, as comparing each node with every later one
// does: a node survives when no earlier survivor lies within tol, and a survivor never merges. Every array is sized
// before the first merge, so that running out of memory leaves the graph as it was.
void mergeInOrder(double tol, MergeScratch& scratch)
{
    std::vector<MergeEntry>& entries = scratch.entries;
    const int32_t n = static_cast<int32_t>(entries.size());
    const int32_t off = static_cast<int32_t>(
        std::count_if(entries.begin(), entries.end(), [](const MergeEntry& e) { return !onGrid(e.x, e.y); }));
    SurvivorGrid grid(tol, scratch);
    scratch.loose.clear();
    scratch.survivors.clear();
    scratch.loose.reserve(off);
    scratch.survivors.reserve(off > 0 ? n : 0);
    // The slots of a large graph lie far beyond the caches and the nodes' cells follow no order that the memory
    // could foresee: each node's slot is asked for this many nodes before its turn.
    constexpr int32_t kAhead = 16;
    for (int32_t b = 0; b < n; ++b) {
        if (b + kAhead < n && onGrid(entries[b + kAhead].x, entries[b + kAhead].y))
            __builtin_prefetch(grid.homeSlot(entries[b + kAhead].x, entries[b + kAhead].y));
        const Point3 p{entries[b].x, entries[b].y, 0.0};
        int32_t target = -1;
        auto consider = [&](int32_t a) {
            if (target >= 0 && a > target) return true; // the rest of this cell comes later still
            if (ptDistXY({entries[a].x, entries[a].y, 0.0}, p) <= tol) {
                target = a;
                return true;
            }
            return false;
        };
        const bool plain = onGrid(p.x, p.y);
        if (plain) {
            grid.near(p.x, p.y, consider);
            for (int32_t a : scratch.loose)
                if (consider(a)) break;
        } else {
            for (int32_t a : scratch.survivors)
                if (consider(a)) break;
        }
        if (target >= 0) {
            mergeInto(entries[target].node, entries[b].node);
            continue;
        }
        if (off > 0) scratch.survivors.push_back(b);
        if (plain)
            grid.add(b);
        else
            scratch.loose.push_back(b);
    }
}

} // namespace

int CHAINBuildGraph(TraceNode* first, ChainNode** nodes)
{
    if (!nodes) return KRT_ERR_ARG;
    ChainNode* graph = nullptr;
    TraceNode* node = first;
    if (node) do {
            if (node->trace) {
                const int status = addTrace(node->trace, &graph);
                if (status != KRT_OK) {
                    CHAINFreeGraph(&graph);
                    return status;
                }
            }
            node = node->next;
        } while (node != first);
    *nodes = graph;
    return KRT_OK;
}

int CHAINMergeNodes(double tol, ChainNode** nodes)
{
    if (!nodes) return KRT_ERR_ARG;
    if (!*nodes) return KRT_OK;
    // No distance lies within a negative or NaN tolerance: nothing merges.
    if (tol >= 0.0) {
        thread_local MergeScratch scratch;
        try {
            scratch.entries.clear();
            LSTForEachNode(*nodes, [](ChainNode* n) { scratch.entries.push_back({n->pt.x, n->pt.y, n, -1}); });
            mergeInOrder(tol, scratch);
        } catch (const std::bad_alloc&) {
            return KRT_ERR_NOMEM; // nothing merged: every array is sized before the first merge
        }
    }
    ChainNode* rebuilt = nullptr;
    ChainNode* n = nullptr;
    while (LSTNodePop(nodes, &n) == KRT_OK) {
        if (n->merged)
            free(n);
        else
            LSTNodeAppend(n, &rebuilt);
    }
    *nodes = rebuilt;
    return KRT_OK;
}

int CHAINJoinBranches(ChainBranch* first, ChainBranch* next)
{
    if (!first || !next) return KRT_ERR_ARG;
    if (first->trace == next->trace) return KRT_OK;
    Trace* moved = next->trace;
    const int status = LSTMergeInto(&moved, &first->trace);
    if (status != KRT_OK) return status;
    ChainNode* junction = first->endnode;
    ChainBranch* oldTwin = first->twin;
    ChainBranch* nextTwin = next->twin;
    LSTNodeUnlink(next, &next->startnode->outbranches);
    LSTNodeUnlink(oldTwin, &junction->inbranches);
    first->endnode = next->endnode;
    nextTwin->startnode = first->startnode;
    nextTwin->trace = first->trace;
    first->twin = nextTwin;
    nextTwin->twin = first;
    free(next);
    free(oldTwin);
    return KRT_OK;
}

void CHAINFreeGraph(ChainNode** nodes)
{
    if (!nodes) return;
    ChainNode* n = nullptr;
    while (LSTNodePop(nodes, &n) == KRT_OK) {
        LSTNodeFreeAll(&n->inbranches);
        LSTNodeFreeAll(&n->outbranches);
        free(n);
    }
    *nodes = nullptr;
}

int CHAINLinkBranchPair(Trace* trace, ChainNode* from, ChainNode* to)
{
    ChainBranch* out = static_cast<ChainBranch*>(calloc(1, sizeof(ChainBranch)));
    ChainBranch* in = static_cast<ChainBranch*>(calloc(1, sizeof(ChainBranch)));
    if (!out || !in) {
        free(out);
        free(in);
        return KRT_ERR_NOMEM;
    }
    for (ChainBranch* b : {out, in}) {
        b->next = b->prev = b;
        b->trace = trace;
        b->startnode = from;
        b->endnode = to;
    }
    out->twin = in;
    in->twin = out;
    LSTNodeAppend(out, &from->outbranches);
    LSTNodeAppend(in, &to->inbranches);
    return KRT_OK;
}
