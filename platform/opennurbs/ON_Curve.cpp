/*
 * Answers the base class's queries by asking the derived class for its NURBS form through
 * GetNurbForm and passing the question to that temporary curve. Without a form the tests give
 * false or 0 and the end points give the origin. A class that can answer directly overrides the
 * query, as ON_LineCurve does for the shape tests.
 */
#include "platform/opennurbs/ON_Curve.h"
#include "platform/opennurbs/ON_BoundingBox.h"

#include "platform/opennurbs/ON_NurbsCurve.h"

ON_VIRTUAL_OBJECT_IMPLEMENT(ON_Curve, "ON_Object", "B7E2F6CA-8533-44B1-BAC6-91AE6E518068")

bool ON_Curve::IsClosed() const
{
    ON_NurbsCurve nurbs;
    return GetNurbForm(nurbs) != 0 && nurbs.IsClosed();
}

bool ON_Curve::IsPeriodic() const { return false; }

ON_3dPoint ON_Curve::PointAtStart() const
{
    ON_NurbsCurve nurbs;
    return GetNurbForm(nurbs) != 0 ? nurbs.PointAtStart() : ON_3dPoint();
}

ON_3dPoint ON_Curve::PointAtEnd() const
{
    ON_NurbsCurve nurbs;
    return GetNurbForm(nurbs) != 0 ? nurbs.PointAtEnd() : ON_3dPoint();
}

bool ON_Curve::IsLinear(double tolerance) const
{
    ON_NurbsCurve nurbs;
    return GetNurbForm(nurbs) != 0 && nurbs.IsLinear(tolerance);
}

int ON_Curve::IsPolyline(ON_SimpleArray<ON_3dPoint>* points) const
{
    ON_NurbsCurve nurbs;
    return GetNurbForm(nurbs) != 0 ? nurbs.IsPolyline(points) : 0;
}

bool ON_Curve::IsArc(const ON_Plane* plane, ON_ArcCurve* arc, double tolerance) const
{
    ON_NurbsCurve nurbs;
    return GetNurbForm(nurbs) != 0 && nurbs.IsArc(plane, arc, tolerance);
}

ON_Curve* ON_Curve::Cast(ON_Object* object) { return dynamic_cast<ON_Curve*>(object); }

const ON_Curve* ON_Curve::Cast(const ON_Object* object) { return dynamic_cast<const ON_Curve*>(object); }

// Goes through the virtual DuplicateCurve, so a concrete curve has to implement only that one
// copy.
ON_Object* ON_Curve::DuplicateObject() const { return DuplicateCurve(); }
