#include "kernel/contours/region_tree.h"

#include <cstdlib>

#include "kernel/contours/point_in_trace.h"
#include "kernel/curves/trace_closed.h"
#include "kernel/curves/trace_copy.h"
#include "kernel/curves/trace_box.h"
#include "kernel/foundation/box.h"
#include "kernel/contours/region_lists.h"
#include "kernel/foundation/status.h"

namespace {

const Point3& posOf(const RNode* node) { return static_cast<const TracePt*>(node->data)->pos; }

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

// XY box of a trace (z extents 0).
void flatBox(Trace* trace, Box* box)
{
    *box = Box{};
    TRACEGetBox(trace, box);
    box->v[2] = box->v[5] = 0;
}

// Where the first point of a that is not on b lies; -1 when all lie on b.
int firstDecidingPoint(Trace* a, Trace* b, int* inside)
{
    *inside = -1;
    RNode* node = a->head;
    do {
        int result = -1;
        const int status = TRCQPointInTrace(&posOf(node), b, &result);
        if (status != KRT_OK) return status;
        if (result != -1) {
            *inside = result;
            return KRT_OK;
        }
        node = node->next;
    } while (node != a->head);
    return KRT_OK;
}

// With every point of a on b, the middles of a's lines tell a chord across b
// (a diamond touching a square's sides) from a shared side.
int firstDecidingMiddle(Trace* a, Trace* b, int* inside)
{
    RNode* cursor = nullptr;
    TraceEle ele;
    while (TRACENextElement(a, &cursor, &ele)) {
        if (ele.kind != TELE_LINE) continue;
        const Point3& p = ele.pts[0]->pos;
        const Point3& q = ele.pts[1]->pos;
        const Point3 middle{(p.x + q.x) / 2, (p.y + q.y) / 2, (p.z + q.z) / 2};
        int result = -1;
        const int status = TRCQPointInTrace(&middle, b, &result);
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
    Loop* l = *ring;
    for (int k = 0; k < count; ++k, l = l->next) {
        int status = KRT_OK;
        if (mode == 1) {
            status = RGNLoopInLoop(l, loop, &results[k]);
        } else {
            Box inner, outer;
            flatBox(l->trace, &inner);
            flatBox(loop->trace, &outer);
            BOXInsideXY(&inner, &outer, &results[k]);
        }
        if (status != KRT_OK) {
            std::free(results);
            return status;
        }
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
    Loop* l = *ring;
    do {
        int inside = 0;
        const int status = RGNLoopInLoop(loop, l, &inside);
        if (status != KRT_OK) return status;
        if (inside == 1) {
            if (!l->innerloops) {
                l->innerloops = loop;
                *loopSlot = nullptr;
                return KRT_OK;
            }
            return insertByMode(mode, loopSlot, &l->innerloops);
        }
        l = l->next;
    } while (l != *ring);
    const int status = gatherInside(mode, loop, ring);
    if (status == KRT_OK) *loopSlot = nullptr;
    return status;
}

// Builds a tree from the loops of `source` onto `tree`; on a failure the
// unplaced loop and the rest of `source` are put back behind the tree.
int buildInto(int mode, Loop** source, Loop** tree)
{
    while (*source) {
        Loop* loop = popLoop(source);
        const int status = insertByMode(mode, &loop, tree);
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
    Loop* island = loop->innerloops;
    if (!island) return;
    do {
        Loop* nested = island->innerloops;
        island->innerloops = nullptr;
        RGNCollectNestedBoundaries(&nested, out);
        island = island->next;
    } while (island != loop->innerloops);
}

int loopsFromList(TraceNode* list, bool copies, Loop** ring)
{
    if (!list) return KRT_OK;
    TraceNode* node = list;
    do {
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
        node = node->next;
    } while (node != list);
    return KRT_OK;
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
    Loop* tree = popLoop(ring);
    const int status = tree ? buildInto(1, ring, &tree) : KRT_OK;
    *ring = tree;
    return status;
}

int RGNBuildTreeWithOpen(Loop** ring)
{
    if (!ring) return KRT_ERR_EMPTY;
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
        Loop* island = loop->innerloops;
        if (island) {
            do {
                LSTNodeConcat(island->innerloops, &work);
                island->innerloops = nullptr;
                island = island->next;
            } while (island != loop->innerloops);
        }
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
    int status = TRCQPointInTrace(point, loop->trace, &result);
    if (status != KRT_OK || result != 1) {
        *inside = status == KRT_OK ? result : 0;
        return status;
    }
    Loop* island = islands;
    if (island) {
        do {
            status = TRCQPointInTrace(point, island->trace, &result);
            if (status != KRT_OK) return status;
            if (result != 0) {
                *inside = result == 1 ? 0 : -1;
                return KRT_OK;
            }
            island = island->next;
        } while (island != islands);
    }
    *inside = 1;
    return KRT_OK;
}

int RGNPointInTree(const Point3* point, Loop* ring, int* inside)
{
    if (*inside != 0 || !ring) return KRT_OK;
    Loop* loop = ring;
    do {
        int status = RGNPointInLoop(point, loop, loop->innerloops, inside);
        if (status != KRT_OK || *inside != 0) return status;
        Loop* island = loop->innerloops;
        if (island) {
            do {
                status = RGNPointInTree(point, island->innerloops, inside);
                if (status != KRT_OK || *inside != 0) return status;
                island = island->next;
            } while (island != loop->innerloops);
        }
        loop = loop->next;
    } while (loop != ring);
    return KRT_OK;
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
    RegionHolder* holder = ring;
    do {
        const int status = RGNBuildHolderTree(holder);
        if (status != KRT_OK) return status;
        holder = holder->next;
    } while (holder != ring);
    return KRT_OK;
}
