// A plug-in library for the host session of the view drawing tests: the
// plug-in object (the plug-in's own class under a test id) with a shown
// browser bar, so that the plug-in's draw callbacks draw, and one command:
//
//   KesViews make              makes the dome project (tests/framework/dome_project.h) through the command
//                              handler's operations manager, the layer colour blue (0, 0, 255), the relief current
//   KesViews current relief|tracing|none
//                              makes that operation current
//   KesViews xforms            prints each open view's size and world-to-screen transform, one line a view:
//                              "xform NAME WIDTH HEIGHT M00 M01 ... M33" (rows, %.17g)
//
// The callbacks are made at load, as the plug-in makes them, and removed at unload with the bar.

#include <cstdio>
#include <cwchar>
#include <string>

#include "database/MDataBase.h"
#include "framework/PlugInEnvironment.h"
#include "framework/dome_project.h"
#include "display/CallbackManager.h"
#include "platform/mfc/CToolBar.h"
#include "platform/rhino/CRhinoScript.h"
#include "platform/rhino/rhinoSdk.h"
#include "plugin/KestrovaCmdHandler.h"
#include "plugin/KestrovaPlugIn.h"
#include "view_xforms.h"

RHINO_PLUG_IN_DECLARE
RHINO_PLUG_IN_TEXT(RhinoPlugInDeveloperOrganization, L"Kestrova tests")

namespace {

CToolBar theBar;
dome_project::Project theProject;
bool theProjectMade = false;

class ViewsPlugIn : public CKestrovaPlugIn {
public:
    ON_UUID PlugInID() const override { return ON_UuidFromString("3C9E5B71-2D4A-4F86-9B17-670000000001"); }
    const wchar_t* PlugInName() const override { return L"KestrovaViewsTest"; }
    int PlugInLoadTime() override { return load_plugin_at_startup; }
    bool OnLoadPlugIn() override
    {
        CRhinoMainFrame* frame = RhinoApp().MainFrame();
        if (frame == nullptr) frame = RhinoApp().CreateMainFrame();
        if (frame == nullptr || !theBar.Create(frame)) return false;
        m_browserBar = &theBar;
        CPlugInEnvironment::GetInstance()->InitViewCallbacks();
        return CRhinoUtilityPlugIn::OnLoadPlugIn();
    }
    void OnUnloadPlugIn() override
    {
        CPlugInEnvironment::GetInstance()->RemoveViewCallbacks();
        m_browserBar = nullptr;
        if (theBar.GetSafeHwnd() != nullptr) theBar.DestroyWindow();
        // The handler frees the operations its manager holds.
        CKestrovaCmdHandler::ReleaseInstance();
        CRhinoUtilityPlugIn::OnUnloadPlugIn();
    }
};

ViewsPlugIn thePlugIn;

CRhinoCommand::result Fail(const std::wstring& reason)
{
    RhinoScriptSetCommandFailure(L"KesViews: " + reason);
    return CRhinoCommand::failure;
}

class ViewsCommand : public CRhinoCommand {
public:
    ON_UUID CommandUUID() override { return ON_UuidFromString("3C9E5B71-2D4A-4F86-9B17-670000000002"); }
    const wchar_t* EnglishCommandName() override { return L"KesViews"; }
    result RunCommand(const CRhinoCommandContext&) override
    {
        const ScriptLine line = RhinoScriptCommandLine(EnglishCommandName());
        const std::wstring verb = line.words.size() > 1 ? line.words[1] : L"";
        CKestrovaCmdHandler* handler = CKestrovaCmdHandler::GetInstance();
        if (verb == L"make" && line.words.size() == 2) {
            if (theProjectMade) return Fail(L"the project is made already");
            handler->GetModelDataBase()->SetLayerColor(0, 0, 255);
            const std::string failed = dome_project::Build(*handler, theProject);
            if (!failed.empty()) return Fail(std::wstring(failed.begin(), failed.end()));
            theProjectMade = true;
            if (handler->SetCurrentOperation(theProject.relief) != 0) return Fail(L"the relief is not current");
            // Views opened after the load get theirs now, as after New or Open.
            CPlugInEnvironment::GetInstance()->InitViewCallbacks();
            RhinoApp().Print("callbacks %d browser %s\n", CPlugInEnvironment::GetInstance()->Callbacks().Count(),
                             thePlugIn.IsControlBarVisible(thePlugIn.m_browserBar) ? "shown" : "hidden");
            return success;
        }
        if (verb == L"current" && line.words.size() == 3) {
            const std::wstring& which = line.words[2];
            Rop* op = which == L"relief" ? theProject.relief : which == L"tracing" ? theProject.tracing : nullptr;
            if (which != L"none" && op == nullptr) return Fail(L"no operation \"" + which + L"\"");
            if (handler->SetCurrentOperation(op) != 0) return Fail(L"\"" + which + L"\" is not current");
            CRhinoView::InvalidateViews(*RhinoApp().ActiveDoc());
            return success;
        }
        if (verb == L"xforms" && line.words.size() == 2) {
            std::wstring failedView;
            if (!kestrova_test::PrintViewXforms(&failedView))
                return Fail(failedView + L" has no screen transform");
            return success;
        }
        return Fail(L"KesViews make | current relief|tracing|none | xforms");
    }
};

ViewsCommand theCommand;

} // namespace
