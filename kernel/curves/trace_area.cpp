// Enclosed area of a closed trace.

#include "kernel/curves/trace_area.h"

#include <cmath>

#include "kernel/curves/trace_closed.h"
#include "kernel/foundation/status.h"
#include "kernel/curves/arc_sums.h"

int TRACEGetArea(Trace* trace, double* area)
{
    if (!area) return KRT_ERR_ARG;
    *area = 0.0;
    if (!trace || !TRCQIsClosed(trace)) return KRT_ERR_ARG;
    double sum = 0.0;
    RNode* cursor = nullptr;
    TraceEle ele{};
    while (TRACENextElement(trace, &cursor, &ele)) {
        if (ele.kind == TELE_LINE) {
            const Point3& a = ele.pts[0]->pos;
            const Point3& b = ele.pts[1]->pos;
            sum += (b.y - a.y) * (b.x + a.x) * 0.5;
        } else if (ele.kind == TELE_ARC || ele.kind == TELE_CIRCLE) {
            // A stroke that yields nothing adds nothing; the rest of the outline still counts.
            SHAPEArcAreaSum(ele.kind, &ele.pts[0]->pos, &ele.pts[1]->pos, &ele.pts[2]->pos, &sum);
        }
    }
    *area = std::fabs(sum);
    return KRT_OK;
}
