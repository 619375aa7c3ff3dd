/*
 * Keeps the user data an object owns in a singly linked list and supplies the default answers of
 * the object hierarchy. Duplication, transforming, boxing and archiving fail here until a derived
 * class overrides them, while BoundingBox, GetTightBoundingBox and IsKindOf are built on those
 * virtual calls. An item in the list has its owner set to this object, and attaching, detaching,
 * copying and purging all keep that link and the list in step.
 */
#include "platform/opennurbs/ON_Object.h"

#include "platform/opennurbs/ON_BoundingBox.h"
#include "platform/opennurbs/ON_UserData.h"
#include "platform/opennurbs/ON_Xform.h"

#include <limits>
#include <memory>

const ON_ClassId ON_Object::m_ON_Object_class_id("ON_Object", "", nullptr, "AB1DC86D-AB7B-4596-B931-F245A616F5DE");

ON_Object::ON_Object() = default;

// The list starts out null from its member initializer, so there is nothing to purge first.
ON_Object::ON_Object(const ON_Object& other) { CopyUserData(other); }

ON_Object& ON_Object::operator=(const ON_Object& other)
{
    // Without this test, self-assignment would purge the very data it is about to copy.
    if (this != &other) {
        PurgeUserData();
        CopyUserData(other);
    }
    return *this;
}

ON_Object::~ON_Object() { PurgeUserData(); }

const ON_ClassId* ON_Object::ClassId() const { return &m_ON_Object_class_id; }

ON_Object* ON_Object::DuplicateObject() const { return nullptr; }

bool ON_Object::Transform(const ON_Xform&) { return false; }

bool ON_Object::GetBBox(double*, double*, bool) const { return false; }

bool ON_Object::Write(ON_BinaryArchive&) const { return false; }

bool ON_Object::Read(ON_BinaryArchive&) { return false; }

ON_BoundingBox ON_Object::BoundingBox() const
{
    ON_BoundingBox box;
    double boxmin[3], boxmax[3];
    // The corners are uninitialised, so grow must be false: GetBBox may not read them.
    if (GetBBox(boxmin, boxmax, false)) {
        box.m_min = ON_3dPoint(boxmin[0], boxmin[1], boxmin[2]);
        box.m_max = ON_3dPoint(boxmax[0], boxmax[1], boxmax[2]);
    }
    return box;
}

unsigned int ON_Object::SizeOf() const { return SizeOfWith(sizeof(ON_Object), 0); }

unsigned int ON_Object::SizeOfWith(std::size_t size, std::size_t more) const
{
    // The sum is kept in size_t and clamped once at the end, so a large total does not wrap round.
    std::size_t bytes = size + more;
    for (const ON_UserData* data = m_userdata_list; data; data = data->Next()) bytes += data->SizeOf();
    return ON_SizeOfAnswer(bytes);
}

unsigned int ON_SizeOfAnswer(std::size_t bytes)
{
    return bytes < std::numeric_limits<unsigned int>::max() ? static_cast<unsigned int>(bytes)
                                                            : std::numeric_limits<unsigned int>::max();
}

bool ON_Object::IsKindOf(const ON_ClassId* class_id) const
{
    const ON_ClassId* mine = ClassId();
    return mine && mine->IsDerivedFrom(class_id);
}

bool ON_Object::AttachUserData(ON_UserData* userdata)
{
    // Data that already has an owner is refused, since an item in two lists would be deleted
    // twice. On any refusal the caller still owns the data.
    if (!userdata || userdata->m_userdata_owner || ON_UuidIsNil(userdata->m_userdata_uuid)) return false;
    if (GetUserData(userdata->m_userdata_uuid)) return false;
    // Appended, so that the list keeps the order the data was attached in (and is saved in).
    userdata->m_userdata_owner = this;
    userdata->m_userdata_next = nullptr;
    // The walk goes over the links themselves, beginning with the head, so an empty list needs no
    // special case.
    ON_UserData** link = &m_userdata_list;
    while (*link) link = &(*link)->m_userdata_next;
    *link = userdata;
    return true;
}

bool ON_Object::DetachUserData(ON_UserData* userdata)
{
    if (!userdata || userdata->m_userdata_owner != this) return false;
    for (ON_UserData** link = &m_userdata_list; *link; link = &(*link)->m_userdata_next) {
        if (*link != userdata) continue;
        *link = userdata->m_userdata_next;
        // Clearing the owner is what lets the data be attached again, here or to another object.
        userdata->m_userdata_owner = nullptr;
        userdata->m_userdata_next = nullptr;
        return true;
    }
    return false;
}

ON_UserData* ON_Object::GetUserData(const ON_UUID& userdata_id) const
{
    for (ON_UserData* data = m_userdata_list; data; data = data->m_userdata_next)
        if (data->m_userdata_uuid == userdata_id) return data;
    return nullptr;
}

ON_UserData* ON_Object::FirstUserData() const { return m_userdata_list; }

void ON_Object::PurgeUserData()
{
    while (m_userdata_list) {
        ON_UserData* data = m_userdata_list;
        // Unlinking before the delete keeps the list from pointing at an item whose destructor is
        // running.
        DetachUserData(data);
        delete data;
    }
}

void ON_Object::TransformUserData(const ON_Xform& xform)
{
    // The next link is read after Transform returns, so a Transform must not detach or delete its
    // own item.
    for (ON_UserData* data = m_userdata_list; data; data = data->m_userdata_next) data->Transform(xform);
}

void ON_Object::CopyUserData(const ON_Object& source)
{
    if (&source == this) return;
    for (ON_UserData* data = source.m_userdata_list; data; data = data->m_userdata_next) {
        if (data->m_userdata_copycount <= 0) continue;
        ON_UserData* copy = dynamic_cast<ON_UserData*>(data->DuplicateObject());
        if (!copy) continue;
        // Attaching refuses a duplicate id, so the old item has to go first. The replacement joins
        // the end: a list A, B that receives a new A becomes B, A.
        if (ON_UserData* old = GetUserData(copy->m_userdata_uuid)) {
            DetachUserData(old);
            delete old;
        }
        // A refused copy, such as one with a nil id, has no owner and would leak.
        if (!AttachUserData(copy)) delete copy;
    }
}

ON_BoundingBox ON_Object::TightBox() const { return BoundingBox(); }

bool ON_Object::GetTightBoundingBox(ON_BoundingBox& box, bool grow, const ON_Xform* xform) const
{
    ON_BoundingBox tight;
    // A segment from (0, 0) to (1, 1) turned 45 degrees about the origin has no width in x, but
    // its turned box would be about 1.41 wide.
    if (xform != nullptr && !xform->IsIdentity()) {
        // The extents of the image, not the image of the extents: the duplicate is moved, then bounded.
        std::unique_ptr<ON_Object> moved(DuplicateObject());
        if (!moved || !moved->Transform(*xform)) return false;
        tight = moved->TightBox();
    } else {
        tight = TightBox();
    }
    if (!tight.IsValid()) return false;
    // The old box is joined only if it is valid; otherwise the new extents simply replace it.
    if (grow && box.IsValid()) tight.Union(box);
    box = tight;
    return true;
}
