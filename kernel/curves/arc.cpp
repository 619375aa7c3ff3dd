// The Arc record's builders.

#include "kernel/curves/arc.h"

#include <cmath>

#include "kernel/foundation/point_math.h"
#include "kernel/curves/seg_intersect.h"
#include "kernel/foundation/csys.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/tolerance.h"
#include "kernel/foundation/vector.h"

namespace {

// Refusal length of the unit cross product in the space builders.
constexpr double kMinNormal = 1e-6;

// Polar angle of the direction (x, y), in [0, 2 pi).
double polarAngle(double y, double x)
{
    double a = std::atan2(y, x);
    if (a < 0.0) a += ARC_TWO_PI;
    return a;
}

// The three points in the frame's coordinates, flattened onto its XY plane.
void toFramePlane(const Csys& frame, const Point3* pts[3], Point3 local[3])
{
    for (int i = 0; i < 3; ++i) {
        ptfromabs(&frame, pts[i], &local[i]);
        local[i].z = 0.0;
    }
}

// Unit normal u x v of two directions, with u made unit on the way; -3 for a direction without length,
// -12 when the unit cross product is shorter than 1e-6 (the directions are in line).
int unitNormalOf(Point3 u, Point3 v, Point3* n, Point3* unitU)
{
    int status = VECNormalize(&u);
    if (status != KRT_OK) return status;
    if ((status = VECNormalize(&v)) != KRT_OK) return status;
    Point3 c = pm::cross(u, v);
    if (pm::length(c) < kMinNormal) return KRT_ERR_COLLINEAR;
    if ((status = VECNormalize(&c)) != KRT_OK) return status;
    *n = c;
    *unitU = u;
    return KRT_OK;
}

} // namespace

int ARCFrom3Points2D(const Point3* p0, const Point3* p1, const Point3* p2, Arc* arc)
{
    int collinear = 0;
    int status = VECCollinear(p0, p1, p2, &collinear);
    if (status != KRT_OK) return status;
    if (collinear) return KRT_ERR_COLLINEAR;

    Point3 d0 = {p1->x - p0->x, p1->y - p0->y, 0.0};
    Point3 d1 = {p2->x - p1->x, p2->y - p1->y, 0.0};
    if ((status = VECNormalize(&d0)) != KRT_OK) return status;
    if ((status = VECNormalize(&d1)) != KRT_OK) return status;
    const Point3 n = pm::cross(d0, d1);

    // The centre is where the perpendicular bisectors of the two chords meet.
    const Point3 m0 = {(p0->x + p1->x) * 0.5, (p0->y + p1->y) * 0.5, 0.0};
    const Point3 m1 = {(p1->x + p2->x) * 0.5, (p1->y + p2->y) * 0.5, 0.0};
    const Point3 e0 = pm::add(m0, pm::cross(d0, n));
    const Point3 e1 = pm::add(m1, pm::cross(d1, n));
    Point3 centre = {0.0, 0.0, 0.0}, unused = {0.0, 0.0, 0.0};
    double tA = 0.0, tB = 0.0, tA2 = 0.0, tB2 = 0.0;
    int kind = ISECT_NONE;
    status = ISECTSegmentSegment(&m0, &e0, &m1, &e1, &centre, &tA, &tB, &unused, &tA2, &tB2, &kind);
    if (status != KRT_OK) return status;
    if (kind != ISECT_CROSS && kind != ISECT_LINES_CROSS) return KRT_ERR_ARG;

    centre.z = (p0->z + p1->z + p2->z) / 3.0;
    const double radius = ptDistXY(*p0, centre);
    const int clockwise = n.z < 0.0 ? 1 : 0;
    return ARCFromCenterEnds2D(&centre, p0, p2, radius, clockwise, arc);
}

int ARCFromCenterEnds2D(const Point3* centre, const Point3* first, const Point3* last, double radius, int clockwise,
                        Arc* arc)
{
    double distTol = 0.0;
    const int status = TOLGet(TOL_DIST, &distTol);
    if (status != KRT_OK) return status;
    // Ends that coincide make no arc; full circles come from the circle builders.
    if (!(ptDistXY(*first, *last) > distTol)) return KRT_ERR_DEGENERATE;
    if (std::fabs(ptDistXY(*centre, *first) - radius) > distTol ||
        std::fabs(ptDistXY(*centre, *last) - radius) > distTol)
        return KRT_ERR_ARG;

    const double a = polarAngle(first->y - centre->y, first->x - centre->x);
    const double b = polarAngle(last->y - centre->y, last->x - centre->x);
    arc->centre = *centre;
    arc->radius = radius;
    arc->clockwise = clockwise;
    arc->startAngle = clockwise == 1 ? b : a;
    arc->endAngle = clockwise == 1 ? a : b;
    return KRT_OK;
}

int ARCCircleFrom3Points2D(const Point3* p0, const Point3* p1, const Point3* p2, Arc* arc)
{
    const int status = ARCFrom3Points2D(p0, p1, p2, arc);
    if (status != KRT_OK) return status;
    arc->endAngle = arc->startAngle + ARC_TWO_PI;
    return KRT_OK;
}

int ARCFrom3Points3D(const Point3* p0, const Point3* p1, const Point3* p2, Arc* arc, Csys* frame)
{
    // The frame's z follows the points' own turn, so they run counter-clockwise in it.
    Point3 n, unused;
    int status = unitNormalOf(pm::sub(*p1, *p0), pm::sub(*p2, *p1), &n, &unused);
    if (status != KRT_OK) return status;
    Csys local;
    local.origin = *p1; // the middle point: the frame's origin for every arc built in space
    if ((status = FRAMEFromZ(&n, &local.axes)) != KRT_OK) return status;
    const Point3* pts[3] = {p0, p1, p2};
    Point3 lp[3];
    toFramePlane(local, pts, lp);
    if ((status = ARCFrom3Points2D(&lp[0], &lp[1], &lp[2], arc)) != KRT_OK) return status;
    arc->centre.z = 0.0;
    *frame = local;
    return KRT_OK;
}

int ARCCircleFrom3Points3D(const Point3* p0, const Point3* p1, const Point3* p2, Arc* arc, Csys* frame)
{
    const int status = ARCFrom3Points3D(p0, p1, p2, arc, frame);
    if (status != KRT_OK) return status;
    arc->endAngle = arc->startAngle + ARC_TWO_PI;
    return KRT_OK;
}

int ARCFromCenterEnds3D(int clockwise, const Point3* centre, const Point3* start, const Point3* end, Arc* arc,
                        Csys* frame)
{
    Point3 n, u0;
    int status = unitNormalOf(pm::sub(*start, *centre), pm::sub(*end, *centre), &n, &u0);
    if (status != KRT_OK) return status;
    Csys local;
    local.origin = *centre;
    if ((status = FRAMEFromXZ(&u0, &n, &local.axes)) != KRT_OK) return status;
    const Point3* pts[3] = {centre, start, end};
    Point3 lp[3];
    toFramePlane(local, pts, lp);
    arc->radius = ptDistXY(lp[0], lp[1]);
    arc->centre = lp[0];
    arc->clockwise = clockwise;
    arc->startAngle = 0.0;
    // Left as atan2 gives it: the end lies in (0, pi) because the frame's z follows u0 x u1.
    arc->endAngle = std::atan2(lp[2].y - lp[0].y, lp[2].x - lp[0].x);
    *frame = local;
    return KRT_OK;
}

int ARCCircleOnDiameter(const Point3* p0, const Point3* p1, const Csys* frameIn, Arc* arc, Csys* frameOut)
{
    Point3 l0, l1;
    ptfromabs(frameIn, p0, &l0);
    ptfromabs(frameIn, p1, &l1);
    const double d = ptDist(l0, l1);
    if (d < 1e-14) return KRT_ERR_DEGENERATE;
    arc->centre = ptMid(l0, l1);
    arc->radius = d / 2.0;
    arc->startAngle = 0.0;
    arc->endAngle = ARC_TWO_PI;
    arc->clockwise = 0;
    *frameOut = *frameIn;
    return KRT_OK;
}

int ARCCenterNormal3D(const Point3* p0, const Point3* p1, const Point3* p2, Point3* centre, Point3* normal)
{
    Arc arc = {};
    Csys frame;
    const int status = ARCFrom3Points3D(p0, p1, p2, &arc, &frame);
    if (status != KRT_OK) return status;
    pttoabs(&frame, &arc.centre, centre);
    *normal = {frame.axes.m[6], frame.axes.m[7], frame.axes.m[8]};
    return KRT_OK;
}

int ARCIsClockwise(const Arc* arc, const Csys* frame, int* out)
{
    if (!out) return KRT_OK;
    *out = 0;
    if (arc && frame) *out = frame->axes.m[8] < 0.0 ? 1 : 0;
    return KRT_OK;
}

int ARCTurnSense(const Point3* p0, const Point3* p1, const Point3* p2)
{
    Point3 d0 = pm::sub(*p1, *p0);
    Point3 d1 = pm::sub(*p2, *p1);
    if (VECNormalize(&d0) != KRT_OK || VECNormalize(&d1) != KRT_OK) return 0;
    return pm::cross(d0, d1).z >= 0.0 ? 1 : -1;
}
