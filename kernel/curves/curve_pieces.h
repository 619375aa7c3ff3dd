#pragma once
// Point evaluation of curve pieces that are not lines or circular arcs:
// quadratic and cubic Bezier pieces, and ellipses (the point at an eccentric
// angle, and the parameter of a point on an ellipse span in XY).

#include "kernel/foundation/types.h"

// An ellipse in space.
struct Ellipse {
    Point3 centre;  // centre
    Point3 normal;  // z direction of the ellipse's frame
    Point3 xDir;    // direction of the local x axis, perpendicular to the normal
    double spare0;  // not read by the evaluators
    double spare1;  // not read by the evaluators
    double radiusY; // radius along the local y axis
    double radiusX; // radius along the local x axis
};

// ---- Bezier pieces ----
// 0 and the point at t of the quadratic piece ctrl[0..2] (de Casteljau); KRT_ERR_ARG for t outside 0..1 (out untouched).
int SEGQuadBezierPoint(const Point3* const ctrl[3], double t, Point3* out);
// 0 and the point at t of the cubic piece ctrl[0..3] (de Casteljau); KRT_ERR_ARG for t outside 0..1 (out untouched).
int SEGCubicBezierPoint(const Point3* const ctrl[4], double t, Point3* out);

// ---- Ellipses ----
// 0 and the point of the ellipse at eccentric angle a; FRAMEFromXZ's failure (out untouched) for a bad frame.
int SEGEllipsePoint(const Ellipse* ellipse, double a, Point3* out);
// 0 and parameter u of p on the span a..b of the XY ellipse about centre rotated by phi (y radius ry); KRT_ERR_DEGENERATE empty span.
int SEGEllipseParamAtPoint(const Point3* centre, double phi, double ry, double a, double b, int reversed,
                           const Point3* p, double* u);
