// Trace boxes. The box of an arc comes from its tessellation (the shared
// arc scratch array), so boxes of traces with many arcs cost as much as a
// stroke.

#include "kernel/curves/trace_box.h"

#include "kernel/curves/trace_copy.h"
#include "kernel/curves/arc_stroke.h"
#include "kernel/curves/segment.h"
#include "kernel/curves/trace_convert.h"
#include "kernel/curves/trace_element.h"
#include "kernel/curves/trace_measure.h"
#include "kernel/curves/trace_walk.h"
#include "kernel/foundation/box.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/tolerance.h"

namespace {

// The box of one element grows the box.
void growByElement(const TraceEle& ele, Box* box)
{
    Box part;
    BOXInit(&part);
    const Point3& p0 = ele.pts[0]->pos;
    if (ele.kind == TELE_ARC || ele.kind == TELE_CIRCLE) {
        // A failing arc box still covers the three defining points.
        ARCGetBox(ele.kind == TELE_ARC ? 1 : 0, &p0, &ele.pts[1]->pos, &ele.pts[2]->pos, &part);
    } else if (ele.kind == TELE_LINE) {
        SEGGetBox(&p0, &ele.pts[1]->pos, &part);
    } else {
        BOXAddPoint(&p0, &part);
    }
    BOXUnion(box, &part, box);
}

void growByElements(Trace* trace, Box* box)
{
    TraceEle ele{};
    RNode* cursor = nullptr;
    while (TRACENextElement(trace, &cursor, &ele)) growByElement(ele, box);
}

// A copy of the trace with its arcs stroked at the arc tolerance, or a plain copy.
int lineCopy(Trace* trace, Trace** copy)
{
    *copy = nullptr;
    if (!TRACEHasArcs(trace)) return TRCFIXCopyTrace(trace, copy);
    double tol = 0.0;
    int status = TOLGet(TOL_ARC, &tol);
    if (status != KRT_OK) return status;
    status = TRACEStroke(tol, trace, copy);
    if (status != KRT_OK) LSTDestroy(copy);
    return status;
}

// Union of the boxes that boxOf gives for the traces of a list; -9 for no list.
template <typename BoxOf>
int unionOverList(TraceNode* first, Box* box, BoxOf boxOf)
{
    if (!first) return KRT_ERR_EMPTY;
    BOXInit(box);
    TRACEForEachTrace(first, [box, &boxOf](Trace* trace) {
        Box part;
        BOXInit(&part);
        if (boxOf(trace, &part) == KRT_OK) BOXUnion(box, &part, box);
    });
    return KRT_OK;
}

} // namespace

int TRACEGetBox(Trace* trace, Box* box)
{
    if (!trace) return KRT_OK;
    BOXInit(box);
    Point3 start, tangent;
    if (TRACEGetPointTangent(0, trace, &start, &tangent) != KRT_OK) return KRT_ERR_EMPTY;
    BOXAddPoint(&start, box);
    growByElements(trace, box);
    return KRT_OK;
}

int TRACEListGetBox(TraceNode* first, Box* box)
{
    return unionOverList(first, box, [](Trace* trace, Box* part) { return TRACEGetBox(trace, part); });
}

int TRACEGetBoxInCsys(const Csys* csys, Trace* trace, Box* box)
{
    if (!trace) return KRT_OK;
    BOXInit(box);
    if (!trace->head) return KRT_ERR_EMPTY;
    if (!csys) {
        growByElements(trace, box);
        return KRT_OK;
    }
    Trace* copy = nullptr;
    int status = lineCopy(trace, &copy);
    if (status != KRT_OK) return status;
    TRACETransformCsys(0, csys, copy);
    growByElements(copy, box);
    LSTDestroy(&copy);
    return KRT_OK;
}

int TRACEListGetBoxInCsys(const Csys* csys, TraceNode* first, Box* box)
{
    return unionOverList(first, box, [csys](Trace* trace, Box* part) { return TRACEGetBoxInCsys(csys, trace, part); });
}
