/*
 * Supplies the default behaviour of data attached to an object. Identity, copy count and
 * accumulated transform travel with copies and assignments, while the links to the owner and the
 * next item belong to one instance and do not. The archive and description methods are neutral
 * defaults for derived classes to override.
 */
#include "platform/opennurbs/ON_UserData.h"

ON_VIRTUAL_OBJECT_IMPLEMENT(ON_UserData, "ON_Object", "77C3F6E9-09E7-409F-B565-4ACA46E482FC")

ON_UserData::ON_UserData() = default;

ON_UserData::ON_UserData(const ON_UserData& other)
    : ON_Object(other), m_userdata_uuid(other.m_userdata_uuid), m_userdata_copycount(other.m_userdata_copycount),
      m_userdata_xform(other.m_userdata_xform)
{
}

ON_UserData& ON_UserData::operator=(const ON_UserData& other)
{
    // Owner and next are left alone, so data that is attached stays in its own owner's list when
    // assigned to.
    if (this != &other) {
        ON_Object::operator=(other);
        m_userdata_uuid = other.m_userdata_uuid;
        m_userdata_copycount = other.m_userdata_copycount;
        m_userdata_xform = other.m_userdata_xform;
    }
    return *this;
}

ON_UserData::~ON_UserData()
{
    // Detaching first keeps the owner's list from pointing at freed memory.
    if (m_userdata_owner) m_userdata_owner->DetachUserData(this);
}

ON_Object* ON_UserData::DuplicateObject() const
{
    // Plug-in classes override this; the generic copy makes a default object of the class and assigns to it.
    const ON_ClassId* id = ClassId();
    ON_UserData* copy = id ? dynamic_cast<ON_UserData*>(id->Create()) : nullptr;
    if (!copy) return nullptr;
    *copy = *this;
    // The assignment runs on the base type and carries only the base fields. A class with fields
    // of its own has to copy them in its override.
    return copy;
}

bool ON_UserData::Transform(const ON_Xform& xform)
{
    // The new transform goes on the left so that it acts last: after A and then B the member holds
    // B * A.
    m_userdata_xform = xform * m_userdata_xform;
    return true;
}

bool ON_UserData::Archive() const { return false; }

bool ON_UserData::Write(ON_BinaryArchive&) const { return true; }

bool ON_UserData::Read(ON_BinaryArchive&) { return true; }

bool ON_UserData::GetDescription(ON_wString&) { return false; }

ON_Object* ON_UserData::Owner() const { return m_userdata_owner; }

ON_UserData* ON_UserData::Next() const { return m_userdata_next; }
