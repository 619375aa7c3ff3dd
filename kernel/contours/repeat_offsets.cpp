// Repeated offsets: outward loops, offsets of lists, rings at equal steps and their chains.

#include "kernel/contours/repeat_offsets.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "kernel/contours/region_offset.h"
#include "kernel/curves/contour_utils.h"
#include "kernel/curves/trace_closed.h"
#include "kernel/curves/trace_join.h"
#include "kernel/curves/trace_list.h"
#include "kernel/foundation/point_math.h"
#include "kernel/foundation/status.h"
#include "kernel/shapes/trace_build.h"

namespace {

// Ring arrays start this large at most; they grow by one ring at a time beyond it.
constexpr int kRingCapacityLimit = 256;

// An array given is cleared for reuse; a missing one is made.
int readyArray(int capacity, PtrArray** array)
{
    // OFFSETRepeatOffsetsList passes the same two arrays for every source; takeRings has emptied
    // them by then, so no ring is lost by the clearing.
    if (*array) return ARRPtrClear(*array);
    return ARRPtrCreate(capacity, 1, array);
}

// The rings of one side: the source offset by one step, then each ring by one step more, until a ring is empty.
int ringsOfSide(int side, int n, double step, double tolerance, const double* maxSimplify, Trace* source,
                PtrArray* rings)
{
    TraceNode* ring = nullptr;
    int status = OFFSETOffsetRegion(side, step, tolerance, maxSimplify, source, &ring);
    // Each ring is offset from the one before, so ring i lies i steps out. With n = 3, rings 1 and
    // 2 are stored and offset again, and ring 3 is stored before the break. After a failure the
    // rings already stored stay in the array for the caller to free.
    for (int i = 1; status == KRT_OK && ring; ++i) {
        status = ARRPtrAppend(ring, rings);
        if (status != KRT_OK) {
            TRACEListFree(&ring);
            break;
        }
        if (i == n) break;
        TraceNode* next = nullptr;
        status = OFFSETOffsetTraceList(side, step, tolerance, maxSimplify, ring, &next);
        if (status != KRT_OK) TRACEListFree(&next);
        ring = next;
    }
    return status;
}

void freeRings(PtrArray* rings)
{
    for (int i = 0; i < ARRPtrCount(rings); ++i) {
        TraceNode* ring = static_cast<TraceNode*>(rings->slots[i]);
        TRACEListFree(&ring);
    }
    ARRPtrClear(rings);
}

// Appends the rings to the chain list in the given order; with `alternate`, rings at even index (the nearest and
// every second one outward) are reversed.
void takeRings(bool alternate, PtrArray* rings, bool farthestFirst, TraceNode** list)
{
    const int count = ARRPtrCount(rings);
    for (int j = 0; j < count; ++j) {
        // The nearest ring has index 0, so three rings taken farthest first come as 2, 1, 0.
        // Reversal goes by this index and not by the output position, so it does not depend on the
        // order taken.
        const int i = farthestFirst ? count - 1 - j : j;
        TraceNode* ring = static_cast<TraceNode*>(rings->slots[i]);
        if (!ring) continue;
        if (alternate && i % 2 == 0) TRACEListReverse(ring);
        LSTNodeConcat(ring, list);
    }
    // The traces now belong to the chain list; the array must forget them, or freeRings would free
    // them a second time.
    ARRPtrClear(rings);
}

} // namespace

int OFFSETOffsetLoopOutward(double distance, double tolerance, const double* maxSimplify, Trace* trace, Trace** out)
{
    if (!trace || !out || !TRCQIsClosed(trace)) return KRT_ERR_ARG;
    int sense = 0;
    int status = G3DTraceTurn(trace, &sense);
    if (status != KRT_OK) return status;
    // Left of a clockwise loop is its outside.
    const bool reversed = sense == 1;
    // The caller's trace is turned in place so that side 1, the left, is outside. It is turned
    // back below on failure as well as on success.
    if (reversed) LSTReverse(trace);
    TraceNode* result = nullptr;
    status = OFFSETOffsetRegion(1, distance, tolerance, maxSimplify, trace, &result);
    Trace* taken = nullptr;
    if (status == KRT_OK && result) {
        taken = result->trace;
        // Taking the trace out of its node keeps it from being freed with the list. Only the first
        // offset is returned, in the source's direction; when there is none, the output becomes
        // null with KRT_OK.
        result->trace = nullptr;
        if (reversed) LSTReverse(taken);
    }
    TRACEListFree(&result);
    if (reversed) LSTReverse(trace);
    if (status == KRT_OK) *out = taken;
    return status;
}

int OFFSETOffsetTraceList(int side, double distance, double tolerance, const double* maxSimplify, TraceNode* ring,
                          TraceNode** result)
{
    if (!result) return KRT_ERR_ARG;
    return LSTForEachNodeWhileOk(ring, [&](TraceNode* node) -> int {
        if (!node->trace) return KRT_OK;
        TraceNode* offsets = nullptr;
        const int status = OFFSETOffsetRegion(side, distance, tolerance, maxSimplify, node->trace, &offsets);
        // Whatever was made is handed over even with a failed status, so the caller must free the
        // result list in that case, as ringsOfSide does.
        if (offsets) LSTNodeConcat(offsets, result);
        return status;
    });
}

int OFFSETRepeatOffsets(int side, int bothSides, double total, double step, double tolerance, const double* maxSimplify,
                        Trace* source, PtrArray** left, PtrArray** right)
{
    if (!left || !right) return KRT_ERR_ARG;
    // Written as a negated comparison so that a NaN step also ends here. This returns KRT_OK
    // without creating or clearing the arrays, so a null array stays null.
    if (!source || !(step >= 1e-6)) return KRT_OK;
    if (!(total > 0.0) || !std::isfinite(total) || !std::isfinite(step)) return KRT_ERR_ARG;
    const double whole = std::trunc(total / step);
    // Tested before the cast, since a value beyond the int range cannot be converted. The largest
    // count let through also leaves room for the increment below.
    if (whole >= 2147483647.0) return KRT_ERR_ARG;
    int n = static_cast<int>(whole);
    if (n == 0) {
        // A total below the step gives one offset at the total.
        n = 1;
        // The rings are spread evenly so that the last one falls on the total: 10 with step 3
        // gives n = 3, but 10 / 3 exceeds the step, so n becomes 4 and the step 2.5. For 9 with
        // step 3 nothing changes. The small margin keeps rounding from adding a ring.
        step = total;
    } else if (total / n > step + 1e-14) {
        ++n;
        step = total / n;
    }
    const int capacity = std::min(n, kRingCapacityLimit);
    int status = readyArray(capacity, left);
    if (status == KRT_OK) status = readyArray(capacity, right);
    if (status != KRT_OK) return status;
    PtrArray* first = side ? *left : *right;
    PtrArray* other = side ? *right : *left;
    status = ringsOfSide(side, n, step, tolerance, maxSimplify, source, first);
    if (status == KRT_OK && bothSides)
        status = ringsOfSide(side ? 0 : 1, n, step, tolerance, maxSimplify, source, other);
    return status;
}

int OFFSETRepeatOffsetsList(int chain, int side, int bothSides, double total, double step, double tolerance,
                            const double* maxSimplify, TraceNode* sources, OffsetChain** chains)
{
    if (!chains) return KRT_ERR_ARG;
    PtrArray* left = nullptr;
    PtrArray* right = nullptr;
    int status = ARRPtrCreate(4, 1, &left);
    if (status == KRT_OK) status = ARRPtrCreate(4, 1, &right);
    if (status == KRT_OK) {
        status = LSTForEachNodeWhileOk(sources, [&](TraceNode* node) -> int {
            if (!node->trace) return KRT_OK;
            int made =
                OFFSETRepeatOffsets(side, bothSides, total, step, tolerance, maxSimplify, node->trace, &left, &right);
            if (made == KRT_OK) {
                // The rings on the requested side go in as the near ones. The step passed is the
                // caller's, although the rings may lie closer together after the adjustment in
                // OFFSETRepeatOffsets.
                made = OFFSETChainRings(chain, step, node->trace, side ? left : right, side ? right : left, chains);
                // The chain owns the source trace from here on, so the node must let go of it. On
                // a failure the node keeps it, and chains already finished stay in the output.
                if (made == KRT_OK) node->trace = nullptr;
            }
            return made;
        });
    }
    if (left) freeRings(left);
    if (right) freeRings(right);
    ARRPtrFree(left);
    ARRPtrFree(right);
    return status;
}

// Both allocations come before any ring is taken, so a failure leaves the source and the rings
// with the caller; after them nothing can fail. Near rings n0, n1 and far rings f0, f1 give the
// order n1, n0, source, f0, f1. With alternate set, n0 and f0 are reversed, so neighbours run in
// opposite directions.
int OFFSETChainRings(int alternate, double step, Trace* source, PtrArray* nearRings, PtrArray* farRings,
                     OffsetChain** chains)
{
    if (!chains || (!nearRings && !farRings)) return KRT_ERR_ARG;
    OffsetChain* record = static_cast<OffsetChain*>(std::calloc(1, sizeof(OffsetChain)));
    if (!record) return KRT_ERR_NOMEM;
    TraceNode* sourceNode = nullptr;
    if (source && SHAPEMakeTraceNode(source, &sourceNode) != KRT_OK) {
        std::free(record);
        return KRT_ERR_NOMEM;
    }
    record->next = record->prev = record;
    if (nearRings) takeRings(alternate != 0, nearRings, true, &record->traces);
    if (sourceNode) LSTNodeConcat(sourceNode, &record->traces);
    if (farRings) takeRings(alternate != 0, farRings, false, &record->traces);

    // Neighbouring rings whose ends come within 1.5 steps become one path.
    Trace* previous = nullptr;
    TraceNode* node = record->traces;
    // The count is taken once because merged nodes leave the list during the walk, and the next
    // node is read before its predecessor can be freed.
    for (int n = TRACEListCount(record->traces); n > 0; --n) {
        TraceNode* next = node->next;
        Trace* trace = node->trace;
        // The gap runs from the last point of the path so far, the one before its head in the
        // ring, to the first point of this trace. With step 2 the limit is 3: ends 2 apart are
        // joined, ends 4 apart are not.
        if (previous && trace && trace->head && previous->head &&
            ptDistXY(TRACEPointOf(trace->head)->pos, TRACEPointOf(previous->head->prev)->pos) < 1.5 * step) {
            // The previous path stays current after the merge, so the following trace is measured
            // against its new end.
            LSTMergeInto(&node->trace, &previous);
            LSTNodeUnlink(node, &record->traces);
            std::free(node);
        } else if (trace) {
            previous = trace;
        }
        node = next;
    }
    LSTNodeAppend(record, chains);
    return KRT_OK;
}

// Releases both trace lists but neither unlinks nor frees the record itself, which stays with the
// caller.
int OFFSETFreeChain(OffsetChain* chain)
{
    if (!chain) return KRT_ERR_ARG;
    TRACEListFree(&chain->traces);
    TRACEListFree(&chain->spare);
    return KRT_OK;
}
