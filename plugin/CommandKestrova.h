#pragma once
// The plug-in's one host command, "Kestrova": it gives the plug-in a name on
// the host's command line and answers whether the browser was made.

#include "platform/rhino/CRhinoCommand.h"

class CCommandKestrova : public CRhinoCommand {
public:
    CCommandKestrova() = default;
    ~CCommandKestrova() override = default;

    // {1A969DFB-3EDE-4CBE-9E6E-5C7F7CFFFBA1}.
    ON_UUID CommandUUID() override;
    // "Kestrova", in English and locally.
    const wchar_t* EnglishCommandName() override;
    const wchar_t* LocalCommandName() override;
    // Success while the plug-in's load made the browser bar and no unload came since; failure otherwise.
    result RunCommand(const CRhinoCommandContext& context) override;
};
