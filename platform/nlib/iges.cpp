// Curves and surfaces from IGES-style data: copious data as a polyline,
// rational B-spline curves and surfaces clamped to their parameter ranges,
// and the degenerate curve at a point.
//
// Clamping works by knot insertion (Boehm): the range ends are inserted until
// each occurs p times, which makes the control point before the run the curve
// point there; the knots and control points outside the range are then
// dropped and each end knot is repeated once more. The curve over the range
// is unchanged, so a periodic host curve keeps its shape and gains clamped
// ends.

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/nlib/nlib_build.h"
#include "platform/nlib/nlib_detail.h"

using namespace nlib_detail;

namespace {

bool finitePoint(const NlibPoint& q) { return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z); }

bool goodWeight(double w) { return std::isfinite(w) && w > 0.0; }

// True when the knots of h + 1 control points of degree p are well formed and the range lies in their domain.
bool goodDirection(int h, int p, const double* T, const double* range)
{
    if (h < 0 || h > kMaxCount || p < 1 || p > kMaxDegree || h < p || !T || !range) return false;
    if (knotProblem(h, p, h + p + 1, T)) return false;
    const double a = range[0], b = range[1];
    return std::isfinite(a) && std::isfinite(b) && T[p] <= a && a < b && b <= T[h + 1];
}

int16_t polylineThrough(int h, const NlibPoint* points, NlibCurve* curve, NlibStack* stack)
{
    std::vector<double> length(static_cast<std::size_t>(h) + 1, 0.0);
    bool uniform = false;
    for (int i = 0; i <= h; ++i) {
        if (!finitePoint(points[i])) return NLIB_FAILED;
        if (i == 0) continue;
        const double d =
            std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y, points[i].z - points[i - 1].z);
        // Repeated points would repeat knots, three in a row more often than a curve allows;
        // even spacing keeps every point a control point.
        if (!(d > 0.0)) uniform = true;
        length[i] = length[i - 1] + d;
    }
    if (!std::isfinite(length[h])) uniform = true;
    std::vector<double> U(static_cast<std::size_t>(h) + 3);
    U[0] = 0.0;
    for (int i = 0; i <= h; ++i) U[i + 1] = i == h ? 1.0 : (uniform ? double(i) / h : length[i] / length[h]);
    U[h + 2] = 1.0;
    std::vector<NlibHPoint> Pw(static_cast<std::size_t>(h) + 1);
    for (int i = 0; i <= h; ++i) Pw[i] = {points[i].x, points[i].y, points[i].z, 1.0};
    return installCurve(curve, Pw, 1, U, stack);
}

int16_t clampedCurve(int h, int p, const double* T, const double* weights, const NlibPoint* points, const double* range,
                     NlibCurve* curve, NlibStack* stack)
{
    std::vector<Row> P(static_cast<std::size_t>(h) + 1);
    for (int i = 0; i <= h; ++i) {
        const double w = weights[i];
        if (!goodWeight(w) || !finitePoint(points[i])) return NLIB_FAILED;
        P[i] = {{w * points[i].x, w * points[i].y, w * points[i].z, w}};
    }
    std::vector<double> U(T, T + h + p + 2);
    clampTo(U, P, p, range[0], range[1]);
    std::vector<NlibHPoint> Pw;
    for (const Row& row : P) Pw.push_back(row[0]);
    return installCurve(curve, Pw, p, U, stack);
}

int16_t clampedSurface(int hu, int hv, int p, int q, const double* S, const double* T, const double* const* weights,
                       const NlibPoint* const* points, const double* urange, const double* vrange, NlibSurface* surface,
                       NlibStack* stack)
{
    std::vector<Row> net(static_cast<std::size_t>(hu) + 1, Row(static_cast<std::size_t>(hv) + 1));
    for (int i = 0; i <= hu; ++i) {
        if (!weights[i] || !points[i]) return NLIB_FAILED;
        for (int j = 0; j <= hv; ++j) {
            const double w = weights[i][j];
            const NlibPoint& pt = points[i][j];
            if (!goodWeight(w) || !finitePoint(pt)) return NLIB_FAILED;
            net[i][j] = {w * pt.x, w * pt.y, w * pt.z, w};
        }
    }
    std::vector<double> U(S, S + hu + p + 2), V(T, T + hv + q + 2);
    clampTo(U, net, p, urange[0], urange[1]);
    std::vector<Row> columns = transpose(net);
    clampTo(V, columns, q, vrange[0], vrange[1]);
    return installSurface(surface, transpose(columns), p, q, U, V, stack);
}

int16_t curveAtPoint(NlibPoint point, int h, int p, NlibCurve* curve, NlibStack* stack)
{
    const int m = h + p + 1;
    std::vector<double> U(static_cast<std::size_t>(m) + 1);
    const int spans = h - p + 1;
    for (int i = 0; i <= m; ++i) U[i] = i <= p ? 0.0 : (i >= m - p ? 1.0 : double(i - p) / spans);
    std::vector<NlibHPoint> Pw(static_cast<std::size_t>(h) + 1, NlibHPoint{point.x, point.y, point.z, 1.0});
    return installCurve(curve, Pw, p, U, stack);
}

} // namespace

int16_t N_igs106(int h, const NlibPoint* points, int form, NlibCurve* curve, NlibStack* stack)
{
    if (form != 6 || h < 1 || h > kMaxCount || !points || !curve || !stack) return NLIB_FAILED;
    return guarded([&]() -> int16_t { return polylineThrough(h, points, curve, stack); });
}

int16_t N_igs126(int h, int16_t p, const double* T, const double* weights, const NlibPoint* points, const double* range,
                 NlibCurve* curve, NlibStack* stack)
{
    if (!curve || !stack || !weights || !points || !goodDirection(h, p, T, range)) return NLIB_FAILED;
    return guarded([&]() -> int16_t { return clampedCurve(h, p, T, weights, points, range, curve, stack); });
}

int16_t N_igs128(int hu, int hv, int16_t p, int16_t q, const double* S, const double* T, const double* const* weights,
                 const NlibPoint* const* points, const double* urange, const double* vrange, NlibSurface* surface,
                 NlibStack* stack)
{
    if (!surface || !stack || !weights || !points || !goodDirection(hu, p, S, urange) ||
        !goodDirection(hv, q, T, vrange) || (hu + 1LL) * (hv + 1LL) > kMaxCount)
        return NLIB_FAILED;
    return guarded([&]() -> int16_t {
        return clampedSurface(hu, hv, p, q, S, T, weights, points, urange, vrange, surface, stack);
    });
}

int16_t N_curpoi(NlibPoint point, int h, int16_t p, NlibCurve* curve, NlibStack* stack)
{
    if (!curve || !stack || p < 1 || p > kMaxDegree || h < p || h > kMaxCount || !finitePoint(point))
        return NLIB_FAILED;
    return guarded([&]() -> int16_t { return curveAtPoint(point, h, p, curve, stack); });
}
