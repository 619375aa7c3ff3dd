#pragma once
// Where a point lies against a closed trace, in XY: inside (1), outside (0)
// or on it (-1). A ray is cast from the point and its crossings with the
// trace are counted (even-odd); a ray that meets the trace unreliably
// (through a joint of two elements, along a line, touching a circle) is
// turned by 11 degrees and cast again, up to 36 times. Also here: whether
// every point of one trace lies inside another, and the ray set-up shared by
// the other ray queries of the contour module.

#include "kernel/curves/trace.h"
#include "kernel/foundation/types.h"

// A ray direction that turns by 11 degrees about z at every retry, and the ray length for a trace's box.
struct TraceRay {
    Matrix3 turn;  // rotation by 11 degrees about z
    Point3 dir;    // current unit direction (z 0)
    double length; // four times the larger centre-to-corner XY distance of the box
};

// Number of ray directions tried before the last count decides.
constexpr int TRCQ_RAY_TRIES = 36;

// ---- Point against trace ----
// 0 and *result 1 inside, 0 outside, -1 on the trace (within 1e-14); KRT_ERR_EMPTY for no trace.
int TRCQPointInTrace(const Point3* point, Trace* trace, int* result);
// TRCQPointInTrace with the trace's box already known (its XY extents are all that is read): a caller testing
// many points against the same traces keeps their boxes instead of walking each trace for it again.
int TRCQPointInTraceBoxed(const Point3* point, Trace* trace, const Box* box, int* result);
// The elements of a trace kept for many TRCQPointInTraceIndexed calls: on a trace of thousands of lines a cast
// then tests only the few that reach the side of the ray its start lies at.
struct TraceRayIndex;
// 0 and *index for the trace and its box (the box given to every call with the index); KRT_ERR_ARG for a box that is
// not finite, KRT_ERR_NOMEM. The index holds the trace's points by address: it serves while the trace is unchanged.
int TRCQRayIndexBuild(Trace* trace, const Box* box, TraceRayIndex** index);
void TRCQRayIndexFree(TraceRayIndex** index);
// TRCQPointInTraceBoxed's result, bit for bit, through the index (TRCQPointInTraceBoxed itself when it is null).
int TRCQPointInTraceIndexed(const Point3* point, Trace* trace, const Box* box, const TraceRayIndex* index, int* result);
// 0 and *flag 1 when every tested point of b (stroked arcs, line starts, the last point) lies inside a or on it, both taken into the frame; KRT_ERR_EMPTY for a missing trace; a failing test's status.
int TRCQAllPointsInside(const Csys* frame, Trace* a, Trace* b, int* flag);

// ---- Ray steps, shared with the other ray queries ----
// Sets the ray to its first direction (11 degrees from x) and its length from the box.
void TRCQRayBegin(const Box* box, TraceRay* ray);
// Turns the ray's direction by 11 degrees more.
void TRCQRayTurn(TraceRay* ray);
// The ray's end point from a start point (z 0 on both).
Point3 TRCQRayEnd(const Point3* start, const TraceRay* ray);

// Always 0; adds the element's crossings with the ray to *count, *degenerate 1 when the ray meets it unreliably, *result -1 when the ray start lies on it.
int TRCQRayCrossElement(const Point3* rayStart, const Point3* rayEnd, const TraceEle* ele, int* count, int* degenerate,
                        int* result);
// Always 0; *result -1 when the point lies outside the box widened by tol in x or y, else unchanged.
int TRCQPointOutsideBox(const Point3* point, const Box* box, double tol, int* result);
