#pragma once
// A circular arc or a full circle: centre, the unit axes of its plane, radius
// and the angle it turns through from the x axis toward the y axis, over the
// domain [0, angle].

#include "platform/opennurbs/ON_Circle.h"
#include "platform/opennurbs/ON_Curve.h"
#include "platform/opennurbs/ON_Xform.h"

class ON_ArcCurve : public ON_Curve {
    ON_OBJECT_DECLARE(ON_ArcCurve);

public:
    // Moves the geometry by the transform; false, unchanged, when it cannot follow it.
    bool Transform(const ON_Xform& xform) override;
    bool GetBBox(double* boxmin, double* boxmax, bool grow = false) const override;
    // The body of the object in an archive (see ON_BinaryArchive::WriteObject).
    bool Write(ON_BinaryArchive& archive) const override;
    bool Read(ON_BinaryArchive& archive) override;

public:
    ON_ArcCurve();
    // The arc in the world XY plane about the centre, from the +x direction, turning by the angle (radians).
    ON_ArcCurve(const ON_3dPoint& center, double radius, double angle_radians);
    // The arc in the plane of the unit, perpendicular axes x and y about the centre, from x toward y.
    ON_ArcCurve(const ON_3dPoint& center, const ON_3dPoint& xaxis, const ON_3dPoint& yaxis, double radius,
                double angle_radians);

    // The arc, or the full circle from its x axis, in its plane.
    explicit ON_ArcCurve(const ON_Arc& arc);
    explicit ON_ArcCurve(const ON_Circle& circle);
    int Dimension() const override;
    // 2.
    int Degree() const override;
    // True for a full circle (an angle of 2 pi).
    bool IsClosed() const override;
    // Rational quadratic: equal spans of at most 90 degrees, each a middle control point at radius / cos(span / 2)
    // with weight cos(span / 2), double interior knots; a circle has 9 control points. 0 for a radius that is not
    // positive or an angle outside (0, 2 pi].
    int GetNurbForm(ON_NurbsCurve& nurbs, double tolerance = 0.0) const override;
    ON_Curve* DuplicateCurve() const override;
    // Never linear nor a polyline; an arc whenever it has a NURBS form (and lies in the plane when one is given).
    bool IsLinear(double tolerance = ON_ZERO_TOLERANCE) const override;
    int IsPolyline(ON_SimpleArray<ON_3dPoint>* points = nullptr) const override;
    bool IsArc(const ON_Plane* plane = nullptr, ON_ArcCurve* arc = nullptr,
               double tolerance = ON_ZERO_TOLERANCE) const override;

    ON_3dPoint m_center;               // centre
    ON_3dPoint m_xaxis{1.0, 0.0, 0.0}; // unit direction of the start
    ON_3dPoint m_yaxis{0.0, 1.0, 0.0}; // unit direction a quarter turn on
    double m_radius = 1.0;             // radius
    double m_angle = 0.0;              // angle turned through, in radians
    int m_dim = 3;                     // 2 for an arc in a parameter plane (z ignored)
};
