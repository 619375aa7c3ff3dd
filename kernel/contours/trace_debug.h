#pragma once
// Debug drawing of traces, elements, trace lists, cut groups and region trees
// through the display's debug-draw hooks, and a NaN check of traces. Every
// routine only reads what it is given.

#include "kernel/contours/region_tree.h"
#include "kernel/curves/cut_group.h"
#include "kernel/curves/trace.h"

// ---- Lists, groups and trees ----
// Every trace of every group of the list in colour 7, groups in order.
void KRTDebugDrawCutGroups(CutGroup* first);
// Every loop's trace in colour 7, each followed by its islands, depth first.
void KRTDebugDrawLoops(Loop* first);
// KRTDebugDrawTraceList in colour 7.
void KRTDebugDrawTraceListDefault(TraceNode* first);
// KRTDebugDrawTrace for every trace of the list in order.
void KRTDebugDrawTraceList(int colour, TraceNode* first);
// KRTDebugDrawTracePoints for every trace of the list.
void KRTDebugDrawTraceListPoints(TraceNode* first);

// ---- One trace ----
// KRTDebugDrawTrace in colour 7.
void KRTDebugDrawTraceDefault(Trace* trace);
// Start point, then every line, arc and circle of the trace in the colour; nothing for no or an empty trace.
void KRTDebugDrawTrace(int colour, Trace* trace);
// The trace drawn point by point from its flags: colour 4 where a point carries flag bit 1, else 6.
void KRTDebugDrawTracePoints(Trace* trace);
// Edges between the side points and between the third points of consecutive trace points.
void KRTDebugDrawTraceRails(Trace* trace);
// One line, arc or circle element in the colour; nothing for a point element or no element.
void KRTDebugDrawElement(int colour, const TraceEle* ele);

// ---- NaN check ----
// 0; writes "Test" to standard output once for every trace of the list with a NaN.
int KRTReportNaNTraces(TraceNode* first);
// 1 when a point of a line, arc or circle element has a NaN coordinate, else 0 (also for no trace).
int KRTTraceHasNaN(Trace* trace);
