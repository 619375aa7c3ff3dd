#pragma once
// Deep copies of traces.

#include "kernel/curves/trace.h"

// 0 and *out a new trace with copies of all points, in order and with all fields; -2 for no trace; *out null on failure.
int TRCFIXCopyTrace(Trace* trace, Trace** out);
