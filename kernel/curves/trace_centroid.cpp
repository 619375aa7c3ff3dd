// Centroid of a trace.

#include "kernel/curves/trace_centroid.h"

#include <cmath>

#include "kernel/curves/trace_closed.h"
#include "kernel/curves/trace_measure.h"
#include "kernel/foundation/status.h"
#include "kernel/curves/arc_sums.h"

namespace {

// Compared with twice the signed area, not the area itself.
constexpr double kZero = 1e-14;

bool hasOnePoint(const Trace* trace) { return trace->head && trace->head->next == trace->head; }

// Twice the signed area (area) and six times the moments (moments) of the triangle fans about the first point.
int closedTraceSums(Trace* trace, double* area, Point3* moments)
{
    // The trace must have a head here. Measuring from a point of the outline keeps the cross
    // products small when the trace lies far from the origin.
    const Point3 anchor = TRACEPointOf(trace->head)->pos;
    RNode* cursor = nullptr;
    TraceEle ele{};
    while (TRACENextElement(trace, &cursor, &ele)) {
        if (ele.kind == TELE_LINE) {
            const Point3& p0 = ele.pts[0]->pos;
            const Point3& p1 = ele.pts[1]->pos;
            // Twice the signed area of the triangle anchor, p0, p1. Its centroid is a third of the
            // corner sum, so w times that sum is six times its moment.
            const double w = (p0.x - anchor.x) * (p1.y - anchor.y) - (p1.x - anchor.x) * (p0.y - anchor.y);
            moments->x += w * (anchor.x + p0.x + p1.x);
            moments->y += w * (anchor.y + p0.y + p1.y);
            *area += w;
        } else if (ele.kind == TELE_ARC || ele.kind == TELE_CIRCLE) {
            const int status = SHAPEArcCentroidSum(ele.kind, &ele.pts[0]->pos, &ele.pts[1]->pos, &ele.pts[2]->pos,
                                                   &anchor, area, moments);
            // One missing arc would shift the result, so the partial sums are given up.
            if (status != KRT_OK) return status;
        }
    }
    return KRT_OK;
}

} // namespace

int TRACEGetCentroid(Trace* trace, Point3* centroid)
{
    *centroid = {0.0, 0.0, 0.0};
    if (!trace) return KRT_ERR_ARG;
    Point3 point{}, tangent{};
    // The null check must come first, as hasOnePoint reads the head.
    if (hasOnePoint(trace) || !TRCQIsClosed(trace)) {
        const int status = TRACEGetPointTangent(hasOnePoint(trace) ? 0 : 2, trace, &point, &tangent);
        if (status == KRT_OK) *centroid = point;
        return status;
    }
    // For the unit square from (0,0), area ends at 2 and moments at (3,3), so 3 / (3 * 2) gives
    // 0.5 on both axes. A reversed path flips both signs, which cancel in the division.
    double area = 0.0;
    Point3 moments{0.0, 0.0, 0.0};
    const int status = closedTraceSums(trace, &area, &moments);
    if (status != KRT_OK) return status;
    // Without area there is nothing to divide by: the sums are no centroid.
    if (!(std::fabs(area) > kZero)) return KRT_ERR_DEGENERATE;
    *centroid = {moments.x / (3.0 * area), moments.y / (3.0 * area), 0.0};
    return KRT_OK;
}
