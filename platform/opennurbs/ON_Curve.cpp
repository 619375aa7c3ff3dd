#include "platform/opennurbs/ON_Curve.h"

#include "platform/opennurbs/ON_NurbsCurve.h"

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

ON_Curve* ON_Curve::Cast(ON_Object* object) { return dynamic_cast<ON_Curve*>(object); }

const ON_Curve* ON_Curve::Cast(const ON_Object* object) { return dynamic_cast<const ON_Curve*>(object); }
