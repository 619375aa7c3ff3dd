#pragma once
// What the library's own files share: block allocation and release on a
// stack, read-only views of curves and surfaces, span search and de Boor
// evaluation, the well-formedness checks, and making a curve's or surface's
// arrays on a stack. Not part of the library's calls.

#include <cstddef>
#include <new>
#include <vector>

#include "platform/nlib/nlib_types.h"

namespace nlib_detail {

// The highest degree the library builds and evaluates.
constexpr int kMaxDegree = 32;
// The most points, control points per direction or knots a builder takes.
constexpr int kMaxCount = 1 << 24;

// Runs a builder, turning a failed allocation of its scratch into NLIB_FAILED.
template <typename Fn>
int16_t guarded(Fn fn)
{
    try {
        return fn();
    } catch (const std::bad_alloc&) {
        return NLIB_FAILED;
    }
}

// A zero-filled payload of `bytes` bytes on the chain; null for no stack or no memory.
void* allocBlock(NlibStack* stack, int chain, std::size_t bytes);
// Unlinks and frees the block whose payload this is, when it lies on the chain; false otherwise.
bool releaseBlock(NlibStack* stack, int chain, void* payload);
// Bytes of h + 1 items of itemBytes each; false for a negative h or a size past the allocation limit.
bool arrayBytes(long long h, std::size_t itemBytes, std::size_t* bytes);

// A curve as plain numbers; filled only for a structurally sound curve.
struct CurveView {
    int n = 0;                      // highest control-point index
    int p = 0;                      // degree
    int m = 0;                      // highest knot index, n + p + 1
    const NlibHPoint* Pw = nullptr; // control points 0..n
    const double* U = nullptr;      // knots 0..m
    double lo() const { return U[p]; }
    double hi() const { return U[m - p]; }
};

// A surface as plain numbers; filled only for a structurally sound surface.
struct SurfaceView {
    int hu = 0, hv = 0;                // highest control indices
    int p = 0, q = 0;                  // degrees
    int mu = 0, mv = 0;                // highest knot indices
    NlibHPoint* const* rows = nullptr; // rows[0..hu][0..hv]
    const double* U = nullptr;         // u knots 0..mu
    const double* V = nullptr;         // v knots 0..mv
};

// True and the view when the curve has its arrays, a degree 1..kMaxDegree, n >= p and m = n + p + 1.
bool viewOf(const NlibCurve* curve, CurveView* view);
// True and the view when the surface has its arrays and both directions are sized as for a curve.
bool viewOf(const NlibSurface* surface, SurfaceView* view);

// The span k, p <= k <= n, with U[k] <= t < U[k + 1]; at t = U[n + 1] the last non-empty span.
int findSpan(int n, int p, const double* U, double t);
// De Boor's algorithm on homogeneous points P[k - p .. k] read through `at`, for t in span k.
template <typename At>
NlibHPoint deBoor(int p, const double* U, int k, double t, At at);
// The homogeneous curve point at t in [lo, hi].
NlibHPoint curvePoint(const CurveView& c, double t);
// The homogeneous surface point at (u, v) inside the rectangle.
NlibHPoint surfacePoint(const SurfaceView& s, double u, double v);
// The Euclidean point of a homogeneous one.
NlibPoint euclidean(const NlibHPoint& h);

// Null when the curve is well formed, else why not.
const wchar_t* curveProblem(const NlibCurve* curve);
// Null when the surface is well formed, else why not.
const wchar_t* surfaceProblem(const NlibSurface* surface);
// Null when knots U[0..m] of degree p over n + 1 control points are well formed, else why not.
const wchar_t* knotProblem(int n, int p, int m, const double* U);

// New polygon and knot headers with their arrays on the stack; false (nothing kept) without memory.
bool makeCurveArrays(NlibStack* stack, int n, int m, NlibPolygon** polygon, NlibKnots** knots);
// Installs copies of the points and knots as the curve's data; NLIB_FAILED without memory.
int16_t installCurve(NlibCurve* curve, const std::vector<NlibHPoint>& Pw, int p, const std::vector<double>& U,
                     NlibStack* stack);
// Installs copies of a net (rows of u, each of v points) and knots as the surface's data.
int16_t installSurface(NlibSurface* surface, const std::vector<std::vector<NlibHPoint>>& net, int p, int q,
                       const std::vector<double>& U, const std::vector<double>& V, NlibStack* stack);

// ---- Refinement of control rows ----
// Control data of one index of the refined direction: one point for a curve, a whole row (or column) of a net
// for a surface. Every refinement below blends whole rows.
using Row = std::vector<NlibHPoint>;
// How often t occurs in U.
int multiplicity(const std::vector<double>& U, double t);
// Inserts t once into U (degree p) and refines the rows; U[p] <= t < U[m], or t a knot.
void insertKnot(std::vector<double>& U, std::vector<Row>& P, int p, double t);
// Clamps the knots and rows to [a, b], U[p] <= a < b <= U[n + 1].
void clampTo(std::vector<double>& U, std::vector<Row>& P, int p, double a, double b);
// Rows become columns.
std::vector<Row> transpose(const std::vector<Row>& net);
// Maps clamped knots onto [0, 1], the ends exact.
void normaliseKnots(std::vector<double>& U);
// Raises the degree of clamped rows from p to p + raise; the geometry stays exactly as it was.
void elevateDegree(std::vector<double>& U, std::vector<Row>& P, int p, int raise);
// Inserts the inner knots of the clamped target (same ends) until each occurs in U as often as there (at most p).
void mergeKnots(std::vector<double>& U, std::vector<Row>& P, int p, const std::vector<double>& target);
// The sorted union of two sorted knot vectors, each value as often as in the one holding it more often.
std::vector<double> knotUnion(const std::vector<double>& A, const std::vector<double>& B);

template <typename At>
NlibHPoint deBoor(int p, const double* U, int k, double t, At at)
{
    NlibHPoint d[kMaxDegree + 1];
    for (int j = 0; j <= p; ++j) d[j] = at(j + k - p);
    for (int r = 1; r <= p; ++r) {
        for (int j = p; j >= r; --j) {
            const double left = U[j + k - p];
            const double a = (t - left) / (U[j + 1 + k - r] - left);
            const double b = 1.0 - a;
            d[j] = {b * d[j - 1].x + a * d[j].x, b * d[j - 1].y + a * d[j].y, b * d[j - 1].z + a * d[j].z,
                    b * d[j - 1].w + a * d[j].w};
        }
    }
    return d[p];
}

} // namespace nlib_detail
