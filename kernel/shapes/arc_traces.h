#pragma once
// Constructors of one-element traces: a three-point arc (start, middle
// flagged TRACEPT_ARC_MID, end) or a full circle (start, two flagged middles,
// start again). Each hands the new trace out only on success; on failure the
// partial trace is destroyed and *out is left as it was. Every call returns 0,
// KRT_ERR_EMPTY for a missing point, KRT_ERR_NOMEM when memory runs out, or
// the failure of the arc or frame builder it uses, besides what is said below.

#include "kernel/curves/arc.h"
#include "kernel/curves/trace.h"

// ---- Arc and circle traces ----
// The arc p1, p2 (middle), p3; KRT_ERR_NOMEM when memory runs out.
int SHAPEMakeArcTrace(const Point3* p1, const Point3* p2, const Point3* p3, Trace** out);
// The full circle p1, p2, p3 (both middles), p1.
int SHAPEMakeCircleTrace3Points(const Point3* p1, const Point3* p2, const Point3* p3, Trace** out);
// Circle of the radius about the centre, counter-clockwise about zDir, from xDir: points at 0, 120 (mid), 240 (mid), 0 degrees; KRT_ERR_ARG radius not positive; KRT_ERR_DEGENERATE no frame.
int SHAPEMakeCircleTrace(const Point3* centre, double radius, const Point3* xDir, const Point3* zDir, Trace** out);
// The arc through the three points built in XY: start, halfway point (mid), end, at the arc's height; the builder's status.
int SHAPEMakeArcTrace2D(const Point3* p1, const Point3* p2, const Point3* p3, Trace** out);
// Arc about the centre from start turning by degrees about +z; KRT_ERR_ARG for |degrees| >= 360 or 0, or start within 1e-6 of the centre; KRT_ERR_DEGENERATE start off the centre's height.
int SHAPEMakeArcTraceAngle(const Point3* centre, const Point3* start, double degrees, Trace** out);
// Arc about the centre from start towards end (the shorter way round, in their plane): start, halfway (mid), end on the start's radius.
int SHAPEMakeArcTraceCenterEnds(const Point3* centre, const Point3* start, const Point3* end, Trace** out);
// Points of the arc record about the frame's origin at its start, half sweep (mid; two at thirds for a full circle) and end angles.
int SHAPEMakeTraceFromArc(Arc arc, Csys frame, Trace** out);
// The XY arc from centre, ends, radius and clockwise flag, as points relative to the centre starting on the x axis and turning by its signed sweep.
int SHAPEMakeLocalArcTrace(const Point3* centre, const Point3* start, const Point3* end, double radius, int clockwise,
                           Trace** out);
