#pragma once
// The curves of a geometry object approximated as its traces.
//
// Each curve record of the object, in order, gives one trace added to the
// object: a plain curve through NLIBCurveToTrace (kernel/shapes/curve_approx.h),
// a compound as the traces of its sub-curves (each with its own closed flag)
// joined end to start in order, every join keeping the end of one piece and the
// start of the next (the same point twice); pieces that together pass the
// points one curve may have (NLIB_APPROX_MAX_POINTS) are refused as
// KRT_ERR_CURVE_TOO_LONG. Sub-curves of sub-curves are not followed. The first
// failure stops the walk: traces already added stay with the object, the
// traces being built are freed.

#include "kernel/contours/geomobj.h"

// ---- Curves to traces ----
// 0 and *out the trace of one curve record: a plain curve approximated, a compound as its pieces joined (null
// for a compound without pieces); KRT_ERR_EMPTY for a null record or one with neither, else the approximation's
// failure (nothing handed out).
int NLIBCurveRecordToTrace(double tol, const KdrCurve* curve, Trace** out);
// KRT_ERR_ARG for no object, else NLIBGeomObjCurvesToTraces.
int GEOMOBJTracesFromCurves(double tol, GeomObj* object);
// Adds one trace per curve record of the object (0 at once without a curve ring); KRT_ERR_EMPTY for a record
// with neither an NLib curve nor sub-curves (or a null record), else the approximation's or the add's failure.
int NLIBGeomObjCurvesToTraces(double tol, GeomObj* object);
