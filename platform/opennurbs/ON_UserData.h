#pragma once
// Data a plug-in hangs on an object, named by its id. The object owns it. A
// copy count above 0 makes it follow copies of the object (and thus
// transformed or replaced objects); Archive() true has it saved with the
// object in the document file.

#include "platform/opennurbs/ON_Object.h"
#include "platform/opennurbs/ON_Xform.h"

class ON_BinaryArchive;
class ON_wString;

class ON_UserData : public ON_Object {
    ON_OBJECT_DECLARE(ON_UserData);

public:
    ON_UserData();
    // Copies id, copy count and transform; the copy is attached to nothing.
    ON_UserData(const ON_UserData& other);
    ON_UserData& operator=(const ON_UserData& other);
    // Leaves its owner's list.
    ~ON_UserData() override;

    // A copy made through the class's create function and assignment; null for a class not registered.
    ON_Object* DuplicateObject() const override;
    // Accumulates the transform in m_userdata_xform; true.
    bool Transform(const ON_Xform& xform) override;
    // True when the data is saved with its object; false here.
    virtual bool Archive() const;
    // Writes the data's body; true here (nothing to write).
    bool Write(ON_BinaryArchive& archive) const override;
    // Reads the data's body; true here.
    bool Read(ON_BinaryArchive& archive) override;
    // A short text saying what the data is; false here (no text).
    virtual bool GetDescription(ON_wString& description);

    // The object the data is attached to, or null.
    ON_Object* Owner() const;
    // The next user data of the owner's list, or null.
    ON_UserData* Next() const;

    ON_UUID m_userdata_uuid;      // the data's id
    int m_userdata_copycount = 0; // 0: dropped when the object is copied
    ON_Xform m_userdata_xform;    // transforms applied to the object since the data was attached

private:
    friend class ON_Object;
    ON_Object* m_userdata_owner = nullptr;
    ON_UserData* m_userdata_next = nullptr;
};
