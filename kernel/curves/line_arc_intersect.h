#pragma once
// Planar crossings (XY) of a segment with a circle, with an arc span and with
// the arc or full circle through three points. A segment runs from a0
// (parameter 0) to a1 (parameter 1) and only crossings within -1e-14 .. 1 +
// 1e-14 of it are reported. Each result is a point with its segment parameter
// and its parameter on the circle or arc; *count says how many (0, 1, 2).

#include "kernel/curves/arc.h"
#include "kernel/foundation/types.h"

// ---- Arcs and circles through three points ----
// 0 and the crossings with the arc q0, q1, q2 (arc parameter 0 at q0, 1 at q2); the arc builder's status with count 0 when no arc.
int ISECTLineArc(const Point3* a0, const Point3* a1, const Point3* q0, const Point3* q1, const Point3* q2, Point3* p1,
                 double* t1, double* u1, Point3* p2, double* t2, double* u2, int* count);
// 0 and the crossings with the full circle through q0, q1, q2 (one turn = 1 from the circle's start angle, reversed when clockwise).
int ISECTLineCircle(const Point3* a0, const Point3* a1, const Point3* q0, const Point3* q1, const Point3* q2,
                    Point3* p1, double* t1, double* c1, Point3* p2, double* t2, double* c2, int* count);

// ---- Arc records: the steps of the calls above ----
// 0 and the crossings with the arc span a..b (clockwise flag cw reverses the arc parameter).
int ISECTSegmentArcSpan(const Point3* a0, const Point3* a1, const Arc* arc, double r, double a, double b, int cw,
                        Point3* p1, double* t1, double* u1, Point3* p2, double* t2, double* u2, int* count);
// 0 and the crossings of segment a0a1 with the circle (arc's centre, radius r), circle parameter c = polar angle / 2 pi; KRT_ERR_DEGENERATE for a segment without length.
int ISECTSegmentCircle(const Point3* a0, const Point3* a1, const Arc* arc, double r, Point3* p1, double* t1, double* c1,
                       Point3* p2, double* t2, double* c2, int* count);
// 0 and *in 1 when angle g lies in the counter-clockwise span a..b (within 1e-14, 0 and 2 pi alike).
int ISECTAngleInSpan(double a, double b, double g, int* in);
