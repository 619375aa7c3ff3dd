#pragma once
// Planar intersection of two straight segments, classified by kind, with the
// coincidences made exact: a crossing at an end point returns that end point
// itself and an axis-parallel segment lends its exact coordinate. All tests
// are in XY; z takes no part.

#include "kernel/foundation/types.h"

// Kinds reported by ISECTSegmentSegment.
enum IsectKind : int {
    ISECT_NONE = -1,       // a segment shorter than 1e-14 that misses the other, or both that short
    ISECT_CROSS = 0,       // one crossing within both segments
    ISECT_LINES_CROSS = 1, // the lines cross outside at least one segment
    ISECT_PARALLEL = 2,    // parallel without a shared stretch (apart, or touching end to end)
    ISECT_OVERLAP = 3,     // collinear with a shared stretch
    ISECT_TOO_SHORT = 4,   // a segment too short for the collinear position test
};

// Position of a point against a segment reported by ISECTPointOnSegment2D.
enum IsectPointType : int {
    ISECT_PT_DEGENERATE = -1, // the segment has no length
    ISECT_PT_OFF = 0,         // not on the segment
    ISECT_PT_INSIDE = 1,      // strictly between the ends
    ISECT_PT_AT_START = 2,    // at the start
    ISECT_PT_AT_END = 3,      // at the end
};

// ---- Segments and lines ----
// 0; classified intersection of A (a0a1) and B (b0b1): point with tA, tB, and for overlaps a second point.
int ISECTSegmentSegment(const Point3* a0, const Point3* a1, const Point3* b0, const Point3* b1, Point3* p, double* tA,
                        double* tB, Point3* p2, double* tA2, double* tB2, int* kind);
// 0; crossing of the two lines without refinement (x, y written); kind -1 parallel, 0 within both, 1 outside.
int ISECTLineLine2D(const Point3* a0, const Point3* a1, const Point3* b0, const Point3* b1, Point3* p, double* tA,
                    double* tB, int* kind);

// ---- Steps of ISECTSegmentSegment ----
// 0; side of p against segment ab (ccw 1 left, -1 right or behind a, 0 on it, 1 beyond b) and its IsectPointType.
int ISECTPointOnSegment2D(const Point3* a, const Point3* b, const Point3* p, int* ccw, int* type);
// 0; up to two shared points of collinear segments, ordered by tA, counted in numints.
int ISECTCollinearOverlap(const Point3* a0, const Point3* a1, const Point3* b0, const Point3* b1, int type0, int type1,
                          int type2, int type3, Point3* p, double* tA, double* tB, Point3* p2, double* tA2, double* tB2,
                          int* numints);
