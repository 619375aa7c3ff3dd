#pragma once
// A polyline: straight segments through its points, point i at parameter m_t[i].

#include <vector>

#include "platform/opennurbs/ON_Curve.h"
#include "platform/opennurbs/ON_Polyline.h"
#include "platform/opennurbs/ON_Xform.h"

class ON_PolylineCurve : public ON_Curve {
    ON_OBJECT_DECLARE(ON_PolylineCurve);

public:
    // Moves the geometry by the transform; false, unchanged, when it cannot follow it.
    bool Transform(const ON_Xform& xform) override;
    bool GetBBox(double* boxmin, double* boxmax, bool grow = false) const override;
    unsigned int SizeOf() const override;
    // The body of the object in an archive (see ON_BinaryArchive::WriteObject).
    bool Write(ON_BinaryArchive& archive) const override;
    bool Read(ON_BinaryArchive& archive) override;

public:
    ON_PolylineCurve();
    // The polyline through the points, point i at parameter i.
    explicit ON_PolylineCurve(const std::vector<ON_3dPoint>& points);
    explicit ON_PolylineCurve(const ON_Polyline& polyline);

    int Dimension() const override;
    // 1.
    int Degree() const override;
    // At least four points and the last one on the first.
    bool IsClosed() const override;
    // Degree 1 through the points with the parameters as knots; 0 for fewer than two points or a parameter
    // count other than the point count.
    int GetNurbForm(ON_NurbsCurve& nurbs, double tolerance = 0.0) const override;
    ON_Curve* DuplicateCurve() const override;
    // Linear when its points run straight; a polyline of its points (two or more); never an arc.
    bool IsLinear(double tolerance = ON_ZERO_TOLERANCE) const override;
    int IsPolyline(ON_SimpleArray<ON_3dPoint>* points = nullptr) const override;
    bool IsArc(const ON_Plane* plane = nullptr, ON_ArcCurve* arc = nullptr,
               double tolerance = ON_ZERO_TOLERANCE) const override;

    std::vector<ON_3dPoint> m_pline; // the points
    std::vector<double> m_t;         // one increasing parameter per point
    int m_dim = 3;                   // 2 for a polyline in a parameter plane (z ignored)
};
