// Contour list filters.

#include "kernel/shapes/contour_filters.h"

#include <cstdlib>

#include "kernel/curves/trace_closed.h"
#include "kernel/curves/trace_area.h"
#include "kernel/curves/trace_measure.h"
#include "kernel/foundation/status.h"

namespace {

// Pops every node once, keeps those `keep` accepts in order and frees the rest with their traces.
template <typename Keep>
int filterList(TraceNode** list, Keep keep)
{
    if (!list) return KRT_OK;
    TraceNode* kept = nullptr;
    TraceNode* node = nullptr;
    // Each node leaves the caller's list before it is judged, so it can be relinked into `kept` or
    // freed without disturbing the walk.
    while (*list && LSTNodePop(list, &node) == KRT_OK) {
        if (keep(node->trace)) {
            LSTNodeAppend(node, &kept);
        } else {
            // The trace goes first, because its only pointer here sits in the node freed next.
            LSTDestroy(&node->trace);
            std::free(node);
        }
    }
    *list = kept;
    return KRT_OK;
}

} // namespace

int OFFSETDropSmallTraces(double minLength, double minArea, TraceNode** list)
{
    return filterList(list, [minLength, minArea](Trace* trace) {
        // Closed traces answer to area alone: a long but thin loop is dropped however great its
        // length.
        if (TRCQIsClosed(trace)) {
            double area = 0.0;
            return TRACEGetArea(trace, &area) == KRT_OK && area > minArea;
        }
        double length = 0.0;
        return TRACEGetLength(trace, &length) == KRT_OK && length > minLength;
    });
}

int OFFSETDropTracesByArea(double minArea, const double* maxArea, TraceNode** list)
{
    return filterList(list, [minArea, maxArea](Trace* trace) {
        double area = 0.0;
        if (TRACEGetArea(trace, &area) != KRT_OK) return false;
        if (area <= minArea) return false;
        // The lower bound is exclusive and the upper inclusive: with limits 2 and 10, an area of 2
        // is dropped and 10 kept. A null maxArea means no upper limit.
        return !maxArea || area <= *maxArea;
    });
}

int OFFSETKeepClosedTraces(TraceNode** list)
{
    return filterList(list, [](Trace* trace) { return TRCQIsClosed(trace) != 0; });
}
