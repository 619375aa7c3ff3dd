// Releasing region trees and clipping trace lists to a region.

#include "kernel/contours/region_lists.h"

#include <cstdlib>

#include "kernel/contours/region_clip.h"
#include "kernel/curves/trace_groups.h"
#include "kernel/curves/trace_list.h"
#include "kernel/foundation/status.h"

int LSTFreeCutLoops(Loop** ring)
{
    if (!ring) return KRT_OK;
    Loop* loop = nullptr;
    while (*ring) {
        int status = LSTNodePop(ring, &loop);
        if (status != KRT_OK) return status;
        if (loop->innerloops) {
            status = LSTFreeCutLoops(&loop->innerloops);
            if (status != KRT_OK) return status;
        }
        LSTDestroy(&loop->trace);
        free(loop);
    }
    return KRT_OK;
}

int LSTFreePartList(Loop** ring)
{
    if (!ring) return KRT_OK;
    Loop* loop = nullptr;
    while (*ring) {
        int status = LSTNodePop(ring, &loop);
        if (status != KRT_OK) return status;
        // Islands are region-tree loops too: each goes with its own islands and the lists it owns.
        status = LSTFreePartList(&loop->innerloops);
        if (status != KRT_OK) return status;
        CutGroup* groups = static_cast<CutGroup*>(loop->cutgroups);
        TRACEListFreeGroups(&groups);
        Loop* cutLoops = static_cast<Loop*>(loop->cutloops);
        LSTFreeCutLoops(&cutLoops);
        TRACEListFree(&loop->tracelist);
        free(loop);
    }
    return KRT_OK;
}

int G3DClipTraceListByRegion(ElemArray* found, Loop* region, TraceNode** list)
{
    if (!region || !list) return KRT_OK;
    const int count = LSTNodeCount(*list);
    for (int i = 0; i < count; ++i) {
        TraceNode* item = nullptr;
        int status = LSTNodePop(list, &item);
        if (status != KRT_OK) return status;
        TraceNode* pieces = nullptr;
        status = RGNClipTrace(item, region, region->innerloops, found, &pieces);
        if (status != KRT_OK) {
            // The trace keeps its place at the head; pieces made of it so far go.
            TRACEListFree(&pieces);
            LSTNodePrepend(item, list);
            return status;
        }
        TRACEListFree(&item);
        LSTNodeConcat(pieces, list);
    }
    return KRT_OK;
}
