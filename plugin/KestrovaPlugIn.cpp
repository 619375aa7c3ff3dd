#include "plugin/KestrovaPlugIn.h"

#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/afx_module_state.h"
#include "platform/rhino/CRhinoApp.h"
#include "platform/rhino/CRhinoMainFrame.h"
#include "plugin/BrowserControlBar.h"

CKestrovaPlugIn* CKestrovaPlugIn::s_constructed = nullptr;

CKestrovaPlugIn::CKestrovaPlugIn() : m_version(L"" __DATE__ "  " __TIME__) { s_constructed = this; }

CKestrovaPlugIn::~CKestrovaPlugIn()
{
    if (s_constructed == this) s_constructed = nullptr;
}

CKestrovaPlugIn* CKestrovaPlugIn::Find() { return s_constructed; }

ON_UUID CKestrovaPlugIn::PlugInID() const { return ON_UuidFromString("900B004D-582D-44B7-A17E-E9DC3504DCF0"); }

const wchar_t* CKestrovaPlugIn::PlugInName() const { return L"Kestrova"; }

const wchar_t* CKestrovaPlugIn::PlugInVersion() const { return m_version; }

BrowserReach theBrowserReach{};

CControlBar* CKestrovaPlugIn::BrowserBar() const
{
    if (m_browserBar == nullptr || theBrowserReach.dialogOf == nullptr) return nullptr;
    // The pointer is trusted only while the host still knows a live bar at that address: the bar's object goes
    // with its window, which the host may close.
    // Known by its id, never by its class: naming the class here would bring the browser into every library
    // that passes the document's broadcast on.
    static const ON_UUID browserId = ON_UuidFromString("A0EB76F4-F591-4D18-00A9-79853AA50000");
    for (CRhinoUiDockBar* bar : CRhinoUiDockBarManager::DockBars())
        if (bar == m_browserBar && bar->DockBarID() == browserId) return bar;
    return nullptr;
}

CBrowserControlBarDlg* CKestrovaPlugIn::GetBrowserDlg() const
{
    CControlBar* bar = BrowserBar();
    return bar != nullptr ? theBrowserReach.dialogOf(bar) : nullptr;
}

void CKestrovaPlugIn::UpdateBrowser(void* sender, int hint, void* object)
{
    // Without a bar nothing receives the broadcast: no tree is told and hint 0 redraws nothing.
    if (CControlBar* bar = BrowserBar()) theBrowserReach.update(bar, sender, hint, object);
}

bool CKestrovaPlugIn::IsControlBarVisible(CControlBar* bar) const
{
    CRhinoMainFrame* frame = RhinoApp().MainFrame();
    if (frame == nullptr || !frame->IsWindow() || bar == nullptr || !bar->IsWindow()) return false;
    AFX_MAINTAIN_STATE2 hostState(RhinoApp().RhinoModuleState());
    return bar->IsWindowVisible() != FALSE;
}

void CKestrovaPlugIn::EnterBusyState() {}

void CKestrovaPlugIn::LeaveBusyState() {}
