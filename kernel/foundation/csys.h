#pragma once
// Point conversions between world coordinates and a local frame (Csys), and
// the bisector of two directions built on them. The frame's axes are taken
// as orthonormal: the way back uses the transposed axes.

#include "kernel/foundation/types.h"

// ---- Bisector ----
// 0 and the unit vector halving the angle from a to b; KRT_ERR_DEGENERATE (out set to zero) when either is too short or they are parallel or opposite.
int VECBisector(const Point3* a, const Point3* b, Point3* out);

// ---- Point conversions ----
// *local = coordinates of world point p in the frame; local may be p.
void ptfromabs(const Csys* csys, const Point3* p, Point3* local);
// *world = the frame's local point l in world coordinates; world may be l.
void pttoabs(const Csys* csys, const Point3* l, Point3* world);
