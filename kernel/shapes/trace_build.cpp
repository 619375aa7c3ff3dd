// New traces and one-node trace lists from plain points.

#include "kernel/shapes/trace_build.h"

#include <cstdlib>

#include "kernel/foundation/status.h"

// Turns an array of positions into a trace and wraps a trace in a one-node ring that keeps the
// pointer it is given, without copying. The list form builds first and wraps second, so a failed
// wrap leaves it a trace to destroy. Outputs are written after the last step that can fail.
int SHAPEBuildTrace(const ShapePoint* points, int count, Trace** out)
{
    if (!points || !out || count < 1) return KRT_ERR_ARG;
    Trace* trace = nullptr;
    int status = LSTCreate(sizeof(TracePt), &trace);
    if (status != KRT_OK) return status;
    for (int i = 0; i < count; ++i) {
        TracePt pt{};
        pt.pos = points[i].pos;
        if (points[i].arcMid) pt.flags = TRACEPT_ARC_MID;
        if ((status = LSTAppend(trace, &pt)) != KRT_OK) {
            LSTDestroy(&trace);
            return status;
        }
    }
    *out = trace;
    return KRT_OK;
}

int SHAPEMakeTraceNode(Trace* trace, TraceNode** node)
{
    if (!trace) return KRT_ERR_EMPTY;
    if (!node) return KRT_ERR_ARG;
    TraceNode* made = static_cast<TraceNode*>(std::calloc(1, sizeof(TraceNode)));
    if (!made) return KRT_ERR_NOMEM;
    // Linked to itself, the node is a complete ring of one, which is what ring walks and appends
    // expect.
    made->next = made;
    made->prev = made;
    made->trace = trace;
    *node = made;
    return KRT_OK;
}

int SHAPEBuildTraceList(const ShapePoint* points, int count, TraceNode** node)
{
    if (!node) return KRT_ERR_ARG;
    Trace* trace = nullptr;
    int status = SHAPEBuildTrace(points, count, &trace);
    if (status != KRT_OK) return status;
    if ((status = SHAPEMakeTraceNode(trace, node)) != KRT_OK) LSTDestroy(&trace);
    return status;
}
