/*
 * Component-wise arithmetic behind positions and directions. The difference of two positions is a
 * direction and a position plus a direction is a position, so camera code can subtract, scale and
 * add back without mixing the two.
 */
#include "display/Vec3D.h"

#include <cmath>

// Explicit, so a direction becomes a position where the caller asks for it, as rotateAboutWorld
// does with eye - c.
CVec3D::CVec3D(const CPoint3D& other) : x(other.x), y(other.y), z(other.z) {}

CVec3D& CVec3D::operator=(const CVec3D& other)
{
    if (this != &other) {
        x = other.x;
        y = other.y;
        z = other.z;
    }
    return *this;
}

CVec3D& CVec3D::Set(double px, double py, double pz)
{
    x = px;
    y = py;
    z = pz;
    return *this;
}

double& CVec3D::operator[](int index) { return index == 0 ? x : (index == 1 ? y : z); }

double CVec3D::operator[](int index) const { return index == 0 ? x : (index == 1 ? y : z); }

CPoint3D CVec3D::operator-(const CVec3D& other) const { return CPoint3D(x - other.x, y - other.y, z - other.z); }

CVec3D CVec3D::operator+(const CPoint3D& d) const { return CVec3D(x + d.x, y + d.y, z + d.z); }

CVec3D& CVec3D::operator+=(const CPoint3D& d)
{
    x += d.x;
    y += d.y;
    z += d.z;
    return *this;
}

CVec3D& CVec3D::operator+=(const CVec3D& other)
{
    x += other.x;
    y += other.y;
    z += other.z;
    return *this;
}

CVec3D& CVec3D::operator-=(const CVec3D& other)
{
    x -= other.x;
    y -= other.y;
    z -= other.z;
    return *this;
}

CPoint3D& CPoint3D::operator=(const CPoint3D& other)
{
    if (this != &other) {
        x = other.x;
        y = other.y;
        z = other.z;
    }
    return *this;
}

double& CPoint3D::operator[](int index) { return index == 0 ? x : (index == 1 ? y : z); }

double CPoint3D::operator[](int index) const { return index == 0 ? x : (index == 1 ? y : z); }

CPoint3D& CPoint3D::operator/=(double divisor)
{
    // A zero divisor is not tested and gives infinities or NaN; setFrame checks the length before
    // dividing.
    x /= divisor;
    y /= divisor;
    z /= divisor;
    return *this;
}

CPoint3D CPoint3D::operator*(double factor) const { return CPoint3D(x * factor, y * factor, z * factor); }

CPoint3D CPoint3D::Cross(const CPoint3D& other) const
{
    // Right-handed: (1, 0, 0) × (0, 1, 0) gives (0, 0, 1). Swapping the operands flips the sign.
    return CPoint3D(y * other.z - z * other.y, z * other.x - x * other.z, x * other.y - y * other.x);
}

double CPoint3D::Length() const { return std::sqrt(x * x + y * y + z * z); }
