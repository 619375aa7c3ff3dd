/*
 * Cuts traces where they cross themselves and works with the pieces. Cutting comes first on each
 * route, and a null piece list with KRT_OK means there was nothing to cut. The joined routes then
 * chain the pieces across gaps of 1e-6; from there the loop splitters filter them by length,
 * closure and area, while the resolver keeps just the longest. Cutting leaves the source trace in
 * place, so it is given up only at the end, when it is moved into the result list or replaced.
 */
#include "kernel/contours/self_intersections.h"

#include <cstdlib>

#include "kernel/contours/chaining.h"
#include "kernel/curves/intersections.h"
#include "kernel/curves/trace_close.h"
#include "kernel/curves/trace_closed.h"
#include "kernel/contours/trace_split.h"
#include "kernel/curves/trace_area.h"
#include "kernel/curves/trace_list.h"
#include "kernel/curves/trace_measure.h"
#include "kernel/foundation/status.h"

namespace {

// Making the node a ring of one confines the free to it, whatever its links pointed at before.
void freeNode(TraceNode* node)
{
    node->next = node->prev = node;
    TRACEListFree(&node);
}

// Cuts the trace at its self-intersections into *pieces (null when it crosses
// nowhere or has no points); the intersection array is freed on every path.
int cutAtSelfIntersections(Trace* trace, TraceNode** pieces)
{
    *pieces = nullptr;
    if (!trace->head) return KRT_OK;
    ElemArray* crossings = nullptr;
    int status = ARRCreate(static_cast<int>(sizeof(Intersection)), 10, 10, &crossings);
    if (status != KRT_OK) return status;
    status = TRCQSelfIntersections(trace, crossings);
    // Without crossings the split is skipped and *pieces stays null, which callers read as "leave
    // the trace as it is".
    if (status == KRT_OK && crossings->count > 0) status = TRCFIXSplitAtSelfIntersections(crossings, trace, pieces);
    ARRFree(crossings);
    if (status != KRT_OK) TRACEListFree(pieces);
    return status;
}

// Whether a chained piece is dropped from the loops: too short, open after a
// fine snap, crossing itself once snapped shut, or enclosing too little.
int dropPiece(double tol, bool keepOpen, Trace* piece, int* drop)
{
    *drop = 0;
    double length = 0;
    int status = TRACEGetLength(piece, &length);
    if (status != KRT_OK) return status;
    if (length < tol) {
        *drop = 1;
        return KRT_OK;
    }
    const bool wasClosed = TRCQIsClosed(piece);
    if (!wasClosed) {
        // The snap works on the piece itself, so one that is kept goes out in its snapped form. It
        // uses the same 1e-6 as the chaining.
        TRCFIXCloseBySnap(1e-6, piece);
        if (!TRCQIsClosed(piece)) {
            *drop = keepOpen ? 0 : 1;
            return KRT_OK;
        }
        int crosses = 0;
        status = TRCQIsSelfIntersecting(piece, &crosses);
        if (status != KRT_OK || crosses) {
            *drop = crosses;
            return status;
        }
    }
    // Length alone does not prove a loop: with tol 0.01 a closed piece of length 5 is still
    // dropped when it encloses less than 0.0001.
    double area = 0;
    status = TRACEGetArea(piece, &area);
    *drop = status == KRT_OK && area < tol * tol;
    return status;
}

// When loops survive, the source trace stays with the caller beside the list. A failure midway
// returns its status together with the loops gathered up to then, or with the whole trace if there
// were none.
int splitIntoLoops(double tol, bool keepOpen, Trace** trace, TraceNode** out)
{
    *out = nullptr;
    if (!trace || !*trace) return KRT_ERR_EMPTY;
    TraceNode* pieces = nullptr;
    int status = cutAtSelfIntersections(*trace, &pieces);
    if (status == KRT_OK && pieces) status = CHAINJoinTraces(1e-6, 1, &pieces);
    while (status == KRT_OK && pieces) {
        TraceNode* piece = nullptr;
        LSTNodePop(&pieces, &piece);
        int drop = 0;
        status = dropPiece(tol, keepOpen, piece->trace, &drop);
        if (status == KRT_OK && !drop)
            LSTNodeAppend(piece, out);
        else
            freeNode(piece);
    }
    // Pieces remain here only when a failure ended the loop early.
    TRACEListFree(&pieces);
    if (!*out) {
        // No loop survived: the trace goes on whole, and so the caller always
        // finds it either in its own pointer or in the list.
        TraceNode* node = static_cast<TraceNode*>(std::calloc(1, sizeof(TraceNode)));
        // An earlier failure outranks the lack of memory; *trace is still the caller's at this
        // point.
        if (!node) return status != KRT_OK ? status : KRT_ERR_NOMEM;
        node->next = node->prev = node;
        node->trace = *trace;
        *trace = nullptr;
        *out = node;
    }
    return status;
}

} // namespace

int TRCFIXSplitIntoLoops(double tol, Trace** trace, TraceNode** out) { return splitIntoLoops(tol, false, trace, out); }

int TRCFIXSplitIntoLoopsKeepOpen(double tol, Trace** trace, TraceNode** out)
{
    return splitIntoLoops(tol, true, trace, out);
}

int TRCFIXSplitSelfIntersecting(Trace* trace, TraceNode** out)
{
    if (!out) return KRT_ERR_ARG;
    *out = nullptr;
    if (!trace) return KRT_ERR_ARG;
    return cutAtSelfIntersections(trace, out);
}

// *out is written only when there are pieces, so a caller has to null it beforehand to tell an
// uncut trace from a cut one.
int TRCFIXSplitSelfIntersectingJoined(Trace* trace, TraceNode** out)
{
    if (!trace || !out) return KRT_ERR_ARG;
    TraceNode* pieces = nullptr;
    int status = cutAtSelfIntersections(trace, &pieces);
    if (status == KRT_OK && pieces) status = CHAINJoinTraces(1e-6, 1, &pieces);
    if (status != KRT_OK) {
        TRACEListFree(&pieces);
        return status;
    }
    if (pieces) *out = pieces;
    return KRT_OK;
}

int TRCFIXResolveSelfIntersections(Trace** trace)
{
    if (!trace || !*trace) return KRT_ERR_ARG;
    TraceNode* pieces = nullptr;
    int status = TRCFIXSplitSelfIntersectingJoined(*trace, &pieces);
    if (status != KRT_OK || !pieces) return status;
    TraceNode* longest = nullptr;
    // Starting below zero lets even a piece of length 0 be picked.
    double best = -1;
    TraceNode* node = pieces;
    do {
        double length = 0;
        status = TRACEGetLength(node->trace, &length);
        if (status != KRT_OK) break;
        if (length > best) {
            best = length;
            longest = node;
        }
        node = node->next;
    } while (node != pieces);
    if (status == KRT_OK && longest && longest->trace) {
        // The old trace goes only after every length has been measured, so a failure before this
        // leaves *trace as it was.
        LSTDestroy(trace);
        *trace = longest->trace;
        // The node gives up its trace, or freeing the list would take the result with it.
        longest->trace = nullptr;
    }
    TRACEListFree(&pieces);
    return status;
}

int TRCFIXResolveSelfIntersectionsList(TraceNode** list)
{
    if (!list) return KRT_ERR_ARG;
    TraceNode* done = nullptr;
    int status = KRT_OK;
    while (*list) {
        TraceNode* node = nullptr;
        LSTNodePop(list, &node);
        int crosses = 0;
        if (node->trace) status = TRCQIsSelfIntersecting(node->trace, &crosses);
        if (status == KRT_OK && crosses) status = TRCFIXResolveSelfIntersections(&node->trace);
        // The node is appended before the status is looked at, so the one that failed is not lost.
        LSTNodeAppend(node, &done);
        if (status != KRT_OK) break;
    }
    // On a failure the nodes already reached go back in front of the rest.
    LSTNodeConcat(*list, &done);
    *list = done;
    return status;
}
