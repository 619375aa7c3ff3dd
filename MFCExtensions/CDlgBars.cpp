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
