/*
 * Lets control bars work inside a dialog. On the idle message both bar classes pass themselves to
 * one helper, which runs the bar's command update against its parent window. MakeRoomForDialogBars
 * handles the layout: it measures the space the bars take, shifts the controls, enlarges the
 * dialog and then places the bars.
 */
#include "MFCExtensions/CDlgBars.h"

namespace {

// The parent window of a visible bar asked for its items' state; nothing for a hidden bar or one without a parent.
void UpdateFromParent(CControlBar& bar, WPARAM disableIfNoHandler)
{
    if (!(bar.GetStyle() & WS_VISIBLE)) return;
    if (CWnd* parent = bar.GetParent()) bar.OnUpdateCmdUI(parent, static_cast<BOOL>(disableIfNoHandler));
}

} // namespace

BEGIN_MESSAGE_MAP(CDlgToolBar, CToolBar)
ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
END_MESSAGE_MAP()

CDlgToolBar::CDlgToolBar() = default;
CDlgToolBar::~CDlgToolBar() = default;

LRESULT CDlgToolBar::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM)
{
    UpdateFromParent(*this, wParam);
    return 0;
}

BEGIN_MESSAGE_MAP(CDlgStatusBar, CStatusBar)
ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
END_MESSAGE_MAP()

CDlgStatusBar::CDlgStatusBar() = default;
CDlgStatusBar::~CDlgStatusBar() = default;

LRESULT CDlgStatusBar::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM)
{
    UpdateFromParent(*this, wParam);
    return 0;
}

// Call it once, after the bars and controls exist: a further call would shift the controls and
// grow the dialog again.
void MakeRoomForDialogBars(CWnd* dialog)
{
    CRect client, rest;
    dialog->GetClientRect(&client);
    // The query only computes what the bars leave free; nothing moves yet.
    dialog->RepositionBars(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, AFX_IDW_PANE_FIRST, CWnd::reposQuery,
                           &rest, &client);
    const CPoint offset(rest.left - client.left, rest.top - client.top);
    for (CWnd* child = dialog->GetWindow(GW_CHILD); child != nullptr; child = child->GetWindow(GW_HWNDNEXT)) {
        // The permanent map yields the real C++ object, which the cast needs; a control without
        // one gives null and is moved.
        if (dynamic_cast<CControlBar*>(CWnd::FromHandlePermanent(child->GetSafeHwnd())) != nullptr) continue;
        CRect rect;
        child->GetWindowRect(&rect);
        dialog->ScreenToClient(&rect);
        rect.OffsetRect(offset);
        child->MoveWindow(&rect, FALSE);
    }
    CRect window;
    dialog->GetWindowRect(&window);
    // With a client height of 200, a 28-pixel bar on top and a 20-pixel one below, 152 remain: the
    // controls move down 28 but the dialog grows by 48.
    window.right += client.Width() - rest.Width();
    window.bottom += client.Height() - rest.Height();
    if (CWnd* parent = dialog->GetParent()) parent->ScreenToClient(&window);
    dialog->MoveWindow(&window, FALSE);
    // No pane fills what is left: the controls keep their places.
    dialog->RepositionBars(AFX_IDW_CONTROLBAR_FIRST, AFX_IDW_CONTROLBAR_LAST, AFX_IDW_PANE_FIRST);
}
