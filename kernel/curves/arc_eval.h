#pragma once
// Arc parameters, evaluation and lengths. Parameter t runs from 0 at an arc's
// first defining point to 1 at its last: on a record with start a0, end a1
// and clockwise flag cw it is the fraction t (cw 0) or 1 - t (cw 1) of the
// counter-clockwise sweep from a0. A full circle (a1 = a0 + 2 pi) maps an
// angle without wrapping, so a point's parameter on it lies in (-1, 1).

#include "kernel/curves/arc.h"
#include "kernel/foundation/types.h"

// Element kinds accepted by the three-point evaluators.
enum ArcKind : int {
    ARC_KIND_CIRCLE = 0, // the full circle through the three points
    ARC_KIND_ARC = 1,    // the arc from the first through the middle to the last point
};

// ---- Arcs and circles through three points ----
// 0 and the world point and unit tangent at t of the arc (or circle) through three points in space (the chord when no arc); an evaluation's failure.
int ARCEvalPointTangent(int kind, const Point3* p0, const Point3* p1, const Point3* p2, double t, Point3* point,
                        Point3* tangent);
// The same with the arc built in XY (point z 0 on the arc, p0's z on the chord fallback).
int ARCEvalPointTangent2D(int kind, const Point3* p0, const Point3* p1, const Point3* p2, double t, Point3* point,
                          Point3* tangent);
// ARCEvalPointTangent plus the right-hand XY side normal of the tangent (not written on the chord fallback); its status.
int ARCEvalPointTangentNormal(int kind, const Point3* p0, const Point3* p1, const Point3* p2, double t, Point3* point,
                              Point3* tangent, Point3* sideNormal);
// 0 always; length of the arc (or circle) through three points in space, or the chord when no arc can be made.
int ARCGetLength(int kind, const Point3* p0, const Point3* p1, const Point3* p2, double* length);
// Length of the arc built in XY; the builder's failure (length untouched) when no arc can be made.
int ARCGetLengthXY(const Point3* p0, const Point3* p1, const Point3* p2, double* length);

// ---- Arc records: the steps of the calls above ----
// Parameter of p's polar angle about the arc's centre; KRT_ERR_DEGENERATE when a0 and a1 coincide within TOL_DIST.
int ARCParamAtPoint(const Arc* arc, double a0, double a1, int clockwise, const Point3* p, double* t);
// t of angle c on the sweep a0..a1 (no clockwise handling, no clamping); KRT_ERR_DEGENERATE when a0 and a1 coincide within TOL_ANGLE.
int ARCAngleToParam(double a0, double a1, double c, double* t);
// Point (z 0) and unit tangent (tangent, angle may be null) at t about the arc's centre; KRT_ERR_DEGENERATE when a0 ~ a1.
int ARCEvalAtParam(const Arc* arc, double radius, double a0, double a1, int clockwise, double t, Point3* point,
                   Point3* tangent, double* angle);
// Point at t with the centre's z; KRT_ERR_DEGENERATE when a0 ~ a1 or the radius is within TOL_DIST of 0.
int ARCPointAtParam(const Arc* arc, double radius, double a0, double a1, int clockwise, double t, Point3* point);
// 0; radius times the counter-clockwise sweep (equal angles measure as a full circle).
int ARCSpanLength(const Arc* arc, double* length);
