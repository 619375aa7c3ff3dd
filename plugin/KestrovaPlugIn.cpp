#include "plugin/KestrovaPlugIn.h"

#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/afx_module_state.h"
#include "platform/rhino/CRhinoApp.h"
#include "platform/rhino/CRhinoMainFrame.h"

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

CBrowserControlBarDlg* CKestrovaPlugIn::GetBrowserDlg() const
{
    // The dialog is the bar's client; without a bar there is none.
    return nullptr;
}

void CKestrovaPlugIn::UpdateBrowser(void*, int, void*)
{
    // Nothing receives the broadcast while there is no browser bar: no tree is told and hint 0 redraws nothing.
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
