#pragma once
// Thinning a trace in place: points within a tolerance of the straight line
// that replaces them go, three-point arcs whose bulge stays within the
// tolerance become lines, and degenerate full circles lose their middle
// points. No point is added or moved; the first and last points, the ends of
// arcs and every arc that is kept stay as they are. Also here: the split of
// traces at points marked for removal.

#include <cstdint>

#include "kernel/curves/trace.h"

// Flags word of a point marked for removal (every bit set).
constexpr int32_t TRCFIX_REMOVE_MARK = -1;

// Asked before a line point is removed: the caller's value, the point, the anchor before it and the point kept after it; nonzero allows it.
typedef int (*TrcSimplifyFn)(int user, TracePt* candidate, TracePt* anchor, TracePt* kept);

// ---- Simplifying ----
// 0; TRCFIXSimplify on every trace of the list, traces left without points dropped; the first failure (the list keeps every trace).
int TRCFIXSimplifyList(double tol, int user, TrcSimplifyFn allow, TraceNode** list);
// 0; thins the trace within tol (callback may be null: always allowed); KRT_ERR_ARG for no trace; a failed arc evaluation's status (nothing left marked).
int TRCFIXSimplify(double tol, int user, TrcSimplifyFn allow, Trace* trace);

// ---- Splitting at marks ----
// 0; replaces the list by the unmarked runs of its traces, in order; KRT_ERR_NOMEM or a split's status (the list keeps every unmarked point).
int TRCFIXSplitAtMarks(TraceNode** list);
// The first node after `node` whose point is not marked, the head when none is left (the head for a null node).
void TRCFIXNextKept(Trace* trace, RNode* node, RNode** out);
