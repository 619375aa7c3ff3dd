#pragma once
// 3-D arithmetic on plain records: vectors, comparisons, angles, plane
// normals, axis sets (frames) built from directions, rotation matrices about
// an axis and matrix products. A Matrix3 used as an axis set holds the unit
// x, y, z axes in rows 0..2; applied to a world vector it gives frame
// coordinates, its transpose takes them back. Products and rotations compute
// into a temporary first, so an output may be the same record as an input.

#include "kernel/foundation/types.h"

// ---- Vectors ----
// 0 and *collinear 1 when p1->p2 and p2->p3 are parallel or opposite, else 0; KRT_ERR_DEGENERATE with *collinear 1 for a zero step.
int VECCollinear(const Point3* p1, const Point3* p2, const Point3* p3, int* collinear);
// 0 and *v scaled to length 1; KRT_ERR_DEGENERATE (v unchanged) when every component is within TOL_DIST of 0.
int VECNormalize(Point3* v);
// Rounds each component to single precision and back, in place.
void VECToFloat(Point3* v);
// 0 and the angle from `from` to `to`: [0, pi] without a normal, [0, 2 pi) with one; KRT_ERR_DEGENERATE and 0 for a vector of length <= 1e-6.
int VECAngleBetween(const Point3* from, const Point3* to, const Point3* normal, double* angle);
// Always 0; sine, cosine and degrees [0, 360) of the XY angle from one direction to the other (each output may be null).
int VECAngleXY(const Point3* from, const Point3* to, double* sine, double* cosine, double* degrees);
// Unit normal of the plane through p0, p1, p2 (p1 - p0 cross p2 - p1), or the zero vector when degenerate.
void VECPlaneNormal(const Point3* p0, const Point3* p1, const Point3* p2, Point3* normal);
// 1 when the rays p0 + t d0 and p1 + t d1 (unit directions) head towards each other, else 0.
int VECRaysConverge(const Point3* p0, const Point3* d0, const Point3* p1, const Point3* d1);
// 0 and the centre angle of a chord whose sagitta is `height`; KRT_ERR_ARG when height > radius. *angle is set to 0 first.
int G3DChordAngle(double radius, double height, double* angle);

// ---- Comparisons ----
// 1 when every component is within 1e-14 of 0.
int VECIsZero(const Point3* v);
// The same test as VECEqualWithin (entry point of the arc fitter).
int VECNearlyEqual(const Point3* a, const Point3* b, double tol);
// 1 when every component of a and b differs by at most 1e-14.
int VECEqual(const Point3* a, const Point3* b);
// 1 when every component of a and b differs by at most tol.
int VECEqualWithin(const Point3* a, const Point3* b, double tol);
// 1 when the distance from a to b is at most tol.
int VECWithinDistance(double tol, const Point3* a, const Point3* b);

// ---- Axis sets ----
// On failure the axes are set to all zeros (an unusable frame) and KRT_ERR_DEGENERATE returned.
// 0 and an axis set whose z row is the unit direction z; fails when |z| <= 1e-6.
int FRAMEFromZ(const Point3* z, Matrix3* axes);
// 0 and rows unit x, z cross x, unit z; fails when a length is <= 1e-6 or abs(unit x . unit z) > 1e-6.
int FRAMEFromXZ(const Point3* x, const Point3* z, Matrix3* axes);
// 0 and rows unit x, unit y, x cross y; fails when a length is <= 1e-6 or abs(unit x . unit y) > 1e-6.
int FRAMEFromXY(const Point3* x, const Point3* y, Matrix3* axes);
// 0 and the three unit directions as rows; fails when a length is <= 1e-6 or a pair has abs(dot) > 1e-6.
int FRAMEFromXYZ(const Point3* x, const Point3* y, const Point3* z, Matrix3* axes);

// ---- Rotations and products ----
// *out = v rotated by angle (radians) about the unit axis; out may be v.
void XFMRotateVector(const Point3* v, const Point3* axis, double angle, Point3* out);
// Rotation by the angle with cosine c and sine s about the unit axis (counter-clockwise seen from the axis tip).
void XFMAxisRotation(double c, double s, const Point3* axis, Matrix3* out);
// 0 and *out = a b.
int XFMMultiply(const Matrix3* a, const Matrix3* b, Matrix3* out);
// 0 and *out = a times b transposed.
int XFMMultiplyTransposed(const Matrix3* a, const Matrix3* b, Matrix3* out);
// 0 and *out = a transposed times b.
int XFMTransposeMultiply(const Matrix3* a, const Matrix3* b, Matrix3* out);
// 1 when all nine elements of a and b differ by at most tol.
int XFMEqualWithin(double tol, const Matrix3* a, const Matrix3* b);
