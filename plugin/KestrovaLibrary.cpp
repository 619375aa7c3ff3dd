// What the plug-in library holds for the host beside the plug-in object: its
// declaration exports, its one host command and its application object.
//
// Nothing refers to this file, so only the plug-in library itself takes it,
// never a library or a test that takes the object layer from the static
// form. Its static objects are built in the order they stand here, after the
// plug-in object (which is built before anything else of the library): the
// command finds the plug-in whose load it comes with, and the application
// object comes last.

#include "platform/rhino/CRhinoPlugIn.h"
#include "plugin/CommandKestrova.h"
#include "plugin/KestrovaApp.h"

RHINO_PLUG_IN_DECLARE
RHINO_PLUG_IN_TEXT(RhinoPlugInDeveloperOrganization, L"Kestrova")
RHINO_PLUG_IN_TEXT(RhinoPlugInDeveloperAddress, L"Kestrova, 1 Relief Lane, Example Town")
RHINO_PLUG_IN_TEXT(RhinoPlugInDeveloperCountry, L"Example Country")
RHINO_PLUG_IN_TEXT(RhinoPlugInDeveloperPhone, L"+00 000 000 000")
RHINO_PLUG_IN_TEXT(RhinoPlugInDeveloperFax, L"+00 000 000 001")
RHINO_PLUG_IN_TEXT(RhinoPlugInDeveloperEmail, L"support@kestrova.example")
RHINO_PLUG_IN_TEXT(RhinoPlugInDeveloperWebsite, L"https://www.kestrova.example/")
RHINO_PLUG_IN_TEXT(RhinoPlugInUpdateURL, L"https://www.kestrova.example/")

namespace {

// The host learns of the command through its construction, while it loads the library.
CCommandKestrova theKestrovaCommand;

CKestrovaApp theApp;

} // namespace
