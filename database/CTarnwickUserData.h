#pragma once
// User data that host files carry on host objects: a number and a text,
// saved with the object. Registered so that such data found in a file is
// read, follows copies of its object (copy count 1) and is written back
// intact; nothing in the plug-in sets its values.
//
// Body in the document file (the archive's own encodings): a 32-bit integer,
// then a wide string (int32 count of UTF-16 units, then the units).

#include "platform/opennurbs/ON_UserData.h"
#include "platform/opennurbs/ON_wString.h"

// The class id and the user-data id of CTarnwickUserData, as files hold them.
extern const ON_UUID CTarnwickUserDataUuid;

class CTarnwickUserData : public ON_UserData {
    ON_OBJECT_DECLARE(CTarnwickUserData);

public:
    // Number 0, empty text; the user-data id CTarnwickUserDataUuid and copy count 1.
    CTarnwickUserData();
    // The user-data part, the number and the text; id and copy count as the default constructor sets them.
    CTarnwickUserData(const CTarnwickUserData& other);
    // Unless it is this object: the user-data part, then the number and the text.
    CTarnwickUserData& operator=(const CTarnwickUserData& other);
    ~CTarnwickUserData() override;

    // A new default object given this one's values.
    ON_Object* DuplicateObject() const override;
    // The same, typed; the caller deletes it.
    CTarnwickUserData* Duplicate() const;
    // The number, then (when that was written) the text; false at the first write that fails.
    bool Write(ON_BinaryArchive& archive) const override;
    // The number, then (when that was read) the text; false at the first read that fails.
    bool Read(ON_BinaryArchive& archive) override;
    // "KestrovaUserData"; true.
    bool GetDescription(ON_wString& description) override;
    // True: saved with its object.
    bool Archive() const override;

    // The object when it is a CTarnwickUserData, else null.
    static CTarnwickUserData* Cast(ON_Object* object);
    static const CTarnwickUserData* Cast(const ON_Object* object);

    int m_number;      // stored with the host object; 0 until read
    ON_wString m_text; // stored with the host object; empty until read
};
