// The geometry object: life cycle, traces and curves, transforms, picking.

#include "kernel/contours/geomobj.h"

#include <algorithm>
#include <cfloat>
#include <cstdlib>
#include <vector>

#include "display/dbgdraw.h"
#include "kernel/contours/chaining.h"
#include "kernel/contours/trace_debug.h"
#include "kernel/curves/trace_box.h"
#include "kernel/curves/trace_convert.h"
#include "kernel/curves/trace_copy.h"
#include "kernel/curves/trace_list.h"
#include "kernel/curves/trace_transform.h"
#include "kernel/curves/trace_translate.h"
#include "kernel/curves/trace_walk.h"
#include "kernel/foundation/box.h"
#include "kernel/foundation/nlib_data.h"
#include "kernel/foundation/run_state.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/tolerance.h"

namespace {

// Ends of traces closer than this are joined by GEOMOBJChainTraces.
constexpr double kChainTolerance = 1e-6;
// Picks consider points closer than this many pixels.
constexpr int kPickLimit = 10000;

// Box recomputed and a fresh stamp: what every in-place change of traces ends with.
void renew(GeomObj* object)
{
    // Computed from the object's own list, even when the set just changed belongs elsewhere; the
    // box may then come out the same, but the stamp is still renewed.
    GEOMOBJRecomputeBox(object);
    object->stamp = KRTNextId();
}

// The traces of the set counted before copies are appended (the set may be the object's own list).
std::vector<Trace*> tracesOf(TraceNode* set)
{
    std::vector<Trace*> traces;
    TRACEForEachTrace(set, [&traces](Trace* trace) { traces.push_back(trace); });
    return traces;
}

// For k = 1..n adds a copy of each of the set's traces changed by move(copy, k); the first failure.
template <typename Move>
int addMovedCopies(int n, GeomObj* object, TraceNode* set, Move move)
{
    // The snapshot fixes the work before the first append. Walking the live list instead would run
    // into the new copies when the set is the object's own. With 2 traces and n = 3 it yields 6
    // copies: both originals for k = 1, then both for k = 2, then both for k = 3.
    const std::vector<Trace*> originals = tracesOf(set);
    for (int k = 1; k <= n; ++k) {
        for (Trace* original : originals) {
            Trace* copy = nullptr;
            int status = TRCFIXCopyTrace(original, &copy);
            if (status != KRT_OK) return status;
            // Each copy starts from the untouched original, so move must apply the whole k-fold
            // step; rounding does not build up from copy to copy. Copies added before a failure
            // stay in the object.
            move(copy, k);
            status = GEOMOBJAddTrace(copy, object);
            if (status != KRT_OK) {
                LSTDestroy(&copy);
                return status;
            }
        }
    }
    return KRT_OK;
}

} // namespace

// ---- Life cycle ----

int GEOMOBJCreate(int units, int type, GeomObj** out)
{
    if (!out) return KRT_ERR_ARG;
    // Zero filling leaves the name empty and the traces, curves and stack null, which the other
    // functions read as "none yet".
    auto* object = static_cast<GeomObj*>(std::calloc(1, sizeof(GeomObj)));
    if (!object) return KRT_ERR_NOMEM;
    object->type = type;
    object->units = units;
    // A zeroed box would be a point at the origin and would pull the origin into later unions, so
    // it is set to the empty box explicitly.
    BOXInit(&object->box);
    object->stamp = KRTNextId();
    *out = object;
    return KRT_OK;
}

int GEOMOBJCreateNurbs(GeomObj* object)
{
    if (!object) return KRT_ERR_ARG;
    // Keeping an existing stack makes a repeated call harmless: curves already added have their
    // data there.
    if (object->stack) return KRT_OK;
    return NLIBCreateStack(&object->stack);
}

void GEOMOBJFree(GeomObj** object)
{
    if (!object || !*object) return;
    GeomObj* o = *object;
    TRACEListFree(&o->traces);
    if (o->curves) {
        // The ring holds only pointers, so the curves are freed one by one before the ring itself
        // goes. The stack comes last because it holds the curves' data.
        NLIBForEachSlot<KdrCurve>(o->curves, [](KdrCurve*& curve) {
            NLIBFreeCurve(curve);
            curve = nullptr;
        });
        LSTDestroy(&o->curves);
    }
    if (o->stack) {
        NLIBReleaseStack(o->stack);
        std::free(o->stack);
    }
    std::free(o);
    *object = nullptr;
}

int GEOMOBJMerge(GeomObj** source, GeomObj** destination)
{
    if (!source || !*source || !destination) return KRT_ERR_ARG;
    GeomObj* from = *source;
    // With nothing to merge into, the object changes hands whole and keeps its stamp; only a true
    // merge renews it.
    if (!*destination) {
        *destination = from;
        *source = nullptr;
        return KRT_OK;
    }
    GeomObj* to = *destination;
    // Merging an object into itself would end by freeing the destination.
    if (from == to) return KRT_ERR_ARG;
    // The curves' data lives on the stack, so the destination has to own it before the source
    // object disappears.
    NLIBTakeStack(&from->stack, &to->stack);
    if (from->curves && to->curves) {
        const int status = LSTMergeInto(&from->curves, &to->curves);
        if (status != KRT_OK) return status;
    } else if (from->curves) {
        // The whole ring is handed over, and the source pointer is nulled so that the ring has one
        // owner.
        to->curves = from->curves;
        from->curves = nullptr;
    }
    if (from->traces) {
        const int status = LSTNodeConcat(from->traces, &to->traces);
        if (status != KRT_OK) return status;
        from->traces = nullptr;
    }
    BOXUnion(&to->box, &from->box, &to->box);
    // Only the bare struct is freed here. GEOMOBJFree would also walk the members, whose contents
    // now belong to the destination.
    std::free(from);
    *source = nullptr;
    to->stamp = KRTNextId();
    return KRT_OK;
}

// ---- Traces and curves ----

int GEOMOBJCountTraces(GeomObj* object) { return object ? TRACEListCount(object->traces) : 0; }

int GEOMOBJAddTrace(Trace* trace, GeomObj* object)
{
    if (!object) return KRT_ERR_ARG;
    if (!trace) return KRT_OK;
    Box box;
    BOXInit(&box);
    // A trace that yields no box is still appended; it just adds nothing to the object's box.
    if (TRACEGetBox(trace, &box) == KRT_OK) BOXUnion(&object->box, &box, &object->box);
    auto* node = static_cast<TraceNode*>(std::calloc(1, sizeof(TraceNode)));
    if (!node) return KRT_ERR_NOMEM;
    // A new node starts as a ring of one, linked to itself both ways, before it joins the object's
    // list.
    node->next = node->prev = node;
    node->trace = trace;
    node->stamp = KRTNextId();
    const int status = LSTNodeAppend(node, &object->traces);
    if (status != KRT_OK) {
        LSTDestroy(&node->trace);
        std::free(node);
    }
    return status;
}

int GEOMOBJSetTraces(GeomObj* object, TraceNode* first)
{
    if (!object) return KRT_ERR_ARG;
    if (!first) return KRT_OK;
    object->traces = first;
    // The stamp is left alone; the stream reader, for instance, takes a fresh one itself after
    // installing its list.
    GEOMOBJRecomputeBox(object);
    return KRT_OK;
}

void GEOMOBJRecomputeBox(GeomObj* object)
{
    if (!object) return;
    // Starting from the empty box lets the result shrink, which the growing union in
    // GEOMOBJAddTrace cannot do.
    BOXInit(&object->box);
    TRACEForEachTrace(object->traces, [object](Trace* trace) {
        Box box;
        BOXInit(&box);
        if (TRACEGetBox(trace, &box) == KRT_OK) BOXUnion(&object->box, &box, &object->box);
    });
}

int GEOMOBJAddCurve(KdrCurve* curve, GeomObj* object)
{
    if (!object) return KRT_ERR_ARG;
    if (!curve) return KRT_OK;
    if (!object->curves) {
        const int status = LSTCreate(sizeof(KdrCurve*), &object->curves);
        if (status != KRT_OK) return status;
    }
    return LSTAppend(object->curves, &curve);
}

void GEOMOBJAppendCurve(KdrCurve** curve, GeomObj* object)
{
    if (object && curve && object->curves) LSTAppend(object->curves, curve);
}

int GEOMOBJRemoveEntry(int index, GeomObj* object)
{
    if (!object || index < 0) return KRT_OK;
    TraceNode* node = nullptr;
    LSTNodeAt(object->traces, index, &node);
    // The two lists are handled separately and may differ in length: with 5 traces and 2 curves,
    // index 4 removes a trace and no curve.
    if (node) {
        // Unlinking comes before freeing, since it needs the node's links and may have to move the
        // list's head.
        LSTNodeUnlink(node, &object->traces);
        LSTDestroy(&node->trace);
        std::free(node);
    }
    if (object->curves) {
        RNode* curveNode = nullptr;
        LSTNodeAt(object->curves->head, index, &curveNode);
        if (curveNode) {
            // The curve is reached through the node's data, so it must be freed before the node is
            // removed.
            NLIBFreeCurve(*static_cast<KdrCurve**>(curveNode->data));
            LSTRemoveIfPresent(curveNode, object->curves);
        }
    }
    return KRT_OK;
}

int GEOMOBJGetBox(GeomObj* object, Box* box)
{
    if (!object || !box) return KRT_ERR_ARG;
    *box = object->box;
    return KRT_OK;
}

void GEOMOBJGetBoxInCsys(const Csys* frame, GeomObj* object, Box* box)
{
    if (!object || !object->traces || !box) return;
    TRACEListGetBoxInCsys(frame, object->traces, box);
}

int GEOMOBJResetStamps(GeomObj* object)
{
    if (!object) return KRT_OK;
    if (object->traces) object->traces->stamp = 1;
    object->stamp = 1;
    return KRT_OK;
}

int GEOMOBJChainTraces(GeomObj* object)
{
    if (!object || !object->traces) return KRT_OK;
    // The list's address is passed because joining may replace the list. Pointers to its nodes or
    // traces taken earlier must be fetched again afterwards.
    return CHAINJoinTraceList(kChainTolerance, &object->traces);
}

// ---- Transforms ----

void GEOMOBJTranslate(GeomObj* object, const Point3* offset)
{
    if (!object || !object->traces || !offset) return;
    XFMTranslateTraceList(object->traces, offset);
    // Elements 0 to 2 are the low corner and 3 to 5 the high one. A pure shift moves both equally,
    // so no walk over the traces is needed: x from 2 to 6 with offset 3 becomes 5 to 9.
    for (int a = 0; a < 3; ++a) {
        object->box.v[a] += (*offset)[a];
        object->box.v[a + 3] += (*offset)[a];
    }
    object->stamp = KRTNextId();
}

void GEOMOBJTranslateTraces(GeomObj* object, const Point3* offset, TraceNode* set)
{
    if (!object || !set || !offset) return;
    XFMTranslateTraceList(set, offset);
    renew(object);
}

int GEOMOBJArrayTranslate(int n, GeomObj* object, const Point3* offset, TraceNode* set)
{
    if (!set || n < 0 || !object || !offset) return KRT_ERR_ARG;
    if (n == 0) {
        GEOMOBJTranslateTraces(object, offset, set);
        return KRT_OK;
    }
    return addMovedCopies(n, object, set, [offset](Trace* copy, int k) {
        // With offset (10, 0, 0) and n = 3 the copies lie 10, 20 and 30 from the originals, which
        // stay in place.
        const Point3 step = {offset->x * k, offset->y * k, offset->z * k};
        XFMTranslateTrace(copy, &step);
    });
}

void GEOMOBJRotate(GeomObj* object, const Point3* centre, const Point3* axis, double angle)
{
    if (object) GEOMOBJRotateTraces(object, centre, axis, angle, object->traces);
}

void GEOMOBJRotateTraces(GeomObj* object, const Point3* centre, const Point3* axis, double angle, TraceNode* set)
{
    if (!object || !set || !centre || !axis) return;
    XFMRotateTraceList(set, centre, axis, angle);
    renew(object);
}

int GEOMOBJArrayRotate(int n, GeomObj* object, const Point3* centre, const Point3* axis, double angle, TraceNode* set)
{
    if (!set || n < 0 || !object || !centre || !axis) return KRT_ERR_ARG;
    if (n == 0) {
        GEOMOBJRotateTraces(object, centre, axis, angle, set);
        return KRT_OK;
    }
    // The originals count as the zero position: a quarter turn with n = 3 gives four evenly spaced
    // positions.
    return addMovedCopies(n, object, set,
                          [centre, axis, angle](Trace* copy, int k) { XFMRotateTrace(copy, centre, axis, angle * k); });
}

int GEOMOBJMirror(int copy, GeomObj* object, int type, const Point3* mirrorPoint)
{
    if (!object || !object->traces) return KRT_OK;
    return GEOMOBJMirrorTraces(copy, object, type, mirrorPoint, object->traces);
}

int GEOMOBJMirrorTraces(int copy, GeomObj* object, int type, const Point3* mirrorPoint, TraceNode* set)
{
    if (!object || !set || !mirrorPoint) return KRT_OK;
    if (copy) {
        // Reuses the array helper with a single round, so the step number is ignored.
        const int status = addMovedCopies(
            1, object, set, [type, mirrorPoint](Trace* trace, int) { XFMMirrorTrace(trace, type, mirrorPoint); });
        if (status != KRT_OK) return status;
    } else {
        XFMMirrorTraceList(set, type, mirrorPoint);
    }
    // Unlike the array functions, mirroring renews the object's stamp even when it only added
    // copies.
    renew(object);
    return KRT_OK;
}

void GEOMOBJScale(GeomObj* object, double factor)
{
    if (object) GEOMOBJScaleTraces(object, factor, object->traces);
}

void GEOMOBJScaleTraces(GeomObj* object, double factor, TraceNode* set)
{
    // Returning before renew keeps the stamp, so anything cached against it stays valid. The
    // per-axis variant has no such shortcut: factors 1, 1, 1 still renew the stamp.
    if (!object || !set || TOLEqual(factor, 1.0)) return;
    XFMScaleTraceList(set, factor);
    renew(object);
}

void GEOMOBJScaleXYZ(GeomObj* object, double fx, double fy, double fz)
{
    if (object) GEOMOBJScaleTracesXYZ(object, fx, fy, fz, object->traces);
}

void GEOMOBJScaleTracesXYZ(GeomObj* object, double fx, double fy, double fz, TraceNode* set)
{
    if (!object || !set) return;
    XFMScaleTraceListXYZ(set, fx, fy, fz);
    renew(object);
}

void GEOMOBJAlign(GeomObj* object, int bottom, int reference)
{
    if (!object || !object->traces || reference < 0 || reference > 4) return;
    const Box& b = object->box;
    const double xs[5] = {0.5 * (b.v[0] + b.v[3]), b.v[0], b.v[3], b.v[3], b.v[0]};
    const double ys[5] = {0.5 * (b.v[1] + b.v[4]), b.v[1], b.v[1], b.v[4], b.v[4]};
    // For a box from (2, 4, 0) to (6, 10, 3), reference 3 with bottom set gives (-6, -10, 0), and
    // reference 0 without it gives (-4, -7, -3). The offset is complete before GEOMOBJTranslate
    // shifts the box that b refers to.
    const Point3 offset = {-xs[reference], -ys[reference], -(bottom ? b.v[2] : b.v[5])};
    GEOMOBJTranslate(object, &offset);
}

void GEOMOBJTransform(GeomObj* object, const Point3* origin, const Point3* xDir, const Point3* yDir)
{
    if (!object || !object->traces || !origin || !xDir || !yDir) return;
    // A failed transform leaves box and stamp as they were.
    if (XFMTransformTraceList(object->traces, origin, xDir, yDir) != KRT_OK) return;
    renew(object);
}

void GEOMOBJTransformCsys(int direction, GeomObj* object, const Csys* frame)
{
    if (!object || !frame) return;
    if (object->traces) {
        TRACEListTransformCsys(direction, frame, object->traces);
        object->traces->stamp = KRTNextId();
    }
    // Runs without traces too, leaving an empty box and a new stamp. With traces, the object's
    // stamp is drawn after the first node's, so the two differ.
    renew(object);
}

// ---- Display ----

void GEOMOBJDebugDraw(GeomObj* object)
{
    if (object) KRTDebugDrawTraceListDefault(object->traces);
}

void GEOMOBJPickPoint(GeomObj* object, int windowX, int windowY, Point3* point, double* distance)
{
    if (distance) *distance = DBL_MAX;
    if (!object) return;
    // The best distance is shared by all traces, and the strict comparison below makes a later
    // point win only when it is closer, so ties go to the first.
    long long best = kPickLimit;
    TRACEForEachTrace(object->traces, [&](Trace* trace) {
        const TracePt* candidate = nullptr;
        TRACEForEachPoint(trace, [&](TracePt* pt) {
            int x = 0, y = 0;
            VIEWProjectPoint(&pt->pos, &x, &y);
            // The larger of the two axis distances counts: window (100, 100) against a point
            // projected to (103, 98) gives 3. Widening before the subtraction keeps extreme
            // coordinates from overflowing int.
            const long long d = std::max(std::llabs(static_cast<long long>(x) - windowX),
                                         std::llabs(static_cast<long long>(y) - windowY));
            if (d < best) {
                best = d;
                candidate = pt;
            }
        });
        // The candidate is reset for each trace, so a trace with no closer point leaves the
        // earlier result standing.
        if (!candidate) return;
        if (point) *point = candidate->pos;
        if (distance) *distance = static_cast<double>(best);
    });
}
