// Arc parameters, evaluation and lengths.

#include "kernel/curves/arc_eval.h"

#include <cmath>

#include "kernel/foundation/point_math.h"
#include "kernel/foundation/csys.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/tolerance.h"

namespace {

// Whether angle c names the same direction as angle a: equal, or one at 0 and the other at 2 pi.
bool sameAngle(double a, double c, double tol)
{
    // Angles are compared as plain numbers, so 0 and 2 pi would differ by a whole turn; the two
    // extra tests close that seam. Other multiples of 2 pi are not folded together.
    return std::fabs(a - c) <= tol || (std::fabs(a) <= tol && std::fabs(c - ARC_TWO_PI) <= tol) ||
           (std::fabs(c) <= tol && std::fabs(a - ARC_TWO_PI) <= tol);
}

// Reads TOL_DIST and refuses a sweep whose ends coincide.
int checkSweep(double a0, double a1)
{
    double distTol = 0.0;
    const int status = TOLGet(TOL_DIST, &distTol);
    if (status != KRT_OK) return status;
    // The ends are compared as numbers, so a full circle given as 0 and 2 pi passes while two
    // equal angles are refused.
    return std::fabs(a0 - a1) <= distTol ? KRT_ERR_DEGENERATE : KRT_OK;
}

// Polar angle of parameter t on the sweep a0..a1.
double angleAtParam(double a0, double a1, int clockwise, double t)
{
    // The sweep is stored counter-clockwise, so a clockwise arc reads it from the far end: t =
    // 0.25 becomes u = 0.75.
    const double u = clockwise == 1 ? 1.0 - t : t;
    if (a0 < a1) return a0 + u * (a1 - a0);
    // Here the sweep passes through angle 0. With a0 = 3 pi/2, a1 = pi/2 and u = 0.75 the span is
    // pi and the raw angle 9 pi/4; one turn comes off to give pi/4.
    double angle = a0 + u * (a1 + ARC_TWO_PI - a0);
    if (angle > ARC_TWO_PI) angle -= ARC_TWO_PI;
    return angle;
}

// The frame's rotation alone: a direction from frame to world coordinates.
Point3 directionToWorld(const Csys& frame, const Point3& local)
{
    Csys rotation = frame;
    // A tangent must turn with the frame but not shift with it, so the origin is zeroed in a copy
    // and the caller's frame stays as it was.
    rotation.origin = {0.0, 0.0, 0.0};
    Point3 world;
    pttoabs(&rotation, &local, &world);
    return world;
}

// The straight stand-in for three points that make no arc: the chord from p0 to p2.
void chordFallback(const Point3& p0, Point3 d, double t, Point3* point, Point3* tangent)
{
    *point = pm::add(p0, pm::scale(d, t));
    // When the chord has practically no length there is no direction to normalise, so the tangent
    // is then d itself and not a unit vector.
    const double len = pm::length(d);
    *tangent = len > 1e-14 ? pm::scale(d, 1.0 / len) : d;
}

int buildSpaceArc(int kind, const Point3* p0, const Point3* p1, const Point3* p2, Arc* arc, Csys* frame)
{
    return kind == ARC_KIND_ARC ? ARCFrom3Points3D(p0, p1, p2, arc, frame)
                                : ARCCircleFrom3Points3D(p0, p1, p2, arc, frame);
}

int evalRecord(const Arc& arc, double t, Point3* point, Point3* tangent)
{
    return ARCEvalAtParam(&arc, arc.radius, arc.startAngle, arc.endAngle, arc.clockwise, t, point, tangent, nullptr);
}

// World point and tangent of the arc through three points in space, or of their chord when no arc can be made
// (*onArc false); the chord answer reports success.
int evalSpace(int kind, const Point3& p0, const Point3& p1, const Point3& p2, double t, Point3* point, Point3* tangent,
              bool* onArc)
{
    Arc arc = {};
    Csys frame;
    *onArc = false;
    // Any builder status other than KRT_OK leads to the chord, so the reason for the failure does
    // not reach the caller.
    if (buildSpaceArc(kind, &p0, &p1, &p2, &arc, &frame) != KRT_OK) {
        chordFallback(p0, pm::sub(p2, p0), t, point, tangent);
        return KRT_OK;
    }
    Point3 local, localTangent;
    const int status = evalRecord(arc, t, &local, &localTangent);
    if (status != KRT_OK) return status;
    pttoabs(&frame, &local, point);
    *tangent = directionToWorld(frame, localTangent);
    *onArc = true;
    return KRT_OK;
}

} // namespace

int ARCAngleToParam(double a0, double a1, double c, double* t)
{
    double angleTol = 0.0;
    const int status = TOLGet(TOL_ANGLE, &angleTol);
    if (status != KRT_OK) return status;
    // This has to come before the divisions below: it keeps a1 - a0 from being zero or tiny in the
    // rising case.
    if (std::fabs(a0 - a1) <= angleTol) return KRT_ERR_DEGENERATE;
    // The start is tested first, so on a full circle 0..2 pi both names of the seam give 0, even c
    // = 2 pi.
    if (sameAngle(a0, c, angleTol)) {
        *t = 0.0;
    } else if (sameAngle(a1, c, angleTol)) {
        *t = 1.0;
    } else if (a0 < a1) {
        *t = (c - a0) / (a1 - a0);
    } else {
        // For a0 = 3 pi/2 and a1 = pi/2 the span is pi: c = 7 pi/4 gives 0.25, and c = pi/4, with
        // a turn added, gives 0.75. An angle in the gap, such as pi, gives -0.5.
        double span = a1 + ARC_TWO_PI - a0;
        // A start of 2 pi with an end of 0 makes the span zero; a whole turn replaces it so that
        // the divisor is not zero.
        if (std::fabs(span) <= angleTol) span = ARC_TWO_PI;
        // An angle below the end lies in the part of the sweep after angle 0.
        *t = a1 > c ? (c + ARC_TWO_PI - a0) / span : (c - a0) / span;
    }
    return KRT_OK;
}

int ARCParamAtPoint(const Arc* arc, double a0, double a1, int clockwise, const Point3* p, double* t)
{
    int status = checkSweep(a0, a1);
    if (status != KRT_OK) return status;
    double c = std::atan2(p->y - arc->centre.y, p->x - arc->centre.x);
    // atan2 answers in -pi..pi while sweeps count up from 0, so the lower half plane is moved up a
    // turn: -pi/2 becomes 3 pi/2.
    if (c < 0.0) c += ARC_TWO_PI;
    double param = 0.0;
    if ((status = ARCAngleToParam(a0, a1, c, &param)) != KRT_OK) return status;
    *t = clockwise == 1 ? 1.0 - param : param;
    return KRT_OK;
}

int ARCEvalAtParam(const Arc* arc, double radius, double a0, double a1, int clockwise, double t, Point3* point,
                   Point3* tangent, double* angle)
{
    const int status = checkSweep(a0, a1);
    if (status != KRT_OK) return status;
    // Radius and angles come from the arguments and just the centre from the record, so a caller
    // may pass values that differ from the record's own.
    const double a = angleAtParam(a0, a1, clockwise, t);
    const double c = std::cos(a), s = std::sin(a);
    *point = {arc->centre.x + radius * c, arc->centre.y + radius * s, 0.0};
    // The direction of increasing t: backwards along the sweep for a clockwise arc.
    if (tangent) *tangent = clockwise == 1 ? Point3{s, -c, 0.0} : Point3{-s, c, 0.0};
    if (angle) *angle = a;
    return KRT_OK;
}

int ARCPointAtParam(const Arc* arc, double radius, double a0, double a1, int clockwise, double t, Point3* point)
{
    double distTol = 0.0;
    int status = TOLGet(TOL_DIST, &distTol);
    if (status != KRT_OK) return status;
    if ((status = checkSweep(a0, a1)) != KRT_OK) return status;
    // ARCEvalAtParam has no such test: with a zero radius it succeeds and returns the centre's x
    // and y.
    if (std::fabs(radius) <= distTol) return KRT_ERR_DEGENERATE;
    const double a = angleAtParam(a0, a1, clockwise, t);
    *point = {arc->centre.x + radius * std::cos(a), arc->centre.y + radius * std::sin(a), arc->centre.z};
    return KRT_OK;
}

int ARCEvalPointTangent(int kind, const Point3* p0, const Point3* p1, const Point3* p2, double t, Point3* point,
                        Point3* tangent)
{
    bool onArc = false;
    return evalSpace(kind, *p0, *p1, *p2, t, point, tangent, &onArc);
}

int ARCEvalPointTangent2D(int kind, const Point3* p0, const Point3* p1, const Point3* p2, double t, Point3* point,
                          Point3* tangent)
{
    Arc arc = {};
    const int built =
        kind == ARC_KIND_ARC ? ARCFrom3Points2D(p0, p1, p2, &arc) : ARCCircleFrom3Points2D(p0, p1, p2, &arc);
    if (built != KRT_OK) {
        chordFallback(*p0, {p2->x - p0->x, p2->y - p0->y, 0.0}, t, point, tangent);
        return KRT_OK;
    }
    return evalRecord(arc, t, point, tangent);
}

int ARCEvalPointTangentNormal(int kind, const Point3* p0, const Point3* p1, const Point3* p2, double t, Point3* point,
                              Point3* tangent, Point3* sideNormal)
{
    bool onArc = false;
    const int status = evalSpace(kind, *p0, *p1, *p2, t, point, tangent, &onArc);
    // Turning the XY part by -90 degrees takes (1, 0) to (0, -1). The tangent's z is left out, so
    // (0.6, 0, 0.8) gives a normal of length 0.6.
    if (status == KRT_OK && onArc) *sideNormal = {tangent->y, -tangent->x, 0.0};
    return status;
}

int ARCSpanLength(const Arc* arc, double* length)
{
    double sweep = arc->endAngle - arc->startAngle;
    // Start 3 pi/2 and end pi/2 give -pi, which becomes pi; with radius 2 the length is 2 pi. The
    // clockwise flag does not matter, as direction leaves the length unchanged.
    if (sweep <= 0.0) sweep += ARC_TWO_PI;
    *length = std::fabs(arc->radius * sweep);
    return KRT_OK;
}

int ARCGetLength(int kind, const Point3* p0, const Point3* p1, const Point3* p2, double* length)
{
    *length = 0.0;
    Arc arc = {};
    Csys frame;
    if (buildSpaceArc(kind, p0, p1, p2, &arc, &frame) != KRT_OK) {
        *length = ptDist(*p2, *p0);
        return KRT_OK;
    }
    return ARCSpanLength(&arc, length);
}

int ARCGetLengthXY(const Point3* p0, const Point3* p1, const Point3* p2, double* length)
{
    Arc arc = {};
    const int status = ARCFrom3Points2D(p0, p1, p2, &arc);
    // Unlike ARCGetLength, no chord stands in here, so the caller must test the status before
    // using *length.
    if (status != KRT_OK) return status;
    return ARCSpanLength(&arc, length);
}
