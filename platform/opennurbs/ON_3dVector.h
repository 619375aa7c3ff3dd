/*
 * Arithmetic for double-precision directions, kept apart from points: subtracting two points gives
 * a vector, adding a vector to a point gives a point, and turning a point into a vector takes an
 * explicit conversion. The operators return new values, while Unitize changes the vector in place.
 */
#pragma once
// A direction of three doubles, with the products and lengths frames need.

#include <cmath>

#include "platform/opennurbs/ON_3dPoint.h"

class ON_3dVector {
public:
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    ON_3dVector() = default;
    ON_3dVector(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
    explicit ON_3dVector(const ON_3dPoint& p) : x(p.x), y(p.y), z(p.z) {}

    double operator[](int i) const { return i <= 0 ? x : (i >= 2 ? z : y); }
    double Length() const { return std::sqrt(x * x + y * y + z * z); }
    // Scales to length 1; false (unchanged) for a zero or non-finite vector.
    bool Unitize()
    {
        const double length = Length();
        // The negated comparison also catches NaN, which compares false with everything. A finite
        // vector can fail too: a component of 1e200 squares to infinity.
        if (!(length > 0.0) || !std::isfinite(length)) return false;
        x /= length;
        y /= length;
        z /= length;
        return true;
    }
    ON_3dVector operator*(double s) const { return {x * s, y * s, z * s}; }
    ON_3dVector operator+(const ON_3dVector& v) const { return {x + v.x, y + v.y, z + v.z}; }
    ON_3dVector operator-(const ON_3dVector& v) const { return {x - v.x, y - v.y, z - v.z}; }
    ON_3dVector operator-() const { return {-x, -y, -z}; }
};

inline double ON_DotProduct(const ON_3dVector& a, const ON_3dVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// Right-handed: (1,0,0) with (0,1,0) gives (0,0,1), and swapping the arguments flips the sign.
inline ON_3dVector ON_CrossProduct(const ON_3dVector& a, const ON_3dVector& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline ON_3dPoint operator+(const ON_3dPoint& p, const ON_3dVector& v) { return {p.x + v.x, p.y + v.y, p.z + v.z}; }
inline ON_3dVector operator-(const ON_3dPoint& a, const ON_3dPoint& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
