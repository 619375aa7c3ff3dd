#pragma once
// Translation of traces and trace lists.

#include "kernel/curves/trace.h"

// ---- Translation ----
// XFMTranslateTrace on every trace of the list, then a fresh KRTNextId stamp on the head node; nothing for no list.
void XFMTranslateTraceList(TraceNode* first, const Point3* offset);
// Adds the offset to pos, sidePt and auxPt of every point (direction vectors stay); nothing for no trace.
void XFMTranslateTrace(Trace* trace, const Point3* offset);
