// Evaluation by de Boor's algorithm on homogeneous points, boxes of control
// points, scaling and the closed tests.

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "platform/nlib/nlib_detail.h"
#include "platform/nlib/nlib_query.h"

using namespace nlib_detail;

namespace nlib_detail {

int findSpan(int n, int p, const double* U, double t)
{
    // upper_bound finds the first knot past t; its predecessor starts the span.
    int k = static_cast<int>(std::upper_bound(U + p, U + n + 2, t) - U) - 1;
    if (k > n) {
        // t is the domain's end: the last span that is not empty.
        k = n;
        while (k > p && !(U[k] < U[k + 1])) --k;
    }
    return std::clamp(k, p, n);
}

NlibHPoint curvePoint(const CurveView& c, double t)
{
    const int k = findSpan(c.n, c.p, c.U, t);
    return deBoor(c.p, c.U, k, t, [&](int i) { return c.Pw[i]; });
}

NlibHPoint surfacePoint(const SurfaceView& s, double u, double v)
{
    const int ku = findSpan(s.hu, s.p, s.U, u);
    const int kv = findSpan(s.hv, s.q, s.V, v);
    // Each row that u's span touches is first evaluated at v; those points are then blended in u.
    return deBoor(s.p, s.U, ku, u, [&](int i) { return deBoor(s.q, s.V, kv, v, [&](int j) { return s.rows[i][j]; }); });
}

} // namespace nlib_detail

namespace {

// Grows a {xmin, xmax, ymin, ymax, zmin, zmax} box by the Euclidean point of h.
void grow(double box[6], const NlibHPoint& h)
{
    const NlibPoint e = euclidean(h);
    const double c[3] = {e.x, e.y, e.z};
    for (int a = 0; a < 3; ++a) {
        box[2 * a] = std::min(box[2 * a], c[a]);
        box[2 * a + 1] = std::max(box[2 * a + 1], c[a]);
    }
}

void emptyBox(double box[6])
{
    for (int a = 0; a < 3; ++a) {
        box[2 * a] = DBL_MAX;
        box[2 * a + 1] = -DBL_MAX;
    }
}

double largestExtent(const double box[6]) { return std::max({box[1] - box[0], box[3] - box[2], box[5] - box[4], 0.0}); }

// x' = c + f (x - c) on a homogeneous point: w x' = w c + f (w x - w c).
void scalePoint(NlibHPoint& h, const NlibPoint& c, const NlibPoint& f)
{
    h.x = h.w * c.x + f.x * (h.x - h.w * c.x);
    h.y = h.w * c.y + f.y * (h.y - h.w * c.y);
    h.z = h.w * c.z + f.z * (h.z - h.w * c.z);
}

// Ends closer than this count as one point.
double closeTolerance(double extent) { return 1e-10 * std::max(1.0, extent); }

double distance(const NlibPoint& a, const NlibPoint& b) { return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z); }

} // namespace

int16_t N_curevn(const NlibCurve* curve, double t, int option, NlibPoint* point)
{
    CurveView c;
    if (option != 1 || !point || !viewOf(curve, &c) || !std::isfinite(t)) return NLIB_FAILED;
    if (t < c.lo() || t > c.hi()) return NLIB_FAILED;
    *point = euclidean(curvePoint(c, t));
    return NLIB_OK;
}

int16_t N_surevn(const NlibSurface* surface, double u, double v, int option, int side, NlibPoint* point)
{
    SurfaceView s;
    if (option != 1 || side != 2 || !point || !viewOf(surface, &s) || !std::isfinite(u) || !std::isfinite(v))
        return NLIB_FAILED;
    if (u < s.U[s.p] || u > s.U[s.mu - s.p] || v < s.V[s.q] || v > s.V[s.mv - s.q]) return NLIB_FAILED;
    *point = euclidean(surfacePoint(s, u, v));
    return NLIB_OK;
}

int16_t N_curbox(const NlibCurve* curve, double box[6])
{
    CurveView c;
    if (!box || !viewOf(curve, &c)) return NLIB_FAILED;
    emptyBox(box);
    for (int i = 0; i <= c.n; ++i) grow(box, c.Pw[i]);
    return NLIB_OK;
}

int16_t N_surbox(const NlibSurface* surface, double box[6])
{
    SurfaceView s;
    if (!box || !viewOf(surface, &s)) return NLIB_FAILED;
    emptyBox(box);
    for (int i = 0; i <= s.hu; ++i) {
        for (int j = 0; j <= s.hv; ++j) grow(box, s.rows[i][j]);
    }
    return NLIB_OK;
}

int16_t N_cursca(NlibCurve* curve, NlibPoint centre, NlibPoint factors)
{
    CurveView c;
    if (!viewOf(curve, &c)) return NLIB_FAILED;
    for (int i = 0; i <= c.n; ++i) scalePoint(curve->polygon->Pw[i], centre, factors);
    return NLIB_OK;
}

int16_t N_sursca(NlibSurface* surface, NlibPoint centre, NlibPoint factors)
{
    SurfaceView s;
    if (!viewOf(surface, &s)) return NLIB_FAILED;
    for (int i = 0; i <= s.hu; ++i) {
        for (int j = 0; j <= s.hv; ++j) scalePoint(s.rows[i][j], centre, factors);
    }
    return NLIB_OK;
}

int16_t U_iscurc(const NlibCurve* curve)
{
    CurveView c;
    double box[6];
    if (!viewOf(curve, &c) || N_curbox(curve, box) != NLIB_OK) return 0;
    const double gap = distance(euclidean(curvePoint(c, c.lo())), euclidean(curvePoint(c, c.hi())));
    return gap <= closeTolerance(largestExtent(box)) ? 1 : 0;
}

int16_t U_issurc(const NlibSurface* surface, int direction)
{
    SurfaceView s;
    double box[6];
    if ((direction != 1 && direction != 2) || !viewOf(surface, &s) || N_surbox(surface, box) != NLIB_OK) return 0;
    const double tol = closeTolerance(largestExtent(box));
    // The two boundaries are compared at every knot of the running direction and at four points in each span.
    const bool alongU = direction == 1;
    const double* K = alongU ? s.V : s.U;
    const int first = alongU ? s.q : s.p, last = alongU ? s.mv - s.q : s.mu - s.p;
    const double lo0 = alongU ? s.U[s.p] : s.V[s.q], hi0 = alongU ? s.U[s.mu - s.p] : s.V[s.mv - s.q];
    for (int k = first; k < last; ++k) {
        for (int step = 0; step <= 4; ++step) {
            const double t = step == 4 ? K[k + 1] : K[k] + (K[k + 1] - K[k]) * step / 4.0;
            const NlibPoint a = euclidean(alongU ? surfacePoint(s, lo0, t) : surfacePoint(s, t, lo0));
            const NlibPoint b = euclidean(alongU ? surfacePoint(s, hi0, t) : surfacePoint(s, t, hi0));
            if (distance(a, b) > tol) return 0;
        }
    }
    return 1;
}
