#pragma once
// A chain of curve segments, each owned by the poly-curve. It has no NURBS
// form of its own: callers take its segments'.

#include <vector>

#include "platform/opennurbs/ON_Curve.h"
#include "platform/opennurbs/ON_Xform.h"

class ON_PolyCurve : public ON_Curve {
    ON_OBJECT_DECLARE(ON_PolyCurve);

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
    ON_PolyCurve();
    // Copies every segment.
    ON_PolyCurve(const ON_PolyCurve& other);
    ON_PolyCurve& operator=(const ON_PolyCurve& other);
    // Deletes the segments.
    ~ON_PolyCurve() override;

    // Takes over the segment and appends it; false (nothing taken) for null.
    bool Append(ON_Curve* segment);
    // Number of segments.
    int Count() const;
    // Segment i; null outside 0..Count() - 1.
    ON_Curve* SegmentCurve(int i) const;

    // The largest of the segments' (0 without segments).
    int Dimension() const override;
    // The largest of the segments' (0 without segments).
    int Degree() const override;
    // One segment: its own answer. More: the last segment ends on the first one's start, and the points a third
    // and two thirds along (each segment an equal share) differ from it and from each other.
    bool IsClosed() const override;
    // 0: a poly-curve has no NURBS form.
    int GetNurbForm(ON_NurbsCurve& nurbs, double tolerance = 0.0) const override;
    // The first segment's start; the origin without segments.
    ON_3dPoint PointAtStart() const override;
    // The last segment's end; the origin without segments.
    ON_3dPoint PointAtEnd() const override;
    ON_Curve* DuplicateCurve() const override;
    // Linear when every segment is and their ends run straight; a polyline when every segment is one and each
    // starts where the one before ends; an arc when every segment is one, each starts where the one before
    // ends, and together they follow one circle.
    bool IsLinear(double tolerance = ON_ZERO_TOLERANCE) const override;
    int IsPolyline(ON_SimpleArray<ON_3dPoint>* points = nullptr) const override;
    bool IsArc(const ON_Plane* plane = nullptr, ON_ArcCurve* arc = nullptr,
               double tolerance = ON_ZERO_TOLERANCE) const override;

    // The object as a poly-curve, or null when it is not one.
    static ON_PolyCurve* Cast(ON_Object* object);
    static const ON_PolyCurve* Cast(const ON_Object* object);

private:
    void DeleteSegments();
    // The point at the fraction f of the chain, each segment an equal share of it.
    ON_3dPoint PointAtFraction(double f) const;

    std::vector<ON_Curve*> m_segment; // owned, never null
};
