#pragma once
// Axis-aligned boxes (Box, in types.h): emptiness, growing, adding points,
// union, overlap and containment tests, the box of a transformed box, a ray
// against a box and the separating-axis test of two oriented boxes. Bounds
// are inclusive; tests answer through an int* (1 yes, 0 no).

#include "kernel/foundation/types.h"

// ---- Building ----
// Makes the box empty: +DBL_MAX in the min values, -DBL_MAX in the max values.
void BOXInit(Box* box);
// 1 when none of the six values still equals its empty value, else 0.
int BOXIsSet(const Box* box);
// Copies the six values of source into target.
void BOXCopy(const Box* source, Box* target);
// Moves every min down and every max up by margin (a negative margin shrinks).
void BOXGrow(Box* box, double margin);
// The same with one margin per axis.
void BOXGrowXYZ(Box* box, const Point3* margins);
// Widens the box to take in the point.
void BOXAddPoint(const Point3* point, Box* box);
// *out = the box enclosing a and b; out may be a or b.
void BOXUnion(const Box* a, const Box* b, Box* out);
// *out = the axis-aligned box of in under p -> m p + t; out may be in.
void BOXTransform(const Box* in, const Matrix3* m, const Point3* t, Box* out);

// ---- Tests ----
// *out = 1 when the boxes share at least a point (touching counts), else 0.
void BOXOverlap(const Box* a, const Box* b, int* out);
// The same on x and y only.
void BOXOverlapXY(const Box* a, const Box* b, int* out);
// *out = 1 when min <= coordinate <= max on all three axes.
void BOXContainsPoint(const Point3* point, const Box* box, int* out);
// The same for an (x, y) pair on x and y only.
void BOXContainsPointXY(const double* point, const Box* box, int* out);
// *out = 1 when all eight corners of inner, rebuilt from its centre and half size, lie in outer.
void BOXInside(const Box* inner, const Box* outer, int* out);
// The same with the four XY corners.
void BOXInsideXY(const Box* inner, const Box* outer, int* out);
// *hit = 1 and *point = first point of the box along the ray (the origin when inside), or *hit = 0 with *point untouched.
void BOXRayHit(const Box* box, const Point3* origin, const Point3* direction, int* hit, Point3* point);
// 0 when box A (at the origin, half sizes halfA) and box B (axes rot, centre pos, half sizes halfB) overlap, else the first separating axis 1..15.
int BOXOrientedDisjoint(const Matrix3* rot, const Point3* pos, const Point3* halfA, const Point3* halfB);
