#pragma once
// Points, segments and lines: projections of a point on a line, closest
// points of a segment, the turn of three points, the box of two points and
// distances between segments and between lines. A segment is its two end
// points a (parameter 0) and b (parameter 1). "2-D" routines work in XY.

#include "kernel/foundation/types.h"

// ---- Distances ----
// Nearest of the four end-point-to-segment pairs of segments A and B in XY (crossings are not detected).
void SEGSegmentDistance2D(const Point3* a0, const Point3* a1, const Point3* b0, const Point3* b1, double* dist,
                          double* tA, Point3* pA, double* tB, Point3* pB);
// Distance between line p + s dA and line q + s dB in space (base-point distance when parallel).
void SEGLineLineDistance(const Point3* p, const Point3* dA, const Point3* q, const Point3* dB, double* dist);
// Closest points of lines a0a1 and b0b1 in space; status 1 parallel or meeting, 2 skew, 0 degenerate or no answer.
void SEGLineLineClosest3D(const Point3* a0, const Point3* a1, const Point3* b0, const Point3* b1, double* dist,
                          double* tA, Point3* pA, double* tB, Point3* pB, int* status);

// ---- Projections and closest points ----
// 0; foot of p on the line ab in XY (foot keeps a's z), t unclamped; dist (or null) the XY distance p-foot.
int SEGProjectToLine2D(const Point3* p, const Point3* a, const Point3* b, Point3* foot, double* t, double* dist);
// 0; the same in space.
int SEGProjectToLine3D(const Point3* p, const Point3* a, const Point3* b, Point3* foot, double* t, double* dist);
// 0; closest point of segment ab to p in XY, t clamped to 0..1 (snaps to a or b within 1e-14).
int SEGClosestPoint2D(const Point3* p, const Point3* a, const Point3* b, Point3* foot, double* t, double* dist);
// 0; the same in space.
int SEGClosestPoint3D(const Point3* p, const Point3* a, const Point3* b, Point3* foot, double* t, double* dist);

// ---- Turns and collinearity ----
// 0; turn from o->p1 to o->p2 in XY (1 ccw, -1 cw, 0 neither), absolute threshold 1e-14.
int SEGOrientation2D(const Point3* o, const Point3* p1, const Point3* p2, int* turn);
// 0; turn of q and r seen from p in XY on unit directions; tol is both the minimum length and the sine threshold.
int SEGTurnSign2D(double tol, const Point3* p, const Point3* q, const Point3* r, int* turn);
// 0 and flag 1 when p, q, r lie on one line in space (reversal counts); tolerance-read or normalisation failure returned.
int SEGPointsCollinear(const Point3* p, const Point3* q, const Point3* r, int* flag);

// ---- Boxes ----
// 0; the box spanned by a and b.
int SEGGetBox(const Point3* a, const Point3* b, Box* box);
