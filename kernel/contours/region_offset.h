#pragma once
// The region offset: one trace offset by a distance to one side, the offset
// curves handed back as a new TraceList. A closed trace gives closed loops, an
// open trace the pieces that run parallel to it on the chosen side.
//
// Side: non-zero offsets to the left of the direction of travel, zero to the
// right (made by reversing the working copy before and every result after, so
// results run in the source's sense). Left of a counter-clockwise loop is its
// inside. Outer loops keep the source's sense, holes run the other way.
//
// The own method (raw offset with corner joins, raw_offset.h, then splitting,
// joining and selection of the loops) is tried up to four times: on the source
// (simplified at r when a maximum simplification tolerance is given, r the
// smaller of it and the tolerance, else r = tolerance), then on the source
// simplified at 3r, 9r and 27r. When every attempt leaves nothing for a closed
// source, the Voronoi offset (voronoi_bridge.h) is asked. Loops of area at
// most max(r^2, floor) are dropped, floor = ten times TOL_DIST.
//
// The source is never changed. The result list belongs to the caller; it is
// emptied (its traces freed) at the start. On a failure what the result holds
// stays for the caller to free; the working copies are freed.

#include "kernel/curves/trace.h"

// ---- Region offset ----
// 0 and the offset curves of the source in *result (empty when no offset exists at this distance); 0 with nothing
// for no source; KRT_ERR_ARG for no result; a step's status.
int OFFSETOffsetRegion(int side, double distance, double tolerance, const double* maxSimplify, Trace* source,
                       TraceNode** result);
// As OFFSETOffsetRegion for an open source: the pieces on the side, ending at the source's ends (the out-and-back
// loop's return half and caps cut away); KRT_ERR_ARG for a closed source.
int OFFSETOffsetOpenTrace(int side, double distance, double tolerance, const double* maxSimplify, Trace* source,
                          TraceNode** result);
// As OFFSETOffsetOpenTrace with the caps round the ends kept in the pieces (no degenerate elements removed).
int OFFSETOffsetOpenTraceCapped(int side, double distance, double tolerance, const double* maxSimplify, Trace* source,
                                TraceNode** result);
// As OFFSETOffsetRegion for a closed source below the small-area floor: loop builder, outer selection, no fallback,
// no simplification on the first attempt; KRT_ERR_ARG for an open source.
int OFFSETOffsetSmallLoop(int side, double distance, double tolerance, const double* maxSimplify, Trace* source,
                          TraceNode** result);

// ---- Steps ----
// 0 and in *result (emptied first) the closed loops of the raw offset of the closed source (builder 1: one loop,
// else pieces) split at their crossings and joined, of area above max(tolerance^2, floor), clear of the source;
// `unused` is not read; the source's area failure (open source) or a step's status.
int OFFSETOffsetCore(int builder, double distance, double tolerance, const double* unused, Trace* source,
                     TraceNode** result);
// 0; keeps the counter-clockwise loops at the distance from the (counter-clockwise) working copy, smaller than it,
// inside it and enclosing no other loop; a containment test's status.
int OFFSETSelectInnerLoops(double distance, double tolerance, Trace* working, TraceNode** loops);
// 0; keeps the loops round the (clockwise) working copy that lie inside no other loop, and the holes at the distance
// from it inside such a loop; a containment test's status.
int OFFSETSelectOuterLoops(double distance, double tolerance, Trace* working, TraceNode** loops);
// 0; keeps the loops whose nearest approach to the working copy is the distance within the tolerance; a check's
// status.
int OFFSETDropLoopsOffDistance(double distance, double tolerance, Trace* working, TraceNode** loops);
