// The browser in the sheet test plug-in, made as the plug-in's load makes it,
// and probes of its layout and tool bar.
//
//   KesBrowser make       the browser bar by its class for the plug-in, docked on the left, then shown
//   KesBrowser layout     "layout: bar L T R B" in the main frame's client coordinates, then "layout: tools
//                         L T R B", "layout: tabs L T R B" and "layout: client W H" in the client dialog's
//   KesBrowser buttons    "buttons: ID ..." of the tool bar, 0 for a separator
//   KesBrowser frame W H  the main frame resized to W x H
//   KesBrowser own        the plug-in takes the bar made as its browser, as its load does

#include <string>

#include "platform/rhino/CRhinoScript.h"
#include "platform/rhino/RhinoScriptWords.h"
#include "platform/rhino/rhinoSdk.h"
#include "plugin/BrowserControlBar.h"
#include "plugin/KestrovaPlugIn.h"

namespace {

void Print(const std::string& line) { RhinoApp().Print("%s\n", line.c_str()); }

CBrowserControlBar* Browser()
{
    return DYNAMIC_DOWNCAST(CBrowserControlBar, CRhinoUiDockBarManager::FindDockBar(
                                                    ON_UuidFromString("A0EB76F4-F591-4D18-00A9-79853AA50000")));
}

std::string Rect(const CWnd& window, const CWnd& parent)
{
    CRect rect;
    window.GetWindowRect(&rect);
    parent.ScreenToClient(&rect);
    return std::to_string(rect.left) + " " + std::to_string(rect.top) + " " + std::to_string(rect.right) + " " +
           std::to_string(rect.bottom);
}

CRhinoCommand::result KesBrowser(const ScriptLine& line, CRhinoDoc&, std::wstring* reason)
{
    const std::wstring what = line.words.size() >= 2 ? line.words[1] : L"";
    CRhinoMainFrame* frame = RhinoApp().CreateMainFrame();
    if (frame == nullptr) {
        *reason = L"KesBrowser: no main frame";
        return CRhinoCommand::failure;
    }
    if (what == L"make") {
        CRhinoUiDockBar* bar = CRhinoUiDockBarManager::CreateRhinoDockBar(
            RUNTIME_CLASS(CBrowserControlBar), ON_UuidFromString("900B004D-582D-44B7-A17E-E9DC3504DCF0"), false,
            AFX_IDW_DOCKBAR_LEFT);
        if (bar == nullptr || !CRhinoUiDockBarManager::ShowDockBar(bar, true)) {
            *reason = L"KesBrowser: the bar was not made";
            return CRhinoCommand::failure;
        }
        return CRhinoCommand::success;
    }
    if (what == L"frame" && line.words.size() == 4) {
        double width = 0, height = 0;
        if (!RhinoScriptNumber(line.words[0], line.words[2], &width, reason) ||
            !RhinoScriptNumber(line.words[0], line.words[3], &height, reason))
            return CRhinoCommand::failure;
        frame->MoveWindow(0, 0, static_cast<int>(width), static_cast<int>(height), TRUE);
        return CRhinoCommand::success;
    }
    CBrowserControlBar* bar = Browser();
    CBrowserControlBarDlg* dialog = bar != nullptr ? bar->ClientDialog() : nullptr;
    if (dialog == nullptr) {
        *reason = L"KesBrowser: no browser";
        return CRhinoCommand::failure;
    }
    if (what == L"own") {
        CKestrovaPlugIn* plugIn = CKestrovaPlugIn::Find();
        if (plugIn == nullptr) {
            *reason = L"KesBrowser: no plug-in object";
            return CRhinoCommand::failure;
        }
        plugIn->m_browserBar = bar;
        return CRhinoCommand::success;
    }
    if (what == L"layout") {
        CRect client;
        dialog->GetClientRect(&client);
        Print("layout: bar " + Rect(*bar, *frame));
        Print("layout: tools " + Rect(dialog->toolBar, *dialog));
        Print("layout: tabs " + Rect(dialog->tabCtrl, *dialog));
        Print("layout: client " + std::to_string(client.Width()) + " " + std::to_string(client.Height()));
        return CRhinoCommand::success;
    }
    if (what == L"buttons") {
        std::string ids;
        for (int i = 0; i < dialog->toolBar.GetCount(); ++i) ids += " " + std::to_string(dialog->toolBar.GetItemID(i));
        Print("buttons:" + ids);
        return CRhinoCommand::success;
    }
    *reason = L"KesBrowser make|own|layout|buttons|frame W H";
    return CRhinoCommand::failure;
}

CRhinoScriptedCommand theBrowserCommand(L"KesBrowser", "5A0C3E71-2B94-4D6A-8F13-570000000001", KesBrowser);

} // namespace
