#pragma once
// A NURBS surface: per direction (0 u, 1 v) an order, a control-point count
// and order + count - 2 knots; a grid of control points, CV(i, j) with i the u
// index and j the v index, each stored as in ON_NurbsCurve (weighted
// coordinates then the weight when rational).

#include <vector>

#include "platform/opennurbs/ON.h"
#include "platform/opennurbs/ON_3dPoint.h"
#include "platform/opennurbs/ON_Surface.h"

class ON_NurbsSurface : public ON_Surface {
    ON_OBJECT_DECLARE(ON_NurbsSurface);

public:
    // Moves the geometry by the transform; false, unchanged, when it cannot follow it.
    bool Transform(const ON_Xform& xform) override;
    bool GetBBox(double* boxmin, double* boxmax, bool grow = false) const override;
    unsigned int SizeOf() const override;
    ON_BoundingBox TightBox() const override;
    // The body of the object in an archive (see ON_BinaryArchive::WriteObject).
    bool Write(ON_BinaryArchive& archive) const override;
    bool Read(ON_BinaryArchive& archive) override;

public:
    // An empty surface.
    ON_NurbsSurface();
    // As Create.
    ON_NurbsSurface(int dimension, bool is_rational, int order0, int order1, int cv_count0, int cv_count1);

    // Makes room for the control grid (zero points, weights 1) and zero knots; false, the surface left as it
    // was, unless dimension >= 1 and each direction has order >= 2 and count >= order.
    bool Create(int dimension, bool is_rational, int order0, int order1, int cv_count0, int cv_count1);

    int Dimension() const override;
    // True when the control points carry weights.
    bool IsRational() const;
    // Degree + 1 in the direction; 0 for an empty surface or a direction other than 0 and 1.
    int Order(int dir) const;
    int Degree(int dir) const override;
    // Control points in the direction.
    int CVCount(int dir) const;
    // Order + CVCount - 2 in the direction.
    int KnotCount(int dir) const;
    // Knot i of the direction; 0 outside.
    double Knot(int dir, int i) const;
    // Sets knot i of the direction; false outside.
    bool SetKnot(int dir, int i, double value);
    // The direction's superfluous knot before its first (end 0) or after its last (end 1), as for curves.
    double SuperfluousKnot(int dir, int end) const;
    // The stored values of control point (i, j); null outside.
    const double* CV(int i, int j) const;
    // Control point (i, j) in the style, as ON_NurbsCurve::GetCV.
    bool GetCV(int i, int j, ON::point_style style, double* cv) const;
    // Sets control point (i, j), as ON_NurbsCurve::SetCV.
    bool SetCV(int i, int j, ON::point_style style, const double* cv);

    // Periodic in the direction, or its two end iso curves agree at sampled parameters.
    bool IsClosed(int dir) const override;
    // Knot spacing repeating over the direction's ends and the last Degree(dir) rows repeating the first.
    bool IsPeriodic(int dir) const override;
    int GetNurbForm(ON_NurbsSurface& nurbs, double tolerance = 0.0) const override;
    // The point at (u, v), each clamped into its domain; the origin for an empty surface.
    ON_3dPoint PointAt(double u, double v) const;
    ON_Surface* DuplicateSurface() const override;

    // The object as a NURBS surface, or null when it is not one.
    static ON_NurbsSurface* Cast(ON_Object* object);
    static const ON_NurbsSurface* Cast(const ON_Object* object);

private:
    int Stride() const;
    bool GoodDir(int dir) const;
    // The direction's domain ends.
    double DomainMin(int dir) const;
    double DomainMax(int dir) const;

    int m_dim = 0;
    bool m_is_rat = false;
    int m_order[2] = {0, 0};
    int m_cv_count[2] = {0, 0};
    std::vector<double> m_knot[2]; // KnotCount(dir) knots per direction
    std::vector<double> m_cv;      // point (i, j) at (i * CVCount(1) + j) * Stride()
};
