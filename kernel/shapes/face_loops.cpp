/*
 * Turns the loops of a trimmed NLib face into traces in the surface's parameter plane.
 * FACETFaceLoopsToTraces walks the loops, and loopTrace visits the trims of each one, going down
 * into nested subcurves. Each usable curve passes through FACETAppendTrimCurve, which copies or
 * approximates it, clamps it and joins it to the trace being grown. The finished trace is then
 * stripped of degenerate elements and dropped if it encloses next to nothing. The slot callbacks
 * return no value, so they share a captured status: after a failure the remaining slots are
 * skipped and the partial results destroyed.
 */
#include "kernel/shapes/face_loops.h"

#include <cfloat>
#include <cstdlib>

#include "kernel/curves/trace_area.h"
#include "kernel/curves/trace_clean.h"
#include "kernel/curves/trace_closed.h"
#include "kernel/curves/trace_copy.h"
#include "kernel/curves/trace_list.h"
#include "kernel/foundation/nlib_data.h"
#include "kernel/foundation/status.h"
#include "kernel/shapes/curve_approx.h"
#include "platform/nlib/nlib_query.h"

namespace {

void clampRange(double domainLo, double domainHi, double boxLo, double boxHi, double* lo, double* hi)
{
    *lo = domainLo > boxLo ? domainLo : boxLo;
    *hi = domainHi < boxHi ? domainHi : boxHi;
    // The box misses the domain: domain 0..1 with box 2..3 gives lo 2 and hi 1, so the whole
    // domain 0..1 is used instead. A box that only touches the domain leaves a single value and is
    // kept.
    if (*lo > *hi) {
        *lo = domainLo;
        *hi = domainHi;
    }
}

// Appends the curve unless it has no NLib curve.
int appendIfPlain(double tolerance, const NlibFace* face, const KdrCurve* curve, Trace** loop)
{
    if (!curve || !curve->curve) return KRT_OK;
    return FACETAppendTrimCurve(tolerance, face, curve, loop);
}

int loopTrace(double tolerance, const NlibFace* face, NlibLoop* loop, Trace** out)
{
    // Owned here until success, when it may still be null because no trim gave a curve.
    Trace* trace = nullptr;
    int status = KRT_OK;
    NLIBForEachSlot<NlibTrim>(loop->trims, [&](NlibTrim*& trim) {
        if (status != KRT_OK || !trim || !trim->paramCurve) return;
        const KdrCurve* curve = trim->paramCurve;
        // Subcurves take precedence: a trim curve that has them is never appended from its own
        // curve.
        if (!curve->subcurves || !curve->subcurves->head) {
            status = appendIfPlain(tolerance, face, curve, &trace);
            return;
        }
        NLIBForEachSlot<KdrCurve>(curve->subcurves, [&](KdrCurve*& sub) {
            if (status != KRT_OK || !sub) return;
            if (sub->curve) {
                status = FACETAppendTrimCurve(tolerance, face, sub, &trace);
                return;
            }
            // A subcurve without its own curve is opened one level further; anything nested below
            // these leaves is not visited.
            NLIBForEachSlot<KdrCurve>(sub->subcurves, [&](KdrCurve*& leaf) {
                if (status == KRT_OK) status = appendIfPlain(tolerance, face, leaf, &trace);
            });
        });
    });
    if (status != KRT_OK) {
        LSTDestroy(&trace);
        return status;
    }
    *out = trace;
    return KRT_OK;
}

} // namespace

int NLIBClampTraceToDomain(const NlibSurface* surface, const NlibCurve* curve, Trace* trace)
{
    double umin = 0, umax = 0, vmin = 0, vmax = 0;
    U_surpar(surface, &umin, &umax, &vmin, &vmax);
    // Without a curve these limits stay unbounded, so clampRange returns the plain domain.
    double xmin = -DBL_MAX, xmax = DBL_MAX, ymin = -DBL_MAX, ymax = DBL_MAX;
    if (curve) {
        double box[6] = {};
        double zmin = 0, zmax = 0;
        N_curbox(curve, box);
        G_boxbre(box, &xmin, &xmax, &ymin, &ymax, &zmin, &zmax);
    }
    double ulo = 0, uhi = 0, vlo = 0, vhi = 0;
    clampRange(umin, umax, xmin, xmax, &ulo, &uhi);
    clampRange(vmin, vmax, ymin, ymax, &vlo, &vhi);
    if (!trace || !trace->head) return KRT_OK;
    RNode* node = trace->head;
    // The points form a ring, so the end test comes after the step; testing first would skip the
    // whole ring.
    do {
        Point3& p = TRACEPointOf(node)->pos;
        if (p.x < ulo) p.x = ulo;
        if (p.x > uhi) p.x = uhi;
        if (p.y < vlo) p.y = vlo;
        if (p.y > vhi) p.y = vhi;
        node = node->next;
    } while (node != trace->head);
    return KRT_OK;
}

int FACETAppendTrimCurve(double tolerance, const NlibFace* face, const KdrCurve* curve, Trace** loop)
{
    if (!face || !face->surface || !face->surface->surface || !curve || !loop) return KRT_ERR_EMPTY;
    const NlibSurface* surface = face->surface->surface;
    Trace* trace = nullptr;
    int status = KRT_OK;
    if (curve->uvTrace)
        status = TRCFIXCopyTrace(curve->uvTrace, &trace);
    else if (curve->curve)
        status = NLIBApproximateCurveOnSurface(U_iscurc(curve->curve) == 1 ? 1 : 0, tolerance, curve->curve, surface,
                                               &trace);
    else
        status = KRT_ERR_EMPTY;
    if (status != KRT_OK) return status;
    // A copied uvTrace is clamped too; its curve may have no NLib curve, in which case only the
    // domain limits it.
    NLIBClampTraceToDomain(surface, curve->curve, trace);
    if (!*loop) {
        *loop = trace;
        return KRT_OK;
    }
    // A successful merge hands the elements to *loop, so the local trace is destroyed only on
    // failure.
    status = LSTMergeInto(&trace, loop);
    if (status != KRT_OK) LSTDestroy(&trace);
    return status;
}

int FACETFaceLoopsToTraces(double tolerance, const NlibFace* face, TraceNode** out)
{
    if (!face || !face->surface || !face->surface->surface || !out) return KRT_ERR_EMPTY;
    double knotTol = 0.0;
    int status = NLIBGetSurfaceKnotTol(face->surface->surface, &knotTol);
    if (status != KRT_OK) return status;
    TraceNode* list = nullptr;
    NLIBForEachSlot<NlibLoop>(face->loops, [&](NlibLoop*& loop) {
        if (status != KRT_OK || !loop) return;
        Trace* trace = nullptr;
        status = loopTrace(tolerance, face, loop, &trace);
        if (status == KRT_OK && trace) status = TRACERemoveDegenerate(&trace);
        // Only a closed trace is tested for area. With a knot tolerance of 0.001, an area of
        // 0.000001 or less is dropped without an error.
        if (status == KRT_OK && trace && TRCQIsClosed3D(trace)) {
            double area = 0.0;
            status = TRACEGetArea(trace, &area);
            if (status == KRT_OK && knotTol * knotTol >= area) LSTDestroy(&trace);
        }
        if (status == KRT_OK && trace) {
            auto* node = static_cast<TraceNode*>(std::calloc(1, sizeof(TraceNode)));
            if (!node) {
                status = KRT_ERR_NOMEM;
            } else {
                node->trace = trace;
                // The node owns the trace now; clearing the local pointer keeps the LSTDestroy
                // below from freeing it.
                trace = nullptr;
                LSTNodeAppend(node, &list);
            }
        }
        LSTDestroy(&trace);
    });
    if (status != KRT_OK) {
        TRACEListFree(&list);
        return status;
    }
    *out = list;
    return KRT_OK;
}
