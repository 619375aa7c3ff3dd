// Planar segment intersections.

#include "kernel/curves/seg_intersect.h"

#include <cmath>

#include "kernel/foundation/point_math.h"
#include "kernel/curves/segment.h"
#include "kernel/foundation/status.h"

namespace {

// Classifies how two planar segments meet and computes the shared point or points with their
// parameters. ISECTSegmentSegment first handles segments no longer than 1e-14, then splits the
// rest by the sine between their directions. Parallel pairs go through ISECTPointOnSegment2D and
// ISECTCollinearOverlap; the others try end points lying on axis-parallel lines before the general
// line formula. That order matters, because the later steps divide by quantities the earlier tests
// have shown not to vanish. Nothing is kept between calls.
constexpr double kZero = 1e-14;
constexpr double kSnap = 2e-14;
constexpr double kZeroSq = 1e-28;
constexpr double kRangeHigh = 1.00000000000001;

// Accepts -1e-14 to 1 + 1e-14, so a crossing that rounding pushes just past an end still counts as
// within the segment.
bool inRange(double t) { return t >= -kZero && t <= kRangeHigh; }

// A segment shorter than 1e-14 is a point: it meets the other segment where it lies on it.
void pointAgainstSegment(const Point3& q0, const Point3& q1, const Point3* s0, const Point3* s1, Point3* p,
                         double* tPoint, double* tSeg, int* kind)
{
    const Point3 midpt = ptMid(q0, q1);
    double d = 0.0;
    // The projection returns an unclamped parameter, so the range test has to follow it. p and
    // tSeg are written even on a miss; tPoint and kind change only on a hit.
    SEGProjectToLine2D(&midpt, s0, s1, p, tSeg, &d);
    if (*tSeg >= -kSnap && *tSeg <= 1.0 + kSnap && d < kZero) {
        *tPoint = 0.0;
        *kind = ISECT_CROSS;
    }
}

// Parallel segments: apart, touching end to end, or sharing a stretch.
void parallelCase(const Point3* a0, const Point3* a1, const Point3* b0, const Point3* b1, Point3* p, double* tA,
                  double* tB, Point3* p2, double* tA2, double* tB2, int* kind)
{
    int ccw[4] = {0, 0, 0, 0};
    int type[4] = {0, 0, 0, 0};
    // Order of the tests: b0 and b1 against A (types 2, 3), then a0 and a1 against B (types 0, 1).
    const Point3* pts[4] = {b0, b1, a0, a1};
    const int typeSlot[4] = {2, 3, 0, 1};
    // ccw is indexed by test order but type by end point, so i = 0 tests b0 and fills type[2].
    // ISECTCollinearOverlap takes the types in the order a0, a1, b0, b1.
    for (int i = 0; i < 4; ++i) {
        const bool onA = i < 2;
        ISECTPointOnSegment2D(onA ? a0 : b0, onA ? a1 : b1, pts[i], &ccw[i], &type[typeSlot[i]]);
        if (type[typeSlot[i]] == ISECT_PT_DEGENERATE) {
            *kind = ISECT_TOO_SHORT;
            return;
        }
    }
    // Equal non-zero signs arise when both ends of one segment lie on one side of the other or
    // past the same end. Opposite signs must pass: with A from x = 1 to 2 and B from 0 to 3, b0
    // gives -1 and b1 gives 1, yet B covers A.
    if (ccw[0] * ccw[1] > 0 || ccw[2] * ccw[3] > 0) {
        *kind = ISECT_PARALLEL;
        return;
    }
    *kind = ISECT_OVERLAP;
    int numints = 0;
    ISECTCollinearOverlap(a0, a1, b0, b1, type[0], type[1], type[2], type[3], p, tA, tB, p2, tA2, tB2, &numints);
    // Segments touching end to end share one point and count as parallel, though p, tA and tB
    // still hold it: A from x = 0 to 1 and B from 1 to 2 give tA 1 and tB 0.
    if (numints != 2) *kind = ISECT_PARALLEL;
}

// An end point of `other` on the axis-parallel line of `seg` (given by axis 0 for vertical, 1 for
// horizontal) becomes the crossing itself. Returns true on a hit.
bool endOnAxisLine(const Point3* s0, const Point3* s1, const Point3* o0, const Point3* o1, int axis, Point3* p,
                   double* tSeg, double* tOther)
{
    // The parameter is measured along the other axis, where the segment must have extent: it is
    // longer than 1e-14 but spans no more than that along axis.
    const int along = 1 - axis;
    bool hit = false;
    const Point3* ends[2] = {o0, o1};
    for (int i = 0; i < 2; ++i) {
        // The test is against the whole line, so tSeg may fall outside 0..1 and the caller must
        // still check the range. If both ends hit, the second replaces the first.
        if (std::fabs((*ends[i])[axis] - (*s0)[axis]) <= kSnap) {
            *tOther = i;
            *tSeg = ((*ends[i])[along] - (*s0)[along]) / ((*s1)[along] - (*s0)[along]);
            *p = *ends[i];
            hit = true;
        }
    }
    return hit;
}

// Exact cases of an axis-parallel segment; true when one hit.
bool exactCases(const Point3* a0, const Point3* a1, const Point3* b0, const Point3* b1, const Point3& dA,
                const Point3& dB, Point3* p, double* tA, double* tB)
{
    bool hit = false;
    if (std::fabs(dA.x) <= kZero)
        hit = endOnAxisLine(a0, a1, b0, b1, 0, p, tA, tB) || hit;
    else if (std::fabs(dA.y) <= kZero)
        hit = endOnAxisLine(a0, a1, b0, b1, 1, p, tA, tB) || hit;
    // B is tried even after a hit on A, and its result then wins. For A (0,0)-(2,0) and B
    // (2,0)-(2,3) both tests find (2,0) with tA 1 and tB 0.
    if (std::fabs(dB.x) <= kZero)
        hit = endOnAxisLine(b0, b1, a0, a1, 0, p, tB, tA) || hit;
    else if (std::fabs(dB.y) <= kZero)
        hit = endOnAxisLine(b0, b1, a0, a1, 1, p, tB, tA) || hit;
    return hit;
}

// The 2e-14 band is wider than the margin in inRange, so a parameter of -1.5e-14 becomes 0 and
// then passes as a crossing within the segment.
double snapParam(double t)
{
    if (std::fabs(t) <= kSnap) return 0.0;
    if (std::fabs(1.0 - t) <= kSnap) return 1.0;
    return t;
}

// The crossing of two non-parallel lines, with exact coordinates taken from axis-parallel segments.
void generalCrossing(const Point3* a0, const Point3* a1, const Point3* b0, const Point3* b1, const Point3& dA,
                     const Point3& dB, Point3* p, double* tA, double* tB)
{
    const Point3 e = pm::sub(*b0, *a0);
    // Solves a0 + tA dA = b0 + tB dB by cross products. For A (0,0)-(4,4) and B (0,2)-(2,0), e is
    // (0,2) and den is 8 + 8 = 16, so tA = 4/16 = 0.25 and tB = 8/16 = 0.5, both giving (1,1).
    const double den = dB.x * dA.y - dB.y * dA.x;
    *tA = snapParam((e.y * dB.x - e.x * dB.y) / den);
    *tB = snapParam((e.y * dA.x - e.x * dA.y) / den);
    Point3 q = {a0->x + *tA * dA.x, a0->y + *tA * dA.y, 0.0};
    // The point is computed along A, so rounding could move it off a vertical or horizontal B.
    // Copying the constant coordinate keeps it exact.
    if (a1->x == a0->x) q.x = a0->x;
    if (a1->y == a0->y) q.y = a0->y;
    if (b1->x == b0->x) q.x = b0->x;
    if (b1->y == b0->y) q.y = b0->y;
    *p = q;
}

// One intersection candidate of two collinear segments.
struct OverlapCandidate {
    Point3 point;
    double tA;
    double tB;
};

// Parameter of q on segment s0s1 by x, or by y when the segment is vertical.
double paramAlong(const Point3& q, const Point3& s0, const Point3& s1)
{
    // One coordinate fixes the position because q is collinear with the segment. Switching to y
    // avoids a vanishing divisor on a vertical segment.
    if (std::fabs(s1.x - s0.x) <= kZero) return (q.y - s0.y) / (s1.y - s0.y);
    return (q.x - s0.x) / (s1.x - s0.x);
}

} // namespace

int ISECTSegmentSegment(const Point3* a0, const Point3* a1, const Point3* b0, const Point3* b1, Point3* p, double* tA,
                        double* tB, Point3* p2, double* tA2, double* tB2, int* kind)
{
    *kind = ISECT_NONE;
    const Point3 dA = {a1->x - a0->x, a1->y - a0->y, 0.0};
    const Point3 dB = {b1->x - b0->x, b1->y - b0->y, 0.0};
    const double lenA = ptLenXY(dA);
    const double lenB = ptLenXY(dB);
    if (lenA <= kZero && lenB <= kZero) return KRT_OK;
    if (lenA <= kZero) {
        pointAgainstSegment(*a0, *a1, b0, b1, p, tA, tB, kind);
        return KRT_OK;
    }
    if (lenB <= kZero) {
        pointAgainstSegment(*b0, *b1, a0, a1, p, tB, tA, kind);
        return KRT_OK;
    }
    // Dividing by both lengths gives the sine of the angle, so the parallel test does not depend
    // on how long the segments are.
    const double sine = (dB.x / lenB) * (dA.y / lenA) - (dB.y / lenB) * (dA.x / lenA);
    if (std::fabs(sine) <= kZero) {
        parallelCase(a0, a1, b0, b1, p, tA, tB, p2, tA2, tB2, kind);
        return KRT_OK;
    }
    // The general formula runs only when no exact end point was found, so it cannot replace one
    // with a rounded result.
    if (!exactCases(a0, a1, b0, b1, dA, dB, p, tA, tB)) generalCrossing(a0, a1, b0, b1, dA, dB, p, tA, tB);
    *kind = (inRange(*tA) && inRange(*tB)) ? ISECT_CROSS : ISECT_LINES_CROSS;
    return KRT_OK;
}

int ISECTPointOnSegment2D(const Point3* a, const Point3* b, const Point3* p, int* ccw, int* type)
{
    const double dx = b->x - a->x, dy = b->y - a->y;
    const double ex = p->x - a->x, ey = p->y - a->y;
    // This is the length of ab times the signed offset of p, so the 1e-14 limit applies to that
    // product and not to the offset alone.
    const double c = dx * ey - dy * ex;
    if (-c > kZero) {
        *ccw = -1;
        *type = ISECT_PT_OFF;
        return KRT_OK;
    }
    if (c > kZero) {
        *ccw = 1;
        *type = ISECT_PT_OFF;
        return KRT_OK;
    }
    if (dx * ex < -kZeroSq || dy * ey < -kZeroSq) {
        *ccw = -1;
        *type = ISECT_PT_OFF;
        return KRT_OK;
    }
    // p is now on the line and not behind a, so squared distances from a place it. With a at x = 0
    // and b at 4, p at 3 compares 9 with 16 and is inside; p at 5 compares 25 with 16 and is off.
    const double lenSq = dx * dx + dy * dy;
    const double distSq = ex * ex + ey * ey;
    if (lenSq <= kZeroSq) {
        *type = ISECT_PT_DEGENERATE;
    } else if (distSq <= kZeroSq) {
        *type = ISECT_PT_AT_START;
        *ccw = 0;
    } else if (lenSq - distSq > kZeroSq) {
        *type = ISECT_PT_INSIDE;
        *ccw = 0;
    } else if (distSq - lenSq > kZeroSq) {
        *type = ISECT_PT_OFF;
        *ccw = 1;
    } else {
        *type = ISECT_PT_AT_END;
        *ccw = 0;
    }
    return KRT_OK;
}

int ISECTCollinearOverlap(const Point3* a0, const Point3* a1, const Point3* b0, const Point3* b1, int type0, int type1,
                          int type2, int type3, Point3* p, double* tA, double* tB, Point3* p2, double* tA2, double* tB2,
                          int* numints)
{
    *numints = 0;
    OverlapCandidate found[2];
    int n = 0;
    bool wantB0 = type2 != ISECT_PT_OFF;
    bool wantB1 = type3 != ISECT_PT_OFF;
    // An end of A that coincides with an end of B is taken once, as the end of A.
    const Point3* endsA[2] = {a0, a1};
    const int typesA[2] = {type0, type1};
    for (int i = 0; i < 2; ++i) {
        if (typesA[i] == ISECT_PT_OFF) continue;
        found[n++] = {*endsA[i], double(i), paramAlong(*endsA[i], *b0, *b1)};
        if (typesA[i] == ISECT_PT_AT_START)
            wantB0 = false;
        else if (typesA[i] == ISECT_PT_AT_END)
            wantB1 = false;
    }
    // The n < 2 test keeps found within its two slots when both ends of A are already taken.
    if (wantB0 && n < 2) found[n++] = {*b0, paramAlong(*b0, *a0, *a1), 0.0};
    if (wantB1 && n < 2) found[n++] = {*b1, paramAlong(*b1, *a0, *a1), 1.0};

    if (n == 2) {
        // With A from x = 0 to 4 and B from 3 to 8, a1 is found first at tA 1, tB 0.2, then b0 at
        // tA 0.75, tB 0. The swap puts b0 first.
        const int first = found[0].tA > found[1].tA ? 1 : 0;
        const OverlapCandidate& lo = found[first];
        const OverlapCandidate& hi = found[1 - first];
        *p = lo.point;
        *tA = lo.tA;
        *tB = lo.tB;
        *p2 = hi.point;
        *tA2 = hi.tA;
        *tB2 = hi.tB;
    } else if (n == 1) {
        *p = found[0].point;
        *tA = found[0].tA;
        *tB = found[0].tB;
        *p2 = found[0].point;
        *tA2 = 0.0;
        *tB2 = 0.0;
    }
    *numints = n;
    return KRT_OK;
}

int ISECTLineLine2D(const Point3* a0, const Point3* a1, const Point3* b0, const Point3* b1, Point3* p, double* tA,
                    double* tB, int* kind)
{
    *kind = ISECT_NONE;
    const double dAx = a1->x - a0->x, dAy = a1->y - a0->y;
    const double dBx = b1->x - b0->x, dBy = b1->y - b0->y;
    const double den = dBx * dAy - dBy * dAx;
    // The limit is on the raw cross product, which grows with both lengths. A parallel return
    // leaves p, tA and tB unwritten.
    if (std::fabs(den) <= kZero) return KRT_OK;
    *kind = ISECT_LINES_CROSS;
    const double ex = b0->x - a0->x, ey = b0->y - a0->y;
    const double nA = dBx * ey - dBy * ex;
    const double nB = dAx * ey - dAy * ex;
    *tA = std::fabs(nA) <= kZero ? 0.0 : nA / den;
    *tB = std::fabs(nB) <= kZero ? 0.0 : nB / den;
    p->x = a0->x + *tA * dAx;
    p->y = a0->y + *tA * dAy;
    if (inRange(*tA) && inRange(*tB)) *kind = ISECT_CROSS;
    return KRT_OK;
}
