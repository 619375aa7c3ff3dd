#pragma once
// Commands of the host: each has an id, an English and a local name and runs
// with a context naming the document. A command registers itself when it is
// constructed (plug-ins construct theirs statically, so during their load)
// and leaves the table when destroyed.

#include "platform/opennurbs/ON_UUID.h"

class CRhinoDoc;
class CRhinoPlugIn;

class CRhinoCommandContext {
public:
    explicit CRhinoCommandContext(CRhinoDoc& doc) : m_doc(doc) {}
    // The document the command works on.
    CRhinoDoc* Document() const { return &m_doc; }

    CRhinoDoc& m_doc;
};

class CRhinoCommand {
public:
    // What a command answers.
    enum result : int {
        success = 0,
        cancel = 1,
        nothing = 2,
        failure = 3,
        unknown_command = 4,
    };

    // Registers the command with the table; during a plug-in's load it belongs to that plug-in.
    CRhinoCommand(bool transparent = false, bool do_not_repeat = false, const CRhinoPlugIn* plugin = nullptr,
                  bool test_command = false);
    virtual ~CRhinoCommand();
    CRhinoCommand(const CRhinoCommand&) = delete;
    CRhinoCommand& operator=(const CRhinoCommand&) = delete;

    virtual ON_UUID CommandUUID() = 0;
    virtual const wchar_t* EnglishCommandName() = 0;
    // The English name unless overridden.
    virtual const wchar_t* LocalCommandName();
    virtual result RunCommand(const CRhinoCommandContext& context) = 0;

    // The plug-in the command belongs to, or null for the host's own.
    const CRhinoPlugIn* PlugIn() const;
    // True when the command may run inside another.
    bool IsTransparent() const;

private:
    friend class CRhinoCommandTable;
    friend class CRhinoPlugInManager;
    const CRhinoPlugIn* m_plugin;
    bool m_transparent;
    bool m_in_table = false;
};
