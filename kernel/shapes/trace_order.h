#pragma once
// Searching, tagging and reordering the traces of a TraceList, and boxes,
// copies and counts over rings of trace lists (cut groups). The ordering
// routines share one reference point per thread: SHAPEFindLeftmostTrace sets
// it, SHAPECompareStartDistance reads it.

#include "kernel/curves/cut_group.h"
#include "kernel/curves/trace.h"
#include "kernel/foundation/types.h"

// ---- Trace lists ----
// Reorders the list into a nearest-neighbour chain from the leftmost trace (fromLeftmost) or the first one; KRT_ERR_ARG for a null address; a failure to read an end leaves every trace in the list and returns its status.
int SHAPEOrderTracesByNearest(int fromLeftmost, TraceNode** list);
// *out = the trace whose box has the smallest minimum x, *endPoint its end point (also the shared reference point); 0, KRT_ERR_FAIL for no list or no box, an end query's failure.
int SHAPEFindLeftmostTrace(TraceNode* first, TraceNode** out, Point3* endPoint);
// Sort comparator over two TraceNode* addresses: 1 when the first trace starts farther from the shared reference point, -1 nearer, 0 equal or unreadable.
int SHAPECompareStartDistance(const void* first, const void* second);
// 0, *out = the node whose trace has the start or end nearest the point (3-D), *atStart 1 when its start is strictly nearer than its end; KRT_ERR_EMPTY for no list or no trace with points.
int SHAPEFindNearestTraceEnd(const Point3* point, TraceNode* first, TraceNode** out, int* atStart);
// Writes the tag into the ring header of every trace of the list; 0.
int SHAPESetListTag(int tag, TraceNode* first);

// ---- One trace ----
// Makes the point of the closed trace nearest the given point (in space) its new start; KRT_ERR_EMPTY for no trace; open traces stay.
int SHAPEStartTraceNearPoint(const Point3* point, Trace* trace);

// ---- Rings of trace lists (cut groups) ----
// 0 and *box = the box of all traces of all groups of the ring; KRT_ERR_EMPTY for no ring.
int SHAPENodeListBox(CutGroup* first, Box* box);
// Translates every group's traces by the vector, then appends to *out a copied node with a copied trace for every one of them; stops at the first allocation failure (returned).
int SHAPETranslateCopyNodeLists(const Point3* vector, CutGroup* first, TraceNode** out);
// Number of nodes of a node ring; 0 for none.
int SHAPECountNodes(void* first);
