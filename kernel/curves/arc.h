#pragma once
// The Arc record and its builders. Every circular trace element is stored as
// three points; routines derive an Arc from them, use it and drop it.
//
// Conventions every arc measure rests on:
// - angles are polar angles about the centre, brought into [0, 2 pi);
// - the sweep runs counter-clockwise from startAngle to endAngle, wrapping
//   through 0 when startAngle > endAngle;
// - a clockwise arc (clockwise = 1) is stored with its angles swapped: the
//   start angle is that of the LAST defining point, and evaluators run the
//   parameter backwards so that parameter 0 is still the first point;
// - a full circle has endAngle = startAngle + 2 pi;
// - an arc built in space lies in the XY plane of its own frame (Csys), whose
//   origin is the MIDDLE defining point; its clockwise flag is always 0.

#include <cstdint>

#include "kernel/foundation/types.h"

// One full turn in radians, as the whole kernel writes it.
constexpr double ARC_TWO_PI = 6.283185307179586;

// A circular arc or circle; a plain value in the caller's storage.
struct Arc {
    Point3 centre;     // centre (built in XY: z is the mean z of the points; built in space: frame coordinates, z 0)
    Point3 normal;     // plane-normal slot, never written by the builders
    Point3 refDir;     // in-plane reference-direction slot, never written by the builders
    double startAngle; // radians, where the counter-clockwise sweep begins
    double endAngle;   // radians, where the counter-clockwise sweep ends
    double radius;     // circle radius
    int32_t clockwise; // 1 when the defining points turn clockwise in XY
};

// ---- Builders in space (each works the arc in XY in a frame of its own) ----
// World centre and unit plane normal of the arc through three points; 0 or ARCFrom3Points3D's failure.
int ARCCenterNormal3D(const Point3* p0, const Point3* p1, const Point3* p2, Point3* centre, Point3* normal);
// Full circle through three points in space, with its frame; 0 or ARCFrom3Points3D's failure.
int ARCCircleFrom3Points3D(const Point3* p0, const Point3* p1, const Point3* p2, Arc* arc, Csys* frame);
// Arc through three points in space, in the XY plane of the returned frame (origin at p1); 0, KRT_ERR_DEGENERATE or KRT_ERR_COLLINEAR when the points span no plane, ARCFrom3Points2D's failures.
int ARCFrom3Points3D(const Point3* p0, const Point3* p1, const Point3* p2, Arc* arc, Csys* frame);
// Arc from centre and ends in space (frame x toward the start); KRT_ERR_COLLINEAR when start, centre and end are in line, KRT_ERR_DEGENERATE when an end is the centre.
int ARCFromCenterEnds3D(int clockwise, const Point3* centre, const Point3* start, const Point3* end, Arc* arc,
                        Csys* frame);
// Full circle on the diameter p0p1 in the given frame; KRT_ERR_DEGENERATE for a diameter shorter than 1e-14.
int ARCCircleOnDiameter(const Point3* p0, const Point3* p1, const Csys* frameIn, Arc* arc, Csys* frameOut);

// ---- Builders in XY ----
// Full circle through three points worked in XY (end = start + 2 pi); 0 or ARCFrom3Points2D's failure.
int ARCCircleFrom3Points2D(const Point3* p0, const Point3* p1, const Point3* p2, Arc* arc);
// Arc through three points worked in XY; KRT_ERR_DEGENERATE coincident, KRT_ERR_COLLINEAR collinear, KRT_ERR_ARG no single centre or ends off the radius.
int ARCFrom3Points2D(const Point3* p0, const Point3* p1, const Point3* p2, Arc* arc);
// Arc (XY) from centre, ends, radius and clockwise flag; KRT_ERR_DEGENERATE ends within TOL_DIST, KRT_ERR_ARG an end off the radius.
int ARCFromCenterEnds2D(const Point3* centre, const Point3* first, const Point3* last, double radius, int clockwise,
                        Arc* arc);

// ---- Turning sense ----
// Always 0; *out 1 when the frame's z axis points downwards (0 when arc or frame is null).
int ARCIsClockwise(const Arc* arc, const Csys* frame, int* out);
// 1 or -1 by the sign of the z of (p1 - p0) x (p2 - p1) on unit directions (>= 0 gives 1); 0 when a step has no length.
int ARCTurnSense(const Point3* p0, const Point3* p1, const Point3* p2);
