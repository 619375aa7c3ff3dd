#pragma once
// The base of the geometry library's objects: geometry and object attributes
// are created on the heap and deleted through this base. Every object carries
// a list of user data that it owns; a copy of the object gets copies of the
// user data whose copy count is above 0.

#include <cstddef>
#include <vector>

#include "platform/opennurbs/ON_ClassId.h"
#include "platform/opennurbs/ON_UUID.h"

class ON_BinaryArchive;
class ON_BoundingBox;
class ON_UserData;
class ON_Xform;

class ON_Object {
public:
    static const ON_ClassId m_ON_Object_class_id;

    ON_Object();
    // Copies the other object's user data whose copy count is above 0.
    ON_Object(const ON_Object&);
    // Drops this object's user data and copies the other's as the copy constructor does.
    ON_Object& operator=(const ON_Object&);
    // Deletes the user data.
    virtual ~ON_Object();

    // The object's run-time class.
    virtual const ON_ClassId* ClassId() const;
    // A copy on the heap (the caller deletes it), or null for a class that cannot be copied.
    virtual ON_Object* DuplicateObject() const;
    // Transforms the object's geometry; false (unchanged) when the object has none or the transform cannot apply.
    // Callers that move an object with its user data call TransformUserData as well.
    virtual bool Transform(const ON_Xform& xform);
    // The object's box as minimum and maximum corners (three doubles each), grown from the given corners when
    // grow is set and they form a box; false for an object without geometry.
    virtual bool GetBBox(double* boxmin, double* boxmax, bool grow = false) const;
    // Writes the object's body to the archive; false here (the class has nothing to write).
    virtual bool Write(ON_BinaryArchive& archive) const;
    // Reads what Write wrote; false here.
    virtual bool Read(ON_BinaryArchive& archive);
    // The box of GetBBox; empty for an object without geometry.
    ON_BoundingBox BoundingBox() const;
    // The exact extents of the geometry (of its image under the transform when one is given), joined to `box`
    // when grow is set; false, box unchanged, when there is nothing to bound or the geometry cannot follow.
    bool GetTightBoundingBox(ON_BoundingBox& box, bool grow = false, const ON_Xform* xform = nullptr) const;
    // The exact extents; the box of GetBBox here, which is exact for all but NURBS and what holds them.
    virtual ON_BoundingBox TightBox() const;
    // True when the object is of the class or of a class derived from it.
    bool IsKindOf(const ON_ClassId* class_id) const;
    // The bytes the object holds: its own, its user data's and, in a class with arrays or parts of its own,
    // theirs (at most the largest unsigned int).
    virtual unsigned int SizeOf() const;

    // Attaches user data the object then owns; false for null, data already attached somewhere, a nil id, or an
    // id some user data of this object has already.
    bool AttachUserData(ON_UserData* userdata);
    // Takes the user data off the list (the caller owns it again); false when it is not this object's.
    bool DetachUserData(ON_UserData* userdata);
    // The user data with that id, or null.
    ON_UserData* GetUserData(const ON_UUID& userdata_id) const;
    // The first user data of the list (then ON_UserData::Next), or null.
    ON_UserData* FirstUserData() const;
    // Deletes every user data.
    void PurgeUserData();
    // Applies the transform to every user data (ON_UserData::Transform).
    void TransformUserData(const ON_Xform& xform);
    // Copies onto this object the other's user data whose copy count is above 0; user data of this object with
    // the same id is replaced.
    void CopyUserData(const ON_Object& source);

protected:
    // SizeOf of an object whose class is `size` bytes and holds `more` bytes of its own elsewhere: both with what
    // its user data holds.
    unsigned int SizeOfWith(std::size_t size, std::size_t more) const;

private:
    ON_UserData* m_userdata_list = nullptr;
};

// The bytes an array's storage takes, for SizeOf.
template <typename T>
std::size_t ON_SizeOfArray(const std::vector<T>& array)
{
    return array.capacity() * sizeof(T);
}
// SizeOf's answer for a count of bytes: the largest unsigned int for more.
unsigned int ON_SizeOfAnswer(std::size_t bytes);
