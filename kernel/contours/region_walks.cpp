/*
 * Walks region trees ring by ring, visiting siblings with a ring helper and reaching deeper levels
 * by recursion, and turns trees back into trace lists. The orienting, numbering, box,
 * nearest-point, copying and marking walks leave the links between loops as they are, while
 * flattening and the filters by turn relink or free loops. The selecting filters take loops off a
 * work ring, move the surviving traces into the caller's list and free the emptied nodes. When
 * they fail, the loops still held go back through the ring pointer, so the caller remains
 * responsible for them.
 */
#include "kernel/contours/region_walks.h"

#include <algorithm>
#include <cfloat>
#include <cstdlib>

#include "kernel/curves/trace_copy.h"
#include "kernel/curves/trace_box.h"
#include "kernel/curves/trace_closest.h"
#include "kernel/curves/trace_list.h"
#include "kernel/curves/contour_utils.h"
#include "kernel/contours/region_lists.h"
#include "kernel/foundation/status.h"

namespace {

Loop* popLoop(Loop** ring)
{
    Loop* loop = nullptr;
    LSTNodePop(ring, &loop);
    return loop;
}

// Calls fn on every loop of a ring (the ring must not change meanwhile); stops at a non-zero status.
template <typename Fn>
int eachLoop(Loop* ring, Fn fn)
{
    Loop* loop = ring;
    if (!loop) return KRT_OK;
    do {
        Loop* next = loop->next;
        const int status = fn(loop);
        if (status != KRT_OK) return status;
        loop = next;
    } while (loop != ring);
    return KRT_OK;
}

// On KRT_ERR_NOMEM the list is unchanged and the trace still belongs to the caller, which copyOnto
// and moveOnto both rely on.
int appendNode(Trace* trace, TraceNode** list)
{
    TraceNode* node = static_cast<TraceNode*>(std::calloc(1, sizeof(TraceNode)));
    if (!node) return KRT_ERR_NOMEM;
    node->next = node->prev = node;
    node->trace = trace;
    LSTNodeAppend(node, list);
    return KRT_OK;
}

// A loop without a trace counts as done. The copy has no owner until its node is in the list, so
// it is destroyed here when that node cannot be made.
int copyOnto(Loop* loop, TraceNode** list)
{
    if (!loop->trace) return KRT_OK;
    Trace* copy = nullptr;
    int status = TRCFIXCopyTrace(loop->trace, &copy);
    if (status == KRT_OK && (status = appendNode(copy, list)) != KRT_OK) LSTDestroy(&copy);
    return status;
}

// The loop gives up its trace only once a list node holds it, so a failure leaves the trace with
// the loop. A loop already emptied is skipped.
int moveOnto(Loop* loop, TraceNode** list)
{
    if (!loop->trace) return KRT_OK;
    const int status = appendNode(loop->trace, list);
    if (status == KRT_OK) loop->trace = nullptr;
    return status;
}

// Frees one loop taken out of a tree with the lists it owns, its islands left alone.
void freeLoopNode(Loop* loop)
{
    // Cutting off the islands and linking the loop to itself leaves the free call a ring of one.
    // Callers must have moved the islands elsewhere before this, or they are lost.
    loop->innerloops = nullptr;
    loop->next = loop->prev = loop;
    LSTFreePartList(&loop);
}

// Drops a loop of a consumed tree: its trace is destroyed with it.
void dropLoop(Loop* loop)
{
    LSTDestroy(&loop->trace);
    freeLoopNode(loop);
}

int senseOf(Loop* loop, int* sense)
{
    *sense = 0;
    return G3DTraceTurn(loop->trace, sense);
}

// The first three values are the minima and the last three the maxima: widening 0..2 by 1..5 on
// one axis gives 0..5.
void widen(Box* box, const Box& by)
{
    for (int k = 0; k < 3; ++k) {
        box->v[k] = std::min(box->v[k], by.v[k]);
        box->v[k + 3] = std::max(box->v[k + 3], by.v[k + 3]);
    }
}

void widenByTrace(Box* box, Trace* trace)
{
    if (!trace || !trace->head) return;
    Box b{};
    TRACEGetBox(trace, &b);
    widen(box, b);
}

// An inverted box, minima above maxima, so that the first box added replaces it whole. It stays
// inverted when no trace with points is added.
void emptyBox(Box* box)
{
    for (int k = 0; k < 3; ++k) {
        box->v[k] = DBL_MAX;
        box->v[k + 3] = -DBL_MAX;
    }
}

// The points form a ring, so the walk ends on coming back to the head. The whole flags word is
// overwritten, not combined with its old bits.
void markTrace(Trace* trace, int32_t flags)
{
    if (!trace || !trace->head) return;
    RNode* node = trace->head;
    do {
        static_cast<TracePt*>(node->data)->flags = flags;
        node = node->next;
    } while (node != trace->head);
}

// The second pass of the turn filters for one loop L of sense t: its islands
// sorted into kept and dropped. Returns 1 when L was replaced by a promoted
// island (L freed), 0 when L survives.
int sortIslands(int turn, bool promote, Loop* loop, int t, Loop** work, int* status)
{
    // The islands are detached first, and those turning against the loop are put back one by one.
    // On return 0 the loop's ring therefore holds the kept islands, or on a failure also those not
    // yet judged.
    Loop* islands = loop->innerloops;
    loop->innerloops = nullptr;
    while (islands) {
        Loop* island = popLoop(&islands);
        int ti = 0;
        *status = senseOf(island, &ti);
        if (*status != KRT_OK) {
            // Put everything back as it was found.
            LSTNodeAppend(island, &loop->innerloops);
            LSTNodeConcat(islands, &loop->innerloops);
            return 0;
        }
        if (ti != t) {
            LSTNodeAppend(island, &loop->innerloops);
        } else if (promote && t == turn) {
            // The loop makes way for its island, and its other islands join the work ring to be
            // judged as loops themselves. With turn 1, a loop of sense 1 and islands A (-1), B
            // (1), C (-1), A is kept first, then B triggers the promotion and the work ring gains
            // B, A, C in that order.
            LSTNodeAppend(island, work);
            LSTNodeConcat(loop->innerloops, work);
            LSTNodeConcat(islands, work);
            dropLoop(loop);
            return 1;
        } else {
            // The dropped island's own inner loops are examined in their turn, not lost.
            LSTNodeConcat(island->innerloops, work);
            dropLoop(island);
        }
    }
    return 0;
}

int selectByTurn(int turn, bool promote, Loop** ring, TraceNode** list)
{
    if (!ring || !list) return KRT_ERR_EMPTY;
    Loop* work = *ring;
    int status = KRT_OK;
    // The count is fixed beforehand because loops that pass return to the tail and would otherwise
    // be popped again without end. With turn 1 and a ring A (1), B (-1, holding C), D (1), three
    // steps leave A, C, D; C came up from the dropped B and is not tested against the turn.
    const int count = LSTNodeCount(work);
    for (int k = 0; k < count && status == KRT_OK; ++k) {
        Loop* loop = popLoop(&work);
        int sense = 0;
        status = senseOf(loop, &sense);
        if (status != KRT_OK) {
            LSTNodePrepend(loop, &work);
        } else if (sense != turn) {
            LSTNodeConcat(loop->innerloops, &work);
            dropLoop(loop);
        } else {
            LSTNodeAppend(loop, &work);
        }
    }
    while (work && status == KRT_OK) {
        Loop* loop = popLoop(&work);
        int t = 0;
        status = senseOf(loop, &t);
        // A return of 1 means the loop has been freed and must not be touched again. A return of 0
        // may still carry a failed status, hence the separate test that follows.
        if (status == KRT_OK && sortIslands(turn, promote, loop, t, &work, &status)) continue;
        if (status == KRT_OK) status = moveOnto(loop, list);
        if (status != KRT_OK) {
            LSTNodePrepend(loop, &work);
            break;
        }
        // The kept islands become loops of their own, so their islands are next compared with
        // their sense and not with that of the loop just output.
        LSTNodeConcat(loop->innerloops, &work);
        freeLoopNode(loop);
    }
    // On a failure the caller keeps what is left of the work ring.
    *ring = work;
    return status;
}

} // namespace

// Handles two levels per call, loops to sense 1 and islands to -1, then recurses with the islands'
// inner loops as loops again. A failing sense stops the walk with the traces visited so far
// already turned.
int RGNOrientTree(Loop* ring)
{
    return eachLoop(ring, [](Loop* loop) {
        int sense = 0;
        int status = senseOf(loop, &sense);
        if (status != KRT_OK) return status;
        if (sense != 1) LSTReverse(loop->trace);
        return eachLoop(loop->innerloops, [](Loop* island) {
            int ti = 0;
            const int st = senseOf(island, &ti);
            if (st != KRT_OK) return st;
            if (ti != -1) LSTReverse(island->trace);
            return RGNOrientTree(island->innerloops);
        });
    });
}

void RGNReverseTree(Loop* ring)
{
    eachLoop(ring, [](Loop* loop) {
        LSTReverse(loop->trace);
        RGNReverseTree(loop->innerloops);
        return KRT_OK;
    });
}

// One counter is shared by the whole recursion: raised on entering a ring and lowered on leaving
// it. Starting from 0, the top ring gets 1, its islands 2 and their inner loops 3.
void RGNNumberDepths(Loop* ring, int* depth)
{
    *depth += 1;
    eachLoop(ring, [depth](Loop* loop) {
        loop->depth = *depth;
        RGNNumberDepths(loop->innerloops, depth);
        return KRT_OK;
    });
    *depth -= 1;
}

// Only the loop and the given ring are searched, not deeper levels. For a null loop the result
// keeps a null loop and a distance of DBL_MAX, and the islands are not looked at.
void RGNClosestPointOnLoop(const Point3* point, Loop* loop, Loop* islands, RegionClosest* out)
{
    *out = RegionClosest{};
    out->distance = DBL_MAX;
    auto consider = [point, out](Loop* candidate) {
        RegionClosest c{};
        c.loop = candidate;
        TRACEClosestPoint2D(point, candidate->trace, &c.point, &c.distance, &c.parameter, &c.first, &c.second,
                            &c.startNode, &c.nextNode);
        // The first candidate is taken whatever its distance; later ones must be strictly nearer,
        // which is what makes ties keep the earlier one.
        if (!out->loop || c.distance < out->distance) *out = c;
        return KRT_OK;
    };
    if (!loop) return;
    consider(loop);
    eachLoop(islands, consider);
}

// The box is not reset here, so it must already hold a valid box or the inverted one from
// emptyBox. The recursive status can be ignored because only a null ring fails, and that is tested
// first.
int RGNTreeBoxAdd(Loop* ring, Box* box)
{
    if (!ring) return KRT_ERR_EMPTY;
    return eachLoop(ring, [box](Loop* loop) {
        widenByTrace(box, loop->trace);
        if (loop->innerloops) RGNTreeBoxAdd(loop->innerloops, box);
        return KRT_OK;
    });
}

int RGNLoopBox(Loop* loop, Box* box)
{
    if (!loop) return KRT_ERR_EMPTY;
    emptyBox(box);
    widenByTrace(box, loop->trace);
    if (loop->innerloops) RGNTreeBoxAdd(loop->innerloops, box);
    return KRT_OK;
}

int RGNRingBox(Loop* ring, Box* box)
{
    if (!ring) return KRT_ERR_EMPTY;
    emptyBox(box);
    return eachLoop(ring, [box](Loop* loop) {
        widenByTrace(box, loop->trace);
        return KRT_OK;
    });
}

int RGNLoopCopyToTraceList(Loop* loop, TraceNode** list)
{
    if (!loop || !list) return KRT_ERR_EMPTY;
    const int status = copyOnto(loop, list);
    if (status != KRT_OK) return status;
    return eachLoop(loop->innerloops, [list](Loop* island) { return copyOnto(island, list); });
}

int RGNTreeCopyToTraceList(Loop* ring, TraceNode** list)
{
    if (!list) return KRT_ERR_EMPTY;
    return eachLoop(ring, [list](Loop* loop) {
        const int status = copyOnto(loop, list);
        return status != KRT_OK ? status : RGNTreeCopyToTraceList(loop->innerloops, list);
    });
}

int RGNLoopMoveToTraceList(Loop* loop, TraceNode** list)
{
    if (!loop || !list) return KRT_ERR_EMPTY;
    const int status = moveOnto(loop, list);
    if (status != KRT_OK) return status;
    return eachLoop(loop->innerloops, [list](Loop* island) { return moveOnto(island, list); });
}

// Traces come out as the loop, then all its islands, then the trees inside each island. The tree's
// nodes stay in place with null traces and still have to be freed by their owner.
int RGNTreeMoveToTraceList(Loop* ring, TraceNode** list)
{
    if (!list) return KRT_ERR_EMPTY;
    return eachLoop(ring, [list](Loop* loop) {
        const int status = RGNLoopMoveToTraceList(loop, list);
        if (status != KRT_OK) return status;
        return eachLoop(loop->innerloops,
                        [list](Loop* island) { return RGNTreeMoveToTraceList(island->innerloops, list); });
    });
}

// Each loop is appended before its inner ring is emptied the same way, which leaves every
// innerloops null. The two rings must be different ones: with the same pointer, the loop would
// keep refilling what it empties.
void RGNFlattenTree(Loop** ring, Loop** out)
{
    if (!ring || !out) return;
    while (*ring) {
        Loop* loop = popLoop(ring);
        LSTNodeAppend(loop, out);
        RGNFlattenTree(&loop->innerloops, out);
    }
}

int RGNSelectByTurn(int turn, Loop** ring, TraceNode** list) { return selectByTurn(turn, false, ring, list); }

int RGNSelectByTurnPromote(int turn, Loop** ring, TraceNode** list) { return selectByTurn(turn, true, ring, list); }

// Works in two passes: the first judges islands against the sense of their own loop and gathers
// the loops to keep, the second moves their traces out. The list is therefore untouched when a
// sense fails.
int RGNSelectAlternatingTurns(Loop** ring, TraceNode** list)
{
    if (!ring || !list) return KRT_ERR_EMPTY;
    Loop* work = *ring;
    Loop* kept = nullptr;
    int status = KRT_OK;
    while (work && status == KRT_OK) {
        Loop* loop = popLoop(&work);
        int t = 0;
        status = senseOf(loop, &t);
        if (status != KRT_OK) {
            LSTNodePrepend(loop, &work);
            break;
        }
        if (t == 0) {
            LSTFreePartList(&loop);
            continue;
        }
        Loop* islands = loop->innerloops;
        loop->innerloops = nullptr;
        while (islands && status == KRT_OK) {
            Loop* island = popLoop(&islands);
            int ti = 0;
            status = senseOf(island, &ti);
            if (status != KRT_OK) {
                LSTNodePrepend(island, &islands);
            } else if (ti != t && ti != 0) {
                // The island keeps its own inner loops and is later judged as a loop in its own
                // right.
                LSTNodeAppend(island, &work);
            } else {
                // The inner loops join the ring being sorted, so they are compared with the same
                // loop. With t = 1, an island of 1 holding a loop of -1 goes away, and the -1 loop
                // then moves to the work ring.
                LSTNodeConcat(island->innerloops, &islands);
                freeLoopNode(island);
            }
        }
        if (status != KRT_OK) {
            loop->innerloops = islands;
            LSTNodePrepend(loop, &work);
            break;
        }
        LSTNodeAppend(loop, &kept);
    }
    while (kept && status == KRT_OK) {
        Loop* loop = popLoop(&kept);
        status = moveOnto(loop, list);
        if (status != KRT_OK) {
            LSTNodePrepend(loop, &kept);
            break;
        }
        freeLoopNode(loop);
    }
    // On a failure nothing is released: the caller keeps the loops not yet output.
    LSTNodeConcat(work, &kept);
    *ring = kept;
    return status;
}

// Inner loops of a removed island go back into the ring being examined, so a chain of equal senses
// collapses in one go: senses 1, 1, 1, -1 nested in each other become 1 holding -1. The recursion
// starts only after the loop's islands are settled.
int RGNMergeSameTurnIslands(Loop* ring)
{
    return eachLoop(ring, [](Loop* loop) {
        int t = 0;
        int status = senseOf(loop, &t);
        if (status != KRT_OK) return status;
        Loop* others = nullptr;
        while (loop->innerloops && status == KRT_OK) {
            Loop* island = popLoop(&loop->innerloops);
            int ti = 0;
            status = senseOf(island, &ti);
            if (status != KRT_OK) {
                LSTNodePrepend(island, &loop->innerloops);
            } else if (ti == t) {
                LSTNodeConcat(island->innerloops, &loop->innerloops);
                freeLoopNode(island);
            } else {
                LSTNodeAppend(island, &others);
            }
        }
        LSTNodeConcat(loop->innerloops, &others);
        loop->innerloops = others;
        return status != KRT_OK ? status : RGNMergeSameTurnIslands(loop->innerloops);
    });
}

// Marks alternate with nesting: 2 on the top ring, 1 on its islands, 2 on the loops inside those,
// and so on.
int RGNMarkTreePoints(Loop* ring)
{
    return eachLoop(ring, [](Loop* loop) {
        markTrace(loop->trace, 2);
        return eachLoop(loop->innerloops, [](Loop* island) {
            markTrace(island->trace, 1);
            return RGNMarkTreePoints(island->innerloops);
        });
    });
}
