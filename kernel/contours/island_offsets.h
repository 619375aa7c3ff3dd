#pragma once
// Offsets of a region with islands, and the pieces they are built from: a
// simple copy of a boundary loop that crosses itself.

#include "kernel/curves/trace.h"

// ---- Loops ----
// 0 and *out a new simple closed copy of the source: a source that crosses itself is cut at its crossings, the pieces
// joined within 1e-6 and the longest kept, closed within 1e-6 and restarted near the source's start when it lies more
// than 0.001 away; otherwise a plain copy; KRT_ERR_ARG for no source or out; a step's failure (*out untouched).
int OFFSETSimpleLoopCopy(Trace* source, Trace** out);
