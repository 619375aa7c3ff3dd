// Element-level queries and the element append used by offset and contour
// code to rebuild traces element by element.

#include "kernel/curves/trace_element.h"

#include "kernel/curves/arc_eval.h"
#include "kernel/foundation/point_math.h"
#include "kernel/foundation/csys.h"
#include "kernel/foundation/status.h"
#include "kernel/curves/arc_measures.h"

namespace {

// Arc flag of the arc routines: 1 for a three-point arc, 0 for a full circle.
int arcKind(const TraceEle* ele) { return ele->kind == TELE_ARC ? 1 : 0; }

bool isCurved(const TraceEle* ele) { return ele->kind == TELE_ARC || ele->kind == TELE_CIRCLE; }

// The XY part of v made unit; false (and v untouched) when not longer than 1e-14.
bool unitXY(Point3 v, Point3* out)
{
    // Z goes first so that the scaled result is flat; v is a by-value copy, so the caller's vector
    // keeps its height.
    v.z = 0.0;
    double len = ptLenXY(v);
    if (len <= 1e-14) return false;
    *out = pm::scale(v, 1.0 / len);
    return true;
}

// The tangent that goes with a left-hand normal: n x Z.
Point3 tangentOfNormal(const Point3& n) { return {n.y, -n.x, 0.0}; }

// Each end normal is the unit XY direction from that end to the centre, negated for a clockwise
// arc so that it stays left of travel. For a counter-clockwise arc about (0,0) starting at (1,0)
// the normal is (-1,0), and tangentOfNormal turns it into (0,1), the direction of travel.
bool arcEndNormals(const TraceEle* ele, Point3* startNormal, Point3* endNormal)
{
    const Point3& p0 = ele->pts[0]->pos;
    const Point3& p2 = ele->pts[2]->pos;
    Arc arc{};
    Csys frame{};
    if (ARCFrom3Points3D(&p0, &ele->pts[1]->pos, &p2, &arc, &frame) != KRT_OK) return false;
    int clockwise = 0;
    ARCIsClockwise(&arc, &frame, &clockwise);
    Point3 centre;
    // The fitted centre is in the arc's own frame, while p0 and p2 are world points, so it has to
    // be converted before the subtraction.
    pttoabs(&frame, &arc.centre, &centre);
    Point3 s, e;
    // Fails when an end lies directly above or below the centre, as can happen on an arc standing
    // in a vertical plane.
    if (!unitXY(pm::sub(centre, p0), &s) || !unitXY(pm::sub(centre, p2), &e)) return false;
    if (clockwise) {
        s = pm::scale(s, -1.0);
        e = pm::scale(e, -1.0);
    }
    *startNormal = s;
    // A circle ends where it starts.
    *endNormal = ele->kind == TELE_ARC ? e : s;
    return true;
}

} // namespace

int TRACEElementLength(const TraceEle* ele, double* length)
{
    *length = 0.0;
    // A missing element, like a point element, counts as length 0 and still reports success.
    if (!ele) return KRT_OK;
    switch (ele->kind) {
    case TELE_ARC:
    case TELE_CIRCLE:
        ARCGetLength(arcKind(ele), &ele->pts[0]->pos, &ele->pts[1]->pos, &ele->pts[2]->pos, length);
        break;
    case TELE_LINE: *length = ptDist(ele->pts[1]->pos, ele->pts[0]->pos); break;
    default: break;
    }
    return KRT_OK;
}

int TRACEHasArcs(Trace* trace)
{
    TraceEle ele{};
    RNode* cursor = nullptr;
    while (TRACENextElement(trace, &cursor, &ele))
        if (isCurved(&ele)) return 1;
    return 0;
}

// For a point element *point is left unwritten although the status is KRT_OK.
int TRACEElementMidpoint(const TraceEle* ele, Point3* point)
{
    if (ele->kind == TELE_LINE)
        *point = ptMid(ele->pts[0]->pos, ele->pts[1]->pos);
    else if (isCurved(ele))
        SHAPEArcMidPoint(ele->pts[0], ele->pts[1], ele->pts[2], point);
    return KRT_OK;
}

int TRACEElementQuadrantPoints(const TraceEle* ele, Point3 points[4], int* count)
{
    *count = 0;
    // Lines and points leave *count at 0 and the array untouched.
    if (isCurved(ele)) SHAPEArcExtremePoints(ele->pts[0], ele->pts[1], ele->pts[2], points, count);
    return KRT_OK;
}

void TRACEElementNormals(const TraceEle* ele, Point3* startNormal, Point3* endNormal, Point3* startTangent,
                         Point3* endTangent)
{
    // Zeroed first, so every early return below hands back zero vectors as the sign that the
    // element has no direction.
    const Point3 zero{0.0, 0.0, 0.0};
    *startNormal = *endNormal = *startTangent = *endTangent = zero;
    if (ele->kind == TELE_LINE) {
        Point3 t;
        if (!unitXY(pm::sub(ele->pts[1]->pos, ele->pts[0]->pos), &t)) return;
        // The tangent turned a quarter left: a line from (0,0) to (3,4) has t = (0.6, 0.8) and n =
        // (-0.8, 0.6).
        Point3 n{-t.y, t.x, 0.0};
        *startNormal = *endNormal = n;
        *startTangent = *endTangent = t;
        return;
    }
    if (!isCurved(ele)) return;
    Point3 s, e;
    if (!arcEndNormals(ele, &s, &e)) return;
    *startNormal = s;
    *endNormal = e;
    *startTangent = tangentOfNormal(s);
    *endTangent = tangentOfNormal(e);
}

// The given normals are stored in the element's own point records before those are appended, so
// the source trace changes as well; a null normal leaves the stored one alone.
void TRACEAppendElement(const TraceEle* ele, const Point3* startNormal, const Point3* endNormal, Trace** out)
{
    if (!out) return;
    // A null *out gets a new list on first use, letting a caller build a whole trace by repeated
    // calls from a null pointer.
    if (!*out && LSTCreate(sizeof(TracePt), out) != KRT_OK) return;
    int count = 1;
    switch (ele->kind) {
    case TELE_LINE: count = 2; break;
    case TELE_ARC: count = 3; break;
    case TELE_CIRCLE: count = 4; break;
    default: break;
    }
    RNode* node = ele->startNode;
    for (int i = 0; i < count; ++i) {
        // A circle's fourth point is its end node, whatever lies between.
        if (i == 3) node = ele->endNode;
        TracePt* pt = TRACEPointOf(node);
        if (i == 0 && startNormal) pt->normal = *startNormal;
        // The i > 0 guard matters for a point element, whose single record is both first and last:
        // it keeps the start normal.
        if (i > 0 && i == count - 1 && endNormal) pt->normal = *endNormal;
        LSTAppend(*out, pt);
        node = node->next;
    }
}
