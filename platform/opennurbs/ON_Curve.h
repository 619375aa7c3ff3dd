#pragma once
// The base of the geometry library's curves. Every curve can say how many
// coordinates its points have, its degree, whether it closes and whether it
// is periodic, and hand out its exact NURBS form when it has one (a poly-curve
// has none: its segments have theirs).

#include "platform/opennurbs/ON_3dPoint.h"
#include "platform/opennurbs/ON_Object.h"
#include "platform/opennurbs/ON_SimpleArray.h"
#include "platform/opennurbs/ON_Xform.h"

class ON_ArcCurve;
class ON_NurbsCurve;
class ON_Plane;

// The distance the shape tests (IsLinear, IsArc) allow when the caller gives none.
constexpr double ON_ZERO_TOLERANCE = 2.3283064365386962890625e-10;

class ON_Curve : public ON_Object {
    ON_OBJECT_DECLARE(ON_Curve);

public:
    // A copy through DuplicateCurve.
    ON_Object* DuplicateObject() const override;

public:
    // Coordinates per point: 2 for a curve in a surface's parameter plane, else 3.
    virtual int Dimension() const = 0;
    // Degree of the curve's polynomial pieces.
    virtual int Degree() const = 0;
    // True when the curve ends where it starts and is more than a point or a segment run back and forth.
    virtual bool IsClosed() const;
    // True when the curve is a periodic NURBS: its ends join with the continuity of its inside.
    virtual bool IsPeriodic() const;
    // 1 and nurbs set to the curve's exact NURBS form (same parameters); 0, nurbs untouched, when it has none.
    // The tolerance is accepted for callers that pass one; every form here is exact.
    virtual int GetNurbForm(ON_NurbsCurve& nurbs, double tolerance = 0.0) const = 0;
    // The point at the start of the curve's domain; the origin for a curve without a NURBS form.
    virtual ON_3dPoint PointAtStart() const;
    // The point at the end of the curve's domain; the origin for a curve without a NURBS form.
    virtual ON_3dPoint PointAtEnd() const;
    // A copy on the heap; the caller deletes it.
    virtual ON_Curve* DuplicateCurve() const = 0;

    // ---- Shape tests ----
    // Each class answers for its own form; a curve of another class answers through its NURBS form (false, or
    // 0, without one). Distances are compared with the tolerance as given, in the curve's units.
    // True when the curve runs straight from its start to an end more than the tolerance away: every point of it
    // within the tolerance of that segment, never turning back.
    virtual bool IsLinear(double tolerance = ON_ZERO_TOLERANCE) const;
    // The number of points (2 or more) when the curve is a chain of straight segments, its corners appended to
    // `points` when given, start and end included, a shared corner once; 0, `points` untouched, otherwise. A
    // linear curve of a higher degree counts as one segment at the default tolerance.
    virtual int IsPolyline(ON_SimpleArray<ON_3dPoint>* points = nullptr) const;
    // True when the curve follows one circle within the tolerance, turning one way through more than nothing and
    // at most a whole turn (a closed one is the whole circle); with a plane, when it also lies in that plane
    // within the tolerance. The circle and the turn are written to `arc` when given.
    virtual bool IsArc(const ON_Plane* plane = nullptr, ON_ArcCurve* arc = nullptr,
                       double tolerance = ON_ZERO_TOLERANCE) const;

    // The object as a curve, or null when it is not one.
    static ON_Curve* Cast(ON_Object* object);
    static const ON_Curve* Cast(const ON_Object* object);
};
