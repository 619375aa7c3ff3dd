#pragma once
// Planar crossings (XY) of a segment with a circle, with an arc span and with
// the arc or full circle through three points, and of two full circles. A
// segment runs from a0 (parameter 0) to a1 (parameter 1) and only crossings
// within -1e-14 .. 1 + 1e-14 of it are reported. Each result is a point with
// its parameter on either curve; *count says how many (0, 1, 2; 3 for two
// curves on one circle).

#include "kernel/curves/arc.h"
#include "kernel/foundation/types.h"

// 0 and the crossings of segment a0a1 with the circle (arc's centre, radius r), circle parameter c = polar angle / 2 pi; KRT_ERR_DEGENERATE for a segment without length.
int ISECTSegmentCircle(const Point3* a0, const Point3* a1, const Arc* arc, double r, Point3* p1, double* t1,
                       double* c1, Point3* p2, double* t2, double* c2, int* count);
// 0 and the crossings with the arc span a..b (clockwise flag cw reverses the arc parameter).
int ISECTSegmentArcSpan(const Point3* a0, const Point3* a1, const Arc* arc, double r, double a, double b, int cw,
                        Point3* p1, double* t1, double* u1, Point3* p2, double* t2, double* u2, int* count);
// 0 and *in 1 when angle g lies in the counter-clockwise span a..b (within 1e-14, 0 and 2 pi alike).
int ISECTAngleInSpan(double a, double b, double g, int* in);
// 0 and the crossings with the arc q0, q1, q2 (arc parameter 0 at q0, 1 at q2); the arc builder's status with count 0 when no arc.
int ISECTLineArc(const Point3* a0, const Point3* a1, const Point3* q0, const Point3* q1, const Point3* q2, Point3* p1,
                 double* t1, double* u1, Point3* p2, double* t2, double* u2, int* count);
// 0 and the crossings with the full circle through q0, q1, q2 (one turn = 1 from the circle's start angle, reversed when clockwise).
int ISECTLineCircle(const Point3* a0, const Point3* a1, const Point3* q0, const Point3* q1, const Point3* q2,
                    Point3* p1, double* t1, double* c1, Point3* p2, double* t2, double* c2, int* count);
// 0 and the crossings of two circles (the records' centres, radii r1, r2), full-circle parameters from polar angle 0; count 3 for one circle.
int ISECTCircleCircleRadii(const Arc* arc1, double r1, const Arc* arc2, double r2, Point3* p1, double* c1, double* k1,
                           Point3* p2, double* c2, double* k2, int* count);
// 0 and the crossings of two arc spans with their arc parameters, ascending on the first; count 3 with the shared ends for one circle.
int ISECTArcArcSpans(const Arc* arc1, double r1, double s1, double e1, int cw1, const Arc* arc2, double r2, double s2,
                     double e2, int cw2, Point3* p1, double* u1, double* w1, Point3* p2, double* u2, double* w2,
                     int* count);
// 0 and the crossings of the full circles through p0, p1, p2 and q0, q1, q2, each parameter from its circle's start (reversed when clockwise).
int ISECTCircleCircle(const Point3* p0, const Point3* p1, const Point3* p2, const Point3* q0, const Point3* q1,
                      const Point3* q2, Point3* r1, double* c1, double* k1, Point3* r2, double* c2, double* k2,
                      int* count);
