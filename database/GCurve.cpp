/*
 * Gives a kernel trace its object-layer operations: an operation fetches the held trace, passes it
 * to the kernel's box, copy or transform routine, and does nothing when there is none. Polylines
 * take one path: GetBoundaryPolylines calls Tessellate, which clears the thread's two arrays and
 * has AppendPolyline walk the trace's elements into the first, using the second for strokes. Since
 * the curves of a thread share that result, a caller must finish with one polyline before asking
 * for the next.
 */
#include "database/GCurve.h"

#include <new>

#include "kernel/curves/arc_stroke.h"
#include "kernel/curves/trace_box.h"
#include "kernel/curves/trace_convert.h"
#include "kernel/curves/trace_copy.h"
#include "kernel/curves/trace_measure.h"
#include "kernel/curves/trace_transform.h"
#include "kernel/curves/trace_translate.h"
#include "kernel/foundation/status.h"

namespace {

// The polyline and the arc scratch of the calling thread, made on its first Tessellate and freed when the
// thread ends. A worker thread tessellating curves therefore never writes into the interface thread's result.
struct CurvePolylineArrays {
    ElemArray* points = nullptr;
    ElemArray* scratch = nullptr;
    CurvePolylineArrays() = default;
    CurvePolylineArrays(const CurvePolylineArrays&) = delete;
    CurvePolylineArrays& operator=(const CurvePolylineArrays&) = delete;
    ~CurvePolylineArrays()
    {
        ARRFree(points);
        ARRFree(scratch);
    }
    // Both arrays, made when missing; false when either cannot be made.
    bool Ready()
    {
        const int size = static_cast<int>(sizeof(Point3));
        // An array already made is kept when the other cannot be made, so the next call tries only
        // the missing one.
        if (!points && ARRCreate(size, 100, 100, &points) != KRT_OK) return false;
        if (!scratch && ARRCreate(size, 100, 100, &scratch) != KRT_OK) return false;
        return true;
    }
};

thread_local CurvePolylineArrays threadArrays;

// Appends the scratch points to `points`, from index `from` on.
int appendFrom(const ElemArray* scratch, int from, ElemArray* points)
{
    // The two arrays must be different ones: appending to the array being read would raise the
    // very count that ends the loop.
    const Point3* p = static_cast<const Point3*>(scratch->data);
    for (int k = from; k < scratch->count; ++k) {
        const int status = ARRAppend(&p[k], points);
        if (status != KRT_OK) return status;
    }
    return KRT_OK;
}

} // namespace

GCurve::GCurve() = default;

GCurve::GCurve(Trace* trace) { m_record = trace; }

// The base class holds the record as an untyped pointer and cannot free it, so each wrapper does
// so in its own destructor.
GCurve::~GCurve() { FreeGeometry(); }

// ---- Virtual operations ----

void GCurve::FreeGeometry()
{
    Trace* trace = GetTrace();
    // LSTDestroy works on the local pointer, so the field is cleared separately. A later call,
    // such as the destructor's, then finds nothing to free.
    if (trace) LSTDestroy(&trace);
    m_record = nullptr;
}

void GCurve::GetBoundingBoxInFrame(const Csys* frame, Box* box)
{
    if (Trace* trace = GetTrace()) TRACEGetBoxInCsys(frame, trace, box);
}

void GCurve::GetBoundingBox(Box* box)
{
    if (Trace* trace = GetTrace()) TRACEGetBox(trace, box);
}

GObject* GCurve::Duplicate()
{
    Trace* trace = GetTrace();
    if (!trace) return nullptr;
    Trace* copy = nullptr;
    if (TRCFIXCopyTrace(trace, &copy) != KRT_OK || !copy) return nullptr;
    GCurve* duplicate = new (std::nothrow) GCurve(copy);
    // Without a wrapper nothing owns the copied trace, so it is destroyed here and the null is
    // returned.
    if (!duplicate) LSTDestroy(&copy);
    return duplicate;
}

void GCurve::Move(const Point3* offset)
{
    if (Trace* trace = GetTrace()) XFMTranslateTrace(trace, offset);
}

void GCurve::Rotate(const Point3* centre, const Point3* axis, double angle)
{
    if (Trace* trace = GetTrace()) XFMRotateTrace(trace, centre, axis, angle);
}

void GCurve::Scale(double sx, double sy, double sz)
{
    if (Trace* trace = GetTrace()) XFMScaleTrace(trace, sx, sy, sz);
}

void GCurve::Mirror(const double* centre, int type)
{
    Trace* trace = GetTrace();
    if (!trace || !centre) return;
    const Point3 point{centre[0], centre[1], centre[2]};
    XFMMirrorTrace(trace, type, &point);
}

void GCurve::GetBoundaryPolylines(double tolerance, PolylineNode* list, TraceList*)
{
    if (!list || !GetTrace()) return;
    ElemArray* points = nullptr;
    // Points stays null when the thread's arrays cannot be made, and the node then keeps what it
    // had.
    Tessellate(tolerance, &points);
    if (points) list->points = points;
}

void GCurve::Tessellate(double tolerance, ElemArray** out)
{
    Trace* trace = GetTrace();
    if (!trace || !out || !threadArrays.Ready()) return;
    ARRClear(threadArrays.points);
    ARRClear(threadArrays.scratch);
    AppendPolyline(tolerance, trace, threadArrays.points, threadArrays.scratch);
    *out = threadArrays.points;
}

void GCurve::TransformByFrame(int direction, const Csys* frame)
{
    if (Trace* trace = GetTrace()) TRACETransformCsys(direction, frame, trace);
}

// ---- The record ----

bool GCurve::GetDirectionMarks(Point3* start, Point3* middle, Point3* tangent)
{
    Trace* trace = GetTrace();
    if (!trace) return false;
    // Both calls write the same tangent. The middle point is taken second so that its tangent is
    // the one left for the caller.
    if (TRACEGetPointTangent(0, trace, start, tangent) != KRT_OK) return false;
    return TRACEGetPointTangent(2, trace, middle, tangent) == KRT_OK;
}

int GCurve::AppendPolyline(double tolerance, Trace* trace, ElemArray* points, ElemArray* scratch)
{
    RNode* cursor = nullptr;
    TraceEle ele{};
    bool first = true;
    int status = KRT_OK;
    while (status == KRT_OK && TRACENextElement(trace, &cursor, &ele)) {
        switch (ele.kind) {
        case TELE_POINT: status = ARRAppend(&ele.pts[0]->pos, points); break;
        case TELE_LINE:
            // Later lines leave out their start because the element before ended there: three
            // chained lines give 2 + 1 + 1 = 4 points.
            if (first) status = ARRAppend(&ele.pts[0]->pos, points);
            if (status == KRT_OK) status = ARRAppend(&ele.pts[1]->pos, points);
            break;
        case TELE_ARC:
        case TELE_CIRCLE: {
            // The first stroked point repeats the previous element's end.
            ARRClear(scratch);
            const Point3* p0 = &ele.pts[0]->pos;
            const Point3* p1 = &ele.pts[1]->pos;
            const Point3* p2 = &ele.pts[2]->pos;
            if (ele.kind == TELE_CIRCLE)
                ARCTessellateCircle(tolerance, p0, p1, p2, scratch);
            else
                ARCTessellate(tolerance, p0, p1, p2, scratch);
            // For a line followed by an arc stroked into 5 points, the line gives 2 and the arc 4,
            // so the join appears once among 6 points.
            status = appendFrom(scratch, first ? 0 : 1, points);
            break;
        }
        default: break;
        }
        first = false;
    }
    return status;
}
