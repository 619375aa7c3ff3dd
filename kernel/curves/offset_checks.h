#pragma once
// Checks of how near the points of one trace come to another, against an
// offset distance and a tolerance. The measured trace is walked point by
// point. The reference is read element by element (OFFSETMinDistanceToTrace
// and the two checks built on it: lines in XY, arcs and circles in space) or
// as the chain of segments between its consecutive points (the other checks:
// arcs count by their three points, distances in XY). A check clears its flag
// first and sets it to 1 when it accepts the pair. Every call returns 0,
// KRT_ERR_ARG when a trace or an output is missing, or a failing closest-point
// call's status.

#include <cstdint>

#include "kernel/curves/trace.h"

// Flag bit of a measured point that some checks skip or hold to half the distance (the bit the splitters set on
// cut ends).
constexpr int32_t OFFSET_PT_NEAR = 0x40;

// ---- Nearest approach ----
// 0 and the smallest distance from a point of `measured` to an element of `reference` (DBL_MAX when nothing was
// measured), the nearest point on the reference and the measured point that comes nearest (the first on ties).
int OFFSETMinDistanceToTrace(Trace* reference, Trace* measured, double* smallest, Point3* onReference,
                             Point3* measuredPoint);

// ---- Checks against the elements ----
// Accepts a loop whose nearest approach to the reference is the distance within the tolerance.
int OFFSETLoopAtDistance(double distance, double tolerance, Trace* reference, Trace* loop, int* accepted);
// Accepts a loop that comes no nearer to the reference than distance - tolerance (something must be measured).
int OFFSETLoopClearOfTrace(double distance, double tolerance, Trace* reference, Trace* loop, int* accepted);

// ---- Checks against the segments ----
// Accepts when no point comes nearer to a segment than the distance (half of it for a point flagged
// OFFSET_PT_NEAR), compared as squares, strictly; the first offending pair rejects.
int OFFSETPointsClearOfTrace(double distance, Trace* reference, Trace* measured, int* accepted);
// Accepts when the largest of all point-to-segment distances is at least distance + tolerance (something measured).
int OFFSETMaxDistanceCheck(double distance, double tolerance, Trace* reference, Trace* measured, int* accepted);
// Accepts when the smallest point-to-segment distance is at least distance - tolerance (something measured).
int OFFSETMinDistanceCheck(double distance, double tolerance, Trace* reference, Trace* measured, int* accepted);
// As OFFSETMinDistanceCheck, measuring only the midpoint of a two-point trace, else every point not flagged
// OFFSET_PT_NEAR; fewer than two points reject, nothing measured accepts.
int OFFSETMinDistanceCheckFlagged(double distance, double tolerance, Trace* reference, Trace* measured, int* accepted);
// As OFFSETMinDistanceCheck, measuring only the midpoint (in space) of the trace's start and end; fewer than two
// points reject, nothing measured accepts.
int OFFSETMidpointDistanceCheck(double distance, double tolerance, Trace* reference, Trace* measured, int* accepted);
