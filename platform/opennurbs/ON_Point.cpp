/*
 * Wraps a single location as an object that can be copied, transformed, boxed and archived, with
 * the whole state being that one point.
 */
#include "platform/opennurbs/ON_Point.h"
#include "platform/opennurbs/ON_BoundingBox.h"
#include "platform/opennurbs/nurbs_detail.h"

ON_OBJECT_IMPLEMENT(ON_Point, "ON_Object", "5838EAE5-F900-44D1-A783-0328F2C94D6C")

ON_Point::ON_Point() = default;

ON_Point::ON_Point(const ON_3dPoint& location) : point(location) {}

ON_Point* ON_Point::Cast(ON_Object* object) { return dynamic_cast<ON_Point*>(object); }

const ON_Point* ON_Point::Cast(const ON_Object* object) { return dynamic_cast<const ON_Point*>(object); }

ON_Object* ON_Point::DuplicateObject() const { return new ON_Point(*this); }

bool ON_Point::Transform(const ON_Xform& xform)
{
    // The location is replaced by its image, and user data is left alone.
    point = xform * point;
    return true;
}

bool ON_Point::GetBBox(double* boxmin, double* boxmax, bool grow) const
{
    // Both corners are the point itself, so the box has zero size.
    return ON_BoundingBoxToCorners(ON_BoundingBox(point, point), boxmin, boxmax, grow);
}

bool ON_Point::Write(ON_BinaryArchive& archive) const { return on_detail::writePoint(archive, point); }

// Must read back exactly what Write puts out.
bool ON_Point::Read(ON_BinaryArchive& archive) { return on_detail::readPoint(archive, point); }
