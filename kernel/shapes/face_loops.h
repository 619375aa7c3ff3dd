#pragma once
// A trimmed face's loops as closed (u, v) traces (x holds u, y holds v), and
// the clamp that keeps a trim's trace inside the surface's domain and its
// curve's box.

#include "kernel/curves/nlib_records.h"
#include "kernel/curves/trace.h"
#include "platform/nlib/nlib_types.h"

// Clamps x into the domain's u range narrowed to the curve's box (when given) and y likewise in v; a box that
// misses the domain in a direction leaves that direction's domain range. Always 0.
int NLIBClampTraceToDomain(const NlibSurface* surface, const NlibCurve* curve, Trace* trace);
// 0 with the curve's (u, v) trace (a copy of its uvTrace when it has one, else its NLib curve approximated on the
// face's surface at the tolerance) clamped and appended to *loop (made the loop when null); KRT_ERR_EMPTY for no
// face surface or curve; the copy's or approximation's failure (the loop left as it was).
int FACETAppendTrimCurve(double tolerance, const NlibFace* face, const KdrCurve* curve, Trace** loop);
// 0 and *out one closed (u, v) trace per loop that gives one, in loop order: trims concatenated, zero-length
// elements removed, a closed loop of area at most the squared knot tolerance dropped; *out null when no loop
// gives a trace. KRT_ERR_EMPTY for no face or surface, KRT_ERR_NOMEM, a step's failure (nothing handed out).
int FACETFaceLoopsToTraces(double tolerance, const NlibFace* face, TraceNode** out);
