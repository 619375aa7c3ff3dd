// Trace sets and rails.

#include "kernel/contours/trace_rails.h"

#include <cmath>
#include <vector>

#include "kernel/curves/trace_copy.h"
#include "kernel/curves/intersections.h"
#include "kernel/contours/trace_split.h"
#include "kernel/curves/arc_eval.h"
#include "kernel/curves/segment.h"
#include "kernel/curves/trace_closest.h"
#include "kernel/curves/trace_convert.h"
#include "kernel/curves/trace_list.h"
#include "kernel/curves/trace_measure.h"
#include "kernel/foundation/csys.h"
#include "kernel/foundation/point_math.h"
#include "kernel/foundation/ring.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/tolerance.h"
#include "kernel/foundation/vector.h"
#include "kernel/shapes/trace_plane.h"
#include "kernel/shapes/arc_traces.h"
#include "kernel/shapes/trace_build.h"
#include "kernel/shapes/trace_shapes.h"

namespace {

constexpr double kZero = 1e-14;
// A piece end this close to a section end in XY touches it.
constexpr double kTouch = 1e-6;

// Wraps a new trace in a one-node list; the trace is destroyed when no node can be made.
int wrapInNode(Trace* trace, TraceNode** node)
{
    const int status = SHAPEMakeTraceNode(trace, node);
    if (status != KRT_OK) LSTDestroy(&trace);
    return status;
}

// The one-node list of one element, running in the trace's direction.
int elementNode(const TraceEle& ele, TraceNode** node)
{
    if (ele.kind == TELE_ARC || ele.kind == TELE_CIRCLE) {
        // A circle becomes the arc through its first three points.
        Trace* arc = nullptr;
        const int status = SHAPEMakeArcTrace(&ele.pts[0]->pos, &ele.pts[1]->pos, &ele.pts[2]->pos, &arc);
        return status != KRT_OK ? status : wrapInNode(arc, node);
    }
    int made = 0;
    return SHAPEMakeLineTraceList(&ele.pts[0]->pos, &TRACEPointOf(ele.endNode)->pos, node, &made);
}

// New nodes for every element, collected in their own list.
int explodeElements(Trace* trace, TraceNode** made)
{
    RNode* cursor = nullptr;
    TraceEle ele{};
    while (TRACENextElement(trace, &cursor, &ele)) {
        if (ele.kind == TELE_POINT) continue;
        TraceNode* node = nullptr;
        const int status = elementNode(ele, &node);
        if (status != KRT_OK) return status;
        LSTNodeAppend(node, made);
    }
    return KRT_OK;
}

// A node holding a copy of the trace.
int copyNode(Trace* trace, TraceNode** node)
{
    Trace* copy = nullptr;
    const int status = TRCFIXCopyTrace(trace, &copy);
    return status != KRT_OK ? status : wrapInNode(copy, node);
}

bool hasSecondElement(Trace* trace)
{
    RNode* cursor = nullptr;
    TraceEle ele{};
    return TRACENextElement(trace, &cursor, &ele) && TRACENextElement(trace, &cursor, &ele);
}

// The closest location of q on the rail and the rail's direction there.
Point3 railDirectionAt(Trace* rail, const Point3& q)
{
    Point3 closest{0, 0, 0}, point{0, 0, 0}, tangent{0, 0, 0}, normal{0, 0, 0};
    double dist = 0.0, t = 0.0;
    TracePt *s1 = nullptr, *s2 = nullptr;
    RNode *start = nullptr, *next = nullptr;
    TRACEClosestPoint3D(&q, rail, &closest, &dist, &t, &s1, &s2, &start, &next);
    TRACEFrameAtDistance(t, s1, s2, start, next, rail, &point, &tangent, &normal);
    return tangent;
}

// Moves the start (rail running along the section direction) or the end of the copy's first element onto q.
void snapFirstElement(Trace* rail, Trace* copy, const Point3& q, const Point3& sectionDir)
{
    RNode* cursor = nullptr;
    TraceEle ele{};
    if (!TRACENextElement(copy, &cursor, &ele)) return;
    const Point3 d = railDirectionAt(rail, q);
    RNode* moved = pm::dot(d, sectionDir) > 0.0 ? ele.startNode : ele.endNode;
    TRACEPointOf(moved)->pos = q;
}

double distanceTo(Trace* rail, const Point3& q)
{
    Point3 closest{0, 0, 0};
    double dist = 0.0, t = 0.0;
    TracePt *s1 = nullptr, *s2 = nullptr;
    RNode *start = nullptr, *next = nullptr;
    TRACEClosestPoint3D(&q, rail, &closest, &dist, &t, &s1, &s2, &start, &next);
    return dist;
}

// Planarity tolerance of the trace plane query.
constexpr double kPlanarTol = 1e-6;

// Whether the trace lies in a plane across the direction; straight and one-point traces count as horizontal.
int liesAcross(Trace* trace, const Point3& direction, bool* across)
{
    int planar = 0;
    Point3 normal{0, 0, 0};
    int status = TRACEGetPlaneNormal(kPlanarTol, trace, &planar, &normal);
    if (status == KRT_ERR_COLLINEAR || status == KRT_ERR_DEGENERATE) {
        planar = 1;
        normal = {0, 0, 1};
        status = KRT_OK;
    }
    *across = status == KRT_OK && planar && TOLEqualWithin(std::fabs(pm::dot(normal, direction)), 1.0, kPlanarTol);
    return status;
}

// Index of the element that begins at `start`.
int elementIndexAt(Trace* trace, RNode* start)
{
    RNode* cursor = nullptr;
    TraceEle ele{};
    while (TRACENextElement(trace, &cursor, &ele))
        if (ele.startNode == start) return ele.index;
    return 0;
}

// The crossing of a one-point copy: the point itself when it lies on the trace in XY.
int pointOnTrace(Trace* trace, Trace* copy, ElemArray* found)
{
    RNode* node = copy->head;
    const Point3 p = TRACEPointOf(node)->pos;
    Point3 closest{0, 0, 0};
    double dist = 0.0, t = 0.0;
    TracePt *s1 = nullptr, *s2 = nullptr;
    RNode *start = nullptr, *next = nullptr;
    TRACEClosestPoint2D(&p, trace, &closest, &dist, &t, &s1, &s2, &start, &next);
    if (dist > kZero || !start) return KRT_OK;
    return TRCQAddIntersection(&closest, trace, start, t, elementIndexAt(trace, start), &p, copy, node, 0.0, 0, found);
}

// Records of the working array name the copy; they are handed out naming the list's own trace at the same node.
void renameCopy(ElemArray* found, Trace* copy, Trace* original)
{
    Intersection* recs = static_cast<Intersection*>(found->data);
    for (int i = 0; i < found->count; ++i) {
        TraceLoc& loc = recs[i].second;
        if (loc.trace != copy) continue;
        const int at = LSTIndexOf(loc.startNode, copy);
        loc.trace = original;
        loc.startNode = nullptr;
        RNode* node = original->head;
        for (int k = 0; node && k <= at; ++k, node = node->next)
            if (k == at) loc.startNode = node;
    }
}

// The crossings of `trace` with one list trace taken into the frame, appended to result.
int crossingsWithListTrace(Trace* trace, Trace* listTrace, const Csys* frame, ElemArray* work, ElemArray* result)
{
    Trace* copy = nullptr;
    int status = TRCFIXCopyTrace(listTrace, &copy);
    if (status != KRT_OK) return status;
    TRACETransformCsys(0, frame, copy);
    ARRClear(work);
    if (LSTCount(copy) == 1) {
        status = pointOnTrace(trace, copy, work);
    } else {
        int cross = 0;
        TRCQTracesCross(kZero, trace, copy, &cross);
        if (cross) status = TRCQIntersectTraces(trace, copy, work);
    }
    renameCopy(work, copy, listTrace);
    const Intersection* recs = static_cast<const Intersection*>(work->data);
    for (int i = 0; i < work->count && status == KRT_OK; ++i) status = ARRAppend(&recs[i], result);
    LSTDestroy(&copy);
    return status;
}

// Keeps a record only when its first point lies at least 1e-7 from the first point of every earlier record.
void dropDuplicates(ElemArray* result)
{
    Intersection* recs = static_cast<Intersection*>(result->data);
    const int n = result->count;
    std::vector<Intersection> kept;
    for (int i = 0; i < n; ++i) {
        bool duplicate = false;
        for (int j = 0; j < i && !duplicate; ++j) {
            const Point3 d = pm::sub(recs[i].first.point, recs[j].first.point);
            duplicate = pm::dot(d, d) < kZero;
        }
        if (!duplicate) kept.push_back(recs[i]);
    }
    for (size_t i = 0; i < kept.size(); ++i) recs[i] = kept[i];
    ARRTruncate(result, static_cast<int>(kept.size()));
}

// Copies of the rails and the section taken into the working frame, released together.
struct FrameCopies {
    Trace* rail1 = nullptr;
    Trace* rail2 = nullptr;
    Trace* section = nullptr;
    ~FrameCopies()
    {
        LSTDestroy(&rail1);
        LSTDestroy(&rail2);
        LSTDestroy(&section);
    }
};

int copyIntoFrame(Trace* trace, const Csys& frame, Trace** copy)
{
    const int status = TRCFIXCopyTrace(trace, copy);
    if (status == KRT_OK) TRACETransformCsys(0, &frame, *copy);
    return status;
}

// The working frame of the trim: axes about the direction, at the section's start unless the direction is vertical.
int trimFrame(const Point3& direction, const Point3& start, Csys* frame)
{
    frame->origin = {0, 0, 0};
    if (std::fabs(std::fabs(direction.z) - 1.0) > kZero) frame->origin = start;
    return FRAMEFromZ(&direction, &frame->axes);
}

double distanceXY(Trace* rail, const Point3& p, TraceLoc* at)
{
    Point3 closest{0, 0, 0};
    double dist = 0.0, t = 0.0;
    TracePt *s1 = nullptr, *s2 = nullptr;
    RNode *start = nullptr, *next = nullptr;
    TRACEClosestPoint2D(&p, rail, &closest, &dist, &t, &s1, &s2, &start, &next);
    if (at) *at = TraceLoc{rail, start, closest, t, start ? elementIndexAt(rail, start) : 0};
    return dist;
}

// The pieces of the rail cut where it comes closest to p.
int cutRailAt(Trace* rail, const Point3& p, TraceNode** pieces)
{
    ElemArray* cuts = nullptr;
    int status = ARRCreate(sizeof(Intersection), 10, 10, &cuts);
    if (status != KRT_OK) return status;
    Intersection cut{};
    cut.kind = 1;
    distanceXY(rail, p, &cut.first);
    status = cut.first.startNode ? ARRAppend(&cut, cuts) : KRT_OK;
    if (status == KRT_OK) status = TRCFIXSplitAtSelfIntersections(cuts, rail, pieces);
    ARRFree(cuts);
    return status;
}

// Takes out of the pieces the first one that touches p and leaves it in the section's direction: at its start
// (tested against its reversed start direction times `startSign`) or at its end (its end direction times `endSign`).
TraceNode* pieceLeaving(TraceNode** pieces, const Point3& p, const Point3& sectionDir, double startSign, double endSign)
{
    TraceNode* node = *pieces;
    if (!node) return nullptr;
    do {
        Point3 s{0, 0, 0}, ts{0, 0, 0}, e{0, 0, 0}, te{0, 0, 0};
        TRACEGetPointTangent(0, node->trace, &s, &ts);
        TRACEGetPointTangent(1, node->trace, &e, &te);
        Point3 test{0, 0, 0};
        bool touches = true;
        if (std::hypot(s.x - p.x, s.y - p.y) <= kTouch)
            test = pm::scale(ts, startSign);
        else if (std::hypot(e.x - p.x, e.y - p.y) <= kTouch)
            test = pm::scale(te, endSign);
        else
            touches = false;
        if (touches && pm::dot(sectionDir, test) > 0.0) {
            LSTNodeUnlink(node, pieces);
            node->next = node->prev = node;
            return node;
        }
        node = node->next;
    } while (node != *pieces);
    return nullptr;
}

int trimmedPiece(Trace* rail, const Point3& p, const Point3& sectionDir, double startSign, double endSign,
                 const Csys& frame, TraceNode** out)
{
    TraceNode* pieces = nullptr;
    const int status = cutRailAt(rail, p, &pieces);
    if (status == KRT_OK && (*out = pieceLeaving(&pieces, p, sectionDir, startSign, endSign)))
        TRACETransformCsys(1, &frame, (*out)->trace);
    TRACEListFree(&pieces);
    return status;
}

bool planarOrStraight(int kind) { return kind == TRACE_PLANE_PLANAR || kind == TRACE_PLANE_STRAIGHT; }

} // namespace

int G3DExplodeTrace(Trace* trace, TraceNode** list)
{
    if (!trace) return KRT_ERR_ARG;
    TraceNode* made = nullptr;
    int status = KRT_OK;
    if (!hasSecondElement(trace)) {
        TraceNode* node = nullptr;
        if ((status = copyNode(trace, &node)) == KRT_OK) made = node;
    } else {
        status = explodeElements(trace, &made);
    }
    if (status != KRT_OK) {
        // Only what this call made is released; the caller's nodes stay as they were.
        TRACEListFree(&made);
        return status;
    }
    LSTNodeConcat(made, list);
    return KRT_OK;
}

int G3DIntersectTraceWithList(Trace* skip, Trace* trace, const Point3* direction, const Csys* frame, TraceNode** list,
                              ElemArray* result)
{
    if (!trace || !list || !result) return KRT_ERR_ARG;
    if (!*list) return KRT_OK;
    ARRClear(result);
    ElemArray* work = nullptr;
    int status = ARRCreate(sizeof(Intersection), 10, 10, &work);
    if (status != KRT_OK) return status;
    TraceNode* node = *list;
    do {
        Trace* listTrace = node->trace;
        bool across = false;
        if (listTrace != skip && (status = liesAcross(listTrace, *direction, &across)) == KRT_OK && across)
            status = crossingsWithListTrace(trace, listTrace, frame, work, result);
        node = node->next;
    } while (status == KRT_OK && node != *list);
    if (status == KRT_OK) dropDuplicates(result);
    ARRFree(work);
    return status;
}

int G3DArcExtendedParam(const Arc* arc, double startAngle, double endAngle, int clockwise, const Point3* p,
                        double* param)
{
    double onArc = 0.0;
    const int status = ARCParamAtPoint(arc, startAngle, endAngle, 0, p, &onArc);
    if (status != KRT_OK) return status;
    // Measure off the arc from whichever end is nearer along the circle: past the end on the scale of the
    // complementary arc (above 1), before the start on the arc's own scale (below 0).
    const double sweep = endAngle > startAngle ? endAngle - startAngle : endAngle + ARC_TWO_PI - startAngle;
    double offset = std::atan2(p->y - arc->centre.y, p->x - arc->centre.x) - startAngle;
    offset = std::fmod(offset, ARC_TWO_PI);
    if (offset < 0.0) offset += ARC_TWO_PI;
    double value = offset / sweep;
    if (offset > sweep + kZero) {
        const double past = offset - sweep, before = ARC_TWO_PI - offset;
        value = past <= before ? 1.0 + past / (ARC_TWO_PI - sweep) : -before / sweep;
    }
    *param = clockwise == 1 ? 1.0 - value : value;
    return KRT_OK;
}

int G3DIsEndCandidate(int count, int number, double param)
{
    if (count == 1) return 1;
    if (number == 1) return param <= 0.0 ? 1 : 0;
    if (number == count) return param >= 1.0 ? 1 : 0;
    // An inner element has no open end to project past.
    return KRT_ERR_ARG;
}

int G3DElementEndCandidate(const Point3* point, const TraceEle* ele, int number, int count, int* answer)
{
    double param = 0.0;
    if (ele->kind == TELE_LINE) {
        Point3 foot{0, 0, 0};
        double dist = 0.0;
        SEGProjectToLine3D(point, &ele->pts[0]->pos, &ele->pts[1]->pos, &foot, &param, &dist);
    } else if (ele->kind == TELE_ARC || ele->kind == TELE_CIRCLE) {
        Arc arc{};
        Csys frame{};
        const Point3 *p0 = &ele->pts[0]->pos, *p1 = &ele->pts[1]->pos, *p2 = &ele->pts[2]->pos;
        int status = ele->kind == TELE_ARC ? ARCFrom3Points3D(p0, p1, p2, &arc, &frame)
                                           : ARCCircleFrom3Points3D(p0, p1, p2, &arc, &frame);
        if (status != KRT_OK) return status;
        Point3 local{0, 0, 0};
        ptfromabs(&frame, point, &local);
        if ((status = G3DArcExtendedParam(&arc, arc.startAngle, arc.endAngle, arc.clockwise, &local, &param)) != KRT_OK)
            return status;
    }
    const int candidate = G3DIsEndCandidate(count, number, param);
    if (candidate < 0) return candidate;
    *answer = candidate;
    return KRT_OK;
}

int G3DTrimRailsAtSection(Trace* rail1, Trace* rail2, Trace* section, TraceNode** out1, TraceNode** out2,
                          Point3* direction, int flag)
{
    *out1 = *out2 = nullptr;
    if (!rail1 || !rail2 || !section) return KRT_ERR_ARG;
    int status = KRT_OK;
    if (flag) {
        int planar = 0;
        Point3 normal{0, 0, 0};
        if ((status = TRACEGetPlaneNormal(kPlanarTol, section, &planar, &normal)) != KRT_OK) return status;
        *direction = normal;
    }
    Point3 s{0, 0, 0}, ts{0, 0, 0};
    if ((status = TRACEGetPointTangent(0, section, &s, &ts)) != KRT_OK) return status;
    Csys frame{};
    if ((status = trimFrame(*direction, s, &frame)) != KRT_OK) return status;
    int k1 = TRACE_PLANE_NONE, k2 = TRACE_PLANE_NONE, planeStatus = KRT_OK;
    Point3 lp{0, 0, 0}, ld{0, 0, 0};
    if (!G3DCommonPlaneOfTraces(rail1, rail2, &k1, &k2, &frame, &lp, &ld, &planeStatus))
        return planeStatus != KRT_OK ? planeStatus : G3D_ERR_NOT_COPLANAR;
    if (!planarOrStraight(k1) || !planarOrStraight(k2)) return G3D_ERR_NO_TRACE;
    FrameCopies c;
    if ((status = copyIntoFrame(rail1, frame, &c.rail1)) != KRT_OK ||
        (status = copyIntoFrame(rail2, frame, &c.rail2)) != KRT_OK ||
        (status = copyIntoFrame(section, frame, &c.section)) != KRT_OK)
        return status;
    Point3 p{0, 0, 0}, e{0, 0, 0}, te{0, 0, 0};
    TRACEGetPointTangent(0, c.section, &p, &ts);
    TRACEGetPointTangent(1, c.section, &e, &te);
    // The rail nearer the section's start (the second on a tie) is cut there, the other at the section's end.
    const bool firstNear = distanceXY(c.rail1, p, nullptr) < distanceXY(c.rail2, p, nullptr);
    Trace* near = firstNear ? c.rail1 : c.rail2;
    Trace* far = firstNear ? c.rail2 : c.rail1;
    TraceNode *a = nullptr, *b = nullptr;
    status = trimmedPiece(near, p, ts, -1.0, 1.0, frame, &a);
    if (status == KRT_OK) status = trimmedPiece(far, e, te, 1.0, -1.0, frame, &b);
    if (status == KRT_OK && (!a || !b)) status = KRT_ERR_EMPTY; // a rail has no piece running on from the section
    if (status != KRT_OK) {
        TRACEListFree(&a);
        TRACEListFree(&b);
        return status;
    }
    *out1 = a;
    *out2 = b;
    return KRT_OK;
}

int G3DSnapRailsToSection(Trace* rail1, Trace* rail2, Trace* section, TraceNode** out1, TraceNode** out2)
{
    *out1 = *out2 = nullptr;
    if (!rail1 || !rail2 || !section) return KRT_ERR_ARG;
    Point3 s{0, 0, 0}, ts{0, 0, 0}, e{0, 0, 0}, te{0, 0, 0};
    int status = TRACEGetPointTangent(0, section, &s, &ts);
    if (status == KRT_OK) status = TRACEGetPointTangent(1, section, &e, &te);
    if (status != KRT_OK) return status;
    const Point3 u = pm::scale(ts, -1.0);
    int k1 = TRACE_PLANE_NONE, k2 = TRACE_PLANE_NONE, planeStatus = KRT_OK;
    Csys plane{};
    Point3 lp{0, 0, 0}, ld{0, 0, 0};
    if (!G3DCommonPlaneOfTraces(rail1, rail2, &k1, &k2, &plane, &lp, &ld, &planeStatus) || !planarOrStraight(k1) ||
        !planarOrStraight(k2))
        return G3D_ERR_NO_TRACE;
    TraceNode *n1 = nullptr, *n2 = nullptr;
    if ((status = copyNode(rail1, &n1)) != KRT_OK) return status;
    if ((status = copyNode(rail2, &n2)) != KRT_OK) {
        TRACEListFree(&n1);
        return status;
    }
    // The section end farther from the first rail belongs to the second rail.
    const bool startOnFirst = distanceTo(rail1, e) > distanceTo(rail1, s);
    const Point3& q1 = startOnFirst ? s : e;
    const Point3& q2 = startOnFirst ? e : s;
    snapFirstElement(rail1, n1->trace, q1, startOnFirst ? u : te);
    snapFirstElement(rail2, n2->trace, q2, startOnFirst ? te : u);
    *out1 = n1;
    *out2 = n2;
    return KRT_OK;
}
