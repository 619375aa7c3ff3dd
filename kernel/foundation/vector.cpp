#include "kernel/foundation/vector.h"

#include <cmath>

#include "kernel/foundation/point_math.h"
#include "kernel/foundation/single.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/tolerance.h"

namespace {

constexpr double kZero = 1e-14;    // the kernel's test for zero
constexpr double kShortDir = 1e-6; // directions this short are refused by the frame builders
constexpr double kTwoPi = 6.283185307179586;

// Values within 1e-14 of 1, -1 or 0 become exactly that, so that atan2 and
// the callers' comparisons see clean extremes.
double snapUnit(double v)
{
    if (std::fabs(v - 1.0) <= kZero) return 1.0;
    if (std::fabs(v + 1.0) <= kZero) return -1.0;
    if (std::fabs(v) <= kZero) return 0.0;
    return v;
}

// Unit vector of v into *unit; false when v is not longer than kShortDir.
bool unitDirection(const Point3& v, Point3* unit)
{
    const double len = pm::length(v);
    if (len <= kShortDir) return false;
    *unit = pm::scale(v, 1.0 / len);
    return true;
}

int failFrame(Matrix3* axes)
{
    *axes = Matrix3{};
    return KRT_ERR_DEGENERATE;
}

void setRows(Matrix3* axes, const Point3& x, const Point3& y, const Point3& z)
{
    pm::setRow(*axes, 0, x);
    pm::setRow(*axes, 1, y);
    pm::setRow(*axes, 2, z);
}

// Axis set with rows u, v and w, where w is built from u and v.
int frameFromPair(const Point3* first, const Point3* second, bool firstIsX, Matrix3* axes)
{
    Point3 u, v;
    if (!unitDirection(*first, &u) || !unitDirection(*second, &v) || std::fabs(pm::dot(u, v)) > kShortDir)
        return failFrame(axes);
    if (firstIsX)
        setRows(axes, u, pm::cross(v, u), v); // x and z given: y = z cross x
    else
        setRows(axes, u, v, pm::cross(u, v)); // x and y given: z = x cross y
    return KRT_OK;
}

} // namespace

int VECNormalize(Point3* v)
{
    double tol = 0.0;
    const int status = TOLGet(TOL_DIST, &tol);
    if (status != KRT_OK) return status;
    // Per component, not on the length: a vector that is short on every
    // axis counts as zero even when its length exceeds the tolerance.
    if (std::fabs(v->x) <= tol && std::fabs(v->y) <= tol && std::fabs(v->z) <= tol) return KRT_ERR_DEGENERATE;
    const double len = pm::length(*v);
    v->x /= len;
    v->y /= len;
    v->z /= len;
    return KRT_OK;
}

void VECToFloat(Point3* v)
{
    v->x = SGLRound(v->x);
    v->y = SGLRound(v->y);
    v->z = SGLRound(v->z);
}

int VECCollinear(const Point3* p1, const Point3* p2, const Point3* p3, int* collinear)
{
    *collinear = 1;
    Point3 u = pm::sub(*p2, *p1);
    int status = VECNormalize(&u);
    if (status != KRT_OK) return status;
    Point3 v = pm::sub(*p3, *p2);
    status = VECNormalize(&v);
    if (status != KRT_OK) return status;
    // A reversal (p3 back towards p1) counts as collinear.
    if (std::fabs(std::fabs(pm::dot(u, v)) - 1.0) > kZero) *collinear = 0;
    return KRT_OK;
}

int VECAngleBetween(const Point3* from, const Point3* to, const Point3* normal, double* angle)
{
    Point3 u1, u2;
    if (!unitDirection(*from, &u1) || !unitDirection(*to, &u2)) {
        *angle = 0.0;
        return KRT_ERR_DEGENERATE;
    }
    const Point3 k = pm::cross(u1, u2);
    double c = pm::dot(u1, u2);
    double s = pm::length(k);
    if (normal != nullptr && pm::dot(k, *normal) < 0.0) s = -s;
    c = snapUnit(c);
    s = snapUnit(s);
    double a = std::atan2(s, c);
    if (std::fabs(a) <= kShortDir)
        a = 0.0;
    else if (a < 0.0)
        a += kTwoPi;
    *angle = a;
    return KRT_OK;
}

namespace {

// Unit XY direction of v, or (0, 0) when its XY length is at most 1e-14.
void unitXY(const Point3& v, double* ux, double* uy)
{
    const double len = std::hypot(v.x, v.y);
    *ux = len > kZero ? v.x / len : 0.0;
    *uy = len > kZero ? v.y / len : 0.0;
}

} // namespace

int VECAngleXY(const Point3* from, const Point3* to, double* sine, double* cosine, double* degrees)
{
    double x1, y1, x2, y2;
    unitXY(*from, &x1, &y1);
    unitXY(*to, &x2, &y2);
    const double c = snapUnit(x1 * x2 + y1 * y2);
    const double s = snapUnit(x1 * y2 - x2 * y1);
    if (sine != nullptr) *sine = s;
    if (cosine != nullptr) *cosine = c;
    if (degrees != nullptr) {
        double a = (s == 0.0 && c == 0.0) ? 0.0 : std::atan2(s, c);
        if (std::fabs(a) <= kZero)
            a = 0.0;
        else
            a *= 180.0 / 3.141592653589793;
        if (a < 0.0) a += 360.0;
        *degrees = a;
    }
    return KRT_OK;
}

void VECPlaneNormal(const Point3* p0, const Point3* p1, const Point3* p2, Point3* normal)
{
    *normal = {0.0, 0.0, 0.0};
    Point3 u = pm::sub(*p1, *p0);
    const double lu = pm::length(u);
    if (lu <= kZero) return;
    Point3 v = pm::sub(*p2, *p1);
    const double lv = pm::length(v);
    if (lv <= kZero) return;
    const Point3 n = pm::cross(pm::scale(u, 1.0 / lu), pm::scale(v, 1.0 / lv));
    const double ln = pm::length(n);
    if (ln <= kZero) return;
    *normal = pm::scale(n, 1.0 / ln);
}

int VECRaysConverge(const Point3* p0, const Point3* d0, const Point3* p1, const Point3* d1)
{
    if (pm::dot(*d1, *d0) > 1.0 - kZero) return 0;
    Point3 w = pm::sub(*p1, *p0);
    const double lw = pm::length(w);
    if (lw <= kZero) return 0;
    w = pm::scale(w, 1.0 / lw);
    if (pm::dot(w, *d1) < kZero) return 1;
    return pm::dot(w, *d0) > -kZero ? 1 : 0;
}

int VECEqual(const Point3* a, const Point3* b) { return VECEqualWithin(a, b, kZero); }

int VECEqualWithin(const Point3* a, const Point3* b, double tol)
{
    return (TOLEqualWithin(a->x, b->x, tol) && TOLEqualWithin(a->y, b->y, tol) && TOLEqualWithin(a->z, b->z, tol)) ? 1
                                                                                                                   : 0;
}

int VECNearlyEqual(const Point3* a, const Point3* b, double tol) { return VECEqualWithin(a, b, tol); }

int VECIsZero(const Point3* v)
{
    const Point3 origin{0.0, 0.0, 0.0};
    return VECEqual(v, &origin);
}

int VECWithinDistance(double tol, const Point3* a, const Point3* b)
{
    return pm::length(pm::sub(*a, *b)) <= tol ? 1 : 0;
}

int G3DChordAngle(double radius, double height, double* angle)
{
    *angle = 0.0;
    // A negative (or NaN) height has no chord: refuse it rather than return NaN.
    if (!(height >= 0.0 && height <= radius)) return KRT_ERR_ARG;
    const double x = radius - height;
    *angle = 2.0 * std::atan2(std::sqrt(radius * radius - x * x), x);
    return KRT_OK;
}

int FRAMEFromZ(const Point3* z, Matrix3* axes)
{
    Point3 uz;
    if (!unitDirection(*z, &uz)) return failFrame(axes);
    // Cross with the world axis furthest from z, so x never degenerates.
    Point3 x = std::fabs(uz.y) > 0.9 ? Point3{0.0, uz.z, -uz.y} : Point3{uz.z, 0.0, -uz.x};
    x = pm::scale(x, 1.0 / pm::length(x));
    setRows(axes, x, pm::cross(uz, x), uz);
    return KRT_OK;
}

int FRAMEFromXZ(const Point3* x, const Point3* z, Matrix3* axes) { return frameFromPair(x, z, true, axes); }

int FRAMEFromXY(const Point3* x, const Point3* y, Matrix3* axes) { return frameFromPair(x, y, false, axes); }

int FRAMEFromXYZ(const Point3* x, const Point3* y, const Point3* z, Matrix3* axes)
{
    Point3 ux, uy, uz;
    if (!unitDirection(*x, &ux) || !unitDirection(*y, &uy) || !unitDirection(*z, &uz)) return failFrame(axes);
    if (std::fabs(pm::dot(ux, uy)) > kShortDir || std::fabs(pm::dot(uy, uz)) > kShortDir ||
        std::fabs(pm::dot(ux, uz)) > kShortDir)
        return failFrame(axes);
    setRows(axes, ux, uy, uz);
    return KRT_OK;
}

void XFMAxisRotation(double c, double s, const Point3* axis, Matrix3* out)
{
    const double x = axis->x, y = axis->y, z = axis->z;
    const double t = 1.0 - c;
    *out = Matrix3{{
        c + t * x * x,
        t * x * y - s * z,
        t * x * z + s * y,
        t * y * x + s * z,
        c + t * y * y,
        t * y * z - s * x,
        t * z * x - s * y,
        t * z * y + s * x,
        c + t * z * z,
    }};
}

void XFMRotateVector(const Point3* v, const Point3* axis, double angle, Point3* out)
{
    Matrix3 r;
    XFMAxisRotation(std::cos(angle), std::sin(angle), axis, &r);
    *out = pm::apply(r, *v);
}

namespace {

// Element (i, j) of a product: pick(a, i, k) * pick(b, k, j) summed over k,
// where transposing an operand swaps its indexes.
double elementAt(const Matrix3& m, int i, int j, bool transposed)
{
    return transposed ? m.m[3 * j + i] : m.m[3 * i + j];
}

int product(const Matrix3* a, bool ta, const Matrix3* b, bool tb, Matrix3* out)
{
    Matrix3 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double sum = 0.0;
            for (int k = 0; k < 3; ++k) sum += elementAt(*a, i, k, ta) * elementAt(*b, k, j, tb);
            r.m[3 * i + j] = sum;
        }
    *out = r;
    return KRT_OK;
}

} // namespace

int XFMMultiply(const Matrix3* a, const Matrix3* b, Matrix3* out) { return product(a, false, b, false, out); }

int XFMMultiplyTransposed(const Matrix3* a, const Matrix3* b, Matrix3* out) { return product(a, false, b, true, out); }

int XFMTransposeMultiply(const Matrix3* a, const Matrix3* b, Matrix3* out) { return product(a, true, b, false, out); }

int XFMEqualWithin(double tol, const Matrix3* a, const Matrix3* b)
{
    for (int i = 0; i < 9; ++i)
        if (!TOLEqualWithin(a->m[i], b->m[i], tol)) return 0;
    return 1;
}
