// Trace planes: classification, plane frames and the common plane of traces.

#include "kernel/shapes/trace_plane.h"

#include <cmath>

#include "kernel/curves/trace_copy.h"
#include "kernel/curves/trace_centroid.h"
#include "kernel/curves/trace_closest.h"
#include "kernel/curves/trace_convert.h"
#include "kernel/curves/trace_measure.h"
#include "kernel/foundation/csys.h"
#include "kernel/foundation/point_math.h"
#include "kernel/foundation/ring.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/vector.h"
#include "kernel/shapes/arc_fitting.h"

namespace {

// Decides whether traces, points and lines share a plane and builds the frame of that plane. A
// trace is first classified as planar, straight, a single point or not planar, and the pair query
// branches on both kinds. The three-trace query runs the pair query on the first two and on the
// last two traces, then reconciles the outcomes. Yes/no queries return the answer and write its
// reason to a status, where KRT_ERR_COLLINEAR marks an outcome treated as a line rather than a
// plane.
constexpr double kZero = 1e-14;
// Planarity tolerance of the trace plane query.
constexpr double kPlanarTol = 1e-6;

// Makes v unit when it is at least 1e-14 long; false (v unchanged) otherwise.
bool makeUnit(Point3* v)
{
    const double len = pm::length(*v);
    // Guards the division below. Applied to the cross product of two unit directions, whose length
    // is the sine of their angle, it also serves as the test for parallel lines.
    if (len < kZero) return false;
    *v = pm::scale(*v, 1.0 / len);
    return true;
}

// 0 and the plane frame through origin with the normal n (any length above the frame builder's limit).
int planeFrame(const Point3& origin, const Point3& n, Csys* plane)
{
    // Built in a local so that *plane stays unchanged when the axes cannot be made.
    Csys frame{};
    frame.origin = origin;
    const int status = FRAMEFromZ(&n, &frame.axes);
    if (status == KRT_OK) *plane = frame;
    return status;
}

// Position half of the end query, where 0 selects the start. The query's status is not passed on,
// so the helpers call this on traces that have already been classified.
Point3 startPoint(Trace* trace)
{
    Point3 p{0, 0, 0}, t{0, 0, 0};
    TRACEGetPointTangent(0, trace, &p, &t);
    return p;
}

// Tangent half of the same query, with the same condition on the trace.
Point3 startDirection(Trace* trace)
{
    Point3 p{0, 0, 0}, t{0, 0, 0};
    TRACEGetPointTangent(0, trace, &p, &t);
    return t;
}

// The first point of the trace's first element (its first point).
Point3 firstPoint(Trace* trace)
{
    // A null cursor starts the element walk. A trace of a single point has no element to offer, so
    // its position comes from the end query instead.
    RNode* cursor = nullptr;
    TraceEle ele{};
    if (TRACENextElement(trace, &cursor, &ele)) return ele.pts[0]->pos;
    return startPoint(trace);
}

// Start and end of the trace's first element.
void firstElementEnds(Trace* trace, Point3* a, Point3* b)
{
    RNode* cursor = nullptr;
    TraceEle ele{};
    // Without an element both points keep the values the caller gave them.
    if (!TRACENextElement(trace, &cursor, &ele)) return;
    *a = ele.pts[0]->pos;
    *b = TRACEPointOf(ele.endNode)->pos;
}

void setLine(const Point3& p, const Point3& d, Point3* linePoint, Point3* lineDirection)
{
    *linePoint = p;
    *lineDirection = d;
}

// The answer of a plane query: yes/no with its status.
int answer(int yes, int code, int* status)
{
    *status = code;
    return yes;
}

// One trace given: its own kind decides.
int singleTrace(Trace* trace, int kind, Csys* plane, Point3* linePoint, Point3* lineDirection, int* status)
{
    if (kind == TRACE_PLANE_PLANAR) {
        // Hand out the plane a yes stands for, so that callers never read an unset frame.
        int frameStatus = KRT_OK;
        Csys own{};
        // The frame query's own status is replaced by KRT_ERR_DEGENERATE, so callers see one code
        // for a planar trace whose frame cannot be built.
        if (!G3DTracePlaneFrame(trace, &own, &frameStatus)) return answer(0, KRT_ERR_DEGENERATE, status);
        *plane = own;
        return answer(1, KRT_OK, status);
    }
    // A single-point trace gets the same status as a straight one, but the line outputs are left
    // untouched.
    if (kind == TRACE_PLANE_STRAIGHT) setLine(startPoint(trace), startDirection(trace), linePoint, lineDirection);
    return answer(0, KRT_ERR_COLLINEAR, status);
}

// Two straight traces: the plane of their start directions through the second one's start. Parallel lines span
// the plane through both; a plane is handed out only when the first line lies in it too (skew lines share none).
int twoStraight(Trace* first, Trace* second, Csys* plane, Point3* linePoint, Point3* lineDirection, int* status)
{
    const Point3 t1 = startDirection(first), t2 = startDirection(second);
    const Point3 origin = startPoint(second), start1 = startPoint(first);
    // The normal is perpendicular to both directions. It vanishes for parallel lines, and then the
    // offset between the starts takes the place of the second direction: direction (1, 0, 0) with
    // starts (0, 0, 0) and (0, 2, 0) gives (0, 0, 2), made unit as (0, 0, 1). If that vanishes
    // too, both traces lie on one line.
    Point3 n = pm::cross(t1, t2);
    if (!makeUnit(&n)) {
        n = pm::cross(t1, pm::sub(origin, start1));
        if (!makeUnit(&n)) {
            setLine(origin, t1, linePoint, lineDirection);
            return answer(0, KRT_ERR_COLLINEAR, status);
        }
    }
    Csys both{};
    const int frameStatus = planeFrame(origin, n, &both);
    if (frameStatus != KRT_OK) return answer(0, frameStatus, status);
    // A copy, because the line test scales the direction it is given in place.
    Point3 dir = t1;
    int lineStatus = KRT_OK;
    // The normal is already perpendicular to this direction, so the start point decides. A line
    // along x through the origin and one along y through (0, 0, 1) give the plane z = 1, which
    // misses the first start, so the lines are skew.
    if (!G3DLineInCsysPlane(&both, &start1, &dir, &lineStatus)) return answer(0, G3D_ERR_NOT_COPLANAR, status);
    *plane = both;
    return answer(1, KRT_OK, status);
}

// Two planar traces: one plane when their planes coincide.
int twoPlanar(Trace* first, Trace* second, Csys* plane, int* status)
{
    Csys a{}, b{};
    int sa = KRT_OK, sb = KRT_OK;
    if (!G3DTracePlaneFrame(first, &a, &sa) || !G3DTracePlaneFrame(second, &b, &sb))
        return answer(0, KRT_ERR_DEGENERATE, status);
    // Frames of one plane may differ in origin and in the sign of the normal; on a yes the first
    // trace's frame is handed out.
    if (!G3DCsysPlanesCoincide(&a, &b)) return answer(0, G3D_ERR_NOT_COPLANAR, status);
    *plane = a;
    return answer(1, KRT_OK, status);
}

// A straight trace and a point: the plane through the trace's first element and the point.
int straightAndPoint(Trace* straight, const Point3& p, Csys* plane, Point3* linePoint, Point3* lineDirection,
                     int* status)
{
    Point3 s{0, 0, 0}, e{0, 0, 0};
    firstElementEnds(straight, &s, &e);
    // Both differences are taken from the element's end, so the product vanishes when the point is
    // on the element's line or the element has no length.
    Point3 n = pm::cross(pm::sub(s, e), pm::sub(p, e));
    if (!makeUnit(&n)) {
        // The direction handed out here is the plain difference of the element's ends, not a unit
        // vector.
        setLine(s, pm::sub(s, e), linePoint, lineDirection);
        return answer(0, KRT_ERR_COLLINEAR, status);
    }
    const int frameStatus = planeFrame(s, n, plane);
    return answer(frameStatus == KRT_OK, frameStatus, status);
}

// A planar trace and a point: the trace's plane when the point lies in it.
int planarAndPoint(Trace* planar, const Point3& p, Csys* plane, Point3* linePoint, Point3* lineDirection, int* status)
{
    Point3 closest{0, 0, 0};
    double dist = 0.0, t = 0.0;
    TracePt *s1 = nullptr, *s2 = nullptr;
    RNode *n1 = nullptr, *n2 = nullptr;
    TRACEClosestPoint2D(&p, planar, &closest, &dist, &t, &s1, &s2, &n1, &n2);
    Csys own{};
    int frameStatus = KRT_OK;
    if (!G3DTracePlaneFrame(planar, &own, &frameStatus)) return answer(0, KRT_ERR_DEGENERATE, status);
    if (dist < kZero) {
        setLine(startPoint(planar), startDirection(planar), linePoint, lineDirection);
        return answer(0, KRT_ERR_COLLINEAR, status);
    }
    Point3 towards = pm::sub(p, closest);
    int lineStatus = KRT_OK;
    if (!G3DLineInCsysPlane(&own, &p, &towards, &lineStatus)) return answer(0, G3D_ERR_NOT_COPLANAR, status);
    *plane = own;
    return answer(1, KRT_OK, status);
}

// A planar and a straight trace: the planar trace's plane when the straight one lies in it.
int planarAndStraight(Trace* planar, Trace* straight, Csys* plane, int* status)
{
    Csys own{};
    int frameStatus = KRT_OK;
    if (!G3DTracePlaneFrame(planar, &own, &frameStatus)) return answer(0, KRT_ERR_DEGENERATE, status);
    // One point and one direction fix a straight trace, so its start is all that needs testing.
    const Point3 start = startPoint(straight);
    Point3 dir = startDirection(straight);
    int lineStatus = KRT_OK;
    if (!G3DLineInCsysPlane(&own, &start, &dir, &lineStatus)) return answer(0, G3D_ERR_NOT_COPLANAR, status);
    *plane = own;
    return answer(1, KRT_OK, status);
}

// The three first points' plane, when both pairs only gave lines.
int planeOfFirstPoints(Trace* first, Trace* second, Trace* third, Csys* plane)
{
    if (!first || !second || !third) return KRT_ERR_COLLINEAR; // only lines are known: no plane to hand out
    const Point3 p1 = firstPoint(first), p2 = firstPoint(second), p3 = firstPoint(third);
    // Both differences start at the second trace's point: (1, 0, 0), (0, 0, 0) and (0, 1, 0) give
    // the normal (0, 0, 1). Three points on one line give no normal and end as not coplanar.
    Point3 n = pm::cross(pm::sub(p1, p2), pm::sub(p3, p2));
    if (!makeUnit(&n)) return G3D_ERR_NOT_COPLANAR;
    return planeFrame(p1, n, plane);
}

// The outcome of one pair of the three-trace query.
struct PairResult {
    // The plane counts only when yes is 1, and the line only when the status is KRT_ERR_COLLINEAR.
    int yes = 0;
    int status = KRT_OK;
    Csys plane{};
    Point3 linePoint{0, 0, 0};
    Point3 lineDirection{0, 0, 0};
};

PairResult commonPlaneOfPair(Trace* a, Trace* b)
{
    PairResult r;
    // The pair query requires slots for the kinds, but the three-trace query has no use for them.
    int k1 = TRACE_PLANE_NONE, k2 = TRACE_PLANE_NONE;
    r.yes = G3DCommonPlaneOfTraces(a, b, &k1, &k2, &r.plane, &r.linePoint, &r.lineDirection, &r.status);
    return r;
}

// The line of one pair lying in the plane of the other pair.
int lineInPairPlane(const PairResult& linePair, const PairResult& planePair, Csys* plane)
{
    // A no whose status is still KRT_OK becomes an error, since passing it on would read as
    // success with no plane written.
    if (!planePair.yes) return planePair.status != KRT_OK ? planePair.status : G3D_ERR_NOT_COPLANAR;
    // Copied because the pair result is const and the line test scales the direction in place.
    Point3 dir = linePair.lineDirection;
    int lineStatus = KRT_OK;
    if (!G3DLineInCsysPlane(&planePair.plane, &linePair.linePoint, &dir, &lineStatus)) return G3D_ERR_NOT_COPLANAR;
    *plane = planePair.plane;
    return KRT_OK;
}

} // namespace

int G3DTraceCentroid(Trace* trace, Point3* centroid)
{
    *centroid = {0.0, 0.0, 0.0};
    int planar = 0;
    Point3 normal{0.0, 0.0, 0.0};
    int status = TRACEGetPlaneNormal(kPlanarTol, trace, &planar, &normal);
    if (status != KRT_OK) return status;
    if (!planar) return KRT_ERR_ARG;
    Csys frame{};
    if ((status = FRAMEFromZ(&normal, &frame.axes)) != KRT_OK) return status;
    // The change into the plane's frame rewrites points, so it is done on a copy and the caller's
    // trace keeps its position.
    Trace* copy = nullptr;
    if ((status = TRCFIXCopyTrace(trace, &copy)) != KRT_OK) return status;
    Point3 tangent{0.0, 0.0, 0.0};
    // The start point becomes the frame's origin, so the plane passes through the trace and its
    // points lie near z = 0 in the frame.
    TRACEGetPointTangent(0, trace, &frame.origin, &tangent);
    // The centroid is an XY computation: in the plane's own frame it holds for a contour in any plane.
    TRACETransformCsys(0, &frame, copy);
    Point3 local{0.0, 0.0, 0.0};
    TRACEGetCentroid(copy, &local);
    LSTDestroy(&copy);
    // The centroid is still in frame coordinates and has to be carried back to absolute ones.
    pttoabs(&frame, &local, centroid);
    return KRT_OK;
}

int G3DClassifyTrace(Trace* trace, int* kind, Point3* normal)
{
    if (!trace) return KRT_ERR_ARG;
    // The planar flag is written straight into the kind, so the planar and not-planar kinds must
    // keep the values of that flag.
    const int status = TRACEGetPlaneNormal(kPlanarTol, trace, kind, normal);
    if (status == KRT_OK) return KRT_OK;
    // Here a straight trace is a valid kind and not a failure, so the code is turned into success.
    if (status == KRT_ERR_COLLINEAR) {
        *kind = TRACE_PLANE_STRAIGHT;
        return KRT_OK;
    }
    // Only a trace holding exactly one point becomes the point kind; a degenerate trace with more
    // points keeps its error.
    if (status == KRT_ERR_DEGENERATE && LSTCount(trace) == 1) {
        *kind = TRACE_PLANE_POINT;
        return KRT_OK;
    }
    return status;
}

int G3DTracePlaneFrame(Trace* trace, Csys* plane, int* status)
{
    int kind = TRACE_PLANE_NONE;
    Point3 normal{0, 0, 0};
    int code = G3DClassifyTrace(trace, &kind, &normal);
    if (code != KRT_OK) return answer(0, code, status);
    Point3 origin{0, 0, 0}, tangent{0, 0, 0};
    if ((code = TRACEGetPointTangent(0, trace, &origin, &tangent)) != KRT_OK) return answer(0, code, status);
    code = planeFrame(origin, normal, plane);
    return answer(code == KRT_OK, code, status);
}

void G3DCopyCsys(const Csys* source, Csys* destination) { *destination = *source; }

// Scales both vectors to unit length in place, so the product is the cosine of their angle: (2, 0,
// 0) and (0, 3, 0) give 0 and a yes, (1, 0, 0) and (1, 1, 0) about 0.707 and a no. A vector too
// short to scale sets KRT_ERR_DEGENERATE, yet the answer is still computed, and a zero vector
// counts as perpendicular.
int G3DArePerpendicular(Point3* a, Point3* b, int* status)
{
    *status = KRT_OK;
    if (!makeUnit(a)) *status = KRT_ERR_DEGENERATE;
    if (!makeUnit(b)) *status = KRT_ERR_DEGENERATE;
    return std::fabs(pm::dot(*a, *b)) <= kZero ? 1 : 0;
}

int G3DPointInCsysPlane(const Csys* csys, const Point3* point, int* status)
{
    // A point at the frame's origin makes this offset zero, which gives a yes together with
    // KRT_ERR_DEGENERATE. Callers should take the answer from the return value, not from the
    // status.
    Point3 offset = pm::sub(csys->origin, *point);
    Point3 z = pm::row(csys->axes, 2);
    return G3DArePerpendicular(&offset, &z, status);
}

int G3DLineInCsysPlane(const Csys* csys, const Point3* point, Point3* direction, int* status)
{
    Point3 z = pm::row(csys->axes, 2);
    if (!makeUnit(&z)) return answer(0, KRT_ERR_DEGENERATE, status);
    // The direction is tested first and is left scaled to unit length for the caller. If it
    // passes, the point test overwrites the status.
    if (!G3DArePerpendicular(direction, &z, status)) return 0;
    return G3DPointInCsysPlane(csys, point, status);
}

int G3DCsysPlanesCoincide(const Csys* a, const Csys* b)
{
    Point3 za = pm::row(a->axes, 2), zb = pm::row(b->axes, 2);
    if (!makeUnit(&za) || !makeUnit(&zb)) return 0;
    // The absolute value lets opposite normals count as the same plane: a product of -1 passes
    // just like 1.
    if (std::fabs(std::fabs(pm::dot(za, zb)) - 1.0) > kZero) return 0;
    const Point3 d = pm::sub(a->origin, b->origin);
    if (pm::length(d) < kZero) return 1;
    // The offset is not scaled, so this is the distance between the parallel planes. With normals
    // along z, origins (0, 0, 0) and (3, 4, 0) give 0 and coincide, while (0, 0, 0) and (0, 0, 2)
    // give 2 and do not.
    return std::fabs(pm::dot(d, za)) <= kZero ? 1 : 0;
}

int G3DPlaneFrameFrom3Points(const Point3* p, const Point3* q, const Point3* r, Csys* plane, Point3* linePoint,
                             Point3* lineDirection, int* status)
{
    const Point3 u = pm::sub(*q, *p);
    // The order of the points sets the side the normal faces: p (0, 0, 0), q (1, 0, 0), r (0, 1,
    // 0) give (0, 0, -1), and swapping q and r gives (0, 0, 1). The frame's origin is r.
    Point3 n = pm::cross(u, pm::sub(*p, *r));
    if (!makeUnit(&n)) {
        setLine(*p, u, linePoint, lineDirection);
        return answer(0, KRT_ERR_COLLINEAR, status);
    }
    const int code = planeFrame(*r, n, plane);
    return answer(code == KRT_OK, code, status);
}

int G3DPlaneOfPointAndTrace(const Point3* point, Trace* trace, int* kind, Csys* plane, Point3* direction)
{
    *kind = TRACE_PLANE_NONE;
    if (!trace) return KRT_ERR_ARG;
    Point3 normal{0, 0, 0};
    int status = G3DClassifyTrace(trace, kind, &normal);
    if (status != KRT_OK) return status;
    if (*kind == TRACE_PLANE_NOT_PLANAR) return G3D_ERR_NOT_COPLANAR;
    // Two points fix a line at most, so just the direction is handed out and the plane stays
    // unset.
    if (*kind == TRACE_PLANE_POINT) {
        *direction = pm::sub(*point, startPoint(trace));
        return KRT_ERR_COLLINEAR;
    }
    Point3 a{0, 0, 0}, b{0, 0, 0};
    firstElementEnds(trace, &a, &b);
    if (*kind == TRACE_PLANE_STRAIGHT) {
        Point3 linePoint{0, 0, 0};
        // The point on the line is dropped because this query has no output for it; the direction
        // is written only when the three points are collinear.
        G3DPlaneFrameFrom3Points(&a, &b, point, plane, &linePoint, direction, &status);
        return status;
    }
    Point3 origin = a;
    Point3 d = pm::sub(*point, a);
    // A point that coincides with the element's start gives no direction to test, so the element's
    // end takes over as origin. If it coincides with both, the query gives up.
    if (pm::length(d) < kZero) {
        origin = b;
        d = pm::sub(*point, b);
        if (pm::length(d) < kZero) return KRT_ERR_COLLINEAR;
    }
    makeUnit(&d);
    // With the offset at unit length the test judges its slope against the plane and not the
    // height, so the result does not depend on how far away the point is.
    if (std::fabs(pm::dot(d, normal)) > kZero) return G3D_ERR_NOT_COPLANAR;
    return planeFrame(origin, normal, plane);
}

int G3DCommonPlaneOfTraces(Trace* first, Trace* second, int* kind1, int* kind2, Csys* plane, Point3* linePoint,
                           Point3* lineDirection, int* status)
{
    *status = KRT_OK;
    // Returns before the kinds are reset, so with no trace at all they keep the caller's values.
    if (!first && !second) return answer(0, G3D_ERR_NO_TRACE, status);
    *kind1 = *kind2 = TRACE_PLANE_NONE;
    Point3 normal{0, 0, 0};
    int code = KRT_OK;
    // A missing trace keeps the kind TRACE_PLANE_NONE. The normal is overwritten by the second
    // call, as only the kinds matter here.
    if (first && (code = G3DClassifyTrace(first, kind1, &normal)) != KRT_OK) return answer(0, code, status);
    if (second && (code = G3DClassifyTrace(second, kind2, &normal)) != KRT_OK) return answer(0, code, status);
    const int k1 = *kind1, k2 = *kind2;
    if (k1 == TRACE_PLANE_NOT_PLANAR || k2 == TRACE_PLANE_NOT_PLANAR) return answer(0, G3D_ERR_NOT_COPLANAR, status);
    if (!first || !second)
        return singleTrace(first ? first : second, first ? k1 : k2, plane, linePoint, lineDirection, status);
    // The argument order matters: a point given first yields the line to the second trace's first
    // point, whatever that trace is, while a point given second is tested for a common plane
    // further down.
    if (k1 == TRACE_PLANE_POINT) {
        const Point3 p = firstPoint(first);
        setLine(p, pm::sub(firstPoint(second), p), linePoint, lineDirection);
        return answer(0, KRT_ERR_COLLINEAR, status);
    }
    if (k1 == TRACE_PLANE_STRAIGHT && k2 == TRACE_PLANE_STRAIGHT)
        return twoStraight(first, second, plane, linePoint, lineDirection, status);
    if (k1 == TRACE_PLANE_PLANAR && k2 == TRACE_PLANE_PLANAR) return twoPlanar(first, second, plane, status);
    if (k2 == TRACE_PLANE_POINT && k1 == TRACE_PLANE_STRAIGHT)
        return straightAndPoint(first, firstPoint(second), plane, linePoint, lineDirection, status);
    // The other kinds have been dealt with above, so the first trace is planar here.
    if (k2 == TRACE_PLANE_POINT)
        return planarAndPoint(first, firstPoint(second), plane, linePoint, lineDirection, status);
    // One planar, one straight trace.
    return k1 == TRACE_PLANE_PLANAR ? planarAndStraight(first, second, plane, status)
                                    : planarAndStraight(second, first, plane, status);
}

int G3DCommonPlaneOfThreeTraces(Trace* first, Trace* second, Trace* third, Csys* plane)
{
    const PairResult p12 = commonPlaneOfPair(first, second);
    const PairResult p23 = commonPlaneOfPair(second, third);
    // Provisional: a pair's plane can stay in *plane although the call goes on to fail, so callers
    // must go by the returned status.
    if (p12.yes) *plane = p12.plane;
    if (p23.yes) *plane = p23.plane;
    const bool line12 = p12.status == KRT_ERR_COLLINEAR, line23 = p23.status == KRT_ERR_COLLINEAR;
    // Two line outcomes fix no plane on their own; with just one of them, its line is tested
    // against the other pair's plane.
    if (line12 && line23) return planeOfFirstPoints(first, second, third, plane);
    if (line12) return lineInPairPlane(p12, p23, plane);
    if (line23) return lineInPairPlane(p23, p12, plane);
    if (!p12.yes || !p23.yes) {
        const int failed = !p12.yes ? p12.status : p23.status;
        return failed != KRT_OK ? failed : G3D_ERR_NOT_COPLANAR;
    }
    // Both pairs contain the second trace, but that alone does not make their planes one, for
    // example when it is straight and the planes merely cross along it.
    if (!G3DCsysPlanesCoincide(&p12.plane, &p23.plane)) return G3D_ERR_NOT_COPLANAR;
    *plane = p12.plane;
    return KRT_OK;
}

int G3DFitArcsIfPlanar(double tol, double minArcLength, Trace* trace)
{
    int planar = 0;
    Point3 normal{0.0, 0.0, 0.0};
    const int status = TRACEGetPlaneNormal(kPlanarTol, trace, &planar, &normal);
    // A straight trace leaves here with KRT_ERR_COLLINEAR and is not touched, whereas a trace that
    // is not planar returns KRT_OK unchanged.
    if (status != KRT_OK) return status;
    // Arcs are fitted in the trace's own plane only; the fitter's outcome leaves the trace valid either way.
    if (planar) FITFitArcs(tol, minArcLength, trace);
    return KRT_OK;
}
