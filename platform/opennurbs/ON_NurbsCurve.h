#pragma once
// A NURBS curve: order (degree + 1), control points of `Dimension` coordinates,
// homogeneous when rational, and order + cv count - 2 knots.
//
// Storage. Control point i is stored as (x, y[, z]) or, when rational, as the
// weighted coordinates then the weight (w x, w y[, w z], w). The knots leave
// out the two superfluous end knots the full sequence would have; the domain
// is [Knot(Order() - 2), Knot(CVCount() - 1)].

#include <vector>

#include "platform/opennurbs/ON.h"
#include "platform/opennurbs/ON_Curve.h"
#include "platform/opennurbs/ON_Xform.h"

class ON_NurbsCurve : public ON_Curve {
    ON_OBJECT_DECLARE(ON_NurbsCurve);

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
    // An empty curve: no order, no control points.
    ON_NurbsCurve();
    // As Create.
    ON_NurbsCurve(int dimension, bool is_rational, int order, int cv_count);

    // Makes room for cv_count zero control points (weights 1) and zero knots; false, the curve left as it was,
    // unless dimension >= 1, order >= 2 and cv_count >= order.
    bool Create(int dimension, bool is_rational, int order, int cv_count);

    int Dimension() const override;
    // True when the control points carry weights.
    bool IsRational() const;
    // Degree + 1; 0 for an empty curve.
    int Order() const;
    int Degree() const override;
    // Number of control points.
    int CVCount() const;
    // Order + CVCount - 2; 0 for an empty curve.
    int KnotCount() const;
    // Knot i; 0 outside 0..KnotCount() - 1.
    double Knot(int i) const;
    // Sets knot i; false outside.
    bool SetKnot(int i, double value);
    // The knot the full sequence has before the first knot (end 0) or after the last (end 1): the end knot
    // again at a clamped end, else the end knot moved out by its neighbouring span.
    double SuperfluousKnot(int end) const;
    // The stored values of control point i (see Storage); null outside.
    const double* CV(int i) const;
    // Control point i in the style: not_rational writes the Euclidean coordinates, euclidean_rational those and
    // the weight; false outside or for another style.
    bool GetCV(int i, ON::point_style style, double* cv) const;
    // Sets control point i from the style's values (not_rational sets weight 1); false outside, for another
    // style, or for a weight other than 1 on a curve that is not rational.
    bool SetCV(int i, ON::point_style style, const double* cv);

    bool IsClosed() const override;
    // Degree 2 or more, knot spacing repeating over the ends and the last Degree() control points repeating the first.
    bool IsPeriodic() const override;
    int GetNurbForm(ON_NurbsCurve& nurbs, double tolerance = 0.0) const override;
    ON_3dPoint PointAtStart() const override;
    ON_3dPoint PointAtEnd() const override;
    // The point at t, clamped into the domain; the origin for an empty curve.
    ON_3dPoint PointAt(double t) const;
    ON_Curve* DuplicateCurve() const override;
    // Linear when its control points run straight. A polyline: degree 1, its control points; a higher degree,
    // clamped, with every inner knot repeated degree times (each piece then a Bezier curve of its own), when
    // every piece runs straight: the piece ends; else when it is linear, its ends. An arc when points sampled
    // along every knot span follow one circle.
    bool IsLinear(double tolerance = ON_ZERO_TOLERANCE) const override;
    int IsPolyline(ON_SimpleArray<ON_3dPoint>* points = nullptr) const override;
    bool IsArc(const ON_Plane* plane = nullptr, ON_ArcCurve* arc = nullptr,
               double tolerance = ON_ZERO_TOLERANCE) const override;

    // The object as a NURBS curve, or null when it is not one.
    static ON_NurbsCurve* Cast(ON_Object* object);
    static const ON_NurbsCurve* Cast(const ON_Object* object);

private:
    int Stride() const;
    // The Euclidean points of control points first..last.
    std::vector<ON_3dPoint> EuclideanPoints(int first, int last) const;

    int m_dim = 0;
    bool m_is_rat = false;
    int m_order = 0;
    int m_cv_count = 0;
    std::vector<double> m_knot; // KnotCount() knots
    std::vector<double> m_cv;   // CVCount() x Stride() values
};
