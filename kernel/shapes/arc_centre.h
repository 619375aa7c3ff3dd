#pragma once
// Centre and radius of the circle through an arc or full-circle element of a
// trace, given by its three defining trace points (start, middle, next).

#include "kernel/curves/trace.h"

// ---- Arc centre ----
// 0, world centre and radius of the element's circle; KRT_ERR_EMPTY for a null point; KRT_ERR_FAIL when the middle point is no arc middle point; builder failures returned (outputs untouched).
int SHAPEArcCenterRadius(const TracePt* p0, const TracePt* p1, const TracePt* p2, Point3* centre, double* radius);
// 0 and the world centre of the circle through the three points; KRT_ERR_EMPTY for a null point; KRT_ERR_COLLINEAR for collinear points (centre untouched); other builder failures returned.
int SHAPEArcCenter(const TracePt* p0, const TracePt* p1, const TracePt* p2, Point3* centre);
