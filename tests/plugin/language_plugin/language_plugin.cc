// A plug-in library for the language library's tests: the plug-in object under
// a test id, whose load hook loads the language library (LoadResourceLibrary)
// and nothing else, and a command that prints what the plug-in's look-ups
// find, in the plug-in's module state:
//
//   KesLanguage      "string <id> <text>" for the strings the tests ask about ('\n' printed as "\n"),
//                    "tip <id> <text>" for the tool tip of each button of the Projects tool bar (588),
//                    "menu <depth> <flags in hex> <id> <text>" for each item of menu 6000 (or "menu none"),
//                    "dialog 6011 <caption>"

#include <cwchar>
#include <string>

#include "platform/mfc/afx_module_state.h"
#include "platform/rhino/rhinoSdk.h"
#include "plugin/KestrovaPlugIn.h"
#include "tests/plugin/language_plugin/printable_text.h"

RHINO_PLUG_IN_DECLARE
RHINO_PLUG_IN_TEXT(RhinoPlugInDeveloperOrganization, L"Kestrova tests")

namespace {

class LanguagePlugIn : public CKestrovaPlugIn {
public:
    ON_UUID PlugInID() const override { return ON_UuidFromString("6A1F3C52-8B4D-4E71-9C20-572000000001"); }
    const wchar_t* PlugInName() const override { return L"KestrovaLanguageTest"; }
    int PlugInLoadTime() override { return load_plugin_at_startup; }
    bool OnLoadPlugIn() override
    {
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        LoadResourceLibrary();
        return CRhinoPlugIn::OnLoadPlugIn();
    }
};

LanguagePlugIn thePlugIn;

class LanguageCommand : public CRhinoCommand {
public:
    ON_UUID CommandUUID() override { return ON_UuidFromString("6A1F3C52-8B4D-4E71-9C20-572000000002"); }
    const wchar_t* EnglishCommandName() override { return L"KesLanguage"; }
    result RunCommand(const CRhinoCommandContext&) override
    {
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        for (UINT id : {1u, 33001u, 62613u, 62647u})
            RhinoApp().Print("string %u %s\n", id, PrintableText(AfxFindString(id)).c_str());
        if (const ResourceToolBar* bar = AfxFindResourceToolBar(588))
            for (int i = 0; i < bar->itemCount; ++i) {
                if (bar->items[i] == 0) continue;
                LPCWSTR text = AfxFindString(bar->items[i]);
                const wchar_t* tip = text != nullptr ? std::wcschr(text, L'\n') : nullptr;
                RhinoApp().Print("tip %u %s\n", bar->items[i],
                                 PrintableText(tip != nullptr ? tip + 1 : nullptr).c_str());
            }
        if (const ResourceMenu* menu = FindResourceMenu(AfxFindResourceHandleForMenu(6000), 6000)) {
            for (int i = 0; i < menu->itemCount; ++i)
                RhinoApp().Print("menu %u %x %u %s\n", menu->items[i].depth, menu->items[i].flags, menu->items[i].id,
                                 PrintableText(menu->items[i].text).c_str());
        } else {
            RhinoApp().Print("menu none\n");
        }
        const DialogTemplate* dialog = AfxFindDialogTemplate(6011);
        RhinoApp().Print("dialog 6011 %s\n", PrintableText(dialog != nullptr ? dialog->caption : nullptr).c_str());
        return success;
    }
};

LanguageCommand theCommand;

} // namespace
