// Curves and surfaces built from other curves: ruled surfaces, surfaces of
// revolution, tabulated cylinders, bilinear and Coons patches, and curves
// interpolating points (with or without end tangents).
//
// Curves that must share a net are first made compatible: clamped to their
// domains, mapped onto [0, 1], raised to the highest degree among them and
// refined to the union of their knots. Interpolation uses chord-length
// parameters and averaged knots, which keeps the collocation matrix banded
// and totally positive, so elimination without row exchanges is sound.

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/nlib/nlib_build.h"
#include "platform/nlib/nlib_detail.h"

using namespace nlib_detail;

namespace {

constexpr double kPi = 3.14159265358979323846;

// A curve's clamped control rows (one point each) with its knots and degree.
struct Rows {
    std::vector<double> U;
    // Each row holds a single point, so the degree and knot helpers that work on the rows of a
    // surface net serve curves as well.
    std::vector<Row> P;
    int p = 0;
};

// Copies the curve into out, so later raising and refining never touch the caller's curve. Callers
// that combine several curves ask for normalised knots, because their domains must agree; those
// that sweep one curve keep its own parameters. On false, out must not be used.
bool rowsOf(const NlibCurve* curve, bool normalise, Rows* out)
{
    CurveView c;
    if (curveProblem(curve) || !viewOf(curve, &c)) return false;
    out->p = c.p;
    // c.m and c.n are highest indices, not counts: there are m + 1 knots and n + 1 points.
    out->U.assign(c.U, c.U + c.m + 1);
    out->P.clear();
    for (int i = 0; i <= c.n; ++i) out->P.push_back(Row{c.Pw[i]});
    // After clamping, the first and last rows are the curve's end points. N_igs122 and N_ascblc
    // read them as such through front() and back().
    clampTo(out->U, out->P, c.p, c.lo(), c.hi());
    if (normalise) normaliseKnots(out->U);
    return true;
}

// Raises every curve to the highest degree and refines all to one knot vector.
void makeCompatible(std::vector<Rows*> curves)
{
    // Degrees come first and knots second, because raising a degree also raises the multiplicity
    // of each knot. A line on {0, 0, 1, 1} joined with a quadratic on {0, 0, 0, 1, 1, 1} is raised
    // to those same six knots, so the union adds nothing.
    int p = 0;
    for (const Rows* r : curves) p = std::max(p, r->p);
    for (Rows* r : curves) {
        elevateDegree(r->U, r->P, r->p, p - r->p);
        r->p = p;
    }
    // The first curve's knots start the union and the others are merged in. Once every curve has
    // been refined to it, all have the same number of rows, which lets callers pair their points
    // by index.
    std::vector<double> all;
    for (const Rows* r : curves) all = all.empty() ? r->U : knotUnion(all, r->U);
    for (Rows* r : curves) mergeKnots(r->U, r->P, p, all);
}

// Flattens a curve into one net row, the layout needed when the curve runs along v instead of u.
std::vector<NlibHPoint> pointsOf(const Rows& r)
{
    std::vector<NlibHPoint> out;
    for (const Row& row : r.P) out.push_back(row[0]);
    return out;
}

// Divides by the weight, which must not be zero: (4, 2, 0, 2) is the point (2, 1, 0).
NlibPoint euclid(const NlibHPoint& h) { return {h.x / h.w, h.y / h.w, h.z / h.w}; }

bool finite(const NlibPoint& q) { return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z); }

double distance(const NlibPoint& a, const NlibPoint& b) { return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z); }

// A surface's net (rows over u, each over v), knots and degrees while it is built.
struct Net {
    std::vector<Row> rows;
    std::vector<double> U, V;
    int p = 0, q = 0;

    // The degree helper works on the outer index, so u is raised directly, and v by turning the
    // columns into rows and back. The targets are final degrees, not increments. Call this before
    // refine, whose target knots already carry the multiplicities of the raised degrees.
    void raise(int toP, int toQ)
    {
        elevateDegree(U, rows, p, toP - p);
        p = toP;
        std::vector<Row> columns = transpose(rows);
        elevateDegree(V, columns, q, toQ - q);
        q = toQ;
        rows = transpose(columns);
    }
    // Works through the same transposition as raise. The target vectors must belong to the net's
    // current degrees p and q, so that nets refined to the same targets end up with equal
    // dimensions.
    void refine(const std::vector<double>& toU, const std::vector<double>& toV)
    {
        mergeKnots(U, rows, p, toU);
        std::vector<Row> columns = transpose(rows);
        mergeKnots(V, columns, q, toV);
        rows = transpose(columns);
    }
};

int16_t install(const Net& net, NlibSurface* surface, NlibStack* stack)
{
    return installSurface(surface, net.rows, net.p, net.q, net.U, net.V, stack);
}

// ---- Interpolation ----

// One condition of an interpolation: the curve (or its first derivative) at u equals the value.
struct Condition {
    // Parameter in [0, 1]. The position of a condition in its list matters too: condition r
    // becomes row r of the system and has to involve control point r.
    double u;
    bool derivative;
    // For a derivative this is a vector, measured per unit of u over [0, 1].
    NlibPoint value;
};

// The p + 1 basis functions of span k at u (de Boor-Cox, triangular form).
void basis(int k, double u, int p, const std::vector<double>& U, double* N)
{
    // left[j] and right[j] are the distances from u to the j-th knot on either side. Each
    // denominator below is a knot difference that covers span k, so it is non-zero as long as the
    // span is not empty. For p = 1, U = {0, 0, 1, 1}, k = 1 and u = 0.25, left[1] = 0.25 and
    // right[1] = 0.75, which gives N = {0.75, 0.25}.
    std::vector<double> left(static_cast<std::size_t>(p) + 1), right(static_cast<std::size_t>(p) + 1);
    N[0] = 1.0;
    for (int j = 1; j <= p; ++j) {
        left[j] = u - U[k + 1 - j];
        right[j] = U[k + j] - u;
        // Each function of degree j - 1 contributes to two of degree j. The share for the next one
        // waits in saved, so N can be overwritten in place.
        double saved = 0.0;
        for (int r = 0; r < j; ++r) {
            const double t = N[r] / (right[r + 1] + left[j - r]);
            N[r] = saved + right[r + 1] * t;
            saved = left[j - r] * t;
        }
        N[j] = saved;
    }
}

// Solves for the control points meeting the conditions, one per control point, on clamped knots over [0, 1].
// Derivative conditions are allowed at u = 0 and u = 1 only.
bool interpolate(const std::vector<Condition>& conditions, int p, const std::vector<double>& U,
                 std::vector<NlibPoint>* points)
{
    const int N = static_cast<int>(conditions.size());
    // One banded matrix row: a holds consecutive coefficients from column lo on, so column c is
    // a[c - lo]. The right-hand side b carries x, y and z together, and one elimination solves all
    // three.
    struct Line {
        int lo;
        std::vector<double> a;
        NlibPoint b;
    };
    std::vector<Line> lines(static_cast<std::size_t>(N));
    std::vector<double> Nb(static_cast<std::size_t>(p) + 1);
    for (int r = 0; r < N; ++r) {
        const Condition& c = conditions[r];
        Line& line = lines[r];
        line.b = c.value;
        if (c.derivative) {
            const bool atStart = c.u <= 0.0;
            // At a clamped end the derivative depends on the two outermost control points only: p
            // / span times their difference. With p = 3 and U = {0, 0, 0, 0, 1, 1, 1, 1} the span
            // is 1 and the start derivative is 3 (P1 - P0), so the line is {-3, 3}.
            const double span = atStart ? U[p + 1] - U[1] : U[N + p] - U[N - 1];
            if (!(span > 0.0)) return false;
            const double f = p / span;
            line.lo = atStart ? 0 : N - 2;
            line.a = {-f, f};
        } else {
            const int k = findSpan(N - 1, p, U.data(), c.u);
            basis(k, c.u, p, U, Nb.data());
            // On span k only the basis functions k - p to k are non-zero, so the line starts at
            // column k - p.
            line.lo = k - p;
            line.a.assign(Nb.begin(), Nb.end());
        }
        // Each line holds its diagonal so that elimination can work in place.
        if (line.lo > r) {
            // A line that begins right of its diagonal gets leading zeros: one starting at column
            // 3 in row 2 gets one zero and then starts at 2.
            line.a.insert(line.a.begin(), static_cast<std::size_t>(line.lo - r), 0.0);
            line.lo = r;
        }
        // A line ending left of its diagonal is lengthened with zeros up to it. Elimination may
        // still fill that place with a non-zero value.
        if (line.lo + static_cast<int>(line.a.size()) <= r) line.a.resize(static_cast<std::size_t>(r - line.lo) + 1);
    }
    auto hiOf = [](const Line& l) { return l.lo + static_cast<int>(l.a.size()) - 1; };
    for (int j = 0; j < N; ++j) {
        Line& row = lines[j];
        // Clears row j left of its diagonal, using the finished rows above it from left to right.
        // Their pivots have already passed the test below, so the division is defined.
        for (int k = row.lo; k < j; ++k) {
            const Line& pivot = lines[k];
            const double f = row.a[k - row.lo] / pivot.a[k - pivot.lo];
            if (f == 0.0) continue;
            // The pivot row may reach further right than this one, and subtracting it then creates
            // new entries, so the row grows to hold them.
            if (hiOf(pivot) > hiOf(row)) row.a.resize(static_cast<std::size_t>(hiOf(pivot) - row.lo) + 1, 0.0);
            for (int c = k; c <= hiOf(pivot); ++c) row.a[c - row.lo] -= f * pivot.a[c - pivot.lo];
            row.b = {row.b.x - f * pivot.b.x, row.b.y - f * pivot.b.y, row.b.z - f * pivot.b.z};
        }
        // Without row exchanges a vanishing pivot cannot be replaced, so the system counts as
        // singular. Writing the test as a negation also turns away a NaN.
        if (!(std::fabs(row.a[j - row.lo]) > 1e-14)) return false;
    }
    points->assign(static_cast<std::size_t>(N), NlibPoint{});
    // Back substitution from the last point: row j needs only points with higher indices, which
    // are solved by then. On failure some points may already have been written, and the callers
    // discard them.
    for (int j = N - 1; j >= 0; --j) {
        const Line& row = lines[j];
        NlibPoint s = row.b;
        for (int c = j + 1; c <= hiOf(row); ++c) {
            const NlibPoint& x = (*points)[c];
            const double a = row.a[c - row.lo];
            s = {s.x - a * x.x, s.y - a * x.y, s.z - a * x.z};
        }
        const double d = row.a[j - row.lo];
        (*points)[j] = {s.x / d, s.y / d, s.z / d};
        if (!finite((*points)[j])) return false;
    }
    return true;
}

// Chord-length parameters of the points over [0, 1]; false when they all coincide.
bool chordParameters(const std::vector<NlibPoint>& Q, std::vector<double>* u, double* total)
{
    // Needs at least one point. Points at x = 0, 1 and 4 have chords 1 and 3, so the parameters
    // become 0, 0.25 and 1.
    u->assign(Q.size(), 0.0);
    for (std::size_t i = 1; i < Q.size(); ++i) (*u)[i] = (*u)[i - 1] + distance(Q[i - 1], Q[i]);
    *total = u->back();
    // Also rejects a length that overflowed to infinity or is NaN, before anything is divided by
    // it.
    if (!(*total > 0.0) || !std::isfinite(*total)) return false;
    for (double& t : *u) t /= *total;
    u->back() = 1.0;
    return true;
}

// Clamped knots over [0, 1] for `count` control points of degree p, the inner ones averages of p
// consecutive parameters starting at `from`, one window further each.
std::vector<double> averagedKnots(const std::vector<double>& u, int count, int p, int from)
{
    // Yields count + p + 1 knots: p + 1 zeros, count - p - 1 averages and p + 1 ones. With u = {0,
    // 0.25, 0.5, 1}, count = 4, p = 2 and from = 0, the single inner knot is (0.25 + 0.5) / 2 =
    // 0.375.
    std::vector<double> U(static_cast<std::size_t>(p) + 1, 0.0);
    for (int j = 1; j <= count - p - 1; ++j) {
        double s = 0.0;
        // With from = 0 the windows leave out both end parameters. With from = -1 the first window
        // starts at u[0] and the last ends at the final parameter, which makes room for the two
        // extra control points that end tangents bring.
        for (int i = j + from; i < j + from + p; ++i) s += u[std::clamp(i, 0, static_cast<int>(u.size()) - 1)];
        U.push_back(s / p);
    }
    U.insert(U.end(), static_cast<std::size_t>(p) + 1, 1.0);
    return U;
}

// Interpolation solves for plain coordinates, so every point gets weight 1 and the curve is
// polynomial.
int16_t installPoints(NlibCurve* curve, const std::vector<NlibPoint>& P, int p, const std::vector<double>& U,
                      NlibStack* stack)
{
    std::vector<NlibHPoint> Pw;
    for (const NlibPoint& q : P) Pw.push_back({q.x, q.y, q.z, 1.0});
    return installCurve(curve, Pw, p, U, stack);
}

} // namespace

// The two curves become the edges v = 0 and v = 1, and straight lines join points at equal
// normalised parameters.
int16_t N_igs118(const NlibCurve* first, const NlibCurve* second, NlibSurface* surface, NlibStack* curveStack,
                 NlibStack* surfaceStack)
{
    if (!surface || !curveStack || !surfaceStack) return NLIB_FAILED;
    return guarded([&]() -> int16_t {
        Rows a, b;
        if (!rowsOf(first, true, &a) || !rowsOf(second, true, &b)) return NLIB_FAILED;
        makeCompatible({&a, &b});
        Net net;
        net.p = a.p;
        net.q = 1;
        net.U = a.U;
        net.V = {0.0, 0.0, 1.0, 1.0};
        // Pairing by index relies on makeCompatible having given both curves the same number of
        // points. The points stay homogeneous, so rational curves keep their weights.
        for (std::size_t i = 0; i < a.P.size(); ++i) net.rows.push_back({a.P[i][0], b.P[i][0]});
        return install(net, surface, surfaceStack);
    });
}

// The generatrix runs along u with its own knots, and v is the angle in radians, from startAngle
// to endAngle. The sweep must be positive and at most one full turn, with a relative allowance of
// 1e-12 for rounding. Only the direction of the axis matters, not its length.
int16_t N_igs120(NlibPoint axisStart, NlibPoint axisEnd, const NlibCurve* generatrix, double startAngle,
                 double endAngle, NlibSurface* surface, NlibStack* stack)
{
    const double sweep = endAngle - startAngle;
    if (!surface || !stack || !finite(axisStart) || !finite(axisEnd) || !std::isfinite(startAngle) ||
        !std::isfinite(endAngle) || !(sweep > 0.0) || sweep > 2.0 * kPi * (1.0 + 1e-12))
        return NLIB_FAILED;
    NlibPoint Z{axisEnd.x - axisStart.x, axisEnd.y - axisStart.y, axisEnd.z - axisStart.z};
    const double length = std::hypot(Z.x, Z.y, Z.z);
    if (!(length > 0.0)) return NLIB_FAILED;
    Z = {Z.x / length, Z.y / length, Z.z / length};
    return guarded([&]() -> int16_t {
        Rows g;
        if (!rowsOf(generatrix, false, &g)) return NLIB_FAILED;
        // Arcs of at most a quarter turn each: the middle weight cos(d / 2) stays at or above 1/sqrt(2).
        const int arcs = std::max(1, static_cast<int>(std::ceil(sweep / (kPi / 2.0) - 1e-12)));
        const double d = sweep / arcs, wm = std::cos(d / 2.0);
        Net net;
        net.p = g.p;
        net.q = 2;
        net.U = g.U;
        // Triple end knots clamp the quadratic, and double inner knots make the arcs meet at a
        // control point. Half a turn from 0 gives {0, 0, 0, pi/2, pi/2, pi, pi, pi}, which matches
        // the 2 * arcs + 1 = 5 points of each row.
        net.V.assign(3, startAngle);
        for (int k = 1; k < arcs; ++k) net.V.insert(net.V.end(), 2, startAngle + k * d);
        net.V.insert(net.V.end(), 3, endAngle);
        for (const Row& row : g.P) {
            const NlibHPoint& h = row[0];
            const NlibPoint P = euclid(h);
            // Projects the point onto the axis: O is the centre of its circle, X the unit
            // direction from O to the point, and Y = Z x X the direction of positive turning.
            const double along = (P.x - axisStart.x) * Z.x + (P.y - axisStart.y) * Z.y + (P.z - axisStart.z) * Z.z;
            const NlibPoint O{axisStart.x + along * Z.x, axisStart.y + along * Z.y, axisStart.z + along * Z.z};
            NlibPoint X{P.x - O.x, P.y - O.y, P.z - O.z};
            const double r = std::hypot(X.x, X.y, X.z);
            NlibPoint Y{0.0, 0.0, 0.0};
            // A point on the axis has no radial direction. X and Y stay zero and the whole row
            // collapses onto O, while its weights still follow the arc pattern that the other rows
            // have.
            if (r > 0.0) {
                X = {X.x / r, X.y / r, X.z / r};
                Y = {Z.y * X.z - Z.z * X.y, Z.z * X.x - Z.x * X.z, Z.x * X.y - Z.y * X.x};
            }
            // The point turned by angle a about the axis, at distance `scale` times its radius.
            auto at = [&](double a, double scale, double w) {
                const double c = std::cos(a) * r * scale, s = std::sin(a) * r * scale;
                const double x = O.x + c * X.x + s * Y.x, y = O.y + c * X.y + s * Y.y, z = O.z + c * X.z + s * Y.z;
                // The arc's weight multiplies the generatrix point's own weight, which keeps a
                // rational generatrix exact.
                const double ww = w * h.w;
                return NlibHPoint{ww * x, ww * y, ww * z, ww};
            };
            Row out;
            out.push_back(at(startAngle, 1.0, 1.0));
            for (int k = 0; k < arcs; ++k) {
                const double a0 = startAngle + k * d;
                // The middle control point lies where the tangents at the arc's ends meet, at
                // radius r / cos(d / 2) with weight cos(d / 2). For a quarter turn that is about
                // 1.4142 r with weight 0.7071.
                out.push_back(at(a0 + d / 2.0, 1.0 / wm, wm));
                // The last point uses endAngle itself, so it agrees with the closing knot instead
                // of carrying the rounding of startAngle + k * d + d.
                out.push_back(at(k + 1 == arcs ? endAngle : a0 + d, 1.0, 1.0));
            }
            net.rows.push_back(out);
        }
        return install(net, surface, stack);
    });
}

// (x, y, z) is the end point of the generator, not a direction: the translation D leads to it from
// the directrix's start. The directrix keeps its parameters along u, and v runs over [0, 1].
int16_t N_igs122(const NlibCurve* directrix, double x, double y, double z, NlibSurface* surface, NlibStack* stack)
{
    if (!surface || !stack || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return NLIB_FAILED;
    return guarded([&]() -> int16_t {
        Rows c;
        if (!rowsOf(directrix, false, &c)) return NLIB_FAILED;
        // The clamped first control point is the directrix's start, where the generator begins.
        const NlibPoint start = euclid(c.P.front()[0]);
        const NlibPoint D{x - start.x, y - start.y, z - start.z};
        Net net;
        net.p = c.p;
        net.q = 1;
        net.U = c.U;
        net.V = {0.0, 0.0, 1.0, 1.0};
        for (const Row& row : c.P) {
            const NlibHPoint& h = row[0];
            // Moving a homogeneous point by D adds w * D to its coordinates: (2, 0, 0, 2), the
            // point (1, 0, 0), moved by (0, 0, 3) becomes (2, 0, 6, 2), the point (1, 0, 3).
            net.rows.push_back({h, {h.x + h.w * D.x, h.y + h.w * D.y, h.z + h.w * D.z, h.w}});
        }
        return install(net, surface, stack);
    });
}

int16_t N_cmsbil(NlibPoint p00, NlibPoint p10, NlibPoint p01, NlibPoint p11, NlibSurface* surface, NlibStack* stack)
{
    if (!surface || !stack || !finite(p00) || !finite(p10) || !finite(p01) || !finite(p11)) return NLIB_FAILED;
    return guarded([&]() -> int16_t {
        auto h = [](const NlibPoint& q) { return NlibHPoint{q.x, q.y, q.z, 1.0}; };
        Net net;
        net.p = net.q = 1;
        net.U = net.V = {0.0, 0.0, 1.0, 1.0};
        // The outer index is u and the inner one v, so the first digit of a corner's name is its u
        // and the second its v.
        net.rows = {{h(p00), h(p01)}, {h(p10), h(p11)}};
        return install(net, surface, stack);
    });
}

// uCurves are the edges v = 0 and v = 1, vCurves the edges u = 0 and u = 1. All four must run in
// the direction of increasing parameter, or the corner test fails.
int16_t N_ascblc(const NlibCurve* const uCurves[2], const NlibCurve* const vCurves[2], NlibSurface* surface,
                 NlibStack* stack)
{
    if (!uCurves || !vCurves || !surface || !stack) return NLIB_FAILED;
    return guarded([&]() -> int16_t {
        Rows c0, c1, d0, d1;
        if (!rowsOf(uCurves[0], true, &c0) || !rowsOf(uCurves[1], true, &c1) || !rowsOf(vCurves[0], true, &d0) ||
            !rowsOf(vCurves[1], true, &d1))
            return NLIB_FAILED;
        // The blend adds and subtracts points, which only polynomial curves allow.
        double size = 0.0;
        for (const Rows* r : {&c0, &c1, &d0, &d1}) {
            for (const Row& row : r->P) {
                if (std::fabs(row[0].w - 1.0) > 1e-12) return NLIB_FAILED;
                size = std::max({size, std::fabs(row[0].x), std::fabs(row[0].y), std::fabs(row[0].z)});
            }
        }
        const NlibPoint corner00 = euclid(c0.P.front()[0]), corner10 = euclid(c0.P.back()[0]);
        const NlibPoint corner01 = euclid(c1.P.front()[0]), corner11 = euclid(c1.P.back()[0]);
        // The tolerance grows with the largest coordinate: for a size of 100 it is 1e-9 * 101 =
        // 1.01e-7.
        const double gap = 1e-9 * (1.0 + size);
        if (distance(corner00, euclid(d0.P.front()[0])) > gap || distance(corner01, euclid(d0.P.back()[0])) > gap ||
            distance(corner10, euclid(d1.P.front()[0])) > gap || distance(corner11, euclid(d1.P.back()[0])) > gap)
            return NLIB_FAILED;
        // Opposite edges are matched in pairs: c0 then holds the surface's degree and knots in u,
        // and d0 those in v.
        makeCompatible({&c0, &c1});
        makeCompatible({&d0, &d1});
        const std::vector<double> line{0.0, 0.0, 1.0, 1.0};
        Net ruledU, ruledV, corners;
        ruledU.p = c0.p;
        ruledU.q = 1;
        ruledU.U = c0.U;
        ruledU.V = line;
        for (std::size_t i = 0; i < c0.P.size(); ++i) ruledU.rows.push_back({c0.P[i][0], c1.P[i][0]});
        ruledV.p = 1;
        ruledV.q = d0.p;
        ruledV.U = line;
        ruledV.V = d0.U;
        ruledV.rows = {pointsOf(d0), pointsOf(d1)};
        auto h = [](const NlibPoint& q) { return NlibHPoint{q.x, q.y, q.z, 1.0}; };
        corners.p = corners.q = 1;
        corners.U = corners.V = line;
        corners.rows = {{h(corner00), h(corner01)}, {h(corner10), h(corner11)}};
        // The three nets start with different degrees and knots. Raised and then refined to the
        // same targets, they have equal dimensions, and their points can be combined one by one.
        for (Net* n : {&ruledU, &ruledV, &corners}) {
            n->raise(c0.p, d0.p);
            n->refine(c0.U, d0.U);
        }
        Net coons = ruledU;
        for (std::size_t i = 0; i < coons.rows.size(); ++i) {
            for (std::size_t j = 0; j < coons.rows[i].size(); ++j) {
                const NlibHPoint &a = ruledU.rows[i][j], &b = ruledV.rows[i][j], &c = corners.rows[i][j];
                // Sum of the two ruled surfaces less the bilinear one. Along v = 0 the first gives
                // c0, while the other two both give the straight line between its corners and
                // cancel, so the edge is reproduced exactly up to rounding. The other edges work
                // the same way.
                coons.rows[i][j] = {a.x + b.x - c.x, a.y + b.y - c.y, a.z + b.z - c.z, 1.0};
            }
        }
        return install(coons, surface, stack);
    });
}

int16_t N_fitgcd(const NlibPoint* points, int n, int16_t p, NlibPoint startTangent, NlibPoint endTangent, int option,
                 NlibCurve* curve, NlibStack* stack)
{
    // n is the highest index, so points holds n + 1 entries. The n + 3 control points must number
    // at least p + 1, hence p <= n + 2.
    if (!points || !curve || !stack || n < 1 || n > kMaxCount || p < 2 || p > kMaxDegree || p > n + 2 ||
        (option != 1 && option != 2) || !finite(startTangent) || !finite(endTangent))
        return NLIB_FAILED;
    return guarded([&]() -> int16_t {
        std::vector<NlibPoint> Q(points, points + n + 1);
        for (const NlibPoint& q : Q) {
            if (!finite(q)) return NLIB_FAILED;
        }
        std::vector<double> u;
        double total = 0.0;
        if (!chordParameters(Q, &u, &total)) return NLIB_FAILED;
        // Option 2 takes the tangents as directions and gives them the length of the chord polygon.
        auto scaled = [&](NlibPoint t) {
            // Option 1 uses the vectors unchanged, as derivatives over [0, 1]. Under option 2 a
            // tangent (0, 3, 0) with a chord length of 10 becomes (0, 10, 0).
            if (option == 1) return t;
            const double l = std::hypot(t.x, t.y, t.z);
            return l > 0.0 ? NlibPoint{t.x / l * total, t.y / l * total, t.z / l * total} : t;
        };
        const NlibPoint D0 = scaled(startTangent), D1 = scaled(endTangent);
        // A zero vector has no direction to scale, so option 2 refuses it; option 1 accepts it as
        // a zero derivative.
        if (option == 2 && (std::hypot(D0.x, D0.y, D0.z) == 0.0 || std::hypot(D1.x, D1.y, D1.z) == 0.0))
            return NLIB_FAILED;
        const int count = n + 3;
        const std::vector<double> U = averagedKnots(u, count, p, -1);
        // The tangents stand second and second to last because their lines involve only the first
        // two or the last two control points. In these places each has a non-zero coefficient on
        // its diagonal, as elimination without row exchanges needs.
        std::vector<Condition> conditions{{0.0, false, Q[0]}, {0.0, true, D0}};
        for (int k = 1; k < n; ++k) conditions.push_back({u[k], false, Q[k]});
        conditions.push_back({1.0, true, D1});
        conditions.push_back({1.0, false, Q[n]});
        std::vector<NlibPoint> P;
        if (!interpolate(conditions, p, U, &P)) return NLIB_FAILED;
        return installPoints(curve, P, p, U, stack);
    });
}

// A curve of degree 1 passes through its control points, so these are the points to interpolate.
int16_t N_toocde(const NlibCurve* copious, int16_t p, NlibCurve* curve, NlibStack* scratch, NlibStack* stack)
{
    CurveView c;
    if (!curve || !scratch || !stack || p < 1 || p > kMaxDegree || curveProblem(copious) || !viewOf(copious, &c) ||
        c.p != 1)
        return NLIB_FAILED;
    return guarded([&]() -> int16_t {
        // Repeated points would give repeated parameters and a singular system; one of each run is enough.
        std::vector<NlibPoint> Q;
        for (int i = 0; i <= c.n; ++i) {
            const NlibPoint q = euclid(c.Pw[i]);
            if (Q.empty() || distance(Q.back(), q) > 0.0) Q.push_back(q);
        }
        const int n = static_cast<int>(Q.size()) - 1;
        if (n < 1) return NLIB_FAILED;
        // n + 1 points support degree n at most: three distinct points with p = 5 give a curve of
        // degree 2.
        const int degree = std::min<int>(p, n);
        std::vector<double> u;
        double total = 0.0;
        if (!chordParameters(Q, &u, &total)) return NLIB_FAILED;
        const std::vector<double> U = averagedKnots(u, n + 1, degree, 0);
        std::vector<Condition> conditions;
        for (int k = 0; k <= n; ++k) conditions.push_back({u[k], false, Q[k]});
        std::vector<NlibPoint> P;
        if (!interpolate(conditions, degree, U, &P)) return NLIB_FAILED;
        return installPoints(curve, P, degree, U, stack);
    });
}
