// The plug-in object's life in the host: its load and unload, its menu in the
// host's menu bar, and showing and hiding the browser bar.

#include "MFCExtensions/CEvaluationDialog.h"
#include "MFCExtensions/CSplashWnd.h"
#include "framework/KdrDoc.h"
#include "framework/PlugInEnvironment.h"
#include "kernel/foundation/memory_budget.h"
#include "platform/mfc/afx_module_state.h"
#include "platform/rhino/CRhinoApp.h"
#include "platform/rhino/CRhinoDoc.h"
#include "platform/rhino/CRhinoMainFrame.h"
#include "platform/rhino/CRhinoUiDockBar.h"
#include "plugin/BrowserControlBar.h"
#include "plugin/KestrovaCmdHandler.h"
#include "plugin/KestrovaPlugIn.h"
#include "plugin/ProjectStep.h"
#include "resources/dialog_templates.h"
#include "resources/menus.h"
#include "resources/pictures.h"

namespace {

// The browser's bar style: docked on the left with its border on the right, tool tips, sized as it asks.
constexpr DWORD browserBarStyle = CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT | CBRS_FLYBY | CBRS_TOOLTIPS | CBRS_SIZE_DYNAMIC;

// The bar while the host still knows it: a bar's object goes with its window, which the host may close, so a
// pointer kept from before is compared, never followed, until it is found among the live bars.
CControlBar* LiveBar(CControlBar* bar)
{
    if (bar == nullptr) return nullptr;
    for (CRhinoUiDockBar* live : CRhinoUiDockBarManager::DockBars())
        if (live == bar) return live;
    return nullptr;
}

void BroadcastHint(int hint)
{
    if (CKdrDoc* document = CKdrDoc::GetInstance()) document->UpdateAllViews(nullptr, hint, nullptr);
}

// The host's main frame while its window exists; null otherwise.
CRhinoMainFrame* LiveMainFrame()
{
    CRhinoMainFrame* frame = RhinoApp().MainFrame();
    return frame != nullptr && frame->IsWindow() ? frame : nullptr;
}

} // namespace

bool CKestrovaPlugIn::OnLoadPlugIn()
{
    CPlugInEnvironment::GetInstance();
    AFX_MANAGE_STATE(AfxGetStaticModuleState());

    LoadResourceLibrary();

    CSplashWnd::EnableSplashScreen(TRUE);
    CSplashWnd::ShowSplashScreen(RhinoApp().MainFrame(), IDB_SPLASH);

    InsertPlugInMenu();

    // A load after an unload finds the bar it made still there (hidden): the host keeps one bar of an id, and the
    // plug-in takes that one back rather than lose its browser.
    if (LiveBar(m_browserBar) == nullptr)
        m_browserBar = CRhinoUiDockBarManager::CreateRhinoDockBar(RUNTIME_CLASS(CBrowserControlBar), PlugInID(), false,
                                                                  AFX_IDW_DOCKBAR_LEFT, CBRS_ALIGN_LEFT,
                                                                  browserBarStyle);

    CKestrovaCmdHandler* handler = CKestrovaCmdHandler::GetInstance();
    if (handler != nullptr) {
        handler->LoadSettings(GetPlugInRegistryKey());
        if (handler->gettingStarted == 0) ShowWelcomeWindow();
    }

    m_eventWatcher.Register();
    // Past the memory share, the oldest steps of Undo go before anything is refused for their sake.
    KRTSetUndoReclaimer(CProjectStep::LetUndoGo);
    m_eventWatcher.Enable(true);

    if (m_browserBar != nullptr) m_barCreated = true;

    // The document the host has now is taken up exactly as a new or opened one is; views the host opens
    // later get their callbacks as they open.
    CCommandEventWatcher::ResetForDocument();

    ToggleBrowser(m_browserBar);

    return CRhinoUtilityPlugIn::OnLoadPlugIn();
}

void CKestrovaPlugIn::OnUnloadPlugIn()
{
    RemovePlugInMenu();
    if (CKestrovaCmdHandler* handler = CKestrovaCmdHandler::GetInstance()) handler->SaveSettings();
    HideBrowser();
    m_eventWatcher.Enable(false);
    m_eventWatcher.UnRegister();
    KRTSetUndoReclaimer(nullptr);
    CRhinoUtilityPlugIn::OnUnloadPlugIn();
    m_barCreated = false;
}

int CKestrovaPlugIn::PlugInLoadTime() { return load_plugin_at_startup; }

bool CKestrovaPlugIn::InsertPlugInMenu()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    // A load after an unload inserts the menu it kept: the object holds one menu at a time.
    if (m_menu.GetSafeHmenu() == nullptr && !m_menu.LoadMenu(IDR_KESTROVA_MENU)) return false;
    return InsertPlugInMenuToRhinoMenu(m_menu.GetSafeHmenu(), 0);
}

void CKestrovaPlugIn::RemovePlugInMenu()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    if (CMenu* popup = m_menu.GetSubMenu(0)) RemovePlugInMenuFromRhino(popup->GetSafeHmenu());
}

void CKestrovaPlugIn::ToggleBrowser(CControlBar* bar)
{
    CRhinoMainFrame* frame = LiveMainFrame();
    bar = LiveBar(bar);
    if (frame == nullptr || bar == nullptr || !bar->IsWindow()) return;
    AFX_MAINTAIN_STATE2 hostState(RhinoApp().RhinoModuleState());
    if (bar->IsWindowVisible()) {
        CKdrDoc::GetInstance()->UpdateAllViews(nullptr, 2013, nullptr);
        frame->ShowControlBar(bar, FALSE, FALSE);
    } else {
        frame->ShowControlBar(bar, TRUE, TRUE);
    }
}

void CKestrovaPlugIn::HideBrowser() { SetBrowserVisible(false); }

void CKestrovaPlugIn::SetBrowserVisible(bool visible)
{
    CRhinoMainFrame* frame = LiveMainFrame();
    CControlBar* bar = LiveBar(m_browserBar);
    if (frame == nullptr || bar == nullptr || !bar->IsWindow()) return;
    AFX_MAINTAIN_STATE2 hostState(RhinoApp().RhinoModuleState());
    frame->ShowControlBar(bar, visible ? TRUE : FALSE, visible ? TRUE : FALSE);
}

void CKestrovaPlugIn::CheckUnitsOnShow()
{
    SetBrowserVisible(true);
    CKestrovaCmdHandler* handler = CKestrovaCmdHandler::GetInstance();
    CRhinoDoc* doc = RhinoApp().ActiveDoc();
    if (handler == nullptr || doc == nullptr) return;
    // Projects are in millimetres or inches, and in the units the browser last saw: any other units make them
    // meaningless, so they go.
    const ON::unit_system units = doc->Properties().UnitsAndTolerances().m_unit_system;
    if (!CCommandEventWatcher::SupportedUnits(units) || units != m_browserUnits.m_unit_system) {
        CCommandEventWatcher::ShowUnitsNotSupported();
        handler->ResetOperations();
        BroadcastHint(HINT_REBUILD_TREES);
    }
    m_eventWatcher.ResyncAllObjects();
    handler->RebindObjectIds();
    BroadcastHint(0);
}

void CKestrovaPlugIn::ShowWelcomeWindow()
{
    // The window deletes its object when it closes; one that cannot be made is deleted here.
    auto* welcome = new CEvaluationDialog(nullptr);
    if (!welcome->Create(IDD_EVALUATION, nullptr)) {
        delete welcome;
        return;
    }
    welcome->CenterWindow();
    welcome->ShowWindow(SW_SHOW);
}
