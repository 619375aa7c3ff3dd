// Translation of traces and trace lists.

#include "kernel/curves/trace_translate.h"

#include "kernel/curves/trace_walk.h"
#include "kernel/foundation/point_math.h"
#include "kernel/foundation/run_state.h"

void XFMTranslateTrace(Trace* trace, const Point3* offset)
{
    if (!offset) return;
    // Copied before the walk, so an offset pointing into this trace's own points stays constant
    // while they move.
    const Point3 d = *offset;
    TRACEForEachPoint(trace, [d](TracePt* pt) {
        pt->pos = pm::add(pt->pos, d);
        pt->sidePt = pm::add(pt->sidePt, d);
        pt->auxPt = pm::add(pt->auxPt, d);
    });
}

void XFMTranslateTraceList(TraceNode* first, const Point3* offset)
{
    if (!first) return;
    TRACEForEachTrace(first, [offset](Trace* trace) { XFMTranslateTrace(trace, offset); });
    // Only the head node is stamped, and that happens even when a null offset moved nothing.
    first->stamp = KRTNextId();
}
