#pragma once
// A straight segment from one point to another over the domain [0, 1].

#include "platform/opennurbs/ON_Curve.h"
#include "platform/opennurbs/ON_Line.h"
#include "platform/opennurbs/ON_Xform.h"

class ON_LineCurve : public ON_Curve {
    ON_OBJECT_DECLARE(ON_LineCurve);

public:
    // Moves the geometry by the transform; false, unchanged, when it cannot follow it.
    bool Transform(const ON_Xform& xform) override;
    bool GetBBox(double* boxmin, double* boxmax, bool grow = false) const override;
    // The body of the object in an archive (see ON_BinaryArchive::WriteObject).
    bool Write(ON_BinaryArchive& archive) const override;
    bool Read(ON_BinaryArchive& archive) override;

public:
    ON_LineCurve();
    ON_LineCurve(const ON_3dPoint& from, const ON_3dPoint& to);
    explicit ON_LineCurve(const ON_Line& line);

    int Dimension() const override;
    // 1.
    int Degree() const override;
    // Never closed.
    bool IsClosed() const override;
    // Degree 1, two control points, knots 0, 1.
    int GetNurbForm(ON_NurbsCurve& nurbs, double tolerance = 0.0) const override;
    ON_Curve* DuplicateCurve() const override;
    // Linear when its ends are more than the tolerance apart; a polyline of its two ends; never an arc.
    bool IsLinear(double tolerance = ON_ZERO_TOLERANCE) const override;
    int IsPolyline(ON_SimpleArray<ON_3dPoint>* points = nullptr) const override;
    bool IsArc(const ON_Plane* plane = nullptr, ON_ArcCurve* arc = nullptr,
               double tolerance = ON_ZERO_TOLERANCE) const override;

    ON_3dPoint m_from; // start point
    ON_3dPoint m_to;   // end point
    int m_dim = 3;     // 2 for a segment in a parameter plane (z ignored)
};
