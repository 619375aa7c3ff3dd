#pragma once
// Planar crossings (XY) of two circles, of two arc spans and of the arcs or
// full circles through two point triples. Each result is a point with its
// parameter on the first and on the second curve; *count says how many
// results were written: 0, 1 or 2, or 3 when both curves lie on one circle.
// With count 3 the results are the ends of the stretch the two curves share
// and *endCount (when asked for) says how many of them were written.

#include "kernel/curves/arc.h"
#include "kernel/foundation/types.h"

// ---- Arcs and circles through three points ----
// 0 and the crossings of the arcs p0p1p2 and q0q1q2; the arc builder's status with count 0 when either is no arc; endCount may be null.
int ISECTArcArc(const Point3* p0, const Point3* p1, const Point3* p2, const Point3* q0, const Point3* q1,
                const Point3* q2, Point3* r1, double* u1, double* w1, Point3* r2, double* u2, double* w2, int* count,
                int* endCount);
// 0 and the crossings of the full circles through p0p1p2 and q0q1q2, parameters from each circle's start angle (reversed when clockwise).
int ISECTCircleCircle(const Point3* p0, const Point3* p1, const Point3* p2, const Point3* q0, const Point3* q1,
                      const Point3* q2, Point3* r1, double* u1, double* w1, Point3* r2, double* u2, double* w2,
                      int* count);

// ---- Arc records: the steps of the calls above ----
// 0 and the crossings of the arc spans s1..e1 and s2..e2 (clockwise flags reverse the parameters), ascending on arc 1; endCount may be null.
int ISECTArcArcSpans(const Arc* arc1, double r1, double s1, double e1, int cw1, const Arc* arc2, double r2, double s2,
                     double e2, int cw2, Point3* p1, double* u1, double* w1, Point3* p2, double* u2, double* w2,
                     int* count, int* endCount);
// 0 and the crossings of two circles (centres of the records, radii r1, r2), full-circle parameters from polar angle 0, ascending on circle 1.
int ISECTCircleCircleRadii(const Arc* arc1, double r1, const Arc* arc2, double r2, Point3* p1, double* c1, double* k1,
                           Point3* p2, double* c2, double* k2, int* count);
