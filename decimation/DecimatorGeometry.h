#pragma once
// Small vector and plane routines of the decimator. Points and vertices are
// kept in single precision (CVec3f); the tolerance tests of the passes run in
// double (CVec3d) on coordinates taken relative to the grid's first node, so
// that a grid far from the origin or with tiny cells measures as well as one
// at the origin with unit cells. Both are the one template below.

#include <cmath>
#include <vector>

// ---- Vectors ----

// A point or vector of three coordinates.
template <typename T>
struct CVec3 {
    T x = 0;
    T y = 0;
    T z = 0;

    CVec3() = default;
    CVec3(T ax, T ay, T az) : x(ax), y(ay), z(az) {}
    // Narrowed (or widened) from three doubles.
    static CVec3 FromDoubles(double ax, double ay, double az)
    {
        return {static_cast<T>(ax), static_cast<T>(ay), static_cast<T>(az)};
    }

    T X() const { return x; }
    T Y() const { return y; }
    T Z() const { return z; }

    CVec3 operator+(const CVec3& b) const { return {x + b.x, y + b.y, z + b.z}; }
    CVec3 operator-(const CVec3& b) const { return {x - b.x, y - b.y, z - b.z}; }
    CVec3 operator*(T s) const { return {x * s, y * s, z * s}; }
    CVec3 operator-() const { return {-x, -y, -z}; }

    T Dot(const CVec3& b) const { return x * b.x + y * b.y + z * b.z; }
    CVec3 Cross(const CVec3& b) const { return {y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x}; }
    T SquaredLength() const { return x * x + y * y + z * z; }
    T Length() const { return std::sqrt(SquaredLength()); }

    // Divides by the length and returns true when the length exceeds threshold; otherwise leaves it, false.
    bool NormalizeAbove(T threshold)
    {
        const T len = Length();
        if (!(len > threshold)) return false;
        x /= len;
        y /= len;
        z /= len;
        return true;
    }

    // Adds direction * length / |direction| when |direction| > 1e-8; otherwise leaves the point.
    void MoveAlong(const CVec3& direction, T length)
    {
        const T len = direction.Length();
        if (len > T(1e-8)) *this = *this + direction * (length / len);
    }
};

using CVec3f = CVec3<float>;
using CVec3d = CVec3<double>;

// Angle between a and b in [0, pi]; false (angle untouched) when a squared length is not above 1e-12.
// The cosine is taken in double and snapped to 0 or pi within 1e-6 of +-1.
template <typename T>
bool DECAngleBetween(const CVec3<T>& a, const CVec3<T>& b, double* angle)
{
    const double aa = double(a.x) * a.x + double(a.y) * a.y + double(a.z) * a.z;
    const double bb = double(b.x) * b.x + double(b.y) * b.y + double(b.z) * b.z;
    if (!(aa > 1e-12) || !(bb > 1e-12)) return false;
    const double c = (double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z) / std::sqrt(aa * bb);
    if (c < -0.999999)
        *angle = M_PI;
    else if (c > 0.999999)
        *angle = 0.0;
    else
        *angle = std::acos(c);
    return true;
}

// The same angle, or -1 when a squared length is not above 1e-12.
template <typename T>
double DECAngleOrMinusOne(const CVec3<T>& a, const CVec3<T>& b)
{
    double angle = -1.0;
    return DECAngleBetween(a, b, &angle) ? angle : -1.0;
}

// True when the angle between a and b is below tol or within tol of pi; *code 1 (same way), 2 (opposite) or 0.
template <typename T>
bool DECIsParallel(const CVec3<T>& a, const CVec3<T>& b, double tol, int* code)
{
    *code = 0;
    double angle = 0.0;
    if (!DECAngleBetween(a, b, &angle)) return false;
    if (angle >= tol && std::fabs(angle - M_PI) >= tol) return false;
    *code = a.Dot(b) >= 0 ? 1 : 2;
    return true;
}

// True when |p - q|^2 < r^2.
template <typename T>
bool DECWithinDistance(const CVec3<T>& p, const CVec3<T>& q, T r)
{
    return (p - q).SquaredLength() < r * r;
}

// ---- Planes ----

// A plane through a point; its normal need not be of unit length.
template <typename T>
struct CPlane3 {
    CVec3<T> point;
    CVec3<T> normal;

    // Point a, normal (c - a) x (b - a), not normalised.
    static CPlane3 FromThreePoints(const CVec3<T>& a, const CVec3<T>& b, const CVec3<T>& c)
    {
        return {a, (c - a).Cross(b - a)};
    }
    static CPlane3 FromPointNormal(const CVec3<T>& p, const CVec3<T>& n) { return {p, n}; }

    // normal . (point - p), with the normal as stored.
    T SignedDistance(const CVec3<T>& p) const { return normal.Dot(point - p); }

    // When the normal normalises (length above 1e-6): *d = n . (p - point), *projected = p - n * d, true when
    // *d < limit. False with nothing written when the normal is too short.
    bool Project(const CVec3<T>& p, T limit, CVec3<T>* projected, T* d) const
    {
        CVec3<T> n = normal;
        if (!n.NormalizeAbove(T(1e-6))) return false;
        *d = n.Dot(p - point);
        *projected = p - n * *d;
        return *d < limit;
    }

    // The projection distance of the last point whose distance is not below limit, or -1 when there is none.
    T LastDistanceBeyond(const std::vector<CVec3<T>>& points, T limit) const
    {
        CVec3<T> n = normal;
        if (!n.NormalizeAbove(T(1e-6))) return T(-1);
        T last = T(-1);
        for (const CVec3<T>& p : points) {
            CVec3<T> projected;
            T d = 0;
            if (!Project(p, limit, &projected, &d)) last = d;
        }
        return last;
    }
};

using CPlane3f = CPlane3<float>;
using CPlane3d = CPlane3<double>;

// ---- Node index pairs ----

// A grid node by its column i and row j.
struct CIndexPair {
    int i = 0;
    int j = 0;

    void Set(int ai, int aj)
    {
        i = ai;
        j = aj;
    }
    // (di)^2 + (dj)^2, in 64 bits.
    long long SquaredDistance(const CIndexPair& b) const
    {
        const long long di = b.i - i, dj = b.j - j;
        return di * di + dj * dj;
    }
    // True when r^2 exceeds the squared distance.
    bool WithinDistance(const CIndexPair& b, long long r) const { return r * r > SquaredDistance(b); }
};
