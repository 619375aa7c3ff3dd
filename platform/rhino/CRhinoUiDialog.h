#pragma once
// CRhinoUiDialog: the host's dialog base for dialogs whose controls follow
// the dialog's size. Controls registered with the item resizer (`m_Resize`,
// CRhinoUiTabCtrlPage.h) are moved on every WM_SIZE that is not a minimise.
//
// CRhinoUiTabPageCtrl: a tab control whose tabs each show a page
// (CRhinoUiTabCtrlPage). The pages are children of the tab control's parent,
// laid over the tab control's display area; the page of the current tab is
// shown, the others hidden, whether the user or the program changes the tab.

#include <vector>

#include "platform/mfc/CDialog.h"
#include "platform/mfc/CTabCtrl.h"
#include "platform/rhino/CRhinoUiTabCtrlPage.h"

class CRhinoUiDialog : public CDialog {
    DECLARE_DYNAMIC(CRhinoUiDialog)
public:
    explicit CRhinoUiDialog(UINT templateId = 0, CWnd* parent = nullptr);
    ~CRhinoUiDialog() override;

    BOOL OnInitDialog() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    // The registered controls follow the new size.
    void OnSize(UINT type, int cx, int cy);

    CRhinoUiDialogItemResizer m_Resize;

protected:
    DECLARE_MESSAGE_MAP()
};

class CRhinoUiTabPageCtrl : public CTabCtrl {
    DECLARE_DYNAMIC(CRhinoUiTabPageCtrl)
public:
    CRhinoUiTabPageCtrl();
    ~CRhinoUiTabPageCtrl() override;

    // Appends a tab with the caption for the page, making the page's window (a child of the tab control's
    // parent) when it has none; the page shows only while its tab is current. FALSE when the control has no
    // window or the page cannot be made.
    BOOL AddPage(CRhinoUiTabCtrlPage* page, LPCWSTR caption);
    // Makes tab `index` current without the change notifications, and shows its page; FALSE for a bad index.
    BOOL ActivatePage(int index);
    int PageCount() const { return static_cast<int>(m_pages.size()); }
    CRhinoUiTabCtrlPage* GetPage(int index) const;
    // The page of the current tab; null when there is none.
    CRhinoUiTabCtrlPage* ActivePage() const;

    // Every change of the current tab (TCM_SETCURSEL) shows the matching page.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    // The user's change: the page follows; the parent is told as well.
    BOOL OnSelChange(NMHDR* header, LRESULT* result);
    // The pages follow the control's place and size.
    void OnWindowPosChanged(WINDOWPOS* position);
    DECLARE_MESSAGE_MAP()

private:
    // Lays every page over the display area and shows only the current one.
    void PlacePages();
    std::vector<CRhinoUiTabCtrlPage*> m_pages; // the caller's
};
