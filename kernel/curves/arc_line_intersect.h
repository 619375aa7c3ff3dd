#pragma once
// The arc-first form of the segment and three-point arc crossing, and the arc
// span test with the angle tolerance of the tolerance table.

#include "kernel/foundation/types.h"

// ---- Arc-first crossing and span test ----
// ISECTLineArc with each written pair's parameters in arc-first order (f arc, g segment); its status.
int ISECTArcLine(const Point3* q0, const Point3* q1, const Point3* q2, const Point3* a0, const Point3* a1, Point3* p1,
                 double* f1, double* g1, Point3* p2, double* f2, double* g2, int* count);
// 0 and *in 1 when angle g lies in the counter-clockwise span a..b within TOL_ANGLE (0 and 2 pi alike); a read failure is returned.
int ISECTAngleInSpanTol(double a, double b, double g, int* in);
