/*
 * Makes plug-in dock bars in the main frame, keeps track of them and hosts a client dialog in
 * each. CreateRhinoDockBar builds the object, checks its id, makes the window, lets the bar add
 * its controls, docks it, and only then lists it. The list holds window handles rather than object
 * pointers, and each lookup turns them back into live bars, so a bar destroyed with its frame
 * leaves no dangling pointer. Bars and client dialogs delete themselves in PostNcDestroy, so once
 * a window exists the object is released by destroying that window.
 */
#include "platform/rhino/CRhinoUiDockBar.h"

#include <algorithm>

#include "platform/mfc/CDC.h"
#include "platform/rhino/CRhinoApp.h"
#include "platform/rhino/CRhinoMainFrame.h"

IMPLEMENT_DYNAMIC(CRhinoUiDockBar, CControlBar)
IMPLEMENT_DYNCREATE(CRhinoUiDockBarDialog, CRhinoUiDialog)

BEGIN_MESSAGE_MAP(CRhinoUiDockBar, CControlBar)
ON_WM_WINDOWPOSCHANGED()
ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

namespace {

// The bars the manager made, by window: a bar destroyed with its frame drops out.
std::vector<HWND>& MadeBars()
{
    // Allocated once and never freed, so the list is still usable while static objects are being
    // destroyed.
    static std::vector<HWND>* bars = new std::vector<HWND>;
    return *bars;
}

// The permanent map yields only objects already attached to a handle, and the cast rejects a
// handle that now belongs to some other kind of window; both cases give null.
CRhinoUiDockBar* LiveBar(HWND window)
{
    return ::IsWindow(window) ? DYNAMIC_DOWNCAST(CRhinoUiDockBar, CWnd::FromHandlePermanent(window)) : nullptr;
}

// A docked bar stands along its site's side.
DWORD AlignmentFor(UINT dockBarId)
{
    // Any id other than top, bottom or right counts as left, and this result also decides the
    // allowed-sides test in CreateRhinoDockBar.
    switch (dockBarId) {
    case AFX_IDW_DOCKBAR_TOP: return CBRS_ALIGN_TOP;
    case AFX_IDW_DOCKBAR_BOTTOM: return CBRS_ALIGN_BOTTOM;
    case AFX_IDW_DOCKBAR_RIGHT: return CBRS_ALIGN_RIGHT;
    default: return CBRS_ALIGN_LEFT;
    }
}

// The first id of the bars' windows: inside the control bar range, clear of the frame's own bars and sites.
constexpr UINT firstBarId = AFX_IDW_CONTROLBAR_FIRST + 0x80;

} // namespace

CRhinoUiDockBar::CRhinoUiDockBar() = default;

CRhinoUiDockBar::~CRhinoUiDockBar() = default;

CSize CRhinoUiDockBar::CalcFixedLayout(BOOL, BOOL horz)
{
    if (IsFloating()) return m_sizeFloating;
    return horz ? m_sizeDockedHorz : m_sizeDockedVert;
}

UINT CRhinoUiDockBar::DockSide() const
{
    return m_pDockBar != nullptr && ::IsWindow(m_pDockBar->GetSafeHwnd())
               ? static_cast<UINT>(m_pDockBar->GetDlgCtrlID())
               : 0;
}

bool CRhinoUiDockBar::CreateDockBarClientDialog(UINT templateId, CRuntimeClass* dialogClass)
{
    // The class check is what makes the static_cast below valid. A client that was destroyed no
    // longer counts, so a new one can then be made.
    if (m_hWnd == nullptr || dialogClass == nullptr || DockBarClientWnd() != nullptr ||
        !dialogClass->IsDerivedFrom(RUNTIME_CLASS(CRhinoUiDockBarDialog)))
        return false;
    auto* dialog = static_cast<CRhinoUiDockBarDialog*>(dialogClass->CreateObject());
    if (dialog == nullptr) return false;
    if (!dialog->Create(templateId, this)) {
        // A window made and refused goes with its object; without one the object is ours to free.
        if (dialog->GetSafeHwnd() != nullptr)
            dialog->DestroyWindow();
        else
            delete dialog;
        return false;
    }
    // A client that made itself a child is the bar's, whatever owner the template's style gave it.
    if ((dialog->GetStyle() & WS_CHILD) && ::GetParent(dialog->GetSafeHwnd()) != m_hWnd)
        ::SetParent(dialog->GetSafeHwnd(), m_hWnd);
    m_client = dialog->GetSafeHwnd();
    // Called directly to size the client before it is first shown; the handler ignores its
    // argument, so null will do.
    OnWindowPosChanged(nullptr);
    dialog->ShowWindow(SW_SHOWNA);
    return true;
}

CWnd* CRhinoUiDockBar::DockBarClientWnd() const
{
    return ::IsWindow(m_client) ? CWnd::FromHandlePermanent(m_client) : nullptr;
}

void CRhinoUiDockBar::OnWindowPosChanged(WINDOWPOS*)
{
    CWnd* client = DockBarClientWnd();
    // A client without WS_CHILD is left where it is, since the area is in the bar's client
    // coordinates.
    if (client == nullptr || m_hWnd == nullptr || !(client->GetStyle() & WS_CHILD)) return;
    CRect area;
    GetClientRect(&area);
    client->MoveWindow(&area, TRUE);
}

BOOL CRhinoUiDockBar::OnEraseBkgnd(CDC* dc)
{
    CRect area;
    GetClientRect(&area);
    dc->FillSolidRect(&area, GetSysColor(COLOR_BTNFACE));
    return TRUE;
}

void CRhinoUiDockBar::PostNcDestroy() { delete this; }

CRhinoUiDockBarDialog::CRhinoUiDockBarDialog(UINT templateId, CWnd* parent) : CRhinoUiDialog(templateId, parent) {}

CRhinoUiDockBarDialog::~CRhinoUiDockBarDialog() = default;

void CRhinoUiDockBarDialog::PreSubclassWindow()
{
    CRhinoUiDialog::PreSubclassWindow();
    // Reparenting happens only when the window is a child and its actual parent differs from the
    // one given at creation; otherwise nothing is touched.
    if ((GetStyle() & WS_CHILD) && m_pParentWnd != nullptr && m_pParentWnd->GetSafeHwnd() != nullptr &&
        ::GetParent(m_hWnd) != m_pParentWnd->GetSafeHwnd())
        ::SetParent(m_hWnd, m_pParentWnd->GetSafeHwnd());
}

void CRhinoUiDockBarDialog::PostNcDestroy() { delete this; }

CRhinoUiDockBar* CRhinoUiDockBarManager::CreateRhinoDockBar(CRuntimeClass* barClass, ON_UUID plugInId, bool visible,
                                                           UINT dockBarId, DWORD allowedSides, DWORD barStyle)
{
    CRhinoMainFrame* frame = RhinoApp().MainFrame();
    // The alignment of the site must be among the allowed sides: the top site with allowedSides of
    // CBRS_ALIGN_LEFT gives CBRS_ALIGN_TOP & CBRS_ALIGN_LEFT, which is 0, so the call returns null
    // before anything is made.
    if (frame == nullptr || barClass == nullptr || !barClass->IsDerivedFrom(RUNTIME_CLASS(CRhinoUiDockBar)) ||
        frame->GetDlgItem(static_cast<int>(dockBarId)) == nullptr || (AlignmentFor(dockBarId) & allowedSides) == 0)
        return nullptr;
    auto* bar = static_cast<CRhinoUiDockBar*>(barClass->CreateObject());
    if (bar == nullptr) return nullptr;
    // The id comes from a virtual method, so the object has to exist before a duplicate can be
    // detected. It has no window yet, hence the plain delete.
    if (FindDockBar(bar->DockBarID()) != nullptr) {
        delete bar;
        return nullptr;
    }
    bar->m_plugInId = plugInId;
    // The site overrules any alignment in barStyle: CBRS_TOOLTIPS | CBRS_ALIGN_LEFT for the top
    // site becomes CBRS_TOOLTIPS | CBRS_ALIGN_TOP.
    bar->SetBarStyle((barStyle & ~CBRS_ALIGN_ANY) | AlignmentFor(dockBarId));
    const CSize size = bar->CalcFixedLayout(FALSE, dockBarId == AFX_IDW_DOCKBAR_TOP || dockBarId == AFX_IDW_DOCKBAR_BOTTOM);
    const UINT id = firstBarId + static_cast<UINT>(MadeBars().size() % 0x70);
    // A container of controls, as a dialog is: the command line's `window` finds it by its name.
    if (!bar->CreateEx(WS_EX_CONTROLPARENT, AfxRegisterWndClass(0), bar->DockBarName(), WS_CHILD | WS_CLIPCHILDREN, 0, 0,
                       static_cast<int>(size.cx), static_cast<int>(size.cy), frame->GetSafeHwnd(),
                       reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)))) {
        delete bar;
        return nullptr;
    }
    // Controls come before docking, and if they fail the docking is not tried.
    if (!bar->CreateDockBarControls() || !frame->DockControlBar(bar, dockBarId)) {
        bar->DestroyWindow(); // the object goes with it
        return nullptr;
    }
    // Listed only after every step that can fail, so FindDockBar does not find the bar while it is
    // still creating its controls. ShowDockBar below needs the entry's window, not the entry
    // itself.
    MadeBars().push_back(bar->GetSafeHwnd());
    bar->OnDockBarPositionChanged(dockBarId);
    if (visible) ShowDockBar(bar, true);
    return bar;
}

CRhinoUiDockBar* CRhinoUiDockBarManager::FindDockBar(ON_UUID barId)
{
    for (CRhinoUiDockBar* bar : DockBars())
        if (bar->DockBarID() == barId) return bar;
    return nullptr;
}

bool CRhinoUiDockBarManager::ShowDockBar(CRhinoUiDockBar* bar, bool show)
{
    // The handle must lead back to this same object, so a bar whose window is not made yet or
    // already gone is refused.
    if (bar == nullptr || LiveBar(bar->GetSafeHwnd()) != bar) return false;
    CFrameWnd* frame = bar->m_pDockSite;
    // Without a live dock site the bar's own window is shown or hidden directly; OnShowDockBar is
    // called either way.
    if (frame != nullptr && ::IsWindow(frame->GetSafeHwnd()))
        frame->ShowControlBar(bar, show, FALSE);
    else
        bar->ShowWindow(show ? SW_SHOWNA : SW_HIDE);
    bar->OnShowDockBar(show);
    return true;
}

std::vector<CRhinoUiDockBar*> CRhinoUiDockBarManager::DockBars()
{
    std::vector<HWND>& made = MadeBars();
    // Dead handles are dropped on every call, which is why the loop below can add LiveBar's result
    // without a null check. remove_if keeps the remaining handles in order.
    made.erase(std::remove_if(made.begin(), made.end(), [](HWND window) { return LiveBar(window) == nullptr; }),
               made.end());
    std::vector<CRhinoUiDockBar*> bars;
    for (HWND window : made) bars.push_back(LiveBar(window));
    return bars;
}
