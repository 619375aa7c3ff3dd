#pragma once
// Probes of a cutter's way over a height grid: the highest grid height along
// a segment, four tool positions around a segment's midpoint, and walks over
// point chains that ask callbacks whether a segment needs a closer look,
// probe it, and let a modify callback change the chain where the segment runs
// nearly along the line from a reference point. What the callbacks do (which
// tool, which test, how a segment is split) belongs to their callers.

#include "kernel/curves/trace.h"
#include "kernel/heightgrid/gbuff.h"

// Probe of four positions around a segment's midpoint: 0 ends the examination of the segment.
typedef int (*GBuffProbeFn)(int key, const Point3* before, const Point3* after, const Point3* right, const Point3* left,
                            void* context);
// Test of a chain segment P0-P1 (P2 the point after P1): status, *subdivide non-zero to handle the segment.
typedef int (*GBuffChainTestFn)(int key, const TracePt* p0, const TracePt* p2, const TracePt* p1, int* subdivide);
// Test of a trace segment P0-P1: status, *subdivide non-zero to handle the segment.
typedef int (*GBuffTraceTestFn)(int key, const TracePt* p0, const TracePt* p1, int* subdivide);
// Change of a chain (by the address of its head node, which it may replace) after node k0: status.
typedef int (*GBuffChainModifyFn)(int key, RNode** head, const TracePt* reference, RNode* k0);
// Change of a trace after node k0: status.
typedef int (*GBuffTraceModifyFn)(int key, Trace* trace, const TracePt* reference, RNode* k0);

// ---- Probes ----
// 0 and *highest the greatest height of the nodes nearest to each one-cell step along a..b (x, y read) and of
// their neighbours across the walk; nodes off the lattice add nothing (*highest -DBL_MAX when none is on it);
// KRT_ERR_ARG for a missing argument, a grid without heights or a segment shorter than 1e-6 in x and in y.
int GBUFFSegmentMaxHeight(const Point3* a, const Point3* b, const GBuff* grid, double* highest);
// The probe's result for the positions x before and after the midpoint of p0..p1 along it and x to its right
// and left in plan; 0 without calling it for a segment shorter than 1e-14, a vertical one or a missing probe.
int GBUFFProbeToolPositions(double x, const Point3* p0, const Point3* p1, int key, GBuffProbeFn probe, void* context);

// ---- Walks ----
// Walks the segments of the ring at *head (nodes hold TracePt) up to its last node: tests each, probes those to be
// handled and hands those running within about 30 degrees of the line from the reference to modify, then looks
// at the same segment again when modify changed it; 0 or the first non-zero callback status.
int GBUFFSubdivideChain(double unused, double x, int key, GBuffProbeFn probe, int modifyKey, GBuffChainModifyFn modify,
                        int testKey, GBuffChainTestFn test, const TracePt* reference, RNode** head);
// The same over the trace's segments (not the closing one), passing over segments shorter than 0.01 T in x and
// y and, for modify, those or lines from the reference shorter than 0.1 T in plan; 0 or the first non-zero
// callback status.
int GBUFFSubdivideTrace(double T, double x, int key, GBuffProbeFn probe, int modifyKey, GBuffTraceModifyFn modify,
                        int testKey, GBuffTraceTestFn test, const TracePt* reference, Trace* trace);
