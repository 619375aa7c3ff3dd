#pragma once
// The host's table of commands. Commands constructed while a plug-in library
// loads are collected for that plug-in and enter the table only when the
// plug-in is accepted; others enter at once unless their name or id is taken.

#include <vector>

#include "platform/opennurbs/ON_UUID.h"

class CRhinoCommand;
class CRhinoPlugIn;

class CRhinoCommandTable {
public:
    // The table of the process.
    static CRhinoCommandTable& Table();

    // Starts collecting the commands constructed from now on (a library is being loaded).
    void BeginCollecting();
    // Stops collecting; the commands collected.
    std::vector<CRhinoCommand*> EndCollecting();
    // True while collecting.
    bool IsCollecting() const;

    // Puts the command in the table; false when its name (English or local, without regard to case) or its id
    // is taken.
    bool Add(CRhinoCommand* command);
    // Takes the command out of the table and out of a collection.
    void Remove(CRhinoCommand* command);
    // True when a command of the table has that English or local name.
    bool NameTaken(const wchar_t* name) const;
    CRhinoCommand* Find(const wchar_t* name) const;
    CRhinoCommand* Find(const ON_UUID& id) const;

    // Called by the command's constructor.
    void Constructed(CRhinoCommand* command);

private:
    std::vector<CRhinoCommand*> m_commands;
    std::vector<CRhinoCommand*> m_collected;
    std::vector<CRhinoCommand*> m_unnamed; // constructed outside a load, waiting for their names (below)
    bool m_collecting = false;

    friend class CRhinoApp;
    void AdmitWaiting();
};
