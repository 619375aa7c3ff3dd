#pragma once
// The two small value classes of the object layer for space: CVec3D for a
// position, CPoint3D for a direction. Each holds x, y, z and nothing else, so
// either can be read as three consecutive doubles; they are distinct types so
// that a position and a direction are not mixed up by accident.

class CPoint3D;

// A position: three doubles x, y, z, zero when default-constructed.
class CVec3D {
public:
    CVec3D() = default;
    CVec3D(double px, double py, double pz) : x(px), y(py), z(pz) {}
    CVec3D(const CVec3D& other) = default;
    explicit CVec3D(const CPoint3D& other);
    ~CVec3D() = default;

    CVec3D& operator=(const CVec3D& other);
    // Sets the components; returns the object.
    CVec3D& Set(double px, double py, double pz);
    // x for 0, y for 1, z for every other index.
    double& operator[](int index);
    double operator[](int index) const;

    // The difference this - other, as a direction.
    CPoint3D operator-(const CVec3D& other) const;
    // This position moved by the direction.
    CVec3D operator+(const CPoint3D& d) const;
    CVec3D& operator+=(const CPoint3D& d);
    CVec3D& operator+=(const CVec3D& other);
    CVec3D& operator-=(const CVec3D& other);

    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

// A direction: three doubles x, y, z, zero when default-constructed.
class CPoint3D {
public:
    CPoint3D() = default;
    CPoint3D(double px, double py, double pz) : x(px), y(py), z(pz) {}
    CPoint3D(const CPoint3D& other) = default;
    ~CPoint3D() = default;

    CPoint3D& operator=(const CPoint3D& other);
    // x for 0, y for 1, z for every other index.
    double& operator[](int index);
    double operator[](int index) const;

    CPoint3D& operator/=(double divisor);
    // A scaled copy.
    CPoint3D operator*(double factor) const;
    // This × other.
    CPoint3D Cross(const CPoint3D& other) const;
    // The Euclidean length.
    double Length() const;

    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};
