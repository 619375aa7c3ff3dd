#include "MFCExtensions/CSTabCtrl.h"

IMPLEMENT_DYNAMIC(CSTabCtrl, CTabCtrl)

BEGIN_MESSAGE_MAP(CSTabCtrl, CTabCtrl)
ON_NOTIFY_REFLECT_EX(TCN_SELCHANGE, OnSelChange)
ON_WM_ENABLE()
ON_WM_CREATE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

// A control made from a dialog template never sees WM_CREATE: the tab starts at -1 here already.
CSTabCtrl::CSTabCtrl() = default;

// A control whose window was never destroyed still gives its pages back.
CSTabCtrl::~CSTabCtrl() { DeletePages(); }

template <typename Act>
void CSTabCtrl::ForControls(int tab, Act act)
{
    CSTabPage* page = nullptr;
    if (!m_pages.Lookup(tab, page) || page == nullptr) return;
    for (POSITION position = page->GetHeadPosition(); position != nullptr;) act(page->GetNext(position));
}

void CSTabCtrl::DeletePages()
{
    POSITION position = m_pages.GetStartPosition();
    while (position != nullptr) {
        int tab = 0;
        CSTabPage* page = nullptr;
        m_pages.GetNextAssoc(position, tab, page);
        delete page;
    }
    m_pages.RemoveAll();
}

BOOL CSTabCtrl::AttachControlToTab(CWnd* control, int tab)
{
    // A page under a negative index would never be shown, and its control stay hidden for good.
    if (control == nullptr || tab < 0 || tab >= GetItemCount()) return FALSE;
    CSTabPage* page = nullptr;
    if (!m_pages.Lookup(tab, page) || page == nullptr) {
        page = new CSTabPage;
        m_pages.SetAt(tab, page);
    }
    page->AddTail(control);
    control->ShowWindow(SW_HIDE);
    return TRUE;
}

int CSTabCtrl::SetCurSel(int tab)
{
    const int previous = CTabCtrl::SetCurSel(tab);
    LRESULT result = 0;
    OnSelChange(nullptr, &result);
    return previous;
}

BOOL CSTabCtrl::OnSelChange(NMHDR*, LRESULT* result)
{
    const int selected = GetCurSel();
    const int count = GetItemCount();
    for (int tab = 0; tab < count; ++tab) {
        ForControls(tab, [](CWnd* control) { control->EnableWindow(FALSE); });
        ForControls(tab, [](CWnd* control) { control->ShowWindow(SW_HIDE); });
    }
    ForControls(selected, [](CWnd* control) { control->EnableWindow(TRUE); });
    ForControls(selected, [](CWnd* control) { control->ShowWindow(SW_SHOW); });
    m_currentTab = selected;
    *result = 0;
    // The parent hears of the change too.
    return FALSE;
}

void CSTabCtrl::OnEnable(BOOL enable)
{
    Default();
    for (int tab = 0, count = GetItemCount(); tab < count; ++tab)
        ForControls(tab, [enable](CWnd* control) { control->EnableWindow(enable); });
}

int CSTabCtrl::OnCreate(LPCREATESTRUCTW)
{
    // The control keeps its state from its first message on: it needs nothing of WM_CREATE.
    m_currentTab = -1;
    return 0;
}

void CSTabCtrl::OnDestroy()
{
    CTabCtrl::OnDestroy();
    DeletePages();
}
