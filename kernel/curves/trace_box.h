#pragma once
// Bounding boxes of traces and trace lists, in world coordinates and in a
// coordinate frame. Arcs and circles are boxed by their tessellation at the
// arc tolerance, widened by it.

#include "kernel/curves/trace.h"

// ---- Trace lists ----
// 0 and the union of the boxes of the list's traces; KRT_ERR_EMPTY for no list (box untouched).
int TRACEListGetBox(TraceNode* first, Box* box);
// 0 and the union of the frame boxes of the list's traces; KRT_ERR_EMPTY for no list.
int TRACEListGetBoxInCsys(const Csys* csys, TraceNode* first, Box* box);

// ---- Single traces ----
// 0 and the box of the trace; 0 with the box untouched for no trace; KRT_ERR_EMPTY (box empty) for a trace without points.
int TRACEGetBox(Trace* trace, Box* box);
// 0 and the box of the trace in the frame's local coordinates (world box without a frame); a failed stroke or copy's status; KRT_ERR_EMPTY (box empty) for a trace without points.
int TRACEGetBoxInCsys(const Csys* csys, Trace* trace, Box* box);
