// Arc and circle traces from points, centres, radii and arc records.

#include "kernel/shapes/arc_traces.h"

#include <cmath>

#include "kernel/curves/arc_eval.h"
#include "kernel/foundation/csys.h"
#include "kernel/foundation/point_math.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/tolerance.h"
#include "kernel/foundation/vector.h"
#include "kernel/shapes/trace_build.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;

// World point at angle theta on the circle of radius r about `centre` (frame coordinates).
Point3 onFrameCircle(const Csys& frame, const Point3& centre, double r, double theta)
{
    // Theta is in radians, turning from the frame's x axis towards its y axis; the point keeps the
    // centre's z, so the circle lies parallel to the frame's xy plane.
    const Point3 local = {centre.x + r * std::cos(theta), centre.y + r * std::sin(theta), centre.z};
    Point3 world;
    pttoabs(&frame, &local, &world);
    return world;
}

// The three points of an arc at angles a0, a0 + sweep/2, a0 + sweep.
int arcTraceAt(const Csys& frame, const Point3& centre, double r, double a0, double sweep, Trace** out)
{
    // The sign of the sweep sets the turning sense, and the middle point at half of it tells which
    // of the two arcs between the ends is meant. With r = 1, a0 = 0 and a sweep of pi/2 about the
    // origin, the points are (1, 0), (0.707, 0.707) and (0, 1).
    const ShapePoint pts[3] = {{onFrameCircle(frame, centre, r, a0), false},
                               {onFrameCircle(frame, centre, r, a0 + sweep * 0.5), true},
                               {onFrameCircle(frame, centre, r, a0 + sweep), false}};
    return SHAPEBuildTrace(pts, 3, out);
}

// The four points of a full circle from angle a0.
int circleTraceAt(const Csys& frame, const Point3& centre, double r, double a0, Trace** out)
{
    // The last point repeats the angle a0 rather than a0 + 2 pi, so it equals the first exactly
    // and the trace closes without rounding error. From a0 = 0 the points lie at 0, 120, 240 and 0
    // degrees, which fixes a counter-clockwise sense about the frame's z axis.
    const ShapePoint pts[4] = {{onFrameCircle(frame, centre, r, a0), false},
                               {onFrameCircle(frame, centre, r, a0 + kTwoPi / 3.0), true},
                               {onFrameCircle(frame, centre, r, a0 + 2.0 * kTwoPi / 3.0), true},
                               {onFrameCircle(frame, centre, r, a0), false}};
    return SHAPEBuildTrace(pts, 4, out);
}

// The world frame: origin 0, identity axes.
Csys worldFrame()
{
    Csys frame{};
    // These are the diagonal entries of the 3 x 3 matrix; the initialisation above has zeroed the
    // others and the origin.
    frame.axes.m[0] = frame.axes.m[4] = frame.axes.m[8] = 1.0;
    return frame;
}

} // namespace

int SHAPEMakeArcTrace(const Point3* p1, const Point3* p2, const Point3* p3, Trace** out)
{
    if (!p1 || !p2 || !p3) return KRT_ERR_EMPTY;
    const ShapePoint pts[3] = {{*p1, false}, {*p2, true}, {*p3, false}};
    return SHAPEBuildTrace(pts, 3, out);
}

int SHAPEMakeCircleTrace3Points(const Point3* p1, const Point3* p2, const Point3* p3, Trace** out)
{
    if (!p1 || !p2 || !p3) return KRT_ERR_EMPTY;
    // Repeating p1 closes the circle, and the two middle points make it run from p1 through p2 to
    // p3.
    const ShapePoint pts[4] = {{*p1, false}, {*p2, true}, {*p3, true}, {*p1, false}};
    return SHAPEBuildTrace(pts, 4, out);
}

int SHAPEMakeCircleTrace(const Point3* centre, double radius, const Point3* xDir, const Point3* zDir, Trace** out)
{
    if (!centre || !xDir || !zDir) return KRT_ERR_EMPTY;
    // A circle without a positive radius would be four copies of the centre.
    if (!(radius > 0.0)) return KRT_ERR_ARG;
    Csys frame{};
    frame.origin = *centre;
    int status = FRAMEFromXZ(xDir, zDir, &frame.axes);
    if (status != KRT_OK) return status;
    // The frame's origin already is the centre, so the centre in frame coordinates is zero; the
    // circle starts on the frame's x axis.
    return circleTraceAt(frame, Point3{0.0, 0.0, 0.0}, radius, 0.0, out);
}

int SHAPEMakeArcTrace2D(const Point3* p1, const Point3* p2, const Point3* p3, Trace** out)
{
    if (!p1 || !p2 || !p3) return KRT_ERR_EMPTY;
    Arc arc{};
    int status = ARCFrom3Points2D(p1, p2, p3, &arc);
    if (status != KRT_OK) return status;
    ShapePoint pts[3] = {};
    // The points are evaluated on the computed arc instead of copied from the input, so the middle
    // one sits at the arc's half parameter and need not equal p2.
    const double params[3] = {0.0, 0.5, 1.0};
    for (int i = 0; i < 3; ++i) {
        status = ARCPointAtParam(&arc, arc.radius, arc.startAngle, arc.endAngle, arc.clockwise, params[i], &pts[i].pos);
        if (status != KRT_OK) return status;
        pts[i].arcMid = i == 1;
    }
    return SHAPEBuildTrace(pts, 3, out);
}

int SHAPEMakeArcTraceAngle(const Point3* centre, const Point3* start, double degrees, Trace** out)
{
    if (!centre || !start) return KRT_ERR_EMPTY;
    // No turn at all makes three equal points, which is no arc either.
    if (std::fabs(degrees) >= 360.0 || degrees == 0.0) return KRT_ERR_ARG;
    // The x axis points from the centre to the start, which puts the start at angle 0, where the
    // sweep begins.
    const Point3 x = pm::sub(*start, *centre);
    const double r = pm::length(x);
    // A start this close to the centre gives neither a usable radius nor a direction for the x
    // axis.
    if (r < 1e-6) return KRT_ERR_ARG;
    const Point3 z = {0.0, 0.0, 1.0};
    Csys frame{};
    frame.origin = *centre;
    int status = FRAMEFromXZ(&x, &z, &frame.axes);
    if (status != KRT_OK) return status;
    // Degrees to radians: 90 becomes pi/2, and a negative angle turns clockwise about z.
    const double sweep = degrees * kTwoPi / 360.0;
    return arcTraceAt(frame, Point3{0.0, 0.0, 0.0}, r, 0.0, sweep, out);
}

int SHAPEMakeArcTraceCenterEnds(const Point3* centre, const Point3* start, const Point3* end, Trace** out)
{
    if (!centre || !start || !end) return KRT_ERR_EMPTY;
    Arc arc{};
    Csys frame{};
    int status = ARCFromCenterEnds3D(0, centre, start, end, &arc, &frame);
    if (status != KRT_OK) return status;
    // Here arc.centre is still in frame coordinates, as arcTraceAt expects; a converted world
    // centre would be transformed twice.
    return arcTraceAt(frame, arc.centre, arc.radius, arc.startAngle, arc.endAngle - arc.startAngle, out);
}

int SHAPEMakeTraceFromArc(Arc arc, Csys frame, Trace** out)
{
    double angleTol = 0.0;
    TOLGet(TOL_ANGLE, &angleTol);
    // The circle is laid about the frame's origin and arc.centre is not read, so the frame must
    // sit at the arc's centre.
    const Point3 origin = {0.0, 0.0, 0.0};
    const double sweep = arc.endAngle - arc.startAngle;
    // A full turn needs the four-point form: as a three-point arc its ends would coincide and no
    // longer determine a circle.
    if (TOLEqualWithin(sweep, kTwoPi, angleTol)) return circleTraceAt(frame, origin, arc.radius, arc.startAngle, out);
    return arcTraceAt(frame, origin, arc.radius, arc.startAngle, sweep, out);
}

int SHAPEMakeLocalArcTrace(const Point3* centre, const Point3* start, const Point3* end, double radius, int clockwise,
                           Trace** out)
{
    if (!centre || !start || !end) return KRT_ERR_EMPTY;
    Arc arc{};
    int status = ARCFromCenterEnds2D(centre, start, end, radius, clockwise, &arc);
    if (status != KRT_OK) return status;
    // The record keeps a counter-clockwise sweep (angles swapped when clockwise);
    // the points turn by it in the arc's own sense.
    double sweep = arc.endAngle - arc.startAngle;
    while (sweep <= 0.0) sweep += kTwoPi;
    // For angles 3 pi/2 to 0 the difference is -3 pi/2, raised by one turn to pi/2; a clockwise
    // arc then turns by -pi/2.
    if (arc.clockwise == 1) sweep = -sweep;
    // Only the radius and sweep are carried over: the trace is centred on the origin and starts at
    // (radius, 0, 0), wherever the given centre and start lie.
    return arcTraceAt(worldFrame(), Point3{0.0, 0.0, 0.0}, arc.radius, 0.0, sweep, out);
}
