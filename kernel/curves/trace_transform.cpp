// Rotation, mirroring, scaling and frame mapping of traces and trace lists.

#include "kernel/curves/trace_transform.h"

#include <cmath>

#include "kernel/curves/trace_walk.h"
#include "kernel/foundation/csys.h"
#include "kernel/foundation/point_math.h"
#include "kernel/foundation/run_state.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/vector.h"

namespace {

// The three point triples move with the position; the two vectors are directions.
template <typename Fn>
void forEachPointTriple(Trace* trace, Fn fn)
{
    TRACEForEachPoint(trace, [&fn](TracePt* pt) {
        fn(pt->pos);
        fn(pt->sidePt);
        fn(pt->auxPt);
    });
}

// All five triples, points and vectors alike.
template <typename Fn>
void forEachTriple(Trace* trace, Fn fn)
{
    TRACEForEachPoint(trace, [&fn](TracePt* pt) {
        fn(pt->pos);
        fn(pt->sidePt);
        fn(pt->auxPt);
        fn(pt->normal);
        fn(pt->auxVec);
    });
}

// Applies the single-trace form to every trace of the list, then renews the head node's stamp.
template <typename Fn>
void forListThenStamp(TraceNode* first, Fn fn)
{
    // An empty list has no head to stamp, so no id is drawn.
    if (!first) return;
    TRACEForEachTrace(first, fn);
    // The stamp is renewed even when the per-trace call changed nothing, as with a rotation by
    // angle 0.
    first->stamp = KRTNextId();
}

} // namespace

void XFMRotateTrace(Trace* trace, const Point3* centre, const Point3* axis, double angle)
{
    // The exact test for 0 leaves the coordinates bit for bit as they were.
    if (!trace || !centre || !axis || angle == 0.0) return;
    Matrix3 r;
    XFMAxisRotation(std::cos(angle), std::sin(angle), axis, &r);
    // About the origin there is nothing to shift, and skipping the shift keeps those points exact.
    const Point3 c = *centre;
    if (pm::length(c) > 1e-14) {
        // The centre is moved to the origin, the point turned, and the centre put back. With
        // centre (1,0,0), a half turn about z takes (3,0,0) to (2,0,0), then (-2,0,0), then
        // (-1,0,0).
        forEachPointTriple(trace, [&](Point3& p) { p = pm::add(pm::apply(r, pm::sub(p, c)), c); });
    } else {
        forEachPointTriple(trace, [&](Point3& p) { p = pm::apply(r, p); });
    }
}

void XFMMirrorTrace(Trace* trace, int type, const Point3* mirrorPoint)
{
    if (!trace || !mirrorPoint) return;
    // A type that matches none of the three planes keeps all factors at 1, so nothing is
    // reflected.
    Point3 f = {1.0, 1.0, 1.0};
    if (type == XFM_MIRROR_XY) f.z = -1.0;
    if (type == XFM_MIRROR_XZ) f.y = -1.0;
    if (type == XFM_MIRROR_YZ) f.x = -1.0;
    // A copy, because mirrorPoint may be the position of a point in this very trace, which the
    // loop overwrites.
    const Point3 m = *mirrorPoint;
    TRACEForEachPoint(trace, [&](TracePt* pt) {
        const Point3 d = pm::sub(pt->pos, m);
        // Only the offset from the mirror point changes sign. For an XZ mirror through y = 2, y =
        // 5 has offset 3, which becomes -3 and gives y = -1.
        pt->pos = pm::add({d.x * f.x, d.y * f.y, d.z * f.z}, m);
    });
}

void XFMScaleTraceUniform(Trace* trace, double factor)
{
    // Scaling is about the origin, so a trace away from it moves as well: factor 2 takes a
    // position (10,0,0) to (20,0,0).
    forEachTriple(trace, [factor](Point3& p) { p = pm::scale(p, factor); });
}

void XFMScaleTrace(Trace* trace, double fx, double fy, double fz)
{
    // A negative factor also reflects along its axis, and a factor of 0 flattens the trace there.
    forEachTriple(trace, [=](Point3& p) { p = {p.x * fx, p.y * fy, p.z * fz}; });
}

namespace {

// The frame of origin and x, y directions; the frame builder's status.
int frameOf(const Point3* origin, const Point3* xDir, const Point3* yDir, Csys* frame)
{
    if (!origin || !xDir || !yDir) return KRT_ERR_ARG;
    // The origin is set before the axes are known to be good, so callers must not use the frame
    // unless the status is KRT_OK.
    frame->origin = *origin;
    return FRAMEFromXY(xDir, yDir, &frame->axes);
}

void mapIntoFrame(Trace* trace, const Csys& frame)
{
    forEachTriple(trace, [&frame](Point3& p) { ptfromabs(&frame, &p, &p); });
}

} // namespace

int XFMTransformTrace(Trace* trace, const Point3* origin, const Point3* xDir, const Point3* yDir)
{
    // Tested before the frame arguments, so without a trace even missing directions return KRT_OK.
    if (!trace) return KRT_OK;
    Csys frame{};
    const int status = frameOf(origin, xDir, yDir, &frame);
    // No point has been touched yet, so a failure leaves the trace as it was.
    if (status != KRT_OK) return status;
    mapIntoFrame(trace, frame);
    return KRT_OK;
}

void XFMRotateTraceList(TraceNode* first, const Point3* centre, const Point3* axis, double angle)
{
    forListThenStamp(first, [&](Trace* trace) { XFMRotateTrace(trace, centre, axis, angle); });
}

void XFMMirrorTraceList(TraceNode* first, int type, const Point3* mirrorPoint)
{
    forListThenStamp(first, [&](Trace* trace) { XFMMirrorTrace(trace, type, mirrorPoint); });
}

void XFMScaleTraceList(TraceNode* first, double factor)
{
    forListThenStamp(first, [=](Trace* trace) { XFMScaleTraceUniform(trace, factor); });
}

void XFMScaleTraceListXYZ(TraceNode* first, double fx, double fy, double fz)
{
    forListThenStamp(first, [=](Trace* trace) { XFMScaleTrace(trace, fx, fy, fz); });
}

int XFMTransformTraceList(TraceNode* first, const Point3* origin, const Point3* xDir, const Point3* yDir)
{
    if (!first) return KRT_OK;
    Csys frame{};
    // One frame is built up front for the whole list. If it fails, no trace is mapped and the head
    // keeps its stamp, so the list is never left half mapped.
    const int status = frameOf(origin, xDir, yDir, &frame);
    if (status != KRT_OK) return status;
    forListThenStamp(first, [&frame](Trace* trace) { mapIntoFrame(trace, frame); });
    return KRT_OK;
}
