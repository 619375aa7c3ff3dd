// Smoothing of traced contours by linear and cubic relaxation.

#include "kernel/shapes/smoothing.h"

#include <algorithm>
#include <cmath>

#include "kernel/foundation/run_state.h"
#include "kernel/foundation/status.h"

namespace {

constexpr double kMinLength = 1e-6;    // shorter steps between window nodes freeze the window
constexpr double kMinDeviation = 1e-8; // smaller relative deviations are left alone
constexpr double kTiny = 1e-14;

// What one relaxation works with.
struct Relax {
    int mode;
    double factor;
    double maxStep;
    FitDistanceFn lengthDist;
    FitDistanceFn deviationDist;
};

Point3& posOf(RNode* node) { return TRACEPointOf(node)->pos; }

RNode* stepBy(RNode* node, int offset)
{
    for (; offset > 0; --offset) node = node->next;
    for (; offset < 0; ++offset) node = node->prev;
    return node;
}

// Neighbours of a point: two before it (L2, L1) and two after it (R1, R2).
struct Neighbours {
    Point3 l2, l1, x, r1, r2;
};

Neighbours around(RNode* node)
{
    return {posOf(node->prev->prev), posOf(node->prev), posOf(node), posOf(node->next), posOf(node->next->next)};
}

// Sets the smoothed coordinates of `out` (x, y in plan mode, z in height mode) from `v`.
void setSmoothed(int mode, const Point3& v, Point3* out)
{
    if (mode == FIT_MODE_PLAN) {
        out->x = v.x;
        out->y = v.y;
    } else {
        out->z = v.z;
    }
}

// Two-neighbour ideal of n.x: the chord L1-R1 at the fraction eL / (eL + eR).
Point3 linearIdeal(const Relax& r, const Neighbours& n)
{
    const double eL = r.lengthDist(&n.x, &n.l1);
    const double eR = r.lengthDist(&n.r1, &n.x);
    Point3 ideal = n.x;
    const double sum = eL + eR;
    if (sum <= kTiny) return ideal;
    const Point3 v = {(eL * n.r1.x + eR * n.l1.x) / sum, (eL * n.r1.y + eR * n.l1.y) / sum,
                      (eL * n.r1.z + eR * n.l1.z) / sum};
    setSmoothed(r.mode, v, &ideal);
    return ideal;
}

// Four-neighbour ideal of n.x: the linear ideal bent by the slopes of the outer steps.
Point3 cubicIdeal(const Relax& r, const Neighbours& n)
{
    Point3 ideal = linearIdeal(r, n);
    const double eL = r.lengthDist(&n.x, &n.l1);
    const double eR = r.lengthDist(&n.r1, &n.x);
    const double eL2 = r.lengthDist(&n.l1, &n.l2);
    const double eR2 = r.lengthDist(&n.r2, &n.r1);
    if (eL2 <= kTiny || eR2 <= kTiny) return ideal;
    const double a = (eL + eR) / 2.0;
    const Point3 bend = {ideal.x + a / 6.0 * ((n.l1.x - n.l2.x) / eL2 + (n.r1.x - n.r2.x) / eR2),
                         ideal.y + a / 6.0 * ((n.l1.y - n.l2.y) / eL2 + (n.r1.y - n.r2.y) / eR2),
                         ideal.z + a / 6.0 * ((n.l1.z - n.l2.z) / eL2 + (n.r1.z - n.r2.z) / eR2)};
    setSmoothed(r.mode, bend, &ideal);
    return ideal;
}

// Deviation of n.x from its ideal relative to the span it sits in; 0 when that span has no length.
double relativeDeviation(const Relax& r, const Neighbours& n, const Point3& ideal)
{
    const double span =
        r.mode == FIT_MODE_PLAN ? FITDistanceXY(&n.l1, &n.r1) : r.lengthDist(&n.x, &n.l1) + r.lengthDist(&n.r1, &n.x);
    if (span <= kTiny) return 0.0;
    return r.deviationDist(&n.x, &ideal) / span;
}

// True when every step between consecutive nodes from `first` over `count` nodes is longer than kMinLength.
bool stepsLongEnough(const Relax& r, RNode* first, int count)
{
    RNode* node = first;
    for (int i = 1; i < count; ++i, node = node->next)
        if (!(r.lengthDist(&posOf(node), &posOf(node->next)) > kMinLength)) return false;
    return true;
}

// The corrected position of the centre given its ideal.
Point3 corrected(const Relax& r, const Point3& c, const Point3& ideal)
{
    Point3 out = c;
    if (r.mode == FIT_MODE_PLAN) {
        out.x = ideal.x + r.factor * (c.x - ideal.x);
        out.y = ideal.y + r.factor * (c.y - ideal.y);
    } else {
        out.z = c.z + r.factor * (ideal.z - c.z);
    }
    return out;
}

// Moves the centre to its corrected position when the move is within the step limit; returns the move made (0 for none).
double moveCentre(const Relax& r, RNode* centre, const Point3& ideal)
{
    const Point3 target = corrected(r, posOf(centre), ideal);
    const double move = r.deviationDist(&target, &posOf(centre));
    if (move > r.maxStep) return 0.0; // corners stay
    posOf(centre) = target;
    return move;
}

// One pass over the ring from its first node: `visit` may move each node in turn (later windows see the
// moves) and returns the move it made; the pass returns the largest.
template <typename Visit>
double relaxPass(Trace* trace, Visit visit)
{
    double largest = 0.0;
    RNode* centre = trace->head;
    do {
        largest = std::max(largest, visit(centre));
        centre = centre->next;
    } while (centre != trace->head);
    return largest;
}

// One pass of the linear relaxation: a node moves when its deviation is a local maximum of three.
double linearPass(const Relax& r, Trace* trace)
{
    return relaxPass(trace, [&r](RNode* centre) {
        if (!stepsLongEnough(r, stepBy(centre, -2), 5)) return 0.0;
        const Neighbours m1 = around(centre->prev), c = around(centre), p1 = around(centre->next);
        const Point3 ideal = linearIdeal(r, c);
        const double dev = relativeDeviation(r, c, ideal);
        const double devM1 = relativeDeviation(r, m1, linearIdeal(r, m1));
        const double devP1 = relativeDeviation(r, p1, linearIdeal(r, p1));
        if (!(dev > kMinDeviation && dev >= std::max(devM1, devP1) - kTiny)) return 0.0;
        return moveCentre(r, centre, ideal);
    });
}

// One pass of the cubic relaxation: a node moves when its deviation is a local maximum of five.
double cubicPass(const Relax& r, Trace* trace)
{
    return relaxPass(trace, [&r](RNode* centre) {
        if (!stepsLongEnough(r, stepBy(centre, -4), 9)) return 0.0;
        const Neighbours c = around(centre);
        const Point3 ideal = cubicIdeal(r, c);
        const double dev = relativeDeviation(r, c, ideal);
        if (!(dev + kTiny > kMinDeviation)) return 0.0;
        for (int offset : {-2, -1, 1, 2}) {
            const Neighbours n = around(stepBy(centre, offset));
            if (relativeDeviation(r, n, cubicIdeal(r, n)) > dev + kTiny) return 0.0;
        }
        return moveCentre(r, centre, ideal);
    });
}

// Fewer than three points have no two distinct neighbours to interpolate between.
bool tooFewPoints(Trace* trace) { return !trace || !trace->head || LSTCount(trace) < 3; }

Relax relaxOf(int mode, double factor, double maxStep, FitDistanceFn lengthDist, FitDistanceFn deviationDist)
{
    return {mode, factor, maxStep, lengthDist ? lengthDist : FITDistanceXY,
            deviationDist ? deviationDist : (mode == FIT_MODE_PLAN ? FITDistanceXY : FITDistanceZ)};
}

} // namespace

double FITDistanceXY(const Point3* a, const Point3* b) { return std::hypot(a->x - b->x, a->y - b->y); }

double FITDistanceZ(const Point3* a, const Point3* b) { return std::fabs(a->z - b->z); }

int FITRelaxLinear(int mode, double factor, double maxStep, double tol, FitDistanceFn lengthDist,
                   FitDistanceFn deviationDist, Trace** trace)
{
    if (!trace) return KRT_ERR_ARG;
    if (tooFewPoints(*trace) || !(tol > 0.0)) return KRT_OK;
    const Relax r = relaxOf(mode, factor, maxStep, lengthDist, deviationDist);
    for (int pass = 0; pass < FIT_LINEAR_PASS_LIMIT; ++pass) {
        // A cancelled operation stops smoothing at the next pass; its caller reports the abort.
        if (KRTStepProgress()) break;
        if (linearPass(r, *trace) < tol) break;
    }
    return KRT_OK;
}

int FITRelaxCubic(int mode, double factor, double maxStep, double tol, FitDistanceFn lengthDist,
                  FitDistanceFn deviationDist, Trace** trace)
{
    if (!trace) return KRT_ERR_ARG;
    if (tooFewPoints(*trace) || !(tol > 0.0)) return KRT_OK;
    const Relax r = relaxOf(mode, factor, maxStep, lengthDist, deviationDist);
    for (int pass = 0; pass < FIT_CUBIC_PASS_LIMIT; ++pass)
        if (KRTIsAborted() || cubicPass(r, *trace) < tol) break;
    return KRT_OK;
}

int FITSmoothTraceXY(int linear, int cubic, double factor, double maxStep, double tol, Trace** trace)
{
    if (linear) {
        const int status = FITRelaxLinear(FIT_MODE_PLAN, factor, maxStep, tol, FITDistanceXY, FITDistanceXY, trace);
        if (status != KRT_OK) return status;
    }
    if (cubic) return FITRelaxCubic(FIT_MODE_PLAN, 2.0 * factor, maxStep, tol, FITDistanceXY, FITDistanceXY, trace);
    return KRT_OK;
}

int FITSmoothTraceZ(int linear, int cubic, double factor, double maxStep, double tol, Trace** trace)
{
    if (linear) {
        const int status = FITRelaxLinear(FIT_MODE_HEIGHT, factor, maxStep, tol, FITDistanceXY, FITDistanceZ, trace);
        if (status != KRT_OK) return status;
    }
    if (cubic) return FITRelaxCubic(FIT_MODE_HEIGHT, factor, maxStep, tol, FITDistanceXY, FITDistanceZ, trace);
    return KRT_OK;
}

int FITSmoothTrace(int linearPlan, int cubicPlan, int linearHeight, int cubicHeight, double planFactor,
                   double heightFactor, double planStep, double heightStep, double planTol, double heightTol,
                   Trace** trace)
{
    if (!trace) return KRT_OK;
    const int status = FITSmoothTraceXY(linearPlan, cubicPlan, planFactor, planStep, planTol, trace);
    if (status != KRT_OK) return status;
    return FITSmoothTraceZ(linearHeight, cubicHeight, heightFactor, heightStep, heightTol, trace);
}

int FITSmoothTraceList(int linearPlan, int cubicPlan, int linearHeight, int cubicHeight, double planFactor,
                       double heightFactor, double planStep, double heightStep, double planTol, double heightTol,
                       TraceNode* first)
{
    if (!first) return KRT_OK;
    TraceNode* node = first;
    do {
        if (KRTStepProgress()) return KRT_OK;
        const int status = FITSmoothTrace(linearPlan, cubicPlan, linearHeight, cubicHeight, planFactor, heightFactor,
                                          planStep, heightStep, planTol, heightTol, &node->trace);
        if (status != KRT_OK) return status;
        node = node->next;
    } while (node != first);
    return KRT_OK;
}
