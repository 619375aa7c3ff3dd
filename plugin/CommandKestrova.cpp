#include "plugin/CommandKestrova.h"

#include "plugin/KestrovaPlugIn.h"

ON_UUID CCommandKestrova::CommandUUID() { return ON_UuidFromString("1A969DFB-3EDE-4CBE-9E6E-5C7F7CFFFBA1"); }

const wchar_t* CCommandKestrova::EnglishCommandName() { return L"Kestrova"; }

const wchar_t* CCommandKestrova::LocalCommandName() { return L"Kestrova"; }

CRhinoCommand::result CCommandKestrova::RunCommand(const CRhinoCommandContext&)
{
    // The command comes with the plug-in object (they share a file), so the object is there to ask.
    return CKestrovaPlugIn::GetInstance().m_barCreated ? success : failure;
}
