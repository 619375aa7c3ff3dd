// Distance checks between the points of one trace and another.

#include "kernel/curves/offset_checks.h"

#include <cfloat>
#include <cmath>

#include "kernel/curves/arc_closest.h"
#include "kernel/curves/segment.h"
#include "kernel/curves/trace_walk.h"
#include "kernel/foundation/point_math.h"
#include "kernel/foundation/status.h"

namespace {

// Calls fn(distance) for every segment between consecutive points of the reference; stops early when fn is false.
template <typename Fn>
void forEachSegmentDistance(Trace* reference, const Point3& p, Fn fn)
{
    RNode* head = reference->head;
    if (!head) return;
    // The walk ends at the last point, so the ring's link from last back to first is not a
    // segment. Three points give two segments and one point gives none; a closed trace must repeat
    // its first point to have its closing side measured.
    for (RNode* node = head; node->next != head; node = node->next) {
        Point3 foot{};
        double t = 0.0, dist = 0.0;
        // Consecutive points are joined by straight chords whatever element they belong to, unlike
        // OFFSETMinDistanceToTrace, which measures real arcs.
        SEGClosestPoint2D(&p, &TRACEPointOf(node)->pos, &TRACEPointOf(node->next)->pos, &foot, &t, &dist);
        if (!fn(dist)) return;
    }
}

// The smallest XY distance from the point to a segment of the reference; DBL_MAX when it has no segment.
double nearestSegment(Trace* reference, const Point3& p)
{
    // DBL_MAX doubles as the mark for "nothing measured"; the checks below test for it before or
    // alongside the limit.
    double smallest = DBL_MAX;
    forEachSegmentDistance(reference, p, [&](double dist) {
        if (dist < smallest) smallest = dist;
        return true;
    });
    return smallest;
}

// The smallest XY distance from a point of `measured` that `use` admits to a segment of `reference`.
template <typename Use>
double smallestPointToSegment(Trace* reference, Trace* measured, Use use)
{
    double smallest = DBL_MAX;
    TRACEForEachPoint(measured, [&](TracePt* p) {
        if (!use(p)) return;
        const double dist = nearestSegment(reference, p->pos);
        if (dist < smallest) smallest = dist;
    });
    return smallest;
}

// The midpoint of the trace's start and end in space; false for fewer than two points.
bool endsMidpoint(Trace* trace, Point3* mid)
{
    // An empty ring and a ring whose one node links to itself both fail here. Past this test,
    // head->prev is the last point.
    if (!trace->head || trace->head->next == trace->head) return false;
    *mid = ptMid(TRACEPointOf(trace->head)->pos, TRACEPointOf(trace->head->prev)->pos);
    return true;
}

// The shared start of every check: arguments present, flag cleared.
bool checkArgs(Trace* reference, Trace* measured, int* accepted)
{
    // The flag is cleared before the other arguments are judged, so a caller who ignores an
    // argument error still reads "not accepted".
    if (accepted) *accepted = 0;
    return reference && measured && accepted;
}

} // namespace

int OFFSETMinDistanceToTrace(Trace* reference, Trace* measured, double* smallest, Point3* onReference,
                             Point3* measuredPoint)
{
    if (!reference || !measured || !smallest || !onReference || !measuredPoint) return KRT_ERR_ARG;
    *smallest = DBL_MAX;
    // The status is kept outside the lambda: the value returned inside ends the walk, and this
    // variable carries the failure to the caller.
    int status = KRT_OK;
    LSTForEachNodeWhileOk(measured->head, [&](RNode* node) -> int {
        const Point3& p = TRACEPointOf(node)->pos;
        // A null cursor starts the reference from its beginning again for each measured point.
        RNode* cursor = nullptr;
        TraceEle ele{};
        while (TRACENextElement(reference, &cursor, &ele)) {
            Point3 foot{};
            double t = 0.0, dist = 0.0;
            if (ele.kind == TELE_LINE) {
                status = SEGClosestPoint2D(&p, &ele.pts[0]->pos, &ele.pts[1]->pos, &foot, &t, &dist);
            } else if (ele.kind == TELE_ARC || ele.kind == TELE_CIRCLE) {
                // An arc and a circle are both given by three points; the first argument is what
                // tells them apart. Elements of other kinds are skipped and add no distance.
                status = ARCClosestPoint3D(ele.kind == TELE_ARC ? 1 : 0, &p, &ele.pts[0]->pos, &ele.pts[1]->pos,
                                           &ele.pts[2]->pos, &foot, &t, &dist);
            } else {
                continue;
            }
            if (status != KRT_OK) return status;
            // The strict comparison keeps the first pair found when several are equally near. If
            // nothing is measured, smallest stays DBL_MAX and the two points are not written.
            if (dist < *smallest) {
                *smallest = dist;
                *onReference = foot;
                *measuredPoint = p;
            }
        }
        return KRT_OK;
    });
    return status;
}

int OFFSETLoopAtDistance(double distance, double tolerance, Trace* reference, Trace* loop, int* accepted)
{
    if (!checkArgs(reference, loop, accepted)) return KRT_ERR_ARG;
    double smallest = 0.0;
    Point3 onReference{}, nearest{};
    // The nearest approach must match the distance from both sides. For distance 5 and tolerance
    // 0.01, 5.005 is accepted, while 4.98 and 5.02 are not.
    const int status = OFFSETMinDistanceToTrace(reference, loop, &smallest, &onReference, &nearest);
    if (status != KRT_OK) return status;
    // Nearer cuts into the offset band; farther does not belong to the reference.
    if (smallest != DBL_MAX && std::fabs(smallest - distance) <= tolerance) *accepted = 1;
    return KRT_OK;
}

int OFFSETLoopClearOfTrace(double distance, double tolerance, Trace* reference, Trace* loop, int* accepted)
{
    if (!checkArgs(reference, loop, accepted)) return KRT_ERR_ARG;
    double smallest = 0.0;
    Point3 onReference{}, nearest{};
    const int status = OFFSETMinDistanceToTrace(reference, loop, &smallest, &onReference, &nearest);
    if (status != KRT_OK) return status;
    // This test is one-sided: a loop farther away than the distance passes too. Traces that yield
    // no measurement are not accepted.
    if (smallest != DBL_MAX && smallest >= distance - tolerance) *accepted = 1;
    return KRT_OK;
}

int OFFSETPointsClearOfTrace(double distance, Trace* reference, Trace* measured, int* accepted)
{
    if (!checkArgs(reference, measured, accepted)) return KRT_ERR_ARG;
    // Starts as true and is only ever cleared, so traces without points or segments are accepted
    // here, unlike in the loop checks above.
    bool clear = true;
    LSTFindNode(measured->head, [&](RNode* node) {
        const TracePt* p = TRACEPointOf(node);
        // Points flagged OFFSET_PT_NEAR may come up to half as close: for distance 4 they need 2,
        // the others 4.
        const double limit = (p->flags & OFFSET_PT_NEAR) ? 0.5 * distance : distance;
        forEachSegmentDistance(reference, p->pos, [&](double dist) {
            // Comparing squares makes the sign of the distance irrelevant, so -4 asks for the same
            // clearance as 4. A point exactly at the limit is still clear, and no tolerance is
            // applied.
            if (dist * dist < limit * limit) clear = false;
            return clear;
        });
        // Returning true ends the search over the points, just as a false return ended the one
        // over the segments: one point too near settles the answer.
        return !clear;
    });
    *accepted = clear ? 1 : 0;
    return KRT_OK;
}

int OFFSETMaxDistanceCheck(double distance, double tolerance, Trace* reference, Trace* measured, int* accepted)
{
    if (!checkArgs(reference, measured, accepted)) return KRT_ERR_ARG;
    // The maximum runs over all pairs of point and segment, not over each point's nearest segment.
    // For the reference (0,0), (10,0), (10,10) and the point (0,1), the distances are 1 and 10,
    // and 10 counts.
    double largest = -DBL_MAX;
    TRACEForEachPoint(measured, [&](TracePt* p) {
        forEachSegmentDistance(reference, p->pos, [&](double dist) {
            if (dist > largest) largest = dist;
            return true;
        });
    });
    if (largest != -DBL_MAX && largest >= distance + tolerance) *accepted = 1;
    return KRT_OK;
}

int OFFSETMinDistanceCheck(double distance, double tolerance, Trace* reference, Trace* measured, int* accepted)
{
    if (!checkArgs(reference, measured, accepted)) return KRT_ERR_ARG;
    const double smallest = smallestPointToSegment(reference, measured, [](TracePt*) { return true; });
    // Without a measurement the flag stays 0, whereas the two checks below accept in that case.
    if (smallest != DBL_MAX && smallest >= distance - tolerance) *accepted = 1;
    return KRT_OK;
}

int OFFSETMinDistanceCheckFlagged(double distance, double tolerance, Trace* reference, Trace* measured, int* accepted)
{
    if (!checkArgs(reference, measured, accepted)) return KRT_ERR_ARG;
    Point3 mid{};
    // Fewer than two points is not an error: the call succeeds with the flag still 0.
    if (!endsMidpoint(measured, &mid)) return KRT_OK;
    // In a two-point trace the midpoint alone is measured and the flags of its ends are not
    // consulted. Longer traces are judged by their unflagged points.
    const bool twoPoints = measured->head->next->next == measured->head;
    const double smallest = twoPoints ? nearestSegment(reference, mid)
                                      : smallestPointToSegment(reference, measured,
                                                               [](TracePt* p) { return !(p->flags & OFFSET_PT_NEAR); });
    // When all points of a longer trace are flagged, or the reference has no segment, smallest
    // stays DBL_MAX and the trace is accepted.
    if (smallest == DBL_MAX || smallest >= distance - tolerance) *accepted = 1;
    return KRT_OK;
}

int OFFSETMidpointDistanceCheck(double distance, double tolerance, Trace* reference, Trace* measured, int* accepted)
{
    if (!checkArgs(reference, measured, accepted)) return KRT_ERR_ARG;
    Point3 mid{};
    if (!endsMidpoint(measured, &mid)) return KRT_OK;
    // The midpoint lies between the first and last points and need not be on the trace: for (0,0),
    // (5,5), (10,0) it is (5,0).
    const double smallest = nearestSegment(reference, mid);
    if (smallest == DBL_MAX || smallest >= distance - tolerance) *accepted = 1;
    return KRT_OK;
}
