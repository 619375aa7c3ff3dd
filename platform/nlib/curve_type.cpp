// Classification of a curve within a tolerance: point, circular arc, line or
// free-form. The curve is sampled densely (every span alike, so short spans
// where a curve may turn sharply are not undersampled; a curve of degree 1 by
// its corners) and every sample must lie within the tolerance of the
// candidate shape.
//
// The arc candidate is the circle through three curve points: start, middle
// parameter and end, or for a closed curve start, one third and two thirds of
// the parameter range (its end is its start). A curve that meets the circle
// must also run around it one way only, which the unwrapped sample angles
// show; that rules out curves that double back along their circle.

#include <cmath>
#include <vector>

#include "platform/nlib/nlib_detail.h"
#include "platform/nlib/nlib_query.h"

using namespace nlib_detail;

namespace {

constexpr int kSamplesPerSpan = 32;
constexpr double kPi = 3.14159265358979323846;

struct Vec {
    double x, y, z;
};

Vec operator-(const Vec& a, const Vec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator+(const Vec& a, const Vec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator*(const Vec& a, double k) { return {a.x * k, a.y * k, a.z * k}; }
double dot(const Vec& a, const Vec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec cross(const Vec& a, const Vec& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double norm(const Vec& a) { return std::sqrt(dot(a, a)); }
NlibPoint toPoint(const Vec& a) { return {a.x, a.y, a.z}; }

Vec pointAt(const CurveView& c, double t)
{
    const NlibPoint e = euclidean(curvePoint(c, t));
    return {e.x, e.y, e.z};
}

// Samples in parameter order: kSamplesPerSpan per non-empty span, and the end.
std::vector<Vec> samplesOf(const CurveView& c)
{
    std::vector<Vec> out;
    for (int k = c.p; k <= c.n; ++k) {
        const double a = c.U[k], b = c.U[k + 1];
        if (!(a < b)) continue;
        for (int i = 0; i < kSamplesPerSpan; ++i) out.push_back(pointAt(c, a + (b - a) * i / kSamplesPerSpan));
    }
    out.push_back(pointAt(c, c.hi()));
    return out;
}

// The corners of a curve of degree 1, which runs straight from each to the next: how far it strays from a point or a
// segment is how far its corners do (a distance to a point or a segment is largest at a straight piece's ends), so
// that a polyline of a hundred thousand corners is judged without four million samples.
std::vector<Vec> cornersOf(const CurveView& c)
{
    std::vector<Vec> out;
    out.reserve(size_t(c.n) + 1);
    for (int i = 0; i <= c.n; ++i) {
        const NlibPoint e = euclidean(c.Pw[i]);
        out.push_back({e.x, e.y, e.z});
    }
    return out;
}

double distanceToSegment(const Vec& q, const Vec& a, const Vec& b)
{
    const Vec d = b - a;
    const double len2 = dot(d, d);
    const double s = len2 > 0.0 ? std::fmin(1.0, std::fmax(0.0, dot(q - a, d) / len2)) : 0.0;
    return norm(q - (a + d * s));
}

struct Arc {
    Vec centre, normal, x, y;
    double radius = 0.0, sweep = 0.0; // sweep in degrees
};

// The angle turned from a to b, in (-pi, pi].
double turn(double a, double b)
{
    double d = b - a;
    while (d > kPi) d -= 2.0 * kPi;
    while (d <= -kPi) d += 2.0 * kPi;
    return d;
}

bool fitArc(const CurveView& c, const std::vector<Vec>& samples, double tol, Arc* arc)
{
    const double lo = c.lo(), hi = c.hi();
    const Vec A = pointAt(c, lo);
    const bool closed = norm(pointAt(c, hi) - A) <= tol;
    const Vec B = pointAt(c, closed ? lo + (hi - lo) / 3.0 : 0.5 * (lo + hi));
    const Vec E = pointAt(c, closed ? lo + 2.0 * (hi - lo) / 3.0 : hi);
    const Vec u = B - A, v = E - A, w = cross(u, v);
    const double w2 = dot(w, w);
    if (!(w2 > 1e-24 * dot(u, u) * dot(v, v))) return false; // three points (nearly) on a line
    // Circumcentre of A, B, E; the normal follows the order A, B, E, so the arc turns positively about it.
    const Vec centre = A + cross(v * dot(u, u) - u * dot(v, v), w) * (0.5 / w2);
    const double r = norm(A - centre);
    const Vec n = w * (1.0 / std::sqrt(w2));
    const Vec x = (A - centre) * (1.0 / r);
    const Vec y = cross(n, x);
    if (!std::isfinite(r) || !(r > 0.0)) return false;
    const double slack = tol / r + 1e-9; // an angle the tolerance allows a sample to lag
    double previous = 0.0, total = 0.0;
    for (const Vec& s : samples) {
        const Vec d = s - centre;
        const double h = dot(d, n);
        const double rho = std::hypot(dot(d, x), dot(d, y));
        if (std::hypot(h, rho - r) > tol) return false;
        const double angle = std::atan2(dot(d, y), dot(d, x));
        const double step = turn(previous, angle);
        if (step < -slack) return false;
        total += step;
        previous = angle;
    }
    if (closed) {
        if (std::fabs(total - 2.0 * kPi) > 2.0 * slack) return false;
        total = 2.0 * kPi;
    } else if (!(total > 0.0) || total >= 2.0 * kPi) {
        return false;
    }
    *arc = {centre, n, x, y, r, total * 180.0 / kPi};
    return true;
}

} // namespace

int16_t N_curtyp(const NlibCurve* curve, double tol, NlibPoint* centre, NlibPoint* vector, NlibPoint* xdir,
                 NlibPoint* ydir, double* radius, double* sweep, int16_t* kind)
{
    if (kind) *kind = NLIB_KIND_FREEFORM;
    CurveView c;
    if (curveProblem(curve) || !viewOf(curve, &c)) return NLIB_FAILED;
    // Nothing lies within a tolerance that is not a positive number.
    if (!(tol > 0.0) || !std::isfinite(tol)) return NLIB_OK;
    // The arc test, which needs samples between corners, is for curves of degree 2 and more only.
    const std::vector<Vec> samples = c.p == 1 ? cornersOf(c) : samplesOf(c);
    const Vec start = samples.front(), end = samples.back();
    bool point = true;
    for (const Vec& s : samples) point = point && norm(s - start) <= tol;
    if (point) {
        if (kind) *kind = NLIB_KIND_POINT;
        return NLIB_OK;
    }
    Arc arc;
    if (c.p >= 2 && fitArc(c, samples, tol, &arc)) {
        if (centre) *centre = toPoint(arc.centre);
        if (vector) *vector = toPoint(arc.normal);
        if (xdir) *xdir = toPoint(arc.x);
        if (ydir) *ydir = toPoint(arc.y);
        if (radius) *radius = arc.radius;
        if (sweep) *sweep = arc.sweep;
        if (kind) *kind = NLIB_KIND_ARC;
        return NLIB_OK;
    }
    bool line = norm(end - start) > tol;
    for (const Vec& s : samples) line = line && distanceToSegment(s, start, end) <= tol;
    if (line && kind) *kind = NLIB_KIND_LINE;
    return NLIB_OK;
}
