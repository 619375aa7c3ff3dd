#pragma once
// Offsets built on the region offset (region_offset.h): the outward offset of
// one closed loop, the offset of every trace of a list, rings of repeated
// offsets at equal steps on one or both sides of a trace, and the chaining of
// such rings into paths that run alternately back and forth.
//
// A ring is a TraceList of every loop at one offset distance from the source.
// A ring array is a PtrArray of ring heads (TraceNode*), element i holding the
// ring at i + 1 steps; the arrays own the rings until the chaining takes them
// over and clears the array. Sides as in the region offset: non-zero left of
// travel, zero right.

#include <cstdint>

#include "kernel/curves/trace.h"
#include "kernel/foundation/array.h"

// A node of a ring of chained paths; the caller owns the ring and every record in it.
struct OffsetChain {
    OffsetChain* next; // next record of the ring
    OffsetChain* prev; // previous record of the ring
    int32_t unused;    // a word nothing reads; 0
    TraceNode* traces; // the chained traces, owned
    TraceNode* spare;  // a second list, owned, freed with the first by OFFSETFreeChain
};

// ---- One loop, one list ----
// 0 and *out the first outward offset loop of the closed trace in its own sense (null when none); the trace is
// reversed for the call and always restored; KRT_ERR_ARG for an open or missing trace or no out; a step's status.
int OFFSETOffsetLoopOutward(double distance, double tolerance, const double* maxSimplify, Trace* trace, Trace** out);
// 0 and the region offsets of every trace of the ring appended in order to *result; the first failure.
int OFFSETOffsetTraceList(int side, double distance, double tolerance, const double* maxSimplify, TraceNode* ring,
                          TraceNode** result);

// ---- Repeated offsets ----
// 0 and the rings at n equal steps (n the total over the step, raised by one and the step shortened to total / n
// when it does not divide) on the side, and on the other side too when both: the left side's rings in *left, the
// right side's in *right (arrays given are cleared and reused, else made); a side stops at its first empty ring;
// 0 with nothing for no source or a step below 1e-6; KRT_ERR_ARG for a total that is not positive and finite or a
// missing array address; a step's status (the rings made so far stay in the arrays).
int OFFSETRepeatOffsets(int side, int bothSides, double total, double step, double tolerance, const double* maxSimplify,
                        Trace* source, PtrArray** left, PtrArray** right);
// 0 and one chain per source trace appended to *chains (the chains take the source traces over: their nodes are
// left empty); the first failure.
int OFFSETRepeatOffsetsList(int chain, int side, int bothSides, double total, double step, double tolerance,
                            const double* maxSimplify, TraceNode* sources, OffsetChain** chains);

// ---- Chains ----
// 0 and a new record appended to *chains holding the near rings from the farthest in, the source, then the far
// rings outward (with `alternate`, every other ring reversed: the nearest on each side always), a trace whose start
// lies within 1.5 steps of the previous kept trace's end merged onto it; the rings and the source are taken over
// and the arrays cleared; KRT_ERR_ARG when both arrays or the chain list are missing; KRT_ERR_NOMEM.
int OFFSETChainRings(int alternate, double step, Trace* source, PtrArray* nearRings, PtrArray* farRings,
                     OffsetChain** chains);
// 0; frees both trace lists of the record (the record stays with the caller); KRT_ERR_ARG for no record.
int OFFSETFreeChain(OffsetChain* chain);
