/*
 * Keeps a registry of run-time classes, filled by static AFX_CLASSINIT objects, and answers
 * lookups by name from it. Creation by name finds the class and then calls its factory function.
 * Type tests don't touch the registry: they follow the base-class links from the object's own
 * class.
 */
#include "platform/mfc/CObject.h"

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win32/wide_text.h"

namespace {

// Every registered run-time class. Leaked on purpose: lookups may run while other statics are destroyed.
struct ClassRegistry {
    std::mutex mutex;
    std::vector<CRuntimeClass*> classes;
};

// Built on first use, so static registrations in other source files work in whatever order they
// run.
ClassRegistry& Registry()
{
    static ClassRegistry* registry = new ClassRegistry;
    return *registry;
}

} // namespace

// The null base-class function ends every walk up the chain; the null factory makes CObject not
// creatable.
CRuntimeClass CObject::classCObject = {"CObject", static_cast<int>(sizeof(CObject)), 0xFFFF, nullptr, nullptr};
static const AFX_CLASSINIT afxClassInitCObject(&CObject::classCObject);

AFX_CLASSINIT::AFX_CLASSINIT(CRuntimeClass* newClass)
{
    std::lock_guard<std::mutex> lock(Registry().mutex);
    Registry().classes.push_back(newClass);
}

CObject* CRuntimeClass::CreateObject() const { return m_pfnCreateObject != nullptr ? m_pfnCreateObject() : nullptr; }

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* baseClass) const
{
    // The walk starts at the class itself, so a class counts as derived from itself. CObList
    // against CObject matches at the second step; a null `baseClass` gives FALSE.
    for (const CRuntimeClass* c = this; c != nullptr; c = c->GetBaseClass())
        if (c == baseClass) return TRUE;
    return FALSE;
}

CRuntimeClass* CRuntimeClass::FromName(LPCSTR className)
{
    if (className == nullptr) return nullptr;
    std::lock_guard<std::mutex> lock(Registry().mutex);
    // Names compare case-sensitively, and the first registered wins among duplicates.
    for (CRuntimeClass* c : Registry().classes)
        if (std::strcmp(c->m_lpszClassName, className) == 0) return c;
    return nullptr;
}

CRuntimeClass* CRuntimeClass::FromName(LPCWSTR className)
{
    if (className == nullptr) return nullptr;
    return FromName(Utf8FromWide(className).c_str());
}

CObject* CRuntimeClass::CreateObject(LPCSTR className)
{
    // The lock is released when FromName returns, so a constructor run by CreateObject may itself
    // look up classes.
    const CRuntimeClass* c = FromName(className);
    return c != nullptr ? c->CreateObject() : nullptr;
}

CObject* CRuntimeClass::CreateObject(LPCWSTR className)
{
    const CRuntimeClass* c = FromName(className);
    return c != nullptr ? c->CreateObject() : nullptr;
}

// Out of line, so that every module shares one virtual table for the base.
CObject::~CObject() = default;

CRuntimeClass* CObject::GetThisClass() { return &CObject::classCObject; }

CRuntimeClass* CObject::GetRuntimeClass() const { return &CObject::classCObject; }

void CObject::Serialize(CArchive&) {}

void CObject::AssertValid() const {}

void CObject::Dump(CDumpContext&) const {}

BOOL CObject::IsKindOf(const CRuntimeClass* runtimeClass) const
{
    return GetRuntimeClass()->IsDerivedFrom(runtimeClass);
}

BOOL CObject::IsSerializable() const { return GetRuntimeClass()->m_wSchema != 0xFFFF ? TRUE : FALSE; }
