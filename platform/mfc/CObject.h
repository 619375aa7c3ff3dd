#pragma once
// CObject: the common base of the framework's objects. It makes a class
// polymorphic, so that an object can be deleted, kept in the object lists
// and asked at run time what it is through a base pointer. Objects are not
// copied through the base: a class that can be copied says how itself.
//
// Run-time classes: a class declared DYNAMIC knows its CRuntimeClass (name,
// size, base class) and answers IsKindOf; DYNCREATE adds creation by class or
// by name through a default constructor; SERIAL adds a schema number and the
// archive extraction operator, so that CArchive can write the object with
// its class and read it back. Every run-time class registers itself when the
// program starts, so that CRuntimeClass::FromName finds it.

#include "platform/win32/win_types.h"

class CObject;
class CArchive;
class CDumpContext;

// What the framework knows of a class at run time.
struct CRuntimeClass {
    LPCSTR m_lpszClassName;                // the class's name as written in the source
    int m_nObjectSize;                     // sizeof the class
    UINT m_wSchema;                        // the serial schema; 0xFFFF for classes that are not serial
    CObject* (*m_pfnCreateObject)();       // makes an object with the default constructor; null: not creatable
    CRuntimeClass* (*m_pfnGetBaseClass)(); // the base class; null for CObject

    // A new object of the class; null when the class cannot be created by name.
    CObject* CreateObject() const;
    // TRUE when this class is `baseClass` or derives from it.
    BOOL IsDerivedFrom(const CRuntimeClass* baseClass) const;
    CRuntimeClass* GetBaseClass() const { return m_pfnGetBaseClass != nullptr ? m_pfnGetBaseClass() : nullptr; }

    // The registered class of that name; null when there is none.
    static CRuntimeClass* FromName(LPCSTR className);
    static CRuntimeClass* FromName(LPCWSTR className);
    // A new object of the registered class of that name; null when unknown or not creatable.
    static CObject* CreateObject(LPCSTR className);
    static CObject* CreateObject(LPCWSTR className);
};

// Registers a run-time class when the program starts (the IMPLEMENT_ macros make one).
struct AFX_CLASSINIT {
    explicit AFX_CLASSINIT(CRuntimeClass* newClass);
};

class CObject {
public:
    virtual CRuntimeClass* GetRuntimeClass() const;
    virtual ~CObject();
    // Writes or reads the object's own fields; nothing in CObject.
    virtual void Serialize(CArchive& archive);
    // Checks the object's invariants (debug builds); nothing in CObject.
    virtual void AssertValid() const;
    // Writes the object's state for debugging; nothing in CObject.
    virtual void Dump(CDumpContext& context) const;

    // TRUE when the object's class is `runtimeClass` or derives from it.
    BOOL IsKindOf(const CRuntimeClass* runtimeClass) const;
    // TRUE when the object's class is serial (its schema is not 0xFFFF).
    BOOL IsSerializable() const;

    static CRuntimeClass classCObject;
    static CRuntimeClass* GetThisClass();

    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;

protected:
    CObject() = default;
};

// ---- Run-time class macros ----
#define RUNTIME_CLASS(class_name) (class_name::GetThisClass())

#define DECLARE_DYNAMIC(class_name)                                                                                    \
public:                                                                                                                \
    static CRuntimeClass class##class_name;                                                                            \
    static CRuntimeClass* GetThisClass();                                                                              \
    CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name)                                                                                  \
    DECLARE_DYNAMIC(class_name)                                                                                        \
    static CObject* CreateObject();

#define DECLARE_SERIAL(class_name)                                                                                     \
    DECLARE_DYNCREATE(class_name)                                                                                      \
    friend CArchive& operator>>(CArchive& archive, class_name*& object);

#define IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, schema, create)                                            \
    CRuntimeClass class_name::class##class_name = {#class_name, static_cast<int>(sizeof(class_name)), schema, create,  \
                                                   &base_class_name::GetThisClass};                                    \
    CRuntimeClass* class_name::GetThisClass() { return &class_name::class##class_name; }                               \
    CRuntimeClass* class_name::GetRuntimeClass() const { return &class_name::class##class_name; }                      \
    static const AFX_CLASSINIT afxClassInit##class_name(&class_name::class##class_name);

#define IMPLEMENT_DYNAMIC(class_name, base_class_name)                                                                 \
    IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                                                               \
    CObject* class_name::CreateObject() { return new class_name; }                                                     \
    IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, &class_name::CreateObject)

// The extraction operator reads an object written by CArchive::WriteObject and checks its class.
#define IMPLEMENT_SERIAL(class_name, base_class_name, schema)                                                          \
    CObject* class_name::CreateObject() { return new class_name; }                                                     \
    IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, schema, &class_name::CreateObject)                             \
    CArchive& operator>>(CArchive& archive, class_name*& object)                                                       \
    {                                                                                                                  \
        object = static_cast<class_name*>(archive.ReadObject(RUNTIME_CLASS(class_name)));                              \
        return archive;                                                                                                \
    }

// The object as a `Target`, or null when it is not one (or null).
template <typename Target>
Target* AfxDynamicDownCast(CObject* object)
{
    return object != nullptr && object->IsKindOf(RUNTIME_CLASS(Target)) ? static_cast<Target*>(object) : nullptr;
}
#define DYNAMIC_DOWNCAST(class_name, object) AfxDynamicDownCast<class_name>(object)
#define STATIC_DOWNCAST(class_name, object) static_cast<class_name*>(object)
