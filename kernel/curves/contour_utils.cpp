// Turning sense, closing points, side orientation and smoothing of traces.

#include "kernel/curves/contour_utils.h"

#include <cmath>

#include "display/dbgdraw.h"
#include "kernel/curves/trace_copy.h"
#include "kernel/curves/trace_measure.h"
#include "kernel/curves/trace_walk.h"
#include "kernel/foundation/point_math.h"
#include "kernel/foundation/status.h"
#include "kernel/curves/arc_sums.h"

namespace {

// Below this, twice the enclosed area counts as no turn.
constexpr double kNoTurn = 1e-12;
// Squared lengths and cross products at or below this carry no direction in the side test.
constexpr double kSideEps = 1e-6;

// The XY part of v scaled to unit length; false when its squared length is below kSideEps.
bool unitXY(Point3 v, Point3* unit)
{
    v.z = 0.0;
    // The limit applies to the squared length, so a vector shorter than 0.001 in XY is rejected
    // and unit stays unwritten.
    const double sq = pm::dot(v, v);
    if (std::fabs(sq) < kSideEps) return false;
    *unit = pm::scale(v, 1.0 / std::sqrt(sq));
    return true;
}

} // namespace

// Sums the cross products a x b of the elements, which gives twice the signed area when they close
// a loop: the counter-clockwise unit square from the origin adds 0 + 1 + 1 + 0 = 2, so sense 1. On
// an open chain the sum depends on where the origin lies.
int G3DTraceTurn(Trace* trace, int* sense)
{
    if (sense) *sense = 0;
    if (!trace || !sense) return KRT_ERR_ARG;
    double sum = 0.0;
    RNode* cursor = nullptr;
    TraceEle ele{};
    while (TRACENextElement(trace, &cursor, &ele)) {
        if (ele.kind == TELE_LINE) {
            const Point3& a = ele.pts[0]->pos;
            const Point3& b = ele.pts[1]->pos;
            sum += a.x * b.y - a.y * b.x;
        } else if (ele.kind == TELE_ARC || ele.kind == TELE_CIRCLE) {
            int status = SHAPEArcCrossSum(ele.kind, &ele.pts[0]->pos, &ele.pts[1]->pos, &ele.pts[2]->pos, &sum);
            if (status != KRT_OK) return status;
        }
    }
    if (std::fabs(sum) >= kNoTurn) *sense = sum > 0.0 ? 1 : -1;
    return KRT_OK;
}

// Compares the two end positions in XY only, so ends that differ just in z count as meeting. At
// most one point goes per call.
int G3DDropClosingPoint(Trace* trace)
{
    if (!trace) return KRT_ERR_ARG;
    Point3 start, end, tangent;
    int status = TRACEGetPointTangent(0, trace, &start, &tangent);
    if (status == KRT_OK) status = TRACEGetPointTangent(1, trace, &end, &tangent);
    if (status != KRT_OK) return status;
    // A lone point is its own start and end; it is not a closing point.
    if (LSTCount(trace) > 1 && std::hypot(end.x - start.x, end.y - start.y) <= 1e-14)
        return LSTRemove(trace->head->prev, trace);
    return KRT_OK;
}

// Walks the steps from each point to the next, without the step from last back to first, and takes
// the side point stored at the start of each step. Steps too short to give a direction are
// skipped.
int G3DTraceSideSense(Trace* trace, int* sense)
{
    if (!trace || !sense) return KRT_ERR_ARG;
    double sum = 0.0;
    if (trace->head) {
        for (RNode* node = trace->head->next; node != trace->head; node = node->next) {
            const TracePt* p = TRACEPointOf(node);
            const TracePt* q = TRACEPointOf(node->prev);
            DBGDRAWEdge(&q->sidePt, &p->sidePt);
            Point3 tangent, side;
            if (!unitXY(pm::sub(p->pos, q->pos), &tangent)) continue;
            if (!unitXY(pm::sub(q->sidePt, q->pos), &side)) continue;
            // Sine of the angle from side to travel: with travel (1, 0) and the side point to the
            // left at (0, 1), z is 0 * 0 - 1 * 1 = -1. Both vectors are unit length, so long steps
            // weigh no more than short ones.
            const double z = side.x * tangent.y - side.y * tangent.x;
            if (std::fabs(z) > kSideEps) sum += z;
        }
    }
    *sense = sum < 0.0 ? -1 : 0;
    return KRT_OK;
}

// The list must be a closed ring, since the walk ends on reaching first again. A failure part way
// leaves the traces before it already reversed.
int G3DOrientTracesBySide(int side, TraceNode* first)
{
    if (!first) return KRT_OK;
    TraceNode* node = first;
    do {
        int sense = 0;
        int status = G3DTraceSideSense(node->trace, &sense);
        if (status != KRT_OK) return status;
        if (sense == -1) LSTReverse(node->trace);
        node = node->next;
    } while (node != first);
    // The loop has turned left-sided traces to the right, so side 1 needs one more reversal of
    // every trace, including those whose sense came out 0.
    if (side == 1) TRACEForEachTrace(first, [](Trace* trace) { LSTReverse(trace); });
    return KRT_OK;
}

int G3DAverageTrace(Trace* trace, Trace** out)
{
    if (!trace) return KRT_OK;
    if (!out) return KRT_ERR_ARG;
    Trace* copy = nullptr;
    int status = TRCFIXCopyTrace(trace, &copy);
    if (status != KRT_OK) return status;
    if (LSTCount(trace) > 3) {
        RNode* in = trace->head->next;
        RNode* mid = copy->head->next;
        // Midpoints are read from the input, not the copy, so no average feeds into the next. With
        // x at 0, 2, 4, 6 the copy becomes 0, 1, 3, 5, and the append below restores the end 6.
        for (; in != trace->head; in = in->next, mid = mid->next)
            TRACEPointOf(mid)->pos = pm::scale(pm::add(TRACEPointOf(in)->pos, TRACEPointOf(in->prev)->pos), 0.5);
        status = LSTAppend(copy, TRACEPointOf(trace->head->prev));
        if (status != KRT_OK) {
            LSTDestroy(&copy);
            return status;
        }
    }
    *out = copy;
    return KRT_OK;
}

// Each pass adds one point and keeps both ends, so four points become six.
int G3DSmoothTrace(Trace** trace)
{
    if (!trace || !*trace) return KRT_ERR_ARG;
    if (LSTCount(*trace) <= 3) return KRT_OK;
    Trace* once = nullptr;
    Trace* twice = nullptr;
    int status = G3DAverageTrace(*trace, &once);
    if (status == KRT_OK) status = G3DAverageTrace(once, &twice);
    LSTDestroy(&once);
    if (status != KRT_OK) return status;
    // The caller's trace goes only once both passes have succeeded.
    LSTDestroy(trace);
    *trace = twice;
    return KRT_OK;
}
