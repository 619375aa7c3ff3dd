// Rounding, stroking and frame conversion of traces.

#include "kernel/curves/trace_convert.h"

#include <cmath>

#include "kernel/curves/trace_closed.h"
#include "kernel/curves/arc_stroke.h"
#include "kernel/curves/trace_walk.h"
#include "kernel/foundation/array.h"
#include "kernel/foundation/csys.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/tolerance.h"

namespace {

// Rounds below the ceiling, so the rounded fraction lies in (-1, 0] for every sign.
double roundCoord(double c)
{
    if (c == 0.0) return c;
    double k = std::ceil(c);
    return k + TOLRoundDecimals(c - k, 9);
}

// Fills the array with the element as points: arcs and circles tessellated, lines and points by their ends.
int elementPoints(double tol, const TraceEle& ele, ElemArray* points)
{
    ARRClear(points);
    const Point3* p0 = &ele.pts[0]->pos;
    if (ele.kind == TELE_CIRCLE) return ARCTessellateCircle(tol, p0, &ele.pts[1]->pos, &ele.pts[2]->pos, points);
    if (ele.kind == TELE_ARC) return ARCTessellate(tol, p0, &ele.pts[1]->pos, &ele.pts[2]->pos, points);
    int status = ARRAppend(p0, points);
    if (status != KRT_OK) return status;
    return ARRAppend(&ele.pts[1]->pos, points);
}

// Appends the element's points to out, each a copy of the element's start point at the new position.
int appendStroked(const TraceEle& ele, const ElemArray* points, bool firstElement, Trace* out)
{
    TracePt templ = *ele.pts[0];
    // A flagged first point is a boundary to the iterator: the stroke holds lines only.
    templ.flags &= ~TRACEPT_ARC_MID;
    const Point3* pts = static_cast<const Point3*>(points->data);
    // Every element but the first starts where the previous one ended.
    for (int i = firstElement ? 0 : 1; i < points->count; ++i) {
        templ.pos = pts[i];
        int status = LSTAppend(out, &templ);
        if (status != KRT_OK) return status;
    }
    return KRT_OK;
}

int strokeInto(double tol, Trace* trace, ElemArray* points, Trace* out)
{
    TraceEle ele{};
    RNode* cursor = nullptr;
    bool firstElement = true;
    while (TRACENextElement(trace, &cursor, &ele)) {
        int status = elementPoints(tol, ele, points);
        if (status == KRT_OK) status = appendStroked(ele, points, firstElement, out);
        if (status != KRT_OK) return status;
        firstElement = false;
    }
    if (TRCQIsClosed3D(trace)) return TRCFIXCloseByPoint(out);
    return KRT_OK;
}

// v in the frame's axes (into) or back to world axes (out); never translated.
Point3 convertDirection(int direction, const Csys* csys, const Point3& v)
{
    Csys axesOnly = *csys;
    axesOnly.origin = Point3{0.0, 0.0, 0.0};
    Point3 result;
    if (direction == 0)
        ptfromabs(&axesOnly, &v, &result);
    else
        pttoabs(&axesOnly, &v, &result);
    return result;
}

} // namespace

void TRACERoundCoords(Trace* trace)
{
    TRACEForEachPoint(trace, [](TracePt* pt) {
        pt->pos.x = roundCoord(pt->pos.x);
        pt->pos.y = roundCoord(pt->pos.y);
        pt->pos.z = roundCoord(pt->pos.z);
    });
}

void TRACEListRoundCoords(TraceNode* first) { TRACEForEachTrace(first, TRACERoundCoords); }

int TRACEStroke(double tol, Trace* trace, Trace** out)
{
    *out = nullptr;
    if (!trace) return KRT_ERR_EMPTY;
    ElemArray* points = nullptr;
    int status = ARRCreate(sizeof(Point3), 25, 25, &points);
    if (status != KRT_OK) return status;
    Trace* result = nullptr;
    status = LSTCreate(sizeof(TracePt), &result);
    if (status == KRT_OK) {
        status = strokeInto(tol, trace, points, result);
        *out = result;
    }
    ARRFree(points);
    return status;
}

void TRACETransformCsys(int direction, const Csys* csys, Trace* trace)
{
    if (!csys) return;
    TRACEForEachPoint(trace, [direction, csys](TracePt* pt) {
        if (direction == 0)
            ptfromabs(csys, &pt->pos, &pt->pos);
        else
            pttoabs(csys, &pt->pos, &pt->pos);
        pt->normal = convertDirection(direction, csys, pt->normal);
    });
}

void TRACEListTransformCsys(int direction, const Csys* csys, TraceNode* first)
{
    TRACEForEachTrace(first, [direction, csys](Trace* trace) { TRACETransformCsys(direction, csys, trace); });
}
