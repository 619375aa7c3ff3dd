// NLib stacks, curves from kernel arrays, knot tolerances and the domain snap.

#include "kernel/foundation/nlib_data.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "kernel/foundation/ring.h"
#include "kernel/foundation/status.h"
#include "platform/nlib/nlib.h"

namespace {

// Turns plain kernel arrays into NLib curves, manages the stacks that hold their data, and derives
// parameter tolerances from the size of the geometry. A curve's header is a heap block of its own
// while its knots and points lie on the caller's stack, so the stack has to outlive the curve. The
// curve and surface tolerances share the helpers for extent and spans, and the domain snap builds
// on the surface tolerance. The process-wide stack can be fetched only between its preparation and
// its release.
const double kBaseTolerance = 1e-7;
const double kMinKnotTol = 1e-12;
const double kCoarseTolerance = 0.001;

NlibStack globalStack;
bool globalStackReady = false;

// Lowers tol to a tenth of every span of U[0..m] shorter than it and longer than the smallest tolerance.
double lowerBySpans(double tol, int m, const double* U)
{
    for (int i = 0; i < m; ++i) {
        // Each span is compared with the tolerance as lowered so far: from 1e-3, a span of 5e-4
        // gives 5e-5, and a following span of 1e-4 changes nothing. Repeated knots give a span of
        // 0 and are skipped, or the tolerance would collapse to 0.
        const double span = std::fabs(U[i] - U[i + 1]);
        if (span < tol && span > kMinKnotTol) tol = span / 10.0;
    }
    return tol;
}

// The largest extent of a {xmin, xmax, ymin, ymax, zmin, zmax} box.
double largestExtent(const double box[6])
{
    return std::max({std::fabs(box[1] - box[0]), std::fabs(box[3] - box[2]), std::fabs(box[5] - box[4])});
}

// Copies the points (weighted by the weights when given) into NLib arrays and builds the curve.
int buildCurve(NlibStack* stack, int16_t degree, int32_t knotCount, const double* knots, int32_t pointCount,
               const Point3* points, const double* weights, NlibCurve* curve)
{
    // NLib is given highest indices, not counts: 4 points and 8 knots make n = 3 and m = 7, which
    // is why the loops below run up to and including n.
    const int n = pointCount - 1, m = knotCount - 1;
    double* U = S_getr1d(m, stack);
    if (!U) return KRT_ERR_NOMEM;
    std::copy(knots, knots + knotCount, U);
    if (weights) {
        double* wx = S_getr1d(n, stack);
        double* wy = S_getr1d(n, stack);
        double* wz = S_getr1d(n, stack);
        double* w = S_getr1d(n, stack);
        // Arrays already obtained are not given back here; they stay on the stack until it is
        // released.
        if (!wx || !wy || !wz || !w) return KRT_ERR_NOMEM;
        for (int i = 0; i <= n; ++i) {
            // The coordinates are stored multiplied by their weight: x = 2 with weight 0.5 is
            // passed as 1.
            wx[i] = weights[i] * points[i].x;
            wy[i] = weights[i] * points[i].y;
            wz[i] = weights[i] * points[i].z;
            w[i] = weights[i];
        }
        return U_makcu3(curve, wx, wy, wz, w, n, degree, U, m, stack) == NLIB_OK ? KRT_OK : KRT_ERR_NLIB;
    }
    NlibHPoint* Pw = S_getc1d(n, stack);
    if (!Pw) return KRT_ERR_NOMEM;
    for (int i = 0; i <= n; ++i) Pw[i] = {points[i].x, points[i].y, points[i].z, 1.0};
    return U_makcu2(curve, Pw, n, degree, U, m, stack) == NLIB_OK ? KRT_OK : KRT_ERR_NLIB;
}

} // namespace

double NLIBGetBaseTolerance() { return kBaseTolerance; }

double NLIBGetMinKnotTol() { return kMinKnotTol; }

double NLIBGetCoarseTolerance() { return kCoarseTolerance; }

int NLIBCreateStack(NlibStack** out)
{
    if (!out) return KRT_ERR_ARG;
    auto* stack = static_cast<NlibStack*>(std::calloc(1, sizeof(NlibStack)));
    if (!stack) return KRT_ERR_NOMEM;
    N_inurbs(stack);
    *out = stack;
    return KRT_OK;
}

int NLIBReleaseStack(NlibStack* stack) { return stack ? static_cast<int>(N_enurbs(stack)) : static_cast<int>(KRT_OK); }

void NLIBMergeStacks(NlibStack* source, NlibStack* destination)
{
    if (source && destination) LSTAppendNlibStack(source, destination);
}

void NLIBTakeStack(NlibStack** source, NlibStack** destination)
{
    if (!*source) return;
    if (*destination) {
        // The merge has to come before the free, since it reads the source record to move its
        // blocks. Only the record is freed, as the blocks now belong to the destination.
        NLIBMergeStacks(*source, *destination);
        std::free(*source);
    } else {
        *destination = *source;
    }
    *source = nullptr;
}

NlibAllocNode* NLIBWalkStack(NlibStack* stack)
{
    if (!stack) return nullptr;
    NlibAllocNode* last = nullptr;
    for (NlibAllocNode* block : stack->lists) {
        // The result moves only on a real block, so empty chains after the last filled one leave
        // it as it is.
        for (; block; block = block->next) last = block;
    }
    return last;
}

void NLIBInitGlobalStack()
{
    if (globalStackReady) return;
    N_inurbs(&globalStack);
    globalStackReady = true;
}

void NLIBEndGlobalStack()
{
    if (!globalStackReady) return;
    N_enurbs(&globalStack);
    // Clearing the flag lets a later call prepare the stack again and makes a second release do
    // nothing.
    globalStackReady = false;
}

NlibStack* NLIBGetGlobalStack() { return globalStackReady ? &globalStack : nullptr; }

int NLIBFormulateNlibCurve(NlibStack* stack, int16_t degree, int32_t knotCount, const double* knots, int32_t pointCount,
                           const Point3* points, const double* weights, NlibCurve** out)
{
    if (!stack || !knots || !points || !out || knotCount < 1 || pointCount < 1) return KRT_ERR_ARG;
    auto* curve = static_cast<NlibCurve*>(std::calloc(1, sizeof(NlibCurve)));
    if (!curve) return KRT_ERR_NOMEM;
    // The header is initialised before anything can fail, so the cleanup below can run on it
    // whichever step went wrong.
    U_inicur(curve);
    int status = buildCurve(stack, degree, knotCount, knots, pointCount, points, weights, curve);
    if (status == KRT_OK && E_curdef(curve, L"NLIBFormulateNlibCurve") != NLIB_OK) status = KRT_ERR_NLIB;
    if (status != KRT_OK) {
        // The curve's data is let go through the header, so this precedes freeing the header
        // itself.
        U_kilcur(curve, stack);
        std::free(curve);
        return status;
    }
    *out = curve;
    return KRT_OK;
}

int NLIBGetCurveKnotTol(const NlibCurve* curve, double* tol)
{
    if (!curve) return KRT_ERR_EMPTY;
    if (!tol) return KRT_ERR_ARG;
    int m = 0;
    double* U = nullptr;
    int16_t p = 0;
    U_curknt(curve, &m, &U);
    U_curdeg(curve, &p);
    if (p <= 0 || m <= 2 || !U) return KRT_ERR_TOO_FEW;
    double box[6];
    if (N_curbox(curve, box) != NLIB_OK) return KRT_ERR_NLIB;
    const double extent = largestExtent(box);
    // Written as a negation so that a NaN extent is refused along with 0, before the division
    // below.
    if (!(extent > 0.0)) return KRT_ERR_DEGENERATE;
    // The highest knot index less the degree is the number of control points. With degree 3, m = 7
    // and an extent of 100, that is 4 points and a start of 1e-7 / 100 * 4 = 4e-9.
    const double t = lowerBySpans(kBaseTolerance / extent * (m - p), m, U);
    *tol = std::max(t, kMinKnotTol);
    return KRT_OK;
}

int NLIBGetSurfaceKnotTol(const NlibSurface* surface, double* tol)
{
    if (!surface) return KRT_ERR_EMPTY;
    if (!tol) return KRT_ERR_ARG;
    int mu = 0, mv = 0;
    double *U = nullptr, *V = nullptr;
    int16_t p = 0, q = 0;
    U_surknt(surface, &mu, &mv, &U, &V);
    U_surdeg(surface, &p, &q);
    double box[6];
    if (!U || !V || N_surbox(surface, box) != NLIB_OK) return KRT_ERR_NLIB;
    const double extent = largestExtent(box);
    if (!(extent > 0.0)) return KRT_ERR_DEGENERATE;
    // Integer division rounds the mean down: 4 and 7 control points count as 5.
    const int meanCount = ((mu - p) + (mv - q)) / 2;
    double t = kBaseTolerance / extent * meanCount;
    t = lowerBySpans(t, mu, U);
    // Continues from the value the u knots left, so one tolerance serves both directions and a
    // short span in either lowers it.
    t = lowerBySpans(t, mv, V);
    *tol = t <= kMinKnotTol ? kMinKnotTol : t;
    return KRT_OK;
}

int NLIBSnapToSurfaceDomain(const NlibSurface* surface, double* u, double* v)
{
    if (!u || !v) return KRT_ERR_ARG;
    double t = 0.0;
    // The tolerance is found before u or v is touched, so a failure leaves both as they were.
    const int status = NLIBGetSurfaceKnotTol(surface, &t);
    if (status != KRT_OK) return status;
    double umin = 0.0, umax = 0.0, vmin = 0.0, vmax = 0.0;
    U_surpar(surface, &umin, &umax, &vmin, &vmax);
    if (*u - umin < t) *u = umin;
    // On a domain from 0 to 1 with t = 1e-6, u = 0.9999995 lies 5e-7 inside the edge and becomes
    // 1, as does any u above 1.
    if (*u - umax > -t) *u = umax;
    if (*v - vmin < t) *v = vmin;
    if (*v - vmax > -t) *v = vmax;
    return KRT_OK;
}

int NLIBGetSurfaceData(const NlibSurface* surface, int* passU, int* knotCountU, int* passV, int* knotCountV,
                       NlibNet** net, int* orderU, int* orderV)
{
    if (!surface) return KRT_ERR_EMPTY;
    NlibNet* found = nullptr;
    NlibKnots *uKnots = nullptr, *vKnots = nullptr;
    int16_t p = 0, q = 0;
    U_surpku(surface, &found, &uKnots, &vKnots, passU, passV);
    U_surdeg(surface, &p, &q);
    if (net) *net = found;
    // A count is left unwritten when no knot record was found, so callers should set it
    // beforehand.
    if (knotCountU && uKnots) *knotCountU = uKnots->m + 1;
    if (knotCountV && vKnots) *knotCountV = vKnots->m + 1;
    if (orderU) *orderU = p + 1;
    if (orderV) *orderV = q + 1;
    return KRT_OK;
}
