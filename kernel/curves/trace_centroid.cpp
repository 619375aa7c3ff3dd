// Area centroid of a closed trace by a triangle fan about its first point.

#include "kernel/curves/trace_centroid.h"

#include <cmath>

#include "kernel/contours/trace_closed.h"
#include "kernel/curves/trace_measure.h"
#include "kernel/foundation/ring.h"
#include "kernel/foundation/status.h"
#include "kernel/shapes/arc_sums.h"

namespace {

constexpr double kZero = 1e-14;

// Adds the fan triangle (a, p0, p1): twice its signed area and six times its first moments.
void addTriangle(const Point3& a, const Point3& p0, const Point3& p1, double* area, Point3* moments)
{
    const double w = (p0.x - a.x) * (p1.y - a.y) - (p1.x - a.x) * (p0.y - a.y);
    moments->x += w * (a.x + p0.x + p1.x);
    moments->y += w * (a.y + p0.y + p1.y);
    *area += w;
}

} // namespace

void TRACEGetCentroid(Trace* trace, Point3* centroid)
{
    *centroid = {0.0, 0.0, 0.0};
    if (!trace || !trace->head)
        return;
    Point3 tangent{0.0, 0.0, 0.0};
    if (LSTCount(trace) == 1) {
        TRACEGetPointTangent(0, trace, centroid, &tangent);
        return;
    }
    if (!TRCQIsClosed(trace)) {
        TRACEGetPointTangent(2, trace, centroid, &tangent);
        return;
    }
    const Point3 anchor = TRACEPointOf(trace->head)->pos;
    double area = 0.0;
    Point3 moments{0.0, 0.0, 0.0};
    RNode* cursor = nullptr;
    TraceEle ele{};
    while (TRACENextElement(trace, &cursor, &ele)) {
        const Point3& p0 = ele.pts[0]->pos;
        const Point3& last = TRACEPointOf(ele.endNode)->pos;
        if (ele.kind == TELE_LINE) {
            addTriangle(anchor, p0, last, &area, &moments);
        } else if (ele.kind == TELE_ARC || ele.kind == TELE_CIRCLE) {
            // An arc that yields no stroke counts as its chord, so the sums stay those of a closed outline.
            if (SHAPEArcCentroidSum(ele.kind, &p0, &ele.pts[1]->pos, &ele.pts[2]->pos, &anchor, &area, &moments) !=
                KRT_OK)
                addTriangle(anchor, p0, last, &area, &moments);
        }
    }
    if (std::fabs(area) > kZero) {
        moments.x /= 3.0 * area;
        moments.y /= 3.0 * area;
    }
    *centroid = {moments.x, moments.y, 0.0};
}
