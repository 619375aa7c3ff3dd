// Closed tests and closing by a point or by a snap. Every test uses the fixed zero
// tolerance 1e-14.

#include "kernel/curves/trace_closed.h"

#include "kernel/foundation/point_math.h"
#include "kernel/curves/trace_measure.h"
#include "kernel/foundation/status.h"

namespace {

// The start and end points of the trace; false when either cannot be taken.
bool traceEnds(Trace* trace, Point3* start, Point3* end)
{
    Point3 tangent;
    return TRACEGetPointTangent(0, trace, start, &tangent) == KRT_OK &&
           TRACEGetPointTangent(1, trace, end, &tangent) == KRT_OK;
}

} // namespace

int TRCQIsClosed(Trace* trace)
{
    Point3 start, end;
    if (!trace || !traceEnds(trace, &start, &end)) return 0;
    return ptDistXY(start, end) <= 1e-14 ? 1 : 0;
}

int TRCQIsClosed3D(Trace* trace)
{
    Point3 start, end;
    if (!trace || !traceEnds(trace, &start, &end)) return 0;
    return ptDist(start, end) <= 1e-14 ? 1 : 0;
}

int TRCFIXCloseByPoint(Trace* trace)
{
    if (!trace) return KRT_ERR_ARG;
    Point3 start, end;
    if (!traceEnds(trace, &start, &end)) return KRT_OK;
    if (ptDistXY(start, end) <= 1e-14) return KRT_OK;
    return LSTAppend(trace, TRACEPointOf(trace->head));
}
