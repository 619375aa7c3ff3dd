// Arc stroking, tessellation and boxes.

#include "kernel/curves/arc_stroke.h"

#include <cmath>

#include "kernel/curves/segment.h"
#include "kernel/foundation/box.h"
#include "kernel/foundation/csys.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/tolerance.h"

namespace {

constexpr int kMaxSegments = 99;
constexpr int kMinSpanSegments = 15;
constexpr int kMinCircleSegments = 5;
constexpr double kHalfPi = ARC_TWO_PI / 4.0;

// Segment count for radius r, chord tolerance tol and sweep s, clamped to [lo, 99]. Clamped as a double so
// that a degenerate tolerance (zero, negative, not a number) still yields a count in range.
int segmentCount(double r, double tol, double sweep, int lo)
{
    double n = std::trunc(std::sqrt(r / (tol * 0.5)) * (sweep * 0.75));
    if (!(n >= lo)) n = lo;
    if (n > kMaxSegments) n = kMaxSegments;
    return static_cast<int>(n);
}

// Clears pts and appends count + 1 points of the sweep from a0 about the centre by the two-term cosine
// recurrence: one sine and cosine pair per arc, one multiply-subtract per coordinate per point.
int strokeByRecurrence(const Point3& centre, double r, double a0, double sweep, int count, ElemArray* pts)
{
    ARRClear(pts);
    const double d = sweep / count;
    const double k = 2.0 * std::cos(d);
    Point3 prev = {r * std::cos(a0 - d), r * std::sin(a0 - d), 0.0};
    Point3 cur = {r * std::cos(a0), r * std::sin(a0), 0.0};
    for (int i = 0; i <= count; ++i) {
        const Point3 p = {centre.x + cur.x, centre.y + cur.y, centre.z + cur.z};
        const int status = ARRAppend(&p, pts);
        if (status != KRT_OK) return status;
        const Point3 next = {k * cur.x - prev.x, k * cur.y - prev.y, k * cur.z - prev.z};
        prev = cur;
        cur = next;
    }
    return KRT_OK;
}

Point3* pointsOf(ElemArray* pts) { return static_cast<Point3*>(pts->data); }

// Every point of the array from the frame's coordinates to world coordinates, in place.
void pointsToWorld(const Csys& frame, ElemArray* pts)
{
    Point3* p = pointsOf(pts);
    for (int i = 0; i < pts->count; ++i) pttoabs(&frame, &p[i], &p[i]);
}

// Counter-clockwise sweep of a record, a full turn when the angles are equal.
double recordSweep(const Arc& arc)
{
    return arc.startAngle < arc.endAngle ? arc.endAngle - arc.startAngle : arc.endAngle + (ARC_TWO_PI - arc.startAngle);
}

// The box spanned by three points.
void boxOfThree(const Point3* p0, const Point3* p1, const Point3* p2, Box* box)
{
    SEGGetBox(p0, p1, box);
    BOXAddPoint(p2, box);
}

// Per-axis range of the stroked points, widened by tol on every axis that has extent.
void boxOfPoints(ElemArray* pts, double tol, Box* box)
{
    const Point3* p = pointsOf(pts);
    Box b;
    SEGGetBox(&p[0], &p[0], &b);
    for (int i = 1; i < pts->count; ++i) BOXAddPoint(&p[i], &b);
    for (int axis = 0; axis < 3; ++axis) {
        if (b.v[axis + 3] - b.v[axis] > 1e-14) {
            b.v[axis] -= tol;
            b.v[axis + 3] += tol;
        }
    }
    *box = b;
}

// Quadrant number 0..3 of an angle in [0, 2 pi).
int quadrantOf(double angle)
{
    const int q = static_cast<int>(std::floor(angle / kHalfPi));
    return q < 0 ? 0 : (q > 3 ? 3 : q);
}

// Moves the box bound of the axis extreme at quadrant boundary k (0: angle 0, 1: pi/2, 2: pi, 3: 3 pi/2).
void takeExtreme(const Arc& arc, int k, Box* box)
{
    switch (k) {
    case 0: box->v[3] = arc.centre.x + arc.radius; break;
    case 1: box->v[4] = arc.centre.y + arc.radius; break;
    case 2: box->v[0] = arc.centre.x - arc.radius; break;
    default: box->v[1] = arc.centre.y - arc.radius; break;
    }
}

// Holds one thread's scratch array and releases it when the thread ends.
struct ScratchHolder {
    ElemArray* array = nullptr;
    ~ScratchHolder() { ARRFree(array); }
};

} // namespace

void ARCGetScratchPoints(ElemArray** out)
{
    // Per thread: the user-interface thread (picking, hit tests) and the regeneration worker (trace boxes)
    // both fill it, and neither may see the other's points.
    thread_local ScratchHolder scratch;
    if (!scratch.array) ARRCreate(static_cast<int>(sizeof(Point3)), 100, 100, &scratch.array);
    *out = scratch.array;
}

int ARCStrokeSpan(double tol, const Arc* arc, double radius, double a0, double sweep, ElemArray* pts)
{
    const int n = segmentCount(radius, tol, sweep, kMinSpanSegments);
    return strokeByRecurrence(arc->centre, radius, a0, sweep, n, pts);
}

int ARCStrokeCircle(double tol, double radius, const Arc* arc, ElemArray* pts)
{
    const int n = segmentCount(radius, tol, ARC_TWO_PI, kMinCircleSegments);
    return strokeByRecurrence(arc->centre, radius, 0.0, ARC_TWO_PI, n, pts);
}

int ARCStrokeCircleInFrame(double tol, const Arc* arc, const Csys* frame, ElemArray* pts)
{
    const int status = ARCStrokeCircle(tol, arc->radius, arc, pts);
    if (status != KRT_OK) return status;
    pointsToWorld(*frame, pts);
    return KRT_OK;
}

int ARCStrokeInFrame(double tol, const Arc* arc, const Csys* frame, ElemArray* pts)
{
    const int status = ARCStrokeSpan(tol, arc, arc->radius, arc->startAngle, recordSweep(*arc), pts);
    if (status != KRT_OK) return status;
    pointsToWorld(*frame, pts);
    return KRT_OK;
}

int ARCStrokeSpanByCount(double, const Point3* centre, double radius, double a0, double sweep, int count,
                         ElemArray* pts)
{
    if (count < 1) return KRT_ERR_ARG;
    if (count > kMaxSegments) count = kMaxSegments;
    return strokeByRecurrence(*centre, radius, a0, sweep, count, pts);
}

int ARCCirclePoints(double, double radius, const Point3* centre, int count, ElemArray* pts)
{
    if (count < 1) return KRT_ERR_ARG;
    return strokeByRecurrence(*centre, radius, 0.0, ARC_TWO_PI, count, pts);
}

int ARCTessellate(double tol, const Point3* p0, const Point3* p1, const Point3* p2, ElemArray* pts)
{
    Arc arc = {};
    Csys frame;
    int status = ARCFrom3Points3D(p0, p1, p2, &arc, &frame);
    if (status == KRT_ERR_COLLINEAR) {
        // Points in line stand for the straight chord from the first to the last.
        ARRClear(pts);
        if ((status = ARRAppend(p0, pts)) != KRT_OK) return status;
        return ARRAppend(p2, pts);
    }
    if (status != KRT_OK) return status;
    if ((status = ARCStrokeSpan(tol, &arc, arc.radius, arc.startAngle, recordSweep(arc), pts)) != KRT_OK) return status;
    pointsToWorld(frame, pts);
    return KRT_OK;
}

int ARCTessellateCircle(double tol, const Point3* p0, const Point3* p1, const Point3* p2, ElemArray* pts)
{
    Arc arc = {};
    Csys frame;
    int status = ARCCircleFrom3Points3D(p0, p1, p2, &arc, &frame);
    if (status != KRT_OK) return status;
    if ((status = ARCStrokeSpan(tol, &arc, arc.radius, arc.startAngle, ARC_TWO_PI, pts)) != KRT_OK) return status;
    pointsToWorld(frame, pts);
    return KRT_OK;
}

int ARCGetBox(int kind, const Point3* p0, const Point3* p1, const Point3* p2, Box* box)
{
    double tol = 0.0;
    int status = TOLGet(TOL_ARC, &tol);
    if (status != KRT_OK) return status;
    ElemArray* pts = nullptr;
    ARCGetScratchPoints(&pts);
    if (!pts) return KRT_ERR_NOMEM;
    status = kind == 1 ? ARCTessellate(tol, p0, p1, p2, pts) : ARCTessellateCircle(tol, p0, p1, p2, pts);
    if (status == KRT_ERR_COLLINEAR) {
        boxOfThree(p0, p1, p2, box);
        return KRT_OK;
    }
    // Any other failure leaves no tessellation of these points (the scratch may hold an earlier arc's):
    // the points' own box stands in and the failure is reported.
    if (status != KRT_OK) {
        boxOfThree(p0, p1, p2, box);
        return status;
    }
    if (pts->count == 0) return KRT_ERR_FAIL; // the stroke produced no points
    boxOfPoints(pts, tol, box);
    return KRT_OK;
}

void ARCGetBoxXY(const Arc* arc, Box* box)
{
    const double a0 = arc->startAngle, a1 = arc->endAngle;
    const Point3 s = {arc->centre.x + arc->radius * std::cos(a0), arc->centre.y + arc->radius * std::sin(a0), 0.0};
    const Point3 e = {arc->centre.x + arc->radius * std::cos(a1), arc->centre.y + arc->radius * std::sin(a1), 0.0};
    SEGGetBox(&s, &e, box);
    const int q0 = quadrantOf(a0);
    const int q1 = quadrantOf(a1);
    // A full-circle record (end = start + 2 pi) passes all four extremes.
    if (a1 - a0 >= ARC_TWO_PI || (q0 == q1 && a0 > a1)) {
        for (int k = 0; k < 4; ++k) takeExtreme(*arc, k, box);
        return;
    }
    // Going counter-clockwise from quadrant q0 to q1 passes the boundaries q0 + 1 .. q1 (mod 4).
    for (int q = q0; q != q1; q = (q + 1) % 4) takeExtreme(*arc, (q + 1) % 4, box);
}

int ARCGetBoxXYFrom3Points(const Point3* p0, const Point3* p1, const Point3* p2, Box* box)
{
    Arc arc = {};
    const int status =
        ARCTurnSense(p0, p1, p2) == -1 ? ARCFrom3Points2D(p2, p1, p0, &arc) : ARCFrom3Points2D(p0, p1, p2, &arc);
    if (status != KRT_OK) return status;
    ARCGetBoxXY(&arc, box);
    return KRT_OK;
}
