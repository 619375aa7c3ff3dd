// The project setup sheet in the sheet test plug-in: a command that opens it
// on a new project request as the handler's project opener makes one, and a
// verb that prints what the tests look at.
//
//   TestProjectSetup              opens "Project Setup" (modeless, generate mode) on a new project request
//                                 filled from the handler's defaults for the document's units
//   setupprobe project|slider|sheet
//                                 prints the committed project's block field by field ("project: none" before
//                                 one); the slider's range and thumb with the unit label, and the sizes of the
//                                 pick button's image and the picture's icon; whether the sheet's
//                                 window is open
//
// A committed project (hint 2011) is listed in the operations manager, as the browser does.

#include <cstdlib>
#include <string>

#include "dialogs/KestrovaSetup.h"
#include "framework/KdrDoc.h"
#include "platform/mfc/dialog_lines.h"
#include "platform/rhino/rhinoSdk.h"
#include "plugin/KestrovaCmdHandler.h"
#include "plugin/OperationRequest.h"
#include "project/ROpman.h"
#include "resources/dialog_templates.h"

namespace {

HWND setupWindow = nullptr;
CKestrovaSetup* setupPage = nullptr;

void ListProject(void*, void*, int hint, void* object)
{
    if (hint != 2011 || object == nullptr) return;
    CKestrovaCmdHandler* handler = CKestrovaCmdHandler::GetInstance();
    Rop* rop = static_cast<Rop*>(object);
    if (handler != nullptr && handler->opman != nullptr && !handler->opman->ContainsOperation(rop))
        handler->opman->AddOperation(rop);
}

class CommandTestProjectSetup : public CRhinoCommand {
public:
    ON_UUID CommandUUID() override { return ON_UuidFromString("3C7E9A15-48B2-4D6F-A1C3-610000000001"); }
    const wchar_t* EnglishCommandName() override { return L"TestProjectSetup"; }
    result RunCommand(const CRhinoCommandContext&) override
    {
        CKdrDoc::GetInstance()->SetHintReceiver(ListProject, nullptr);
        CKestrovaCmdHandler* handler = CKestrovaCmdHandler::GetInstance();
        OperationRequest* request = nullptr;
        if (handler == nullptr || OperationRequestCreate(ROP_WORKSPACE, L"Project", nullptr, &request) != 0)
            return failure;
        request->kind = ROP_WORKSPACE;
        request->workspace = static_cast<RopWorkspaceParams*>(std::calloc(1, sizeof(RopWorkspaceParams)));
        if (request->workspace == nullptr) {
            OperationRequestRelease(&request);
            return failure;
        }
        handler->FillSetupDefaults(request->workspace);
        auto* sheet = new CWorkSpaceParamsSheet(L"Project Setup", nullptr, 0, request);
        if (!sheet->Create()) {
            delete sheet;
            return failure;
        }
        setupWindow = sheet->GetSafeHwnd();
        setupPage = sheet->m_pSetup;
        return success;
    }
};
CommandTestProjectSetup theSetupCommand;

bool SetupProbe(const ScriptLine& line, std::wstring* reason)
{
    const std::wstring what = line.words.size() >= 2 ? line.words[1] : L"";
    if (what == L"project") {
        CKestrovaCmdHandler* handler = CKestrovaCmdHandler::GetInstance();
        Rop* project = handler != nullptr && handler->opman != nullptr ? handler->opman->FindProject(nullptr) : nullptr;
        if (project == nullptr || project->workspace == nullptr) {
            RhinoApp().Print(L"project: none\n");
            return true;
        }
        const RopWorkspaceParams& w = *project->workspace;
        RhinoApp().Print(L"project: metric %d dots %d length %.17g width %.17g first %g %g %g third %g %g %g\n",
                         static_cast<int>(w.unitIndex), static_cast<int>(w.resolution), w.length, w.width, w.corner1.x,
                         w.corner1.y, w.corner1.z, w.corner2.x, w.corner2.y, w.corner2.z);
    } else if (what == L"slider") {
        if (!::IsWindow(setupWindow) || setupPage == nullptr || setupPage->GetSafeHwnd() == nullptr) {
            *reason = L"setupprobe: no setup page";
            return false;
        }
        wchar_t label[32] = {};
        ::GetDlgItemTextW(setupPage->GetSafeHwnd(), IDC_SETUP_UNIT_LABEL, label, 32);
        RhinoApp().Print(L"slider: %d-%d at %d %ls\n", setupPage->m_slider.GetRangeMin(),
                         setupPage->m_slider.GetRangeMax(), setupPage->m_slider.GetPos(), label);
        // The pick button's image and the picture's icon: their sizes.
        const HWND page = setupPage->GetSafeHwnd();
        HICON images[2] = {
            reinterpret_cast<HICON>(::SendDlgItemMessageW(page, IDC_SETUP_PICK, BM_GETIMAGE, IMAGE_ICON, 0)),
            reinterpret_cast<HICON>(::SendDlgItemMessageW(page, IDC_SETUP_PICTURE, STM_GETICON, 0, 0))};
        for (HICON icon : images) {
            int cx = 0, cy = 0;
            if (icon != nullptr && ::GetIconSize(icon, &cx, &cy))
                RhinoApp().Print(L"image: %d x %d\n", cx, cy);
            else
                RhinoApp().Print(L"image: none\n");
        }
    } else if (what == L"sheet") {
        RhinoApp().Print(L"sheet: %ls\n", ::IsWindow(setupWindow) ? L"open" : L"gone");
    } else {
        *reason = L"setupprobe: project|slider|sheet";
        return false;
    }
    return true;
}

struct SetupVerbs {
    SetupVerbs() { ScriptAddVerb(L"setupprobe", SetupProbe, false); }
} theSetupVerbs;

} // namespace
