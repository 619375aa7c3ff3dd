#pragma once
// Projections onto circles and closest approaches between circles, segments
// and end points, in XY unless said otherwise. Circle-level answers carry a
// full-turn parameter: the position along the whole circle from its first
// defining point in the direction first, middle, last, in [0, 1).

#include "kernel/curves/arc.h"
#include "kernel/foundation/types.h"

// ---- Projections and closest approaches ----
// 0 and p projected on the record's circle (3-D direction from the centre), its parameter on a0..a1 (not clamped) and the 3-D distance (dist may be null).
int ARCProjectPoint(const Point3* p, const Arc* arc, double radius, double a0, double a1, int clockwise, Point3* point,
                    double* t, double* dist);
// 0 and the point of the circle through p0, p1, p2 nearest to p with its XY distance (p0 and the radius when p is at the centre); the builder's failure.
int ARCCircleClosestPoint(const Point3* p, const Point3* p0, const Point3* p1, const Point3* p2, double* dist,
                          Point3* point);
// 0 and the gap between the circle and the segment point nearest its centre, both points with their parameters; the builder's failure.
int ARCSegmentCircleClosest(const Point3* s0, const Point3* s1, const Point3* p0, const Point3* p1, const Point3* p2,
                            double* dist, double* ts, Point3* ps, double* tc, Point3* pc);
// 0 and the closest approach of two circles (0 and a crossing where they meet, the radial gap when nested), points and full-turn parameters; builder failures returned.
int ARCCircleCircleClosest(const Point3* a0, const Point3* a1, const Point3* a2, const Point3* b0, const Point3* b1,
                           const Point3* b2, double* dist, double* tA, Point3* pA, double* tB, Point3* pB);
// The nearest pair of end points of segments A and B in XY, the first of equal minima winning (A0-B0, A0-B1, A1-B0, A1-B1).
void SEGNearestEnds(const Point3* a0, const Point3* a1, const Point3* b0, const Point3* b1, double* dist, Point3* pA,
                    Point3* pB);
