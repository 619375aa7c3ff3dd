#pragma once
// Operations on lists of cut groups: freeing, the end point and tangent of a
// group, merging each group's traces into one, and joining consecutive groups
// whose ends meet.

#include "kernel/curves/cut_group.h"
#include "kernel/foundation/types.h"

// ---- Group lists ----
// 0; frees every group with its traces, nulls the list pointer.
int TRACEListFreeGroups(CutGroup** list);
// 0 or the first failing status; each group whose start meets the end of the group kept before it (1e-6) hands its traces over; the list is rebuilt in order.
int TRACEGroupsJoinByEnds(CutGroup** list);
// 0 or the first failing append; every group's traces appended into its first trace, which stays its only node.
int TRACEGroupsMergeTraces(CutGroup* first);

// ---- One group ----
// 0; frees the group's traces and the group, nulls the pointer; nothing for no group.
int TRACEGroupFree(CutGroup** group);
// 0 and the start (which 0) or end (other) point and unit tangent of the group's first or last trace; KRT_ERR_ARG when no node holds a trace.
int TRACEGroupEnd(int which, CutGroup* group, Point3* point, Point3* tangent);
