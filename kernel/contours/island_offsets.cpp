// Offsets of regions with islands: the simple copy of a loop.

#include "kernel/contours/island_offsets.h"

#include "kernel/contours/chaining.h"
#include "kernel/contours/trace_edits.h"
#include "kernel/contours/trace_split.h"
#include "kernel/curves/intersections.h"
#include "kernel/curves/trace_close.h"
#include "kernel/curves/trace_closed.h"
#include "kernel/curves/trace_copy.h"
#include "kernel/curves/trace_list.h"
#include "kernel/curves/trace_measure.h"
#include "kernel/foundation/array.h"
#include "kernel/foundation/point_math.h"
#include "kernel/foundation/status.h"

namespace {

// The longest piece of the source cut at its own crossings and rejoined, taken out of the pieces; null when the source
// does not cross itself or nothing is left.
int longestPiece(Trace* source, Trace** kept)
{
    *kept = nullptr;
    ElemArray* crossings = nullptr;
    int status = ARRCreate(sizeof(Intersection), 10, 10, &crossings);
    if (status == KRT_OK) status = TRCQSelfIntersections(source, crossings);
    TraceNode* pieces = nullptr;
    if (status == KRT_OK && ARRCount(crossings) > 0) {
        status = TRCFIXSplitAtSelfIntersections(crossings, source, &pieces);
        if (status == KRT_OK) status = CHAINJoinTraces(1e-6, 1, &pieces);
    }
    ARRFree(crossings);
    if (status != KRT_OK) {
        TRACEListFree(&pieces);
        return status;
    }
    TraceNode* best = nullptr;
    double bestLength = -1.0;
    LSTForEachNode(pieces, [&](TraceNode* node) {
        double length = 0.0;
        if (!node->trace || TRACEGetLength(node->trace, &length) != KRT_OK) return;
        // Only a strictly longer piece replaces the one found first.
        if (length > bestLength) best = node, bestLength = length;
    });
    if (best) {
        *kept = best->trace;
        best->trace = nullptr;
    }
    TRACEListFree(&pieces);
    return KRT_OK;
}

} // namespace

int OFFSETSimpleLoopCopy(Trace* source, Trace** out)
{
    if (!source || !out) return KRT_ERR_ARG;
    Trace* kept = nullptr;
    int status = longestPiece(source, &kept);
    if (status != KRT_OK) return status;
    if (!kept) return TRCFIXCopyTrace(source, out);
    if (!TRCQIsClosed(kept)) TRCFIXCloseBySnap(1e-6, kept);
    if (TRCQIsClosed(kept)) {
        Point3 start{}, keptStart{}, tangent{};
        TRACEGetPointTangent(0, source, &start, &tangent);
        TRACEGetPointTangent(0, kept, &keptStart, &tangent);
        if (ptDistXY(start, keptStart) > 0.001) status = TRCFIXAlignStartPoint(source, kept);
    }
    if (status != KRT_OK) {
        LSTDestroy(&kept);
        return status;
    }
    *out = kept;
    return KRT_OK;
}
