#pragma once
// New traces built from parts of an existing one between places on it: the
// piece between two places, the two halves at one place, the piece between
// two places with its ends marked as cut points, and the joining of a list's
// first trace onto its last where they meet. Every new point is a copy of a
// point record of the source with its position replaced; a part of an arc or
// circle gets a middle point evaluated on the source element.

#include "kernel/curves/intersections.h"
#include "kernel/curves/trace.h"
#include "kernel/foundation/types.h"

// ---- Pieces ----
// 0 and *out the piece from start forward to end (mode 1), or from end forward to start reversed (any other mode); KRT_ERR_ARG for no trace or place.
int TRCFIXPieceBetween(int mode, Trace* trace, const TraceLoc* start, const TraceLoc* end, Trace** out);
// 0; appends to *list the trace from its start to the point and from the point to its end, both ends there flagged cut; KRT_ERR_ARG; KRT_ERR_NOMEM.
int TRCFIXSplitAtPoint(Trace* trace, RNode* node, const Point3* point, double param, TraceNode** list);
// 0 and *out the piece from place 0 forward to place 1 with both ends flagged cut (null for an empty piece); KRT_ERR_ARG for a missing node.
int TRCFIXExtractPiece(Trace* trace, RNode* node0, const Point3* point0, double param0, RNode* node1,
                       const Point3* point1, double param1, Trace** out);
// 0; moves the first trace's points onto the end of the last when the last ends where the first starts (XY, 1e-14); KRT_ERR_ARG for no list address.
int TRCFIXJoinWrapAround(TraceNode** list);
