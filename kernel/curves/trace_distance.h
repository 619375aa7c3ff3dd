#pragma once
// Traces measured against each other and against a point: which ends of two
// traces are closest, the minimum XY distance between two traces element by
// element, the XY distance between two elements, and the side of a trace on
// which a point lies.

#include "kernel/curves/trace.h"

// Pairing codes of TRACEClosestEnds.
enum TraceEndPairing : int {
    TRACE_PAIR_END_START = 0,   // end of the first trace to start of the second
    TRACE_PAIR_END_END = 1,     // end to end
    TRACE_PAIR_START_START = 2, // start to start
    TRACE_PAIR_START_END = 3,   // start of the first to end of the second
};

// ---- Trace against trace ----
// 0, the closest pairing of the two traces' ends (earlier code on a tie) and its 3-D distance; KRT_ERR_ARG no trace; KRT_ERR_EMPTY (true distance, pairing untouched) when no pair is within 1e5.
int TRACEClosestEnds(Trace* first, Trace* second, int* pairing, double* distance);
// None; the closest pair of elements at least 1e-6 long of a and b in XY: distance, points, parameters, end points and nodes (DBL_MAX when none).
void TRACEMinDistance(Trace* a, Trace* b, double* distance, double* paramA, Point3* pointA, TracePt* endsA[2],
                      RNode* nodesA[2], double* paramB, Point3* pointB, TracePt* endsB[2], RNode* nodesB[2]);
// 0 and the XY distance of two elements with the points and parameters where it is taken; KRT_ERR_EMPTY missing element, KRT_ERR_ARG a point element, arc failures.
int TRACEElementDistance2D(const TraceEle* a, const TraceEle* b, double* distance, Point3* pointA, Point3* pointB,
                           double* paramA, double* paramB);

// ---- Point against trace ----
// 1 when the point lies left of the trace in XY (inside a counter-clockwise closed trace), -1 right, 0 on it or undecidable.
int TRACEPointSide2D(const Point3* point, Trace* trace);
