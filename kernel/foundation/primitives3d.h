#pragma once
// Stateless spatial primitives: lines against planes, plane equations, the
// line common to two planes, point-plane distance, a segment against a
// cylinder, a line against a sphere, a ray against a plane and oriented
// rectangles in the XY plane. Parallel or missing configurations come back
// through a flag or a count with status 0; outputs a case does not reach
// keep what the caller put there.
//
// Plane equations are four doubles (a, b, c, d). G3DPlaneEquation writes
// a x + b y + c z + d = 0; G3DPlaneFrom3Points writes a x + b y + c z = d.
// An oriented rectangle is passed as axes, centre and half sizes (x, y, 0).

#include "kernel/foundation/types.h"

// ---- Lines and planes ----
// 0; *flag 1 with *x and *t (0 at p0, 1 at p1, unclamped) where the line p0 p1 meets the plane (q, n); *flag 0 when parallel.
int G3DLinePlane(const Point3* p0, const Point3* p1, const Point3* q, const Point3* n, Point3* x, double* t, int* flag);
// 0 and eq = unit normal of (p1 - p0) x (p2 - p0) with d = normal . p0; KRT_ERR_DEGENERATE (eq all zero) for coincident or collinear points.
int G3DPlaneFrom3Points(const Point3* p0, const Point3* p1, const Point3* p2, double eq[4]);
// 0; *flag 1 with *x (line point nearest the world origin) and *dir = na x nb where the planes meet; *flag 0 when parallel.
int G3DPlanePlaneLine(const Point3* pa, const Point3* na, const Point3* pb, const Point3* nb, Point3* x, Point3* dir,
                      int* flag);
// eq = (n, -(p . n)) with the normal unchanged.
void G3DPlaneEquation(const Point3* p, const Point3* n, double eq[4]);
// 0, *dist = distance of q from the plane (p0, unit n) and *proj = q projected onto it.
int G3DPointPlaneDistance(const Point3* p0, const Point3* n, const Point3* q, double* dist, Point3* proj);
// 1 with *t (may be negative) and *x where the line o + t d meets the plane (p, n); 0 when parallel.
int G3DRayPlane(const Point3* o, const Point3* d, const Point3* p, const Point3* n, double* t, Point3* x);

// ---- Cylinders and spheres ----
// 1 with entry/exit fractions of the segment (unclamped) and points where its line crosses the cylinder (b, unit a, r); else 0.
int G3DSegmentCylinder(const Point3* p0, const Point3* p1, const Point3* b, const Point3* a, double r, double* tin,
                       double* tout, Point3* xin, Point3* xout);
// Number of crossings (0, 1 or 2) of the line o + t d with the sphere (c, r); t1 >= t2 and their points. A zero d gives 0.
int G3DLineSphere(const Point3* o, const Point3* d, const Point3* c, double r, double* t1, double* t2, Point3* x1,
                  Point3* x2);

// ---- Oriented rectangles in XY ----
// Axes (first two columns), centre and half sizes of the rectangle with outline corners p0..p3 (p1 along x from p0, p3 along y).
void G3DOrientedRectFromCorners(const Point3 corners[4], Matrix3* axes, Point3* centre, Point3* half);
// The four outline corners (z 0) of the rectangle with 2 x 2 axes m (columns x and y), centre and half sizes.
void G3DOrientedRectCorners(const double m[4], const Point3* centre, const Point3* half, Point3 corners[4]);
// 1 when two XY rectangles are separated (R and T give the second in the first's frame; x, y of T, ha, hb used), 0 when they overlap or touch.
int G3DOrientedRectsDisjoint(const Matrix3* R, const Point3* T, const Point3* ha, const Point3* hb);
