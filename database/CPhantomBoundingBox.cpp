/*
 * Keeps an extent in three places: m_box, the box handed to SetBoundingBox, and the point geometry
 * with a box of its own. The setters differ in which of these they change and in whether an
 * invalid box gets through. Validity, both BoundingBox calls and the viewport test read m_box,
 * while the frame takes its origin from the point.
 */
#include "database/CPhantomBoundingBox.h"

#include <new>

#include "platform/opennurbs/ON_Plane.h"
#include "platform/rhino/CRhinoViewport.h"

ON_OBJECT_IMPLEMENT(CPhantomBoundingBox, "CRhinoObject", "25BBF902-EA95-4A1D-BBF4-3BCA100E6C2D")

CPhantomBoundingBox::CPhantomBoundingBox() { SetGeometry(&m_point, false); }

CPhantomBoundingBox::CPhantomBoundingBox(const CPhantomBoundingBox& other) : CRhinoObject(), m_point(other.m_point)
{
    // The geometry has to be this object's own member, since a pointer to the other object's point
    // would dangle once that object is gone.
    SetGeometry(&m_point, false);
}

CPhantomBoundingBox::~CPhantomBoundingBox() = default;

ON_Object* CPhantomBoundingBox::DuplicateObject() const { return new (std::nothrow) CPhantomBoundingBox(*this); }

CPhantomBoundingBox* CPhantomBoundingBox::Duplicate() const
{
    return static_cast<CPhantomBoundingBox*>(DuplicateObject());
}

bool CPhantomBoundingBox::IsValid() const { return m_box.IsValid(); }

void CPhantomBoundingBox::Dump(ON_wString&) const {}

unsigned int CPhantomBoundingBox::SizeOf() const
{
    return CRhinoObject::SizeOf() + static_cast<unsigned int>(sizeof(m_point) + sizeof(m_box));
}

bool CPhantomBoundingBox::Write(ON_BinaryArchive&) const { return true; }

ON::object_type CPhantomBoundingBox::ObjectType() const { return ON::unknown_object_type; }

bool CPhantomBoundingBox::IsDeletable() const { return CRhinoObject::IsDeletable(); }

bool CPhantomBoundingBox::IsSelectable(bool, bool, bool, bool) const { return false; }

ON_BoundingBox CPhantomBoundingBox::BoundingBox() const { return m_box; }

ON_BoundingBox CPhantomBoundingBox::BoundingBox(const CRhinoViewport*) const { return m_box; }

bool CPhantomBoundingBox::GetFrame(ON_Plane& plane) const
{
    plane = ON_xy_plane;
    plane.SetOrigin(m_point.point);
    return true;
}

const wchar_t* CPhantomBoundingBox::ShortDescription(bool) const { return L""; }

void CPhantomBoundingBox::PointFromBox(const ON_BoundingBox& box)
{
    m_point.point = box.Center();
    m_point.m_box = box;
}

void CPhantomBoundingBox::SetBox(const ON_BoundingBox& box)
{
    m_box = box;
    SetBoundingBox(box);
    // An invalid box has already replaced m_box here, but the point keeps its last valid centre
    // and box.
    if (box.IsValid()) PointFromBox(box);
}

void CPhantomBoundingBox::SetPointFromBox(const ON_BoundingBox& box)
{
    if (box.IsValid()) PointFromBox(box);
}

void CPhantomBoundingBox::SetObjectBox(const ON_BoundingBox& box)
{
    // Returning early keeps the last valid extent. Even a valid box leaves the point where it was,
    // unlike in SetBox.
    if (!box.IsValid()) return;
    m_box = box;
    SetBoundingBox(box);
}

void CPhantomBoundingBox::UnionBox(const ON_BoundingBox& box)
{
    m_box.Union(box);
    SetBoundingBox(box);
    // With m_box from 0 to 2 on each axis and a box from 4 to 6, m_box is now 0 to 6, so the point
    // moves to 3, 3, 3.
    if (box.IsValid()) PointFromBox(m_box);
}

bool CPhantomBoundingBox::IsVisibleInViewport(const CRhinoViewport& viewport) const
{
    return viewport.IsVisible(m_box);
}

CPhantomBoundingBox* CPhantomBoundingBox::Cast(ON_Object* object) { return dynamic_cast<CPhantomBoundingBox*>(object); }

const CPhantomBoundingBox* CPhantomBoundingBox::Cast(const ON_Object* object)
{
    return dynamic_cast<const CPhantomBoundingBox*>(object);
}
