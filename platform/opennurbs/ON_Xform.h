#pragma once
// A 4 by 4 transform of homogeneous points, m_xform[row][column]; a point is a
// column (x, y, z, 1) multiplied from the right.

#include "platform/opennurbs/ON_3dPoint.h"

class ON_Xform {
public:
    double m_xform[4][4];

    // The identity.
    ON_Xform();
    // The matrix from rows of four doubles.
    explicit ON_Xform(const double rows[4][4]);

    // The identity.
    static ON_Xform Identity();
    // A move by the vector.
    static ON_Xform Translation(const ON_3dPoint& delta);
    // A scale by the factor about the point.
    static ON_Xform Scale(const ON_3dPoint& fixed, double factor);
    // A turn by the angle (radians) about the axis (a direction, need not be unit) through the point.
    static ON_Xform Rotation(double angle_radians, const ON_3dPoint& axis, const ON_3dPoint& center);

    // This transform after the other one: (this * other) p = this (other p).
    ON_Xform operator*(const ON_Xform& other) const;
    bool operator==(const ON_Xform& other) const;
    // The point transformed (divided by w when w is not 1; unchanged when w is 0).
    ON_3dPoint operator*(const ON_3dPoint& point) const;
    // The homogeneous point (x, y, z, w) transformed in place.
    void TransformHomogeneous(double point[4]) const;
    // The direction transformed by the linear part only.
    ON_3dPoint TransformVector(const ON_3dPoint& vector) const;
    // True for the identity.
    bool IsIdentity() const;
    // The inverse in place; false (unchanged) for a singular matrix.
    bool Invert();
};
