// Closing traces whose ends nearly meet. Every gap is compared with the fixed
// zero tolerance 1e-14 below and the caller's tolerance above.

#include "kernel/curves/trace_close.h"

#include "kernel/curves/trace_closed.h"
#include "kernel/foundation/point_math.h"
#include "kernel/curves/trace_measure.h"
#include "kernel/curves/trace_walk.h"
#include "kernel/foundation/status.h"

namespace {

constexpr double ZERO_TOL = 1e-14;

// The start and end points of a trace with points; false for none.
bool traceEnds(Trace* trace, Point3* start, Point3* end)
{
    Point3 tangent;
    if (!trace || !trace->head) return false;
    return TRACEGetPointTangent(0, trace, start, &tangent) == KRT_OK &&
           TRACEGetPointTangent(1, trace, end, &tangent) == KRT_OK;
}

TracePt* firstPoint(Trace* trace) { return TRACEPointOf(trace->head); }
TracePt* lastPoint(Trace* trace) { return TRACEPointOf(trace->head->prev); }

// Whether a trace with a 3-D gap of at most tol may be closed: not straight and longer than twice tol.
// *status receives the straightness test's status; a failing test answers no.
bool closable(double tol, Trace* trace, int* status)
{
    int straight = 0;
    *status = TRACEIsStraight(ZERO_TOL, trace, &straight);
    if (*status != KRT_OK || straight) return false;
    double length = 0.0;
    TRACEGetLength(trace, &length);
    return length > 2.0 * tol;
}

} // namespace

int TRCQAllClosed(TraceNode* ring)
{
    if (!ring) return KRT_ERR_EMPTY;
    TraceNode* node = ring;
    do {
        if (!TRCQIsClosed(node->trace)) return KRT_ERR_FAIL; // an open trace
        node = node->next;
    } while (node != ring);
    return KRT_OK;
}

void TRCFIXCloseBySnap(double tol, Trace* trace)
{
    Point3 start, end;
    if (!traceEnds(trace, &start, &end)) return;
    const double gap = ptDistXY(start, end);
    if (gap > ZERO_TOL && gap <= tol) lastPoint(trace)->pos = firstPoint(trace)->pos;
}

void TRCFIXCloseBySnapList(double tol, TraceNode* ring)
{
    TRACEForEachTrace(ring, [tol](Trace* trace) { TRCFIXCloseBySnap(tol, trace); });
}

void TRCFIXCloseNearlyClosed(double tol, Trace* trace)
{
    Point3 start, end;
    if (!traceEnds(trace, &start, &end)) return;
    const double gap = ptDist(start, end);
    if (gap <= ZERO_TOL || gap > tol) return;
    int status = KRT_OK;
    if (closable(tol, trace, &status)) *lastPoint(trace) = *firstPoint(trace);
}

void TRCFIXCloseNearlyClosedList(double tol, TraceNode* ring)
{
    TRACEForEachTrace(ring, [tol](Trace* trace) { TRCFIXCloseNearlyClosed(tol, trace); });
}

int TRCFIXSeparateClosable(double tol, TraceNode** in, TraceNode** out)
{
    if (!in || !*in) return KRT_OK;
    if (!out) return KRT_ERR_ARG;
    int status = KRT_OK;
    const int count = LSTNodeCount(*in);
    for (int i = 0; i < count; ++i) {
        TraceNode* node = nullptr;
        const int popped = LSTNodePop(in, &node);
        if (popped != KRT_OK) return popped;
        Point3 start, end;
        bool moves = false;
        if (traceEnds(node->trace, &start, &end)) {
            const double gap = ptDist(start, end);
            if (gap <= tol) moves = closable(tol, node->trace, &status);
            if (moves && gap > ZERO_TOL) *lastPoint(node->trace) = *firstPoint(node->trace);
        }
        LSTNodeAppend(node, moves ? out : in);
    }
    return status;
}
