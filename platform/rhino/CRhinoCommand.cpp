/*
 * Keeps the host's commands by name and id, and lets each one enter and leave the table as it is
 * built and destroyed. Construction only notes the pointer, in the collection during a library
 * load and in a waiting list otherwise. Waiting commands are admitted by a lookup by name or by
 * the next start of collecting. The table holds plain pointers and does not own the commands, so
 * the destructor takes the command out of all three lists.
 */
#include "platform/rhino/CRhinoCommand.h"

#include <algorithm>

#include "platform/opennurbs/ON_wString.h"
#include "platform/rhino/CRhinoApp.h"
#include "platform/rhino/CRhinoCommandTable.h"

namespace {

void eraseFrom(std::vector<CRhinoCommand*>& list, CRhinoCommand* command)
{
    // A list without the command stays as it is, so Remove can go through all three lists without
    // asking which one holds it.
    list.erase(std::remove(list.begin(), list.end(), command), list.end());
}

// A null or empty name equals nothing, not even another empty one.
bool sameName(const wchar_t* a, const wchar_t* b) { return a && b && a[0] && ON_wString(a).CompareNoCase(b) == 0; }

} // namespace

CRhinoCommand::CRhinoCommand(bool transparent, bool, const CRhinoPlugIn* plugin, bool)
    : m_plugin(plugin), m_transparent(transparent)
{
    CRhinoCommandTable::Table().Constructed(this);
}

CRhinoCommand::~CRhinoCommand() { CRhinoCommandTable::Table().Remove(this); }

const wchar_t* CRhinoCommand::LocalCommandName() { return EnglishCommandName(); }

const CRhinoPlugIn* CRhinoCommand::PlugIn() const { return m_plugin; }

bool CRhinoCommand::IsTransparent() const { return m_transparent; }

CRhinoCommandTable& CRhinoCommandTable::Table()
{
    // Never destroyed: static commands of libraries leave it during exit.
    static CRhinoCommandTable* table = new CRhinoCommandTable;
    return *table;
}

void CRhinoCommandTable::BeginCollecting()
{
    // Commands built before the load get their names first, ahead of those the library brings.
    AdmitWaiting();
    m_collecting = true;
    m_collected.clear();
}

std::vector<CRhinoCommand*> CRhinoCommandTable::EndCollecting()
{
    m_collecting = false;
    std::vector<CRhinoCommand*> collected;
    collected.swap(m_collected);
    return collected;
}

bool CRhinoCommandTable::IsCollecting() const { return m_collecting; }

void CRhinoCommandTable::Constructed(CRhinoCommand* command)
{
    // Names are virtual: they can be asked only once the command is fully made, so it waits until then.
    if (m_collecting)
        m_collected.push_back(command);
    else
        m_unnamed.push_back(command);
}

bool CRhinoCommandTable::NameTaken(const wchar_t* name) const
{
    for (CRhinoCommand* command : m_commands)
        if (sameName(command->EnglishCommandName(), name) || sameName(command->LocalCommandName(), name)) return true;
    return false;
}

bool CRhinoCommandTable::Add(CRhinoCommand* command)
{
    if (!command || command->m_in_table) return false;
    const wchar_t* english = command->EnglishCommandName();
    if (!english || !english[0] || NameTaken(english) || NameTaken(command->LocalCommandName())) return false;
    if (Find(command->CommandUUID())) return false;
    m_commands.push_back(command);
    command->m_in_table = true;
    return true;
}

void CRhinoCommandTable::Remove(CRhinoCommand* command)
{
    // The destructor calls this when the derived part is already gone, so the command is matched
    // by address and its virtual names are not asked for.
    eraseFrom(m_commands, command);
    eraseFrom(m_collected, command);
    eraseFrom(m_unnamed, command);
    command->m_in_table = false;
}

void CRhinoCommandTable::AdmitWaiting()
{
    std::vector<CRhinoCommand*> waiting;
    // The list is emptied before the loop, so a command constructed meanwhile waits in the fresh
    // list and does not disturb the iteration.
    waiting.swap(m_unnamed);
    for (CRhinoCommand* command : waiting) {
        if (Add(command)) continue;
        const wchar_t* name = command->EnglishCommandName();
        RhinoApp().Print(L"command %ls: its name or id is taken\n", name ? name : L"");
    }
}

CRhinoCommand* CRhinoCommandTable::Find(const wchar_t* name) const
{
    // The lookup by id does not admit waiting commands: Add calls it while AdmitWaiting is
    // running.
    const_cast<CRhinoCommandTable*>(this)->AdmitWaiting();
    for (CRhinoCommand* command : m_commands)
        if (sameName(command->EnglishCommandName(), name) || sameName(command->LocalCommandName(), name))
            return command;
    return nullptr;
}

CRhinoCommand* CRhinoCommandTable::Find(const ON_UUID& id) const
{
    if (ON_UuidIsNil(id)) return nullptr;
    for (CRhinoCommand* command : m_commands)
        if (command->CommandUUID() == id) return command;
    return nullptr;
}
