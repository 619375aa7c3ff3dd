#pragma once
// Region preparation: copies the caller's curves and cleans the copies into
// closed, simple boundary traces (or open rails) ready for the region tree.

#include "kernel/curves/trace.h"

// Flags of TRCFIXPrepareRegions.
enum TrcfixPrepFlags : int {
    TRCFIX_PREP_ALLOW_OPEN = 1,      // traces that stay open pass on open (snapped at 1e-6)
    TRCFIX_PREP_NO_SPLIT = 2,        // no self-intersection test; traces go on whole
    TRCFIX_PREP_KEEP_Z = 4,          // z left as it is
    TRCFIX_PREP_KEEP_DEGENERATE = 8, // zero-length elements stay
};

// ---- Preparing ----
// 0 and *out the prepared list (null when nothing survived; set only on success, the input never changed); KRT_ERR_ARG (no input), KRT_ERR_SPLIT (cutting into loops failed), KRT_ERR_OPEN_REGION (a region stayed open), KRT_ERR_ABORTED (the running operation aborted; seen between the steps), a step's status.
int TRCFIXPrepareRegions(int flags, double tol, TraceNode* input, TraceNode** out);
