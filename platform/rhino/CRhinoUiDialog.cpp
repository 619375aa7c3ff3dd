/*
 * Keeps registered controls in step with a dialog's size, and a set of page windows in step with a
 * tab control. Adding a page, a change of tab by program or user, and a move of the tab control
 * all end in PlacePages, which works out position and visibility afresh for every page. Entry i of
 * the page list belongs to tab i, so both must grow together.
 */
#include "platform/rhino/CRhinoUiDialog.h"

IMPLEMENT_DYNAMIC(CRhinoUiDialog, CDialog)
IMPLEMENT_DYNAMIC(CRhinoUiTabPageCtrl, CTabCtrl)

BEGIN_MESSAGE_MAP(CRhinoUiDialog, CDialog)
ON_WM_SIZE()
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CRhinoUiTabPageCtrl, CTabCtrl)
ON_NOTIFY_REFLECT_EX(TCN_SELCHANGE, OnSelChange)
ON_WM_WINDOWPOSCHANGED()
END_MESSAGE_MAP()

CRhinoUiDialog::CRhinoUiDialog(UINT templateId, CWnd* parent) : CDialog(templateId, parent) {}

CRhinoUiDialog::~CRhinoUiDialog() = default;

BOOL CRhinoUiDialog::OnInitDialog() { return CDialog::OnInitDialog(); }

BOOL CRhinoUiDialog::PreTranslateMessage(MSG* msg) { return CDialog::PreTranslateMessage(msg); }

void CRhinoUiDialog::OnSize(UINT type, int cx, int cy)
{
    if (type != SIZE_MINIMIZED) m_Resize.Resize(this, cx, cy);
}

CRhinoUiTabPageCtrl::CRhinoUiTabPageCtrl() = default;

CRhinoUiTabPageCtrl::~CRhinoUiTabPageCtrl() = default;

BOOL CRhinoUiTabPageCtrl::AddPage(CRhinoUiTabCtrlPage* page, LPCWSTR caption)
{
    CWnd* parent = GetParent();
    if (m_hWnd == nullptr || page == nullptr || parent == nullptr) return FALSE;
    if (page->GetSafeHwnd() == nullptr && !page->CreatePage(parent)) return FALSE;
    // Listed before its tab exists, so the new tab never lacks a page; a refused insertion takes
    // the entry out again.
    m_pages.push_back(page);
    if (InsertItem(GetItemCount(), caption) < 0) {
        m_pages.pop_back();
        return FALSE;
    }
    PlacePages();
    return TRUE;
}

BOOL CRhinoUiTabPageCtrl::ActivatePage(int index)
{
    if (index < 0 || index >= GetItemCount()) return FALSE;
    // No direct placing here: the TCM_SETCURSEL this sends reaches WindowProc, which places the
    // pages.
    SetCurSel(index);
    return TRUE;
}

CRhinoUiTabCtrlPage* CRhinoUiTabPageCtrl::GetPage(int index) const
{
    return index >= 0 && index < PageCount() ? m_pages[static_cast<std::size_t>(index)] : nullptr;
}

CRhinoUiTabCtrlPage* CRhinoUiTabPageCtrl::ActivePage() const { return GetPage(GetCurSel()); }

LRESULT CRhinoUiTabPageCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The base goes first, so that PlacePages reads the new selection from GetCurSel.
    const LRESULT result = CTabCtrl::WindowProc(message, wParam, lParam);
    if (message == TCM_SETCURSEL) PlacePages();
    return result;
}

BOOL CRhinoUiTabPageCtrl::OnSelChange(NMHDR*, LRESULT* result)
{
    PlacePages();
    *result = 0;
    // FALSE from a reflected _EX handler lets the notification go on to the parent.
    return FALSE;
}

void CRhinoUiTabPageCtrl::OnWindowPosChanged(WINDOWPOS*) { PlacePages(); }

void CRhinoUiTabPageCtrl::PlacePages()
{
    CWnd* parent = GetParent();
    if (m_hWnd == nullptr || parent == nullptr) return;
    CRect area;
    GetWindowRect(&area);
    parent->ScreenToClient(&area);
    AdjustRect(FALSE, &area);
    const int current = GetCurSel();
    for (int i = 0; i < PageCount(); ++i) {
        CRhinoUiTabCtrlPage* page = m_pages[static_cast<std::size_t>(i)];
        if (page->GetSafeHwnd() == nullptr) continue;
        // Pages are siblings of the tab control, so they must be above it in the Z order to be
        // seen. With no selection, current is -1 and every page is hidden.
        page->SetWindowPos(&CWnd::wndTop, area.left, area.top, area.Width(), area.Height(),
                           SWP_NOACTIVATE | (i == current ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    }
}
