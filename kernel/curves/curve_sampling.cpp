// Adaptive sampling of parametric curves.

#include "kernel/curves/curve_sampling.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "kernel/curves/segment.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/tolerance.h"

namespace {

// Parameters of a closed curve's ends are further apart than this.
constexpr double kClosedSpan = 1e-6;

void sortParameters(double* array, int count)
{
    if (array && count > 1) std::qsort(array, static_cast<size_t>(count), sizeof(double), SEGCompareParameters);
}

// Adds only inner midpoints, so the caller must already hold ta and tb. Midpoints go in before
// those of their halves, as in 0.5, 0.25, 0.75, which leaves the array unsorted until the caller
// sorts it.
int subdivide(void* curve, SEGCurveEvalFn evaluate, double tol, double ta, double tb, int depth, double** array,
              int* count)
{
    int flat = 0;
    int status = SEGIsPieceFlat(curve, evaluate, tol, ta, tb, &flat);
    // Past the depth limit the piece holds a jump no bisection can flatten: it is kept as it is.
    if (status != KRT_OK || flat || depth >= SEG_MAX_SUBDIVISION_DEPTH) return status;
    const double mid = (ta + tb) / 2.0;
    if ((status = SEGAddParameter(mid, array, count)) != KRT_OK) return status;
    if ((status = subdivide(curve, evaluate, tol, ta, mid, depth + 1, array, count)) != KRT_OK) return status;
    return subdivide(curve, evaluate, tol, mid, tb, depth + 1, array, count);
}

// The walk between cusps needs them sorted, starting at t0 and ending at t1.
bool cuspsSpanRange(const double* cusps, int count, double t0, double t1)
{
    // The comparison is exact, so a cusp callback must hand back t0 and t1 unchanged, not
    // recomputed values that differ by rounding.
    return cusps && count >= 2 && cusps[0] == t0 && cusps[count - 1] == t1;
}

// Bisects every piece between consecutive cusps into result (which starts as a copy of the cusps).
int sampleBetweenCusps(const CurveTessArgs& args, double tol, const double* cusps, int numCusps, double** result,
                       int* resultCount)
{
    *result = static_cast<double*>(std::malloc(sizeof(double) * static_cast<size_t>(numCusps)));
    if (!*result) return KRT_ERR_NOMEM;
    std::memcpy(*result, cusps, sizeof(double) * static_cast<size_t>(numCusps));
    *resultCount = numCusps;
    // The walk reads cusps rather than *result because every added parameter replaces the *result
    // array. On a failure the partial array stays in *result for SEGTessellateCurve to free.
    for (int k = 1; k < numCusps; ++k) {
        const int status =
            SEGSubdivideUntilFlat(args.curve, args.evaluate, tol, cusps[k - 1], cusps[k], result, resultCount);
        if (status != KRT_OK) return status;
    }
    sortParameters(*result, *resultCount);
    return KRT_OK;
}

// Everything after the cusps are known; owns neither array.
int sampleCurve(const CurveTessArgs& args, double tol, double** cusps, int* numCusps, double** result, int* resultCount)
{
    Point3 spt{}, ept{};
    int status = args.evaluate(args.curve, args.t0, &spt);
    if (status != KRT_OK || (status = args.evaluate(args.curve, args.t1, &ept)) != KRT_OK) return status;
    const double dx = ept.x - spt.x, dy = ept.y - spt.y, dz = ept.z - spt.z;
    const double dist = std::sqrt(dx * dx + dy * dy + dz * dz);
    const double span = std::fabs(args.t0 - args.t1);
    // Two cusps mean that none lies inside the range, so the whole curve would be tested as one
    // piece. For a circle over 0..2 pi the list becomes 0, pi, 2 pi.
    if (span > kClosedSpan && dist <= tol && *numCusps == 2) {
        // A closed curve: its ends coincide, so the first chord test must not see it as flat.
        if ((status = SEGAddParameter((args.t0 + args.t1) / 2.0, cusps, numCusps)) != KRT_OK) return status;
        sortParameters(*cusps, *numCusps);
    } else if (span <= tol && dist <= tol && *numCusps == 2) {
        // A curve too small to sample: its cusps are the answer, and the cusp array becomes the output.
        *result = *cusps;
        *resultCount = *numCusps;
        *cusps = nullptr;
        *numCusps = 0;
        return KRT_OK;
    }
    return sampleBetweenCusps(args, tol, *cusps, *numCusps, result, resultCount);
}

} // namespace

// Collects the cusps, refines between them and hands over an ascending array that the caller must
// free. On entry *params must be null or a heap block, because it is freed first; any later
// failure leaves it null with count 0.
int SEGTessellateCurve(CurveTessArgs args)
{
    if (!args.params || !args.count) return KRT_ERR_ARG;
    std::free(*args.params);
    *args.params = nullptr;
    *args.count = 0;
    if (!args.curve || !args.evaluate) return KRT_ERR_EMPTY;
    const SEGCurveCuspsFn cuspsFn = args.cusps ? args.cusps : SEGDefaultCusps;
    if (args.t0 == args.t1) return KRT_OK;
    // Written as a negation so that a NaN bound is refused along with a reversed range.
    if (!(args.t0 < args.t1)) return KRT_ERR_ARG;
    double tol = args.tolerance;
    int status = KRT_OK;
    if (tol == 0.0 && (status = TOLGet(TOL_ARC, &tol)) != KRT_OK) return status;

    double* cusps = nullptr;
    int numCusps = 0;
    status = cuspsFn(args.curve, args.t0, args.t1, &cusps, &numCusps);
    if (status == KRT_OK) {
        // Sorting first lets the check of the two end entries also rule out cusps beyond t0..t1.
        sortParameters(cusps, numCusps);
        if (!cuspsSpanRange(cusps, numCusps, args.t0, args.t1)) status = KRT_ERR_ARG;
    }
    double* result = nullptr;
    int resultCount = 0;
    if (status == KRT_OK) status = sampleCurve(args, tol, &cusps, &numCusps, &result, &resultCount);
    // In the too-small case the array has moved to result and cusps is null, so this frees nothing
    // and the output survives.
    std::free(cusps);
    if (status != KRT_OK) {
        std::free(result);
        return status;
    }
    *args.params = result;
    *args.count = resultCount;
    return KRT_OK;
}

// The pair comes from calloc because SEGTessellateCurve releases it with free; a replacement
// callback must allocate in the same way.
int SEGDefaultCusps(void* /*curve*/, double t0, double t1, double** array, int* count)
{
    *count = 0;
    double* pair = static_cast<double*>(std::calloc(2, sizeof(double)));
    if (!pair) return KRT_ERR_NOMEM;
    pair[0] = t0;
    pair[1] = t1;
    *array = pair;
    *count = 2;
    return KRT_OK;
}

// Appends without keeping order and skips only exactly equal values. The array is reallocated on
// each addition, so pointers into it do not outlive the call.
int SEGAddParameter(double value, double** array, int* count)
{
    for (int i = 0; i < *count; ++i)
        if ((*array)[i] == value) return KRT_OK;
    double* grown = static_cast<double*>(std::calloc(static_cast<size_t>(*count) + 1, sizeof(double)));
    if (!grown) return KRT_ERR_NOMEM;
    if (*count > 0) std::memcpy(grown, *array, sizeof(double) * static_cast<size_t>(*count));
    grown[*count] = value;
    // The old block goes only after the copy exists, so running out of memory leaves the caller's
    // array and count intact.
    std::free(*array);
    *array = grown;
    ++*count;
    return KRT_OK;
}

int SEGCompareParameters(const void* a, const void* b)
{
    const double x = *static_cast<const double*>(a), y = *static_cast<const double*>(b);
    // Returning the difference as an int would turn 0.2 against 0.5 into 0 and make them look
    // equal.
    return x < y ? -1 : (x > y ? 1 : 0);
}

// Starts the depth count at 0 for each piece between cusps, so every such piece has the full
// bisection limit to itself.
int SEGSubdivideUntilFlat(void* curve, SEGCurveEvalFn evaluate, double tol, double ta, double tb, double** array,
                          int* count)
{
    return subdivide(curve, evaluate, tol, ta, tb, 0, array, count);
}

int SEGIsPieceFlat(void* curve, SEGCurveEvalFn evaluate, double tol, double ta, double tb, int* flat)
{
    *flat = 1;
    Point3 p{}, q{};
    int status = evaluate(curve, ta, &p);
    if (status != KRT_OK || (status = evaluate(curve, tb, &q)) != KRT_OK) return status;
    const double dx = q.x - p.x, dy = q.y - p.y, dz = q.z - p.z;
    // Ends closer than tol pass without sampling, however far the curve strays between them; this
    // is why sampleCurve splits a closed curve beforehand.
    if (tol * tol > dx * dx + dy * dy + dz * dz) return KRT_OK;
    const double step = (tb - ta) / 4.0;
    double t = ta;
    for (int i = 0; i < 3; ++i) {
        t += step;
        Point3 at{}, foot{};
        double along = 0.0, dist = 0.0;
        if ((status = evaluate(curve, t, &at)) != KRT_OK) return status;
        if ((status = SEGProjectToLine3D(&at, &p, &q, &foot, &along, &dist)) != KRT_OK) return status;
        // One sample too far out settles it: on a unit circle piece 0..pi the first, at pi/4, lies
        // 0.707 from the chord.
        if (dist > tol) {
            *flat = 0;
            return KRT_OK;
        }
    }
    return KRT_OK;
}
