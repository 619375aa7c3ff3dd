#pragma once
// Plain geometry behind the region tests and the dimension hit tests: unit
// vectors, the foot of a point on a line, the crossing of a segment with a
// line, points taken into and out of a frame, and whether a dimension's
// points lie inside a region seen in a frame. Degenerate lengths (not above
// 1e-14) fail; region tests restore the caller's region and points.
//
// A frame is a Csys: mapping into it gives ((p - origin) . x, . y, . z),
// mapping out of it origin + p.x x + p.y y + p.z z.

#include "kernel/curves/trace.h"
#include "kernel/foundation/array.h"
#include "kernel/foundation/types.h"

// Scales the vector to unit length; false, unchanged, when its length is not above 1e-14.
bool PICKNormalizeVector(Point3* vector);
// The foot F of P on the line through A and B, the unit direction D of A to B and the unit offset N from F to P.
// The foot lies at the distance |(P - A) . D| from A in direction D: a point behind A gives the mirrored foot
// ahead of it (callers extend the line first). False when P lies within 1e-14 of A, when A and B coincide or
// when P lies on the line.
bool PICKProjectPointToLine(const Point3* a, const Point3* b, const Point3* p, Point3* foot, Point3* direction,
                            Point3* offset);
// The crossing of the segment a-b with the line through L0 and L1, which are first pushed 99999999 times their
// distance apart (in place). False when an end lies on the line (within 1e-14) or the segment is shorter.
bool PICKProjectSegmentToLine(const Point3* a, const Point3* b, Point3* l0, Point3* l1, Point3* crossing);
// Direction 0 takes the points into the frame, 1 out of it; in place.
void PICKMapThreePoints(int direction, const Csys* frame, Point3* p1, Point3* p2, Point3* p3);
// The same for vectors: the rotation only.
void PICKTurnThreeVectors(int direction, const Csys* frame, Point3* v1, Point3* v2, Point3* v3);
// Every point of the list (points of three doubles) in place.
void PICKMapPointList(int direction, const Csys* frame, ElemArray* points);
// Whether a dimension piece of the kind lies inside the region, both seen in the frame: arcs (0x100, 0x200) and
// circles (0x40, 0x20) by their points tessellated within the chord tolerance, straight kinds (0x10, 0x8, 0x1,
// 0x2, 0x4) by p1 and p2, 0x2000 by p1; any other kind is not selected. 0, or -9 without a region or frame.
int PICKArcPointsInRegion(const Csys* frame, Trace* region, int kind, Point3* p1, Point3* p2, Point3* p3,
                          bool* selected);
// Whether every point of the list lies inside the region in the frame; an empty or missing list selects
// nothing. 0, or -9 without a region or frame.
int PICKPointsInRegion(const Csys* frame, Trace* region, int spare, ElemArray* points, bool* selected);
// A record with a point-array member: the member replaced by a new array (capacity 50, growth 50) holding a copy
// of the source; the old array is freed. 0, -9 for a missing record, the array's status on failure (the member
// then unchanged).
int PICKCopyPointArray(ElemArray** member, const ElemArray* source);
