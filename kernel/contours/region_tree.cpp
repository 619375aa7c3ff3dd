#include "kernel/contours/region_tree.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <unordered_map>
#include <vector>

#include "kernel/contours/point_in_trace.h"
#include "kernel/curves/trace_closed.h"
#include "kernel/curves/trace_copy.h"
#include "kernel/curves/trace_box.h"
#include "kernel/foundation/box.h"
#include "kernel/foundation/point_math.h"
#include "kernel/contours/region_lists.h"
#include "kernel/foundation/status.h"

namespace {

int newLoop(Trace* trace, Loop** out)
{
    Loop* loop = static_cast<Loop*>(std::calloc(1, sizeof(Loop)));
    if (!loop) return KRT_ERR_NOMEM;
    loop->next = loop->prev = loop;
    loop->trace = trace;
    *out = loop;
    return KRT_OK;
}

Loop* popLoop(Loop** ring)
{
    Loop* loop = nullptr;
    LSTNodePop(ring, &loop);
    return loop;
}

// Boxes by trace, by open addressing: a build compares every new loop with the loops of a ring, looking up two
// boxes per comparison, and a general-purpose map's lookups (a node per entry) cost more than the comparison.
// Long traces get an index of their elements for the point tests against them, made at their first test.
class BoxTable {
public:
    BoxTable() = default;
    BoxTable(const BoxTable&) = delete;
    BoxTable& operator=(const BoxTable&) = delete;
    ~BoxTable()
    {
        for (Slot& slot : slots_) TRCQRayIndexFree(&slot.index);
    }
    const Box* find(const Trace* trace) const
    {
        const Slot* slot = slotFor(trace);
        return slot ? &slot->box : nullptr;
    }
    // Throws std::bad_alloc when it cannot grow.
    void insert(const Trace* trace, const Box& box) { place(Slot{trace, box, nullptr, false}); }
    // The index of a trace whose box the table holds, made at the first call when the trace is long enough to repay
    // it; null otherwise (or when it cannot be made: the tests then walk the trace).
    const TraceRayIndex* indexOf(Trace* trace)
    {
        Slot* slot = const_cast<Slot*>(slotFor(trace));
        if (!slot) return nullptr;
        if (!slot->tried) {
            slot->tried = true;
            constexpr int kIndexedPoints = 64;
            if (LSTCount(trace) >= kIndexedPoints) TRCQRayIndexBuild(trace, &slot->box, &slot->index);
        }
        return slot->index;
    }

private:
    struct Slot {
        const Trace* trace;
        Box box;
        TraceRayIndex* index; // owned
        bool tried;           // whether an index was asked for
    };
    const Slot* slotFor(const Trace* trace) const
    {
        if (slots_.empty()) return nullptr;
        for (size_t k = slotOf(trace);; k = (k + 1) & (slots_.size() - 1)) {
            if (slots_[k].trace == trace) return &slots_[k];
            if (!slots_[k].trace) return nullptr;
        }
    }
    void place(const Slot& slot)
    {
        if (2 * (used_ + 1) > slots_.size()) grow();
        size_t k = slotOf(slot.trace);
        while (slots_[k].trace && slots_[k].trace != slot.trace) k = (k + 1) & (slots_.size() - 1);
        if (!slots_[k].trace) ++used_;
        slots_[k] = slot;
    }
    size_t slotOf(const Trace* trace) const
    {
        const uint64_t h = (reinterpret_cast<uintptr_t>(trace) >> 4) * 0x9E3779B97F4A7C15ull;
        return static_cast<size_t>(h >> 32) & (slots_.size() - 1);
    }
    void grow()
    {
        std::vector<Slot> old(std::max<size_t>(64, 2 * slots_.size()), Slot{nullptr, Box{}, nullptr, false});
        old.swap(slots_);
        used_ = 0;
        for (const Slot& slot : old)
            if (slot.trace) place(slot);
    }
    std::vector<Slot> slots_;
    size_t used_ = 0;
};

// The boxes of the traces met while a tree is built on this thread: a picture of thousands of separate shapes
// would otherwise walk each trace for its box once per comparison. No trace changes while a tree is built.
thread_local BoxTable* t_boxes = nullptr;

// Keeps the boxes for the length of one build; a nested build shares them.
class BoxCache {
public:
    BoxCache()
    {
        if (t_boxes) return;
        t_boxes = &boxes_;
        owner_ = true;
    }
    ~BoxCache()
    {
        if (owner_) t_boxes = nullptr;
    }
    BoxCache(const BoxCache&) = delete;
    BoxCache& operator=(const BoxCache&) = delete;

private:
    BoxTable boxes_;
    bool owner_ = false;
};

// XY box of a trace (z extents 0).
void flatBox(Trace* trace, Box* box)
{
    if (t_boxes) {
        if (const Box* found = t_boxes->find(trace)) {
            *box = *found;
            return;
        }
    }
    *box = Box{};
    TRACEGetBox(trace, box);
    box->v[2] = box->v[5] = 0;
    if (t_boxes) try {
            t_boxes->insert(trace, *box);
        } catch (const std::bad_alloc&) {
            // Without room to keep it the box is walked again next time.
        }
}

// Whether RGNTraceInTrace(a, b) finds a and b apart by their boxes alone (inside 0), the box of one of them
// (`known`) given: a build compares one new loop with many, and its box is measured once for them all.
bool apartByBoxes(Trace* a, Trace* b, const Trace* known, const Box& knownBox)
{
    if (!a || !b || !a->head) return false; // decided before the boxes: left to RGNTraceInTrace
    Box other;
    flatBox(known == a ? b : a, &other);
    int overlap = 0;
    BOXOverlap(&knownBox, &other, &overlap); // the same either way round
    return !overlap;
}

// TRCQPointInTraceBoxed against b, whose box is given, through b's index while a build keeps one: a picture's tree
// tests the points of many small loops against each large outline.
int pointInTrace(const Point3* point, Trace* b, const Box* box, int* result)
{
    return TRCQPointInTraceIndexed(point, b, box, t_boxes ? t_boxes->indexOf(b) : nullptr, result);
}

// Where the first point of a that is not on b lies; -1 when all lie on b.
int firstDecidingPoint(Trace* a, Trace* b, int* inside)
{
    *inside = -1;
    int status = KRT_OK;
    Box box;
    flatBox(b, &box);
    LSTFindNode(a->head, [&](const RNode* node) {
        int result = -1;
        status = pointInTrace(&TRACEPointOf(node)->pos, b, &box, &result);
        if (status == KRT_OK && result != -1) *inside = result;
        return status != KRT_OK || result != -1;
    });
    return status;
}

// With every point of a on b, the middles of a's lines tell a chord across b
// (a diamond touching a square's sides) from a shared side.
int firstDecidingMiddle(Trace* a, Trace* b, int* inside)
{
    Box box;
    flatBox(b, &box);
    RNode* cursor = nullptr;
    TraceEle ele;
    while (TRACENextElement(a, &cursor, &ele)) {
        if (ele.kind != TELE_LINE) continue;
        const Point3 middle = ptMid(ele.pts[0]->pos, ele.pts[1]->pos);
        int result = -1;
        const int status = pointInTrace(&middle, b, &box, &result);
        if (status != KRT_OK) return status;
        if (result != -1) {
            *inside = result;
            return KRT_OK;
        }
    }
    return KRT_OK;
}

// Frees one loop node taken out of a tree, with the lists it owns.
void releaseLoopNode(Loop* loop)
{
    loop->innerloops = nullptr;
    loop->next = loop->prev = loop;
    LSTFreePartList(&loop);
}

// Moves the loops of `ring` whose test says so into `inner`, drops duplicates
// (handing their islands to `loop`), keeps the others; results computed first
// so that a failing test changes nothing.
int gatherInside(int mode, Loop* loop, Loop** ring)
{
    const int count = LSTNodeCount(*ring);
    int* results = static_cast<int*>(std::malloc(sizeof(int) * (count > 0 ? count : 1)));
    if (!results) return KRT_ERR_NOMEM;
    int* result = results;
    Box outer{};
    if (mode == 1 && loop->trace) flatBox(loop->trace, &outer);
    const int status = LSTForEachNodeWhileOk(*ring, [&](Loop* l) -> int {
        if (mode == 1) {
            if (apartByBoxes(l->trace, loop->trace, loop->trace, outer)) {
                *result++ = 0;
                return KRT_OK;
            }
            return RGNLoopInLoop(l, loop, result++);
        }
        Box inner, outer;
        flatBox(l->trace, &inner);
        flatBox(loop->trace, &outer);
        BOXInsideXY(&inner, &outer, result++);
        return KRT_OK;
    });
    if (status != KRT_OK) {
        std::free(results);
        return status;
    }
    if (std::all_of(results, results + count, [](int r) { return r == 0; })) {
        // Nothing moves: the new loop goes in front of the ring as it is, without taking every loop out and back.
        std::free(results);
        Loop* kept = *ring;
        *ring = loop;
        LSTNodeConcat(kept, ring);
        return KRT_OK;
    }
    Loop* keepers = nullptr;
    for (int k = 0; k < count; ++k) {
        Loop* popped = popLoop(ring);
        if (results[k] == 1) {
            LSTNodeAppend(popped, &loop->innerloops);
        } else if (results[k] == 0) {
            LSTNodeAppend(popped, &keepers);
        } else {
            // A duplicate of the new loop: its islands lie inside the new one.
            LSTNodeConcat(popped->innerloops, &loop->innerloops);
            popped->innerloops = nullptr;
            releaseLoopNode(popped);
        }
    }
    std::free(results);
    *ring = loop;
    LSTNodeConcat(keepers, ring);
    return KRT_OK;
}

int insertByMode(int mode, Loop** loopSlot, Loop** ring)
{
    if (!loopSlot || !*loopSlot || !ring) return KRT_ERR_EMPTY;
    Loop* loop = *loopSlot;
    if (!*ring) {
        *ring = loop;
        *loopSlot = nullptr;
        return KRT_OK;
    }
    int status = KRT_OK;
    Box box{};
    if (loop->trace) flatBox(loop->trace, &box);
    Loop* holder = LSTFindNode(*ring, [&](Loop* l) {
        if (apartByBoxes(loop->trace, l->trace, loop->trace, box)) return false;
        int inside = 0;
        status = RGNLoopInLoop(loop, l, &inside);
        return status != KRT_OK || inside == 1;
    });
    if (status != KRT_OK) return status;
    if (holder) {
        if (!holder->innerloops) {
            holder->innerloops = loop;
            *loopSlot = nullptr;
            return KRT_OK;
        }
        return insertByMode(mode, loopSlot, &holder->innerloops);
    }
    status = gatherInside(mode, loop, ring);
    if (status == KRT_OK) *loopSlot = nullptr;
    return status;
}

// The loops of one ring of a tree by the cells of a coarse lattice their boxes cover, and their places in the ring:
// a new loop is compared with the few whose boxes may meet its own, in ring order, instead of with every loop of a
// ring of thousands (a picture's top ring, or the islands of its background). The ring's order is the order of the
// places: a loop comes in at the front. Loops without a finite box (no trace, no points, a coordinate that is not a
// number) are compared always.
class RingIndex {
public:
    // Sets up for the loops of `ring`; false when none has a finite box or their extent overflows. Throws
    // std::bad_alloc.
    bool begin(Loop* ring)
    {
        const int count = LSTNodeCount(ring);
        bool any = false;
        LSTForEachNode(ring, [&](Loop* loop) {
            Box box;
            if (!boxOf(loop, &box)) return;
            for (int k = 0; k < 2; ++k) {
                lo_[k] = any ? std::min(lo_[k], box.v[k]) : box.v[k];
                hi_[k] = any ? std::max(hi_[k], box.v[k + 3]) : box.v[k + 3];
            }
            any = true;
        });
        if (!any) return false;
        for (int k = 0; k < 2; ++k) {
            if (!std::isfinite(hi_[k] - lo_[k])) return false;
            if (!(hi_[k] > lo_[k])) hi_[k] = lo_[k] + 1.0;
        }
        side_ = std::max(1, static_cast<int>(std::sqrt(static_cast<double>(count))));
        sizedFor_ = static_cast<size_t>(count);
        cells_.assign(static_cast<size_t>(side_) * side_, {});
        // The ring as it stands, from its last loop to its first: each comes in at the front.
        for (Loop* l = ring->prev; l; l = l == ring ? nullptr : l->prev) add(l);
        return true;
    }
    // Whether as many loops came in since begin as it was sized for: the lattice is then too coarse for the ring
    // (or too full of loops gone from it), and a new one repays itself.
    bool outgrown() const { return entries_.size() > 2 * sizedFor_; }
    // Box of a loop as the comparisons take it; false when it is compared always.
    static bool boxOf(Loop* loop, Box* box)
    {
        if (!loop->trace || !loop->trace->head) return false;
        flatBox(loop->trace, box);
        for (int k : {0, 1, 3, 4})
            if (!std::isfinite(box->v[k])) return false;
        return true;
    }
    // The loop comes in at the ring's front. Throws std::bad_alloc, after which the index is of no further use.
    void add(Loop* loop)
    {
        Entry e{loop, --front_, true, {0, 0, -1, -1}};
        Box box;
        const int id = static_cast<int>(entries_.size());
        if (boxOf(loop, &box)) {
            e.cells = cellsOf(box);
            for (int i = e.cells[0]; i <= e.cells[2]; ++i)
                for (int j = e.cells[1]; j <= e.cells[3]; ++j) cells_[static_cast<size_t>(i) * side_ + j].push_back(id);
        } else {
            always_.push_back(id);
        }
        entries_.push_back(e);
        ids_.emplace(loop, id);
    }
    void remove(Loop* loop)
    {
        const auto found = ids_.find(loop);
        if (found == ids_.end()) return;
        entries_[static_cast<size_t>(found->second)].alive = false;
        ids_.erase(found);
    }
    // The loops of the ring whose boxes may meet `box`, and those compared always, in ring order. Throws
    // std::bad_alloc.
    std::vector<Loop*> near(const Box& box)
    {
        std::vector<int> ids;
        const auto take = [&](int id) {
            Entry& e = entries_[static_cast<size_t>(id)];
            if (!e.alive || e.seen == stamp_ + 1) return;
            e.seen = stamp_ + 1;
            ids.push_back(id);
        };
        const std::array<int, 4> c = cellsOf(box);
        for (int i = c[0]; i <= c[2]; ++i)
            for (int j = c[1]; j <= c[3]; ++j)
                for (int id : cells_[static_cast<size_t>(i) * side_ + j]) take(id);
        for (int id : always_) take(id);
        ++stamp_;
        std::sort(ids.begin(), ids.end(), [this](int a, int b) {
            return entries_[static_cast<size_t>(a)].place < entries_[static_cast<size_t>(b)].place;
        });
        std::vector<Loop*> out;
        out.reserve(ids.size());
        for (int id : ids) out.push_back(entries_[static_cast<size_t>(id)].loop);
        return out;
    }

private:
    struct Entry {
        Loop* loop;
        long place; // smaller is nearer the ring's front
        bool alive;
        std::array<int, 4> cells; // first column and row, last column and row
        long seen = 0;
    };
    int cellOf(int axis, double v) const
    {
        const double t = std::floor((v - lo_[axis]) / (hi_[axis] - lo_[axis]) * side_);
        return t <= 0.0 ? 0 : (t >= side_ - 1 ? side_ - 1 : static_cast<int>(t));
    }
    // Boxes that meet share a cell: a value both hold lies in a cell of each (the cell grows with the value, and
    // values past the lattice's edge fall in its edge cells).
    std::array<int, 4> cellsOf(const Box& box) const
    {
        return {cellOf(0, box.v[0]), cellOf(1, box.v[1]), cellOf(0, box.v[3]), cellOf(1, box.v[4])};
    }
    double lo_[2] = {0, 0}, hi_[2] = {0, 0};
    int side_ = 1;
    size_t sizedFor_ = 0;
    long front_ = 0, stamp_ = 0;
    std::vector<std::vector<int>> cells_;
    std::vector<int> always_;
    std::vector<Entry> entries_;
    std::unordered_map<const Loop*, int> ids_;
};

// The indexes of the rings of a tree being built, by the loop holding the ring (null for the top ring). A ring gets
// one once it is long enough to repay it, and a new one when it has outgrown it; shorter rings are walked.
class RingIndexes {
public:
    // The index of the ring that `owner` holds, in step with `ring`; null when the ring is short or has no loop to
    // index by. Throws std::bad_alloc.
    RingIndex* of(const Loop* owner, Loop* ring)
    {
        const auto found = rings_.find(owner);
        if (found != rings_.end() && !found->second->outgrown()) return found->second.get();
        if (found != rings_.end()) rings_.erase(found);
        constexpr int kLeastLoops = 64;
        if (LSTNodeCount(ring) < kLeastLoops) return nullptr;
        auto index = std::make_unique<RingIndex>();
        if (!index->begin(ring)) return nullptr;
        return rings_.emplace(owner, std::move(index)).first->second.get();
    }
    // Drops the index of the ring a loop held, before the loop is freed.
    void forget(const Loop* owner) { rings_.erase(owner); }

private:
    std::unordered_map<const Loop*, std::unique_ptr<RingIndex>> rings_;
};

// The loops of a ring, in order. Throws std::bad_alloc.
std::vector<Loop*> loopsOf(Loop* ring)
{
    std::vector<Loop*> loops;
    LSTForEachNode(ring, [&loops](Loop* loop) { loops.push_back(loop); });
    return loops;
}

// insertByMode(1, ...) with every ring on the way looked up through its index (`owner` holds `ring`), with the same
// outcome: only the loops `near` hands out can hold the new loop or lie in it, since every other is apart from it by
// the boxes alone, and they come in ring order. The new loop's box is `box`. Throws std::bad_alloc either before
// any ring changed or once the loop is in place (the indexes are then out of step).
int insertIndexed(Loop** loopSlot, Loop** ring, const Loop* owner, const Box& box, RingIndexes& indexes)
{
    Loop* loop = *loopSlot;
    if (!*ring) {
        *ring = loop;
        *loopSlot = nullptr;
        return KRT_OK;
    }
    RingIndex* index = indexes.of(owner, *ring);
    const std::vector<Loop*> near = index ? index->near(box) : loopsOf(*ring);
    int status = KRT_OK;
    const auto holder = std::find_if(near.begin(), near.end(), [&](Loop* l) {
        if (apartByBoxes(loop->trace, l->trace, loop->trace, box)) return false;
        int inside = 0;
        status = RGNLoopInLoop(loop, l, &inside);
        return status != KRT_OK || inside == 1;
    });
    if (status != KRT_OK) return status;
    if (holder != near.end()) return insertIndexed(loopSlot, &(*holder)->innerloops, *holder, box, indexes);
    std::vector<int> results(near.size(), 0);
    for (size_t k = 0; k < near.size(); ++k) {
        if (apartByBoxes(near[k]->trace, loop->trace, loop->trace, box)) continue;
        status = RGNLoopInLoop(near[k], loop, &results[k]);
        if (status != KRT_OK) return status;
    }
    for (size_t k = 0; k < near.size(); ++k) {
        if (results[k] == 0) continue;
        Loop* moved = near[k];
        LSTNodeUnlink(moved, ring);
        moved->next = moved->prev = moved;
        if (index) index->remove(moved);
        if (results[k] == 1) {
            LSTNodeAppend(moved, &loop->innerloops);
        } else {
            // A duplicate of the new loop: its islands lie inside the new one.
            LSTNodeConcat(moved->innerloops, &loop->innerloops);
            moved->innerloops = nullptr;
            indexes.forget(moved);
            releaseLoopNode(moved);
        }
    }
    Loop* kept = *ring;
    *ring = loop;
    LSTNodeConcat(kept, ring);
    *loopSlot = nullptr;
    if (index) index->add(loop); // may throw: the ring is whole by then
    return KRT_OK;
}

// Builds a tree from the loops of `source` onto `tree`; on a failure the
// unplaced loop and the rest of `source` are put back behind the tree.
int buildInto(int mode, Loop** source, Loop** tree)
{
    RingIndexes indexes;
    bool indexed = mode == 1;
    while (*source) {
        Loop* loop = popLoop(source);
        int status = KRT_OK;
        Box box;
        // Past a loop without a box the indexes would be out of step with the rings: the rest go the long way.
        if (indexed && !RingIndex::boxOf(loop, &box)) indexed = false;
        if (indexed) try {
                status = insertIndexed(&loop, tree, nullptr, box, indexes);
            } catch (const std::bad_alloc&) {
                // The indexes are out of step from here (or no ring changed): the rest compare with every loop.
                indexed = false;
            }
        if (!indexed && loop && status == KRT_OK) status = insertByMode(mode, &loop, tree);
        if (status != KRT_OK) {
            LSTNodeAppend(loop, tree);
            LSTNodeConcat(*source, tree);
            *source = nullptr;
            return status;
        }
    }
    return KRT_OK;
}

// Appends the loop to `out`, then the boundaries nested in its islands, depth first.
void appendWithLifted(Loop* loop, Loop** out)
{
    LSTNodeAppend(loop, out);
    RGNForEachIsland(loop, [out](Loop* island) {
        Loop* nested = island->innerloops;
        island->innerloops = nullptr;
        RGNCollectNestedBoundaries(&nested, out);
    });
}

int loopsFromList(TraceNode* list, bool copies, Loop** ring)
{
    return LSTForEachNodeWhileOk(list, [copies, ring](TraceNode* node) -> int {
        Trace* trace = node->trace;
        if (copies) {
            const int status = TRCFIXCopyTrace(node->trace, &trace);
            if (status != KRT_OK) return status;
        }
        Loop* loop = nullptr;
        if (newLoop(trace, &loop) != KRT_OK) {
            if (copies) LSTDestroy(&trace);
            return KRT_ERR_NOMEM;
        }
        LSTNodeAppend(loop, ring);
        return KRT_OK;
    });
}

} // namespace

int RGNLoopsFromTraces(TraceNode* list, Loop** ring)
{
    if (!list || !ring) return KRT_ERR_EMPTY;
    return loopsFromList(list, false, ring);
}

int RGNTraceInTrace(Trace* a, Trace* b, int* inside)
{
    *inside = 0;
    if (!a || !b) return KRT_ERR_EMPTY;
    if (!a->head) return KRT_OK;
    Box boxA, boxB;
    flatBox(a, &boxA);
    flatBox(b, &boxB);
    int overlap = 0;
    BOXOverlap(&boxA, &boxB, &overlap);
    if (!overlap) return KRT_OK;
    int status = firstDecidingPoint(a, b, inside);
    if (status == KRT_OK && *inside == -1) status = firstDecidingMiddle(a, b, inside);
    return status;
}

int RGNLoopInLoop(Loop* a, Loop* b, int* inside)
{
    *inside = 0;
    if (!a || !b) return KRT_ERR_EMPTY;
    return RGNTraceInTrace(a->trace, b->trace, inside);
}

int RGNInsertLoop(Loop** loop, Loop** ring) { return insertByMode(1, loop, ring); }

int RGNInsertLoopByMode(int mode, Loop** loop, Loop** ring) { return insertByMode(mode == 1 ? 1 : 0, loop, ring); }

int RGNBuildTree(Loop** ring)
{
    if (!ring) return KRT_ERR_EMPTY;
    BoxCache boxes;
    Loop* tree = popLoop(ring);
    const int status = tree ? buildInto(1, ring, &tree) : KRT_OK;
    *ring = tree;
    return status;
}

int RGNBuildTreeWithOpen(Loop** ring)
{
    if (!ring) return KRT_ERR_EMPTY;
    BoxCache boxes;
    if (LSTNodeCount(*ring) < 2) return KRT_OK;
    Loop* closed = nullptr;
    Loop* open = nullptr;
    while (*ring) {
        Loop* loop = popLoop(ring);
        LSTNodeAppend(loop, TRCQIsClosed(loop->trace) ? &closed : &open);
    }
    Loop* tree = nullptr;
    int status = buildInto(1, &closed, &tree);
    if (status == KRT_OK)
        status = buildInto(0, &open, &tree);
    else
        LSTNodeConcat(open, &tree);
    *ring = tree;
    return status;
}

int RGNLiftNestedBoundaries(Loop** ring)
{
    if (!ring) return KRT_ERR_EMPTY;
    Loop* work = *ring;
    Loop* result = nullptr;
    while (work) {
        Loop* loop = popLoop(&work);
        RGNForEachIsland(loop, [&work](Loop* island) {
            LSTNodeConcat(island->innerloops, &work);
            island->innerloops = nullptr;
        });
        LSTNodeAppend(loop, &result);
    }
    *ring = result;
    return KRT_OK;
}

int RGNCollectNestedBoundaries(Loop** ring, Loop** out)
{
    if (!ring || !out) return KRT_ERR_EMPTY;
    while (*ring) appendWithLifted(popLoop(ring), out);
    return KRT_OK;
}

int RGNLiftNestedBoundariesDepthFirst(Loop** ring)
{
    if (!ring) return KRT_ERR_EMPTY;
    Loop* result = nullptr;
    RGNCollectNestedBoundaries(ring, &result);
    *ring = result;
    return KRT_OK;
}

int RGNPointInLoop(const Point3* point, Loop* loop, Loop* islands, int* inside)
{
    *inside = 0;
    if (!loop || !loop->trace) return KRT_ERR_EMPTY;
    Box box;
    flatBox(loop->trace, &box);
    if (point->x < box.v[0] || point->x > box.v[3] || point->y < box.v[1] || point->y > box.v[4]) return KRT_OK;
    int result = 0;
    int status = TRCQPointInTraceBoxed(point, loop->trace, &box, &result);
    if (status != KRT_OK || result != 1) {
        *inside = status == KRT_OK ? result : 0;
        return status;
    }
    // The first island that holds the point or has it on its boundary decides.
    const Loop* decider = LSTFindNode(islands, [&](const Loop* island) {
        status = TRCQPointInTrace(point, island->trace, &result);
        return status != KRT_OK || result != 0;
    });
    if (status != KRT_OK) return status;
    *inside = !decider ? 1 : (result == 1 ? 0 : -1);
    return KRT_OK;
}

int RGNPointInTree(const Point3* point, Loop* ring, int* inside)
{
    if (*inside != 0 || !ring) return KRT_OK;
    int status = KRT_OK;
    // Stops at the first failure or decision; a decided point makes every later call return at once.
    LSTFindNode(ring, [&](Loop* loop) {
        status = RGNPointInLoop(point, loop, loop->innerloops, inside);
        if (status == KRT_OK && *inside == 0)
            status = RGNForEachIslandWhileOk(
                loop, [&](const Loop* island) { return RGNPointInTree(point, island->innerloops, inside); });
        return status != KRT_OK || *inside != 0;
    });
    return status;
}

int RGNHolderLoopsFromTraces(RegionHolder* holder)
{
    if (!holder) return KRT_ERR_EMPTY;
    return loopsFromList(holder->traces, false, &holder->sharedloops);
}

int RGNBuildHolderTree(RegionHolder* holder)
{
    const int status = RGNHolderLoopsFromTraces(holder);
    return status == KRT_OK ? RGNBuildTree(&holder->sharedloops) : status;
}

int RGNHolderLoopsFromCopies(RegionHolder* holder)
{
    if (!holder) return KRT_ERR_EMPTY;
    return loopsFromList(holder->traces, true, &holder->copiedloops);
}

int RGNBuildHolderTrees(RegionHolder* ring)
{
    if (!ring) return KRT_ERR_EMPTY;
    return LSTForEachNodeWhileOk(ring, RGNBuildHolderTree);
}
