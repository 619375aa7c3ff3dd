#pragma once
// Small edits and tests of traces: putting a trace at one height, clamping
// it to a height, restarting a closed trace near a reference, the duplicate
// and crossing tests of a trace against a list, and appending a trace to the
// last of a ring of trace groups.

#include "kernel/curves/cut_group.h"
#include "kernel/curves/trace.h"
#include "kernel/foundation/types.h"

// ---- Heights ----
// 0; TRCFIXSetHeight on every trace of the list.
int TRCFIXSetHeightList(double z, TraceNode* first);
// Sets every point's z; nothing for no trace.
void TRCFIXSetHeight(double z, Trace* trace);
// 0; TRCFIXClampToHeight on every trace of the list, stopping at the first failure.
int TRCFIXClampListToHeight(double z, TraceNode* first);
// 0; inserts the points where the trace climbs through z (arc-middle flag cleared) and raises every lower point to z; an insertion's failure.
int TRCFIXClampToHeight(double z, Trace* trace);

// ---- Start points ----
// 0; restarts a trace closed in space at its point nearest the reference's start; KRT_ERR_EMPTY when either is missing; the restart's status.
int TRCFIXAlignStartPoint(Trace* reference, Trace* trace);
// 0; restarts b at its point nearest to a (at the height of b's start) and hands out the nearest point of a; KRT_ERR_EMPTY when a or b is missing.
int TRCFIXStartNearTrace(Trace* a, Point3* nearestOnA, Trace* b);

// ---- Tests against a list ----
// 1 when both traces hold the same number of points at exactly the same positions in the same order (compared
// with ==, so -0 matches +0 and a NaN matches nothing; flags not compared), else 0; no trace holds no points.
int TRCQSamePositions(Trace* a, Trace* b);
// 1 when a trace of the list has the same positions as the trace (TRCQSamePositions), else 0.
int TRCQTraceInList(Trace* trace, TraceNode* first);
// 1 when the trace crosses a trace of the list, else 0.
int TRCQCrossesAny(Trace* trace, TraceNode* first);

// ---- Groups ----
// 0; appends the node in *item to the last group's list (a first group made when there is none) and nulls *item; KRT_ERR_ARG; KRT_ERR_NOMEM.
int TRCFIXAddToLastGroup(TraceNode** item, CutGroup** groups);
