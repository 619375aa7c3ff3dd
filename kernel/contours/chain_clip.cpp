/*
 * Each trace popped from the list is crossed with the region's outer boundary and its islands,
 * split at those crossings, and reduced to the pieces whose halfway point lies inside, which are
 * joined and stored as one ring. The crossings of all traces gather in one shared array, because
 * the boundaries are cut last, from everything collected. Traces must therefore be handled before
 * boundaries, and each trace's own side of its crossings is blanked before the trace is freed. A
 * failure at any step frees both result arrays and leaves the output pointers unset.
 */
#include "kernel/contours/chain_clip.h"

#include "kernel/curves/intersections.h"
#include "kernel/contours/trace_split.h"
#include "kernel/curves/trace_join.h"
#include "kernel/curves/trace_list.h"
#include "kernel/curves/trace_measure.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/tolerance.h"

namespace {

constexpr double kShortTrace = 1e-6;
constexpr double kJoinTolerance = 1e-6;
constexpr int kChordToleranceSlot = 7;

// Frees every list held by the array, then the array.
void FreeRings(PtrArray** array)
{
    if (*array == nullptr) {
        return;
    }
    for (int i = 0; i < (*array)->count; ++i) {
        TraceNode* ring = static_cast<TraceNode*>((*array)->slots[i]);
        TRACEListFree(&ring);
    }
    ARRPtrFree(*array);
    *array = nullptr;
}

// The islands form a circular ring, so the walk ends on returning to the first one. After a
// failure the walk goes on but intersects nothing more, so the first error is returned. The trace
// is always the first argument, the side that ForgetTrace blanks.
int CrossBoundaries(Trace* trace, Loop* region, ElemArray* intersections)
{
    int status = TRCQIntersectTraces(trace, region->trace, intersections);
    Loop* island = region->innerloops;
    if (island != nullptr) {
        do {
            if (status == KRT_OK) {
                status = TRCQIntersectTraces(trace, island->trace, intersections);
            }
            island = island->next;
        } while (island != region->innerloops);
    }
    return status;
}

// The trace is freed after its cut, but its crossings stay for cutting the
// boundaries: its own places lose their trace so that a later trace made at
// the same address is not cut there.
void ForgetTrace(ElemArray* intersections, int from)
{
    Intersection* records = static_cast<Intersection*>(intersections->data);
    for (int i = from; i < intersections->count; ++i) {
        records[i].first.trace = nullptr;
    }
}

// Keeps the pieces longer than tol whose halfway point lies in the region; the others are freed.
int KeepInside(TraceNode** pieces, Loop* region, double tol, TraceNode** kept)
{
    TraceNode* piece = nullptr;
    // Popping hands each piece to this function: it moves to kept or is freed. After an error the
    // pieces not yet popped stay in the ring for ClipOne to free.
    while (LSTNodePop(pieces, &piece) == KRT_OK) {
        int inside = 0;
        double length = 0.0;
        int status = CHAINTraceMidInRegion(piece->trace, region, region->innerloops, &inside);
        if (status == KRT_OK) {
            status = TRACEGetLength(piece->trace, &length);
        }
        // The length test is strict: with tol 0.01, a piece exactly 0.01 long is freed even when
        // it lies inside.
        if (status == KRT_OK && inside && length > tol) {
            LSTNodeAppend(piece, kept);
            continue;
        }
        TRACEListFree(&piece);
        if (status != KRT_OK) {
            return status;
        }
    }
    return KRT_OK;
}

// Cuts one trace and hands its joined inside pieces to the array. Every trace
// is tested, crossings or none, so the result does not hang on the order of
// the list.
int ClipOne(TraceNode** node, Loop* region, ElemArray* intersections, double tol, PtrArray* insidepieces)
{
    TraceNode* pieces = nullptr;
    TraceNode* kept = nullptr;
    // Crossings from here on belong to this trace; earlier ones were blanked in their own turn.
    const int before = intersections->count;
    int status = CrossBoundaries((*node)->trace, region, intersections);
    if (status == KRT_OK) {
        status = TRCFIXSplitAtSelfIntersections(intersections, (*node)->trace, &pieces);
    }
    // Done even when the split failed, and before the node is freed below, since the records still
    // point at its trace.
    ForgetTrace(intersections, before);
    if (status == KRT_OK) {
        status = KeepInside(&pieces, region, tol, &kept);
    }
    TRACEListFree(&pieces);
    TRACEListFree(node);
    // A trace with nothing inside adds no slot. If the second of three traces lies outside, the
    // array gets two rings, so slot numbers do not match list positions.
    if (status == KRT_OK && kept != nullptr) {
        status = TRACEJoinEndToStart(kJoinTolerance, &kept);
        if (status == KRT_OK) {
            status = ARRPtrAppend(kept, insidepieces);
        }
        // The array owns the ring now, so this return must skip the free below.
        if (status == KRT_OK) {
            return KRT_OK;
        }
    }
    TRACEListFree(&kept);
    return status;
}

int CutBoundary(Trace* boundary, ElemArray* intersections, PtrArray* cutboundaries)
{
    TraceNode* pieces = nullptr;
    int status = TRCFIXSplitAtSelfIntersections(intersections, boundary, &pieces);
    if (status == KRT_OK && pieces != nullptr) {
        status = ARRPtrAppend(pieces, cutboundaries);
    }
    // Pieces that never reached the array are still owned here; after a successful append the
    // array frees them.
    if (status != KRT_OK) {
        TRACEListFree(&pieces);
    }
    return status;
}

int CutBoundaries(Loop* region, ElemArray* intersections, PtrArray* cutboundaries)
{
    // Without crossings no boundary is copied: the caller gets an empty array, not the uncut
    // boundaries.
    if (intersections->count == 0) {
        return KRT_OK;
    }
    int status = CutBoundary(region->trace, intersections, cutboundaries);
    Loop* island = region->innerloops;
    if (island != nullptr) {
        do {
            if (status == KRT_OK) {
                status = CutBoundary(island->trace, intersections, cutboundaries);
            }
            island = island->next;
        } while (island != region->innerloops);
    }
    return status;
}

} // namespace

int CHAINTraceMidInRegion(Trace* trace, Loop* region, Loop* islands, int* inside)
{
    if (trace == nullptr || region == nullptr || inside == nullptr) {
        return KRT_ERR_ARG;
    }
    *inside = 0;
    double length = 0.0;
    int status = TRACEGetLength(trace, &length);
    // A short trace returns success with inside still 0, so KeepInside drops it whatever its
    // tolerance.
    if (status != KRT_OK || length < kShortTrace) {
        return status;
    }
    RNode* node = nullptr;
    Point3 middle{};
    Point3 tangent{};
    // The points form a ring, so the one before the head is the last.
    RNode* last = trace->head->prev;
    status = TRACEPointAtDistance(trace, trace->head, &TRACEPointOf(trace->head)->pos, last, &TRACEPointOf(last)->pos,
                                  &node, &middle, &tangent);
    if (status != KRT_OK) {
        return status;
    }
    int answer = 0;
    status = RGNPointInLoop(&middle, region, islands, &answer);
    *inside = answer != 0 ? 1 : 0;
    return status;
}

int CHAINClipTracesByRegion(Loop* region, ElemArray* intersections, TraceNode** list, PtrArray** cutboundaries,
                            PtrArray** insidepieces)
{
    if (region == nullptr || intersections == nullptr || list == nullptr || *list == nullptr ||
        cutboundaries == nullptr || insidepieces == nullptr) {
        return KRT_ERR_ARG;
    }
    double tol = 0.0;
    TOLGet(kChordToleranceSlot, &tol);
    const int count = TRACEListCount(*list);
    PtrArray* inside = nullptr;
    PtrArray* cut = nullptr;
    int status = ARRPtrCreate(count, 5, &inside);
    // Crossings left by the caller are dropped, so a count of zero later means that no trace of
    // this list met a boundary.
    ARRClear(intersections);
    TraceNode* node = nullptr;
    while (status == KRT_OK && LSTNodePop(list, &node) == KRT_OK) {
        status = ClipOne(&node, region, intersections, tol, inside);
    }
    if (status == KRT_OK) {
        status = ARRPtrCreate(2 * count, count, &cut);
    }
    if (status == KRT_OK) {
        status = CutBoundaries(region, intersections, cut);
    }
    // Traces already popped are gone by now, while those not yet reached remain in the caller's
    // list.
    if (status != KRT_OK) {
        FreeRings(&inside);
        FreeRings(&cut);
        return status;
    }
    *insidepieces = inside;
    *cutboundaries = cut;
    return KRT_OK;
}
