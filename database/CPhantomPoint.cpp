/*
 * A point that answers extent queries with a stored box instead of its location. Nothing here ties
 * the two together, so code that changes the location or the box must update the other itself.
 * Assignment and both ways of copying carry the pair along.
 */
#include "database/CPhantomPoint.h"

#include <new>

ON_OBJECT_IMPLEMENT(CPhantomPoint, "ON_Point", "A4F012FE-59E1-4043-8B22-C2290B0C4D9A")

CPhantomPoint::CPhantomPoint() = default;

CPhantomPoint::CPhantomPoint(double x, double y, double z) : ON_Point(ON_3dPoint(x, y, z)) {}

CPhantomPoint::CPhantomPoint(const CPhantomPoint& other) : ON_Point(other), m_box(other.m_box) {}

CPhantomPoint& CPhantomPoint::operator=(const CPhantomPoint& other)
{
    if (this != &other) {
        ON_Point::operator=(other);
        m_box = other.m_box;
    }
    return *this;
}

CPhantomPoint::~CPhantomPoint() = default;

ON_Object* CPhantomPoint::DuplicateObject() const
{
    CPhantomPoint* copy = new (std::nothrow) CPhantomPoint();
    if (copy) *copy = *this;
    return copy;
}

CPhantomPoint* CPhantomPoint::Duplicate() const { return static_cast<CPhantomPoint*>(DuplicateObject()); }

bool CPhantomPoint::Write(ON_BinaryArchive&) const { return true; }

ON::object_type CPhantomPoint::ObjectType() const { return ON::unknown_object_type; }

bool CPhantomPoint::GetBBox(double* boxmin, double* boxmax, bool grow) const
{
    if (!boxmin || !boxmax) return false;
    // Works on a copy, so growing widens the caller's corners and leaves m_box as it was.
    ON_BoundingBox box = m_box;
    // With m_box from 0 to 2 in x and corners at 1 and 5, growing returns 0 and 5; without it the
    // incoming corners are ignored and overwritten with 0 and 2.
    if (grow)
        box.Union(
            ON_BoundingBox(ON_3dPoint(boxmin[0], boxmin[1], boxmin[2]), ON_3dPoint(boxmax[0], boxmax[1], boxmax[2])));
    for (int i = 0; i < 3; ++i) {
        boxmin[i] = box.m_min[i];
        boxmax[i] = box.m_max[i];
    }
    return true;
}

ON_BoundingBox CPhantomPoint::TightBox() const { return m_box; }

CPhantomPoint* CPhantomPoint::Cast(ON_Object* object) { return dynamic_cast<CPhantomPoint*>(object); }

const CPhantomPoint* CPhantomPoint::Cast(const ON_Object* object) { return dynamic_cast<const CPhantomPoint*>(object); }
