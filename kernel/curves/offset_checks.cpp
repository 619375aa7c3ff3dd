// Distance checks between the points of one trace and the segments of another.

#include "kernel/curves/offset_checks.h"

#include <cfloat>

#include "kernel/curves/segment.h"
#include "kernel/curves/trace_walk.h"
#include "kernel/foundation/status.h"

namespace {

// The smallest XY distance from a point of `measured` to a segment between consecutive points of `reference`;
// DBL_MAX when there is no point or no segment.
double smallestPointToSegment(Trace* reference, Trace* measured)
{
    double smallest = DBL_MAX;
    TRACEForEachPoint(measured, [&](TracePt* p) {
        RNode* head = reference->head;
        if (!head) return;
        for (RNode* node = head; node->next != head; node = node->next) {
            Point3 foot{};
            double t = 0.0, dist = 0.0;
            SEGClosestPoint2D(&p->pos, &TRACEPointOf(node)->pos, &TRACEPointOf(node->next)->pos, &foot, &t, &dist);
            if (dist < smallest) smallest = dist;
        }
    });
    return smallest;
}

} // namespace

int OFFSETMinDistanceCheck(double distance, double tolerance, Trace* reference, Trace* measured, int* accepted)
{
    if (!accepted) return KRT_ERR_ARG;
    *accepted = 0;
    if (!reference || !measured) return KRT_ERR_ARG;
    const double smallest = smallestPointToSegment(reference, measured);
    if (smallest != DBL_MAX && smallest >= distance - tolerance) *accepted = 1;
    return KRT_OK;
}
