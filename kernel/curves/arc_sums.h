#pragma once
// Contributions of one arc or full-circle element to the area, cross-product
// and centroid sums of a closed trace. The element is stroked at the arc chord
// tolerance (TOL_ARC) and its chords add their terms; an element that cannot
// be stroked counts as its chord from the first to the third point.
// Kind: TELE_ARC (3) the three-point arc p0, p1, p2; any other value the full
// circle through them. The stroke uses this thread's scratch point array. Every
// call also fails with KRT_ERR_EMPTY for a missing point and KRT_ERR_NOMEM
// when the scratch array cannot be made.

#include "kernel/foundation/types.h"

// ---- Sums ----
// Adds (b.x + a.x)(b.y - a.y)/2 over the stroked chords a-b to *sum; 0, KRT_ERR_FAIL (sum unchanged) when the stroke yields no point.
int SHAPEArcAreaSum(int kind, const Point3* p0, const Point3* p1, const Point3* p2, double* sum);
// Adds a.x b.y - a.y b.x over the stroked chords a-b to *sum; 0, KRT_ERR_FAIL (sum unchanged) when the stroke yields no point.
int SHAPEArcCrossSum(int kind, const Point3* p0, const Point3* p1, const Point3* p2, double* sum);
// Adds the triangle-fan terms about ref (twice the areas to *area, six times the moments to moments->x, ->y); 0, KRT_ERR_FAIL when the stroke yields no point.
int SHAPEArcCentroidSum(int kind, const Point3* p0, const Point3* p1, const Point3* p2, const Point3* ref, double* area,
                        Point3* moments);
