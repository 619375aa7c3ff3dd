// Closest points of traces.

#include "kernel/curves/trace_closest.h"

#include "kernel/curves/arc_closest.h"
#include "kernel/curves/segment.h"
#include "kernel/foundation/status.h"

namespace {

// Distance a trace without elements reports.
constexpr double kFar = 1e10;

using ArcClosestFn = int (*)(int, const Point3*, const Point3*, const Point3*, const Point3*, Point3*, double*,
                             double*);
using SegClosestFn = int (*)(const Point3*, const Point3*, const Point3*, Point3*, double*, double*);

// Shared walk behind the 2D and 3D entry points, which differ only in the arc and segment routines
// they pass in. Only *distance is written up front, so when no element comes nearer than 1e10 the
// other outputs keep whatever the caller put there. For an arc or circle the second slot is its
// second defining point, and *nextNode is the node right after the start node, not the element's
// end.
int closestPoint(ArcClosestFn arcFn, SegClosestFn segFn, const Point3* point, Trace* trace, Point3* closest,
                 double* distance, double* parameter, TracePt** firstSlot, TracePt** secondSlot, RNode** startNode,
                 RNode** nextNode)
{
    *distance = kFar;
    RNode* cursor = nullptr;
    TraceEle ele{};
    // The null cursor starts the walk at the first element, and a null trace skips it, leaving
    // *distance at 1e10.
    while (trace && TRACENextElement(trace, &cursor, &ele)) {
        Point3 candidate{0.0, 0.0, 0.0};
        double t = 0.0, d = kFar;
        if (ele.kind == TELE_ARC || ele.kind == TELE_CIRCLE)
            arcFn(ele.kind == TELE_ARC ? 1 : 0, point, &ele.pts[0]->pos, &ele.pts[1]->pos, &ele.pts[2]->pos, &candidate,
                  &t, &d);
        else if (ele.kind == TELE_LINE)
            segFn(point, &ele.pts[0]->pos, &ele.pts[1]->pos, &candidate, &t, &d);
        else
            continue;
        // The strict test keeps the earlier element on a tie, such as a corner shared by two
        // lines. A d left at 1e10 or turned NaN fails it too.
        if (!(d < *distance)) continue;
        *closest = candidate;
        *distance = d;
        *parameter = t;
        *firstSlot = ele.pts[0];
        *secondSlot = ele.pts[1];
        *startNode = ele.startNode;
        *nextNode = ele.startNode->next;
    }
    // An empty result is not an error here, so callers have to recognise it by the distance of
    // 1e10.
    return KRT_OK;
}

} // namespace

int TRACEClosestPoint2D(const Point3* point, Trace* trace, Point3* closest, double* distance, double* parameter,
                        TracePt** firstSlot, TracePt** secondSlot, RNode** startNode, RNode** nextNode)
{
    return closestPoint(ARCClosestPoint2D, SEGClosestPoint2D, point, trace, closest, distance, parameter, firstSlot,
                        secondSlot, startNode, nextNode);
}

int TRACEClosestPoint3D(const Point3* point, Trace* trace, Point3* closest, double* distance, double* parameter,
                        TracePt** firstSlot, TracePt** secondSlot, RNode** startNode, RNode** nextNode)
{
    return closestPoint(ARCClosestPoint3D, SEGClosestPoint3D, point, trace, closest, distance, parameter, firstSlot,
                        secondSlot, startNode, nextNode);
}
