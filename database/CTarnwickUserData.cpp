/*
 * User data that saves a number and a text along with its host object. Write and Read are a pair:
 * the integer goes first, then the string, with no version mark between or before them, so a
 * change of order or type on one side must be matched on the other and makes data already saved
 * unreadable.
 */
#include "database/CTarnwickUserData.h"

#include <new>
#include <string>

#include "platform/opennurbs/ON_BinaryArchive.h"

ON_OBJECT_IMPLEMENT(CTarnwickUserData, "ON_UserData", "9705F2C4-89BA-4827-8B84-CDD269CB0096")

const ON_UUID CTarnwickUserDataUuid = ON_UuidFromString("9705F2C4-89BA-4827-8B84-CDD269CB0096");

CTarnwickUserData::CTarnwickUserData() : m_number(0)
{
    m_userdata_uuid = CTarnwickUserDataUuid;
    m_userdata_copycount = 1;
}

CTarnwickUserData::CTarnwickUserData(const CTarnwickUserData& other)
    : ON_UserData(other), m_number(other.m_number), m_text(other.m_text)
{
    m_userdata_uuid = CTarnwickUserDataUuid;
    m_userdata_copycount = 1;
}

CTarnwickUserData& CTarnwickUserData::operator=(const CTarnwickUserData& other)
{
    if (this != &other) {
        ON_UserData::operator=(other);
        m_number = other.m_number;
        m_text = other.m_text;
    }
    return *this;
}

CTarnwickUserData::~CTarnwickUserData() = default;

ON_Object* CTarnwickUserData::DuplicateObject() const
{
    CTarnwickUserData* copy = new (std::nothrow) CTarnwickUserData();
    if (copy) *copy = *this;
    return copy;
}

CTarnwickUserData* CTarnwickUserData::Duplicate() const { return static_cast<CTarnwickUserData*>(DuplicateObject()); }

bool CTarnwickUserData::Write(ON_BinaryArchive& archive) const
{
    // A failed integer write ends the call, so the string is not attempted after it.
    return archive.WriteInt(m_number) && archive.WriteString(m_text.Text());
}

bool CTarnwickUserData::Read(ON_BinaryArchive& archive)
{
    if (!archive.ReadInt(&m_number)) return false;
    // Reading into a local means m_text changes only once the string has arrived; m_number has
    // already been handed to the archive by then.
    std::wstring text;
    if (!archive.ReadString(text)) return false;
    m_text = text;
    return true;
}

bool CTarnwickUserData::GetDescription(ON_wString& description)
{
    description = L"KestrovaUserData";
    return true;
}

// The base class answers false, which would keep opennurbs from saving this data.
bool CTarnwickUserData::Archive() const { return true; }

CTarnwickUserData* CTarnwickUserData::Cast(ON_Object* object) { return dynamic_cast<CTarnwickUserData*>(object); }

const CTarnwickUserData* CTarnwickUserData::Cast(const ON_Object* object)
{
    return dynamic_cast<const CTarnwickUserData*>(object);
}
