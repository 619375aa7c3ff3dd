// The curves of a geometry object approximated as its traces.

#include "kernel/contours/geomobj_traces.h"

#include <cstdint>

#include "kernel/foundation/status.h"
#include "kernel/shapes/curve_approx.h"

namespace {

// The trace of a compound: its sub-curves' traces moved one after another onto the first.
int compoundTrace(double tol, const KdrCurve* compound, Trace** out)
{
    Trace* joined = nullptr;
    int status = KRT_OK;
    // The pieces are one curve: together they may have no more points than one curve may, however few each has (a
    // poly-curve of a million short lines).
    int64_t points = 0;
    NLIBForEachSlot<KdrCurve>(compound->subcurves, [&](KdrCurve* sub) {
        if (status != KRT_OK) return;
        Trace* piece = nullptr;
        status = NLIBCurveToTrace(tol, sub, &piece);
        if (status != KRT_OK) return;
        points += LSTCount(piece);
        if (points > NLIB_APPROX_MAX_POINTS) {
            LSTDestroy(&piece);
            status = KRT_ERR_CURVE_TOO_LONG;
            return;
        }
        if (!joined) {
            joined = piece;
            return;
        }
        status = LSTMergeInto(&piece, &joined);
        if (status != KRT_OK) LSTDestroy(&piece);
    });
    if (status != KRT_OK) {
        LSTDestroy(&joined);
        return status;
    }
    *out = joined;
    return KRT_OK;
}

} // namespace

int NLIBCurveRecordToTrace(double tol, const KdrCurve* curve, Trace** out)
{
    if (!curve || !out) return KRT_ERR_EMPTY;
    *out = nullptr;
    if (curve->curve || !curve->subcurves) return NLIBCurveToTrace(tol, curve, out);
    return compoundTrace(tol, curve, out);
}

int GEOMOBJTracesFromCurves(double tol, GeomObj* object)
{
    if (!object) return KRT_ERR_ARG;
    return NLIBGeomObjCurvesToTraces(tol, object);
}

int NLIBGeomObjCurvesToTraces(double tol, GeomObj* object)
{
    if (!object) return KRT_ERR_ARG;
    if (!object->curves) return KRT_OK;
    int status = KRT_OK;
    NLIBForEachSlot<KdrCurve>(object->curves, [&](KdrCurve* curve) {
        if (status != KRT_OK) return;
        if (!curve) {
            status = KRT_ERR_EMPTY;
            return;
        }
        Trace* trace = nullptr;
        status = NLIBCurveRecordToTrace(tol, curve, &trace);
        // A compound whose list is empty makes no trace and adds nothing.
        if (status == KRT_OK && trace) status = GEOMOBJAddTrace(trace, object);
        if (status != KRT_OK) LSTDestroy(&trace);
    });
    return status;
}
