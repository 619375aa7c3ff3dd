#pragma once
// The link from a host object to the model objects the host bridge made from
// it: user data on the host object naming the list (8 the curve list, 16 the
// surface list), the position of the first model object in it and how many
// consecutive objects there are. It follows copies of its host object
// (copy count 1, so a transformed or replaced object keeps it) and is never
// saved. Its class id and user-data id are its own, so a lookup by that id
// never answers the saved CTarnwickUserData.

#include "platform/opennurbs/ON_UserData.h"

// The class id and the user-data id of CMObjId.
extern const ON_UUID CMObjIdUuid;

// List kinds of a link: the type flags of the model objects' group.
enum HostLinkKind : int {
    HOST_LINK_CURVES = 8,
    HOST_LINK_SURFACES = 16,
};

class CMObjId : public ON_UserData {
    ON_OBJECT_DECLARE(CMObjId);

public:
    // -1 in all three ints; the user-data id CMObjIdUuid and copy count 1.
    CMObjId();
    // The user-data part and the three ints; id and copy count as the default constructor sets them.
    CMObjId(const CMObjId& other);
    // Unless it is this object: the user-data part, then the three ints.
    CMObjId& operator=(const CMObjId& other);
    ~CMObjId() override;

    // A new default object given this one's values.
    ON_Object* DuplicateObject() const override;
    // The same, typed; the caller deletes it.
    CMObjId* Duplicate() const;
    // "TarnwickUserData"; true.
    bool GetDescription(ON_wString& description) override;

    // The object when it is a CMObjId, else null.
    static CMObjId* Cast(ON_Object* object);
    static const CMObjId* Cast(const ON_Object* object);
    // The link on a host object (its user data of id CMObjIdUuid, when that is a CMObjId); null when none.
    static CMObjId* Find(const ON_Object* host);

    int m_firstIndex; // position of the first model object in its list; -1 until set
    int m_count;      // number of consecutive model objects; -1 until set
    int m_kind;       // HostLinkKind; -1 until set
};
