/*
 * Implements the user data that ties a host object to a run of model objects. Both constructors
 * stamp the same id, which Find later hands to the host's GetUserData, so a link is found only
 * when id and class both match. Duplicates are built as a default object and then filled through
 * operator=.
 */
#include "database/CMObjId.h"

#include <new>

#include "platform/opennurbs/ON_wString.h"

ON_OBJECT_IMPLEMENT(CMObjId, "ON_UserData", "5B347951-565F-4C87-B84C-685ED7F5F837")

const ON_UUID CMObjIdUuid = ON_UuidFromString("5B347951-565F-4C87-B84C-685ED7F5F837");

CMObjId::CMObjId() : m_firstIndex(-1), m_count(-1), m_kind(-1)
{
    m_userdata_uuid = CMObjIdUuid;
    m_userdata_copycount = 1;
}

CMObjId::CMObjId(const CMObjId& other)
    : ON_UserData(other), m_firstIndex(other.m_firstIndex), m_count(other.m_count), m_kind(other.m_kind)
{
    // Set again after the base copy, so the id and copy count hold whatever the base took from the
    // other object.
    m_userdata_uuid = CMObjIdUuid;
    m_userdata_copycount = 1;
}

CMObjId& CMObjId::operator=(const CMObjId& other)
{
    if (this != &other) {
        ON_UserData::operator=(other);
        m_firstIndex = other.m_firstIndex;
        m_count = other.m_count;
        m_kind = other.m_kind;
    }
    return *this;
}

CMObjId::~CMObjId() = default;

ON_Object* CMObjId::DuplicateObject() const
{
    // A failed allocation gives null instead of an exception, and Duplicate passes that null on.
    CMObjId* copy = new (std::nothrow) CMObjId();
    if (copy) *copy = *this;
    return copy;
}

CMObjId* CMObjId::Duplicate() const { return static_cast<CMObjId*>(DuplicateObject()); }

bool CMObjId::GetDescription(ON_wString& description)
{
    description = L"TarnwickUserData";
    return true;
}

CMObjId* CMObjId::Cast(ON_Object* object) { return dynamic_cast<CMObjId*>(object); }

const CMObjId* CMObjId::Cast(const ON_Object* object) { return dynamic_cast<const CMObjId*>(object); }

CMObjId* CMObjId::Find(const ON_Object* host) { return host ? Cast(host->GetUserData(CMObjIdUuid)) : nullptr; }
