#pragma once
// Offsets of a region given as an outer boundary with islands (Loop records of
// the region tree): the boundary offset inward, the islands outward, cut where
// the offsets run into one another, and only the pieces that bound the free
// area kept. Also here: the simple copy of a loop that crosses itself, where a
// trace's midpoint lies against a loop, and walks that orient or reverse the
// loops of a region tree.
//
// Region and islands are read, never changed. Result traces are appended to
// the caller's list with every point's flags set to 1 (the arc flag kept) and
// one height. On a failure the working lists are freed and the result keeps
// what was appended before.

#include "kernel/contours/region_tree.h"
#include "kernel/curves/trace.h"
#include "kernel/shapes/tool.h"

// ---- Regions with islands ----
// 0 and the offset of the region by the distance, boundary inward and islands outward, appended to *result at the
// height of the first island's start (the region's without islands); distance 0 (<= 1e-6) uses the loops themselves;
// KRT_ERR_ARG without a region trace or result; a step's status.
int OFFSETOffsetRegionWithIslands(double tolerance, double distance, Loop* region, Loop* islands, TraceNode** result);
// As OFFSETOffsetRegionWithIslands with the distance the cutter's half-width at each loop's start height above
// `height`: mode 0 the boundary inward by it plus the allowance, mode 1 outward by it plus *extra (when given),
// islands outward by theirs plus the allowance; the kept loops simplified at `simplify` and laid at `height`;
// *used (when given) the boundary's distance applied; 0 with nothing for another mode or a boundary whose offset
// vanishes; KRT_ERR_ARG without a region trace, cutter or result; the half-width's or a step's failure.
int OFFSETOffsetPocketAtHeight(int mode, double height, double tolerance, double unused, double simplify,
                               double allowance, const double* extra, const MTool* cutter, Loop* region, Loop* islands,
                               double* used, TraceNode** result);

// ---- Loops ----
// 0 and *out a new simple closed copy of the source: a source that crosses itself is cut at its crossings, the pieces
// joined within 1e-6 and the longest kept, closed within 1e-6 and restarted near the source's start when it lies more
// than 0.001 away; otherwise a plain copy; KRT_ERR_ARG for no source or out; a step's failure (*out untouched).
int OFFSETSimpleLoopCopy(Trace* source, Trace** out);
// 0 and *location of the point halfway along a by length against closed b: 1 inside, 0 outside, -1 on b (within
// 1e-14 in XY); KRT_ERR_ARG for a missing argument; a step's status.
int OFFSETMidpointInTrace(Trace* a, Trace* b, int* location);

// ---- Region tree walks: each visits a ring's loops in order and recurses into their islands at depth + 1 ----
// Reverses every loop's trace (kind 1) or those at odd depth (kind 2), nothing for other kinds; the last loop
// visited, null for an empty ring.
Loop* OFFSETReverseLoopTree(int kind, int depth, Loop* first);
// Makes every trace clockwise (kind 0) or counter-clockwise (kind 1), or reverses those at odd depth (kind 2); the
// last loop visited, null for an empty ring.
Loop* OFFSETOrientLoopTree(int kind, int depth, Loop* first);
