#pragma once
// A virtual trackball: a drag in the plane read as a rotation of a ball lying
// under it, handed out as a unit quaternion (x, y, z, w: vector part first) or
// as a rotation matrix (row-major, applied to column vectors). Process-wide
// state: the trackball radius (1.0 at start) and the counter of quaternion
// products, which rescales every 98th product. Both are plain globals used by
// the user-interface thread only.

#include "kernel/foundation/types.h"

// ---- Trackball ----
// Sets the trackball radius: x when x > 0, else 1.0 (zero, negative, not-a-number).
void G3DTrackballSetSize(double radius);
// Quaternion of the drag from (x1, y1) to (x2, y2); the identity for equal points.
void G3DTrackballQuat(double x1, double y1, double x2, double y2, double q[4]);
// Rotation matrix of the same drag; the identity for equal points.
void G3DTrackballMatrix(double x1, double y1, double x2, double y2, Matrix3* m);

// ---- Quaternions ----
// out = rotation q1 followed by q2; out may be q1 or q2; every 98th product of the process is rescaled.
void G3DQuatMultiply(const double q1[4], const double q2[4], double out[4]);
// Rotation matrix of a unit quaternion.
void G3DQuatToMatrix(const double q[4], Matrix3* m);

// ---- Steps: the ball surface, axis-angle rotations, rescaling ----
// Height of (x, y) on the trackball surface of radius r: a sphere near the centre, a hyperbolic sheet further out.
double G3DTrackballZ(double r, double x, double y);
// Quaternion of the rotation by phi about the axis, which is made unit in place; a zero axis gives the identity.
void G3DAxisAngleQuat(Point3* axis, double phi, double q[4]);
// Rotation matrix by the angle with cosine c and sine s about the unit axis.
void G3DAxisAngleMatrix(double c, double s, const Point3* axis, Matrix3* m);
// Scales the quaternion to unit length in place; a zero quaternion stays as it is.
void G3DQuatRenormalize(double q[4]);
