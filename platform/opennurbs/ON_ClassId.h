#pragma once
// Run-time classes of the geometry library: each class of ON_Object has a
// name, a base class name, an id and, when it is concrete, a function that
// makes a default object. Readers make objects by the id they find stored;
// plug-ins register their own classes the same way (the record registers
// itself when constructed, also during a library load, and leaves the table
// when destroyed). Two classes may share an id: a look-up by id answers the
// one registered first.

#include "platform/opennurbs/ON_UUID.h"

class ON_Object;

class ON_ClassId {
public:
    typedef ON_Object* (*CreateFunction)();

    // Registers the class; uuid is the text form of its id; create is null for a class without objects of its own.
    ON_ClassId(const char* class_name, const char* base_class_name, CreateFunction create, const char* uuid);
    ~ON_ClassId();
    ON_ClassId(const ON_ClassId&) = delete;
    ON_ClassId& operator=(const ON_ClassId&) = delete;

    // The registered class of that name, or null.
    static const ON_ClassId* ClassId(const char* class_name);
    // The first registered class with that id, or null.
    static const ON_ClassId* ClassId(const ON_UUID& uuid);

    const char* ClassName() const;
    const char* BaseClassName() const;
    ON_UUID Uuid() const;
    // The registered base class, or null for the root or a base not registered.
    const ON_ClassId* BaseClass() const;
    // True when this class is the other one or derives from it through registered bases.
    bool IsDerivedFrom(const ON_ClassId* other) const;
    // A new default object of the class, or null for a class without a create function.
    ON_Object* Create() const;

private:
    const char* m_class_name;
    const char* m_base_class_name;
    CreateFunction m_create;
    ON_UUID m_uuid;
};

// In a class body: the class's run-time class record and its ClassId override.
#define ON_OBJECT_DECLARE(cls)                                                                                         \
public:                                                                                                                \
    static const ON_ClassId m_##cls##_class_id;                                                                        \
    const ON_ClassId* ClassId() const override

// In one source file: the record of a concrete class with a default constructor.
#define ON_OBJECT_IMPLEMENT(cls, base_name, uuid)                                                                      \
    static ON_Object* CreateNew##cls() { return new cls(); }                                                           \
    const ON_ClassId cls::m_##cls##_class_id(#cls, base_name, CreateNew##cls, uuid);                                   \
    const ON_ClassId* cls::ClassId() const { return &m_##cls##_class_id; }

// In one source file: the record of an abstract class.
#define ON_VIRTUAL_OBJECT_IMPLEMENT(cls, base_name, uuid)                                                              \
    const ON_ClassId cls::m_##cls##_class_id(#cls, base_name, nullptr, uuid);                                          \
    const ON_ClassId* cls::ClassId() const { return &m_##cls##_class_id; }
