/*
 * Keeps one shared table of class records, which constructors add to and destructors remove from
 * under a mutex. Look-ups scan it in registration order by name or id, and derivation is answered
 * by following base names through the same table. Because a base is found by name at query time, a
 * derived class may register before its base.
 */
#include "platform/opennurbs/ON_ClassId.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

struct ClassTable {
    std::mutex mutex;
    std::vector<const ON_ClassId*> classes; // registration order
};

// Never destroyed: records of other libraries may leave the table after this library's statics are gone.
ClassTable& classTable()
{
    // Built on first use, so records constructed during static initialization find a table
    // whichever source file is initialized first.
    static ClassTable* table = new ClassTable;
    return *table;
}

} // namespace

// Keeps the name pointers without copying the text, so both strings must outlive the record; null
// becomes an empty name.
ON_ClassId::ON_ClassId(const char* class_name, const char* base_class_name, CreateFunction create, const char* uuid)
    : m_class_name(class_name ? class_name : ""), m_base_class_name(base_class_name ? base_class_name : ""),
      m_create(create), m_uuid(ON_UuidFromString(uuid))
{
    ClassTable& table = classTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    table.classes.push_back(this);
}

ON_ClassId::~ON_ClassId()
{
    ClassTable& table = classTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    table.classes.erase(std::remove(table.classes.begin(), table.classes.end(), this), table.classes.end());
}

const ON_ClassId* ON_ClassId::ClassId(const char* class_name)
{
    if (!class_name) return nullptr;
    ClassTable& table = classTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    for (const ON_ClassId* id : table.classes)
        if (std::strcmp(id->m_class_name, class_name) == 0) return id;
    return nullptr;
}

const ON_ClassId* ON_ClassId::ClassId(const ON_UUID& uuid)
{
    if (ON_UuidIsNil(uuid)) return nullptr;
    ClassTable& table = classTable();
    std::lock_guard<std::mutex> lock(table.mutex);
    for (const ON_ClassId* id : table.classes)
        if (id->m_uuid == uuid) return id;
    return nullptr;
}

const char* ON_ClassId::ClassName() const { return m_class_name; }

const char* ON_ClassId::BaseClassName() const { return m_base_class_name; }

ON_UUID ON_ClassId::Uuid() const { return m_uuid; }

const ON_ClassId* ON_ClassId::BaseClass() const { return m_base_class_name[0] ? ClassId(m_base_class_name) : nullptr; }

bool ON_ClassId::IsDerivedFrom(const ON_ClassId* other) const
{
    if (!other) return false;
    // The chain is bounded so that a registration loop cannot hang the query.
    const ON_ClassId* id = this;
    // Each BaseClass call locks the non-recursive mutex, so the lock must not be held here. Asking
    // whether ON_LineCurve derives from ON_Curve succeeds at depth 1.
    for (int depth = 0; id && depth < 64; ++depth) {
        if (id == other) return true;
        id = id->BaseClass();
    }
    return false;
}

ON_Object* ON_ClassId::Create() const { return m_create ? m_create() : nullptr; }
