// Knot refinement, clamping, Bezier splitting and degree elevation of control
// rows, the steps that make curves share one degree and one knot vector.
//
// Elevation splits the rows into Bezier pieces by knot insertion, raises each
// piece with the binomial blend of its points, and joins the pieces again
// with every inner knot repeated to the new degree: the geometry is exact,
// and the control points stay in homogeneous form throughout, so rational
// curves elevate as well as polynomial ones.

#include <algorithm>
#include <vector>

#include "platform/nlib/nlib_detail.h"

namespace nlib_detail {

namespace {

// alpha is the share of a, so 1 gives a and 0 gives b. The weight is blended like the coordinates,
// which keeps rational shapes exact.
NlibHPoint blend(const NlibHPoint& a, const NlibHPoint& b, double alpha)
{
    const double beta = 1.0 - alpha;
    return {alpha * a.x + beta * b.x, alpha * a.y + beta * b.y, alpha * a.z + beta * b.z, alpha * a.w + beta * b.w};
}

double binomial(int n, int k)
{
    if (k < 0 || k > n) return 0.0;
    double r = 1.0;
    // Multiplying before dividing keeps each step a whole number: for C(5, 2), r goes 1, 4, 10.
    for (int i = 1; i <= k; ++i) r = r * (n - k + i) / i;
    return r;
}

} // namespace

// Compares exactly, so knots that differ only by rounding count as different values.
int multiplicity(const std::vector<double>& U, double t) { return static_cast<int>(std::count(U.begin(), U.end(), t)); }

// Adds one knot and one row without changing the shape. t must lie in the domain, with
// multiplicity below p. For p = 2, knots 0,0,0,1,1,1 and t = 0.5, k is 2 and s is 0: the first and
// last rows are kept and the two between are midpoints of neighbours.
void insertKnot(std::vector<double>& U, std::vector<Row>& P, int p, double t)
{
    const int k = static_cast<int>(std::upper_bound(U.begin(), U.end(), t) - U.begin()) - 1;
    const int s = multiplicity(U, t);
    const int n = static_cast<int>(P.size()) - 1;
    std::vector<Row> Q(P.size() + 1);
    for (int i = 0; i <= n + 1; ++i) {
        if (i <= k - p) {
            Q[i] = P[i];
        } else if (i <= k - s) {
            // Here U[i] < t < U[i + p], because i is at most k - s and i + p is above k. The
            // divisor is therefore never zero.
            const double alpha = (t - U[i]) / (U[i + p] - U[i]);
            Q[i].resize(P[i].size());
            for (std::size_t j = 0; j < P[i].size(); ++j) Q[i][j] = blend(P[i][j], P[i - 1][j], alpha);
        } else {
            Q[i] = P[i - 1];
        }
    }
    // The knot goes in only now, as the loop above needs the old indices.
    U.insert(U.begin() + k + 1, t);
    P.swap(Q);
}

// Cuts the rows to [a, b] with p + 1 equal knots at each end. For p = 2, knots 0..5, a = 2 and b =
// 3, two insertions give 0,1,2,2,3,3,4,5; the result is 2,2,2,3,3,3 with rows 1..3 of the five.
void clampTo(std::vector<double>& U, std::vector<Row>& P, int p, double a, double b)
{
    while (multiplicity(U, a) < p) insertKnot(U, P, p, a);
    while (multiplicity(U, b) < p) insertKnot(U, P, p, b);
    const int lastA = static_cast<int>(std::upper_bound(U.begin(), U.end(), a) - U.begin()) - 1;
    const int firstB = static_cast<int>(std::lower_bound(U.begin(), U.end(), b) - U.begin());
    // ia is the first of the last p copies of a, ib the last of the first p copies of b. Surplus
    // copies fall away, and one more of each is added below.
    const int ia = lastA - p + 1, ib = firstB + p - 1;
    std::vector<double> V;
    V.push_back(a);
    V.insert(V.end(), U.begin() + ia, U.begin() + ib + 1);
    V.push_back(b);
    std::vector<Row> R(P.begin() + (ia - 1), P.begin() + (ib - p + 1));
    U.swap(V);
    P.swap(R);
}

std::vector<Row> transpose(const std::vector<Row>& net)
{
    // The net must not be empty and its rows must be equally long, since the first one sizes the
    // result.
    std::vector<Row> out(net[0].size(), Row(net.size()));
    for (std::size_t i = 0; i < net.size(); ++i) {
        for (std::size_t j = 0; j < net[i].size(); ++j) out[j][i] = net[i][j];
    }
    return out;
}

void normaliseKnots(std::vector<double>& U)
{
    const double a = U.front(), b = U.back();
    // Equal knots get equal results, so multiplicities survive. The last knot must exceed the
    // first.
    for (double& u : U) u = (u - a) / (b - a);
    for (double& u : U) u = std::clamp(u, 0.0, 1.0);
    U.front() = 0.0;
    U.back() = 1.0;
}

void elevateDegree(std::vector<double>& U, std::vector<Row>& P, int p, int raise)
{
    if (raise <= 0) return;
    // Every inner knot to full multiplicity p: each piece becomes a Bezier segment.
    std::vector<double> inner;
    // Skips p + 1 knots at each end, so the input must already be clamped. The values are gathered
    // first because the insertions below change U.
    for (std::size_t i = static_cast<std::size_t>(p) + 1; i + p + 1 < U.size(); ++i) {
        if (inner.empty() || inner.back() != U[i]) inner.push_back(U[i]);
    }
    for (double t : inner) {
        while (multiplicity(U, t) < p) insertKnot(U, P, p, t);
    }
    const int pieces = static_cast<int>(inner.size()) + 1;
    const int r = p + raise;
    const std::size_t width = P[0].size();
    std::vector<Row> Q(static_cast<std::size_t>(pieces) * r + 1, Row(width));
    for (int k = 0; k < pieces; ++k) {
        for (int i = 0; i <= r; ++i) {
            Row& out = Q[static_cast<std::size_t>(k) * r + i];
            // Neighbouring pieces share a row, which is computed twice with the same value.
            // Clearing it first keeps the second pass from doubling it.
            std::fill(out.begin(), out.end(), NlibHPoint{0.0, 0.0, 0.0, 0.0});
            for (int j = std::max(0, i - raise); j <= std::min(p, i); ++j) {
                // Raising degree 1 to 2 gives the middle point 1/2 of each end.
                const double c = binomial(p, j) * binomial(raise, i - j) / binomial(r, i);
                const Row& in = P[static_cast<std::size_t>(k) * p + j];
                for (std::size_t w = 0; w < width; ++w) {
                    out[w].x += c * in[w].x;
                    out[w].y += c * in[w].y;
                    out[w].z += c * in[w].z;
                    out[w].w += c * in[w].w;
                }
            }
        }
    }
    // Ends get r + 1 copies and inner knots r. Two pieces raised to degree 3 have 7 rows and 4 + 3
    // + 4 = 11 knots.
    std::vector<double> V(static_cast<std::size_t>(r) + 1, U.front());
    for (double t : inner) V.insert(V.end(), static_cast<std::size_t>(r), t);
    V.insert(V.end(), static_cast<std::size_t>(r) + 1, U.back());
    U.swap(V);
    P.swap(Q);
}

void mergeKnots(std::vector<double>& U, std::vector<Row>& P, int p, const std::vector<double>& target)
{
    for (std::size_t i = 0; i < target.size();) {
        const double t = target[i];
        std::size_t j = i;
        while (j < target.size() && target[j] == t) ++j;
        const int want = static_cast<int>(j - i);
        // End knots are skipped as already clamped. Knots of U that the target lacks stay, so the
        // target should contain all of U for the two to match.
        if (t > U.front() && t < U.back()) {
            while (multiplicity(U, t) < std::min(want, p)) insertKnot(U, P, p, t);
        }
        i = j;
    }
}

// Keeps each value as often as the list that has it more: 0,0.5,1 and 0,0.5,0.5,1 give
// 0,0.5,0.5,1. Both lists must be sorted.
std::vector<double> knotUnion(const std::vector<double>& A, const std::vector<double>& B)
{
    std::vector<double> out;
    std::size_t i = 0, j = 0;
    while (i < A.size() || j < B.size()) {
        if (j == B.size() || (i < A.size() && A[i] < B[j])) {
            out.push_back(A[i++]);
        } else if (i == A.size() || B[j] < A[i]) {
            out.push_back(B[j++]);
        } else {
            out.push_back(A[i++]);
            ++j;
        }
    }
    return out;
}

} // namespace nlib_detail
