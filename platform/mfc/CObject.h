#pragma once
// CObject: the common base of the framework's objects. It makes a class
// polymorphic, so that an object can be deleted, kept in the object lists
// and asked at run time what it is through a base pointer. Objects are not
// copied through the base: a class that can be copied says how itself.

class CObject {
public:
    virtual ~CObject();
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;

protected:
    CObject() = default;
};
