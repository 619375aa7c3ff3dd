/*
 * Runs a dialog that swaps child dialogs in one spot, tracking each in a list of records. AddPage
 * lists the record, has the subclass make the page, creates its window hidden and places it. Every
 * move, by id, by direction or through a record's Activate, ends in SetActivePage, which hides the
 * current record before it shows the target. The records' created and active flags are the shared
 * state: created guards against touching a destroyed page, and active marks the position from
 * which next and previous are counted. Teardown normally runs from OnDestroy, with the destructor
 * taking whatever is left.
 */
#include "MFCExtensions/TStackedDialog.h"

#include <cstdint>

namespace {

// A template name stands for an integer id when its pointer value fits in 16 bits.
UINT TemplateIdOf(LPCWSTR name)
{
    const auto value = reinterpret_cast<std::uintptr_t>(name);
    // MAKEINTRESOURCE(130) has the pointer value 130, whose upper bits are zero, so 130 comes
    // back; a pointer to real text is 0x10000 or more and gives 0.
    return (value >> 16) == 0 ? static_cast<UINT>(value) : 0;
}

} // namespace

// ---- TStackedPage ----

BEGIN_MESSAGE_MAP(TStackedPage, CDialog)
END_MESSAGE_MAP()

TStackedPage::TStackedPage(UINT templateId, CWnd* parent) : CDialog(templateId, parent) {}

TStackedPage::TStackedPage(LPCWSTR templateName, CWnd* parent) : CDialog(TemplateIdOf(templateName), parent) {}

TStackedPage::~TStackedPage() = default;

void TStackedPage::DoDataExchange(CDataExchange* exchange) { CDialog::DoDataExchange(exchange); }

BOOL TStackedPage::OnInitDialog()
{
    CDialog::OnInitDialog();
    return TRUE;
}

// Empty on purpose: the base would call EndDialog, which hides a child page but leaves its window
// alive, while the record would still be marked active.
void TStackedPage::OnOK() {}

void TStackedPage::OnCancel() {}

void TStackedPage::OnActivatePage() {}

void TStackedPage::OnDeactivatePage() {}

void TStackedPage::OnCreatePage() {}

void TStackedPage::OnDestroyPage() {}

// ---- StackedPageRecord ----

StackedPageRecord::StackedPageRecord(const StackedPageRecord& other)
    : created(other.created), active(other.active), pageId(other.pageId), page(other.page), owner(nullptr),
      data1(other.data1), data2(other.data2), data3(other.data3)
{
}

// The owner is left as it was, since it tells which list the record stands in. The page pointer is
// copied but not the page, so two records then name one page.
StackedPageRecord& StackedPageRecord::operator=(const StackedPageRecord& other)
{
    created = other.created;
    active = other.active;
    pageId = other.pageId;
    page = other.page;
    data1 = other.data1;
    data2 = other.data2;
    data3 = other.data3;
    return *this;
}

void StackedPageRecord::Activate()
{
    if (owner != nullptr) owner->SetActivePage(pageId);
}

void StackedPageRecord::Deactivate()
{
    if (owner != nullptr) owner->DeactivateActivePage();
}

// ---- TStackedDialog ----

BEGIN_MESSAGE_MAP(TStackedDialog, CDialog)
ON_WM_DESTROY()
END_MESSAGE_MAP()

TStackedDialog::TStackedDialog(UINT placeholderId, UINT templateId, CWnd* parent)
    : CDialog(templateId, parent), m_placeholderId(placeholderId)
{
}

TStackedDialog::TStackedDialog(UINT placeholderId, LPCWSTR templateName, CWnd* parent)
    : CDialog(TemplateIdOf(templateName), parent), m_placeholderId(placeholderId)
{
}

TStackedDialog::~TStackedDialog()
{
    // Pages whose window outlived the dialog's are still the dialog's to delete.
    for (StackedPageRecord& record : m_pages) {
        if (record.page == nullptr) continue;
        // No page hooks and no OnPageChanged here: the subclass part of the dialog is already gone
        // when this runs.
        if (record.page->GetSafeHwnd() != nullptr) record.page->DestroyWindow();
        delete record.page;
        record.page = nullptr;
    }
    m_pages.clear();
}

void TStackedDialog::DoDataExchange(CDataExchange* exchange) { CDialog::DoDataExchange(exchange); }

BOOL TStackedDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    ModifyStyleEx(0, WS_EX_CONTROLPARENT);
    return TRUE;
}

StackedPageRecord* TStackedDialog::AddPage(UINT pageId, DWORD data1, DWORD data2, DWORD data3)
{
    StackedPageRecord made;
    made.pageId = pageId;
    made.data1 = data1;
    made.data2 = data2;
    made.data3 = data3;
    m_pages.push_back(made);
    StackedPageRecord& record = m_pages.back();
    // Set on the stored record because the copy made by push_back starts without an owner. The
    // list keeps its elements in place, so this address stays valid as further pages are added.
    record.owner = this;
    TStackedPage* page = CreatePage(pageId);
    if (page == nullptr || !page->Create(pageId, this)) {
        // A record without a page would be shown as a page that does not exist.
        delete page;
        m_pages.pop_back();
        return nullptr;
    }
    record.page = page;
    if (CWnd* placeholder = GetDlgItem(m_placeholderId)) {
        CRect area;
        placeholder->GetWindowRect(&area);
        // A child window is positioned in its parent's client coordinates, but GetWindowRect gives
        // screen ones. Without the placeholder the page stays where its template put it.
        ScreenToClient(&area);
        page->SetWindowPos(nullptr, area.left, area.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    page->EnableWindow(TRUE);
    page->OnCreatePage();
    // Set last, so a page that asks to be shown from within OnCreatePage is not shown yet.
    record.created = TRUE;
    return &record;
}

void TStackedDialog::DeletePage(StackedPageRecord* record)
{
    if (record == nullptr) return;
    // Must come before the erase, which frees the record but not the page it points to.
    DestroyPage(record);
    for (auto it = m_pages.begin(); it != m_pages.end(); ++it)
        if (&*it == record) {
            m_pages.erase(it);
            return;
        }
}

void TStackedDialog::DestroyPage(StackedPageRecord* record)
{
    if (record == nullptr || !record->created) return;
    // Cleared before the hooks run, so that a nested call for the same record returns at once
    // instead of deleting the page twice.
    record->created = FALSE;
    TStackedPage* page = record->page;
    page->OnDeactivatePage();
    page->OnDestroyPage();
    page->DestroyWindow();
    delete page;
    record->page = nullptr;
}

void TStackedDialog::DestroyAllPages()
{
    for (StackedPageRecord& record : m_pages) DestroyPage(&record);
    m_pages.clear();
}

void TStackedDialog::ShowRecord(StackedPageRecord& record)
{
    // A page that was destroyed is never shown again.
    if (!record.created || record.page == nullptr) return;
    record.page->ShowWindow(SW_SHOW);
    record.page->Invalidate(TRUE);
    record.page->UpdateWindow();
    // The hook runs with the page already painted but not yet marked active; OnPageChanged comes
    // after the flag is set.
    record.page->OnActivatePage();
    record.active = TRUE;
    OnPageChanged(record.pageId, TRUE);
}

void TStackedDialog::HideRecord(StackedPageRecord& record)
{
    if (!record.created || record.page == nullptr) {
        // Its page is gone: only the flag is left to clear.
        record.active = FALSE;
        return;
    }
    record.page->OnDeactivatePage();
    record.page->ShowWindow(SW_HIDE);
    record.active = FALSE;
    OnPageChanged(record.pageId, FALSE);
}

void TStackedDialog::SetActivePage(UINT pageId)
{
    StackedPageRecord* target = nullptr;
    StackedPageRecord* current = nullptr;
    for (StackedPageRecord& record : m_pages) {
        if (target == nullptr && record.pageId == pageId) target = &record;
        if (current == nullptr && record.active) current = &record;
    }
    // Hiding comes first, so at most one page is visible and the subclass hears FALSE for the old
    // page before TRUE for the new one. With an unknown id nothing is left shown.
    if (current != nullptr) HideRecord(*current);
    if (target != nullptr) ShowRecord(*target);
}

void TStackedDialog::ActivateFirstPage()
{
    if (StackedPageRecord* record = GetFirstPage()) SetActivePage(record->pageId);
}

void TStackedDialog::ActivateNextPage()
{
    if (StackedPageRecord* record = GetNextPage()) SetActivePage(record->pageId);
}

void TStackedDialog::ActivatePrevPage()
{
    if (StackedPageRecord* record = GetPrevPage()) SetActivePage(record->pageId);
}

void TStackedDialog::DeactivateActivePage()
{
    if (StackedPageRecord* record = GetActivePage()) HideRecord(*record);
}

StackedPageRecord* TStackedDialog::GetFirstPage() { return m_pages.empty() ? nullptr : &m_pages.front(); }

StackedPageRecord* TStackedDialog::GetLastPage() { return m_pages.empty() ? nullptr : &m_pages.back(); }

StackedPageRecord* TStackedDialog::GetActivePage()
{
    for (StackedPageRecord& record : m_pages)
        if (record.active) return &record;
    return nullptr;
}

StackedPageRecord* TStackedDialog::GetNextPage()
{
    // With three records and the third active, the next is the first; a sole active record is its
    // own next. A record whose page was destroyed while active still counts as the position.
    for (auto it = m_pages.begin(); it != m_pages.end(); ++it)
        if (it->active) return std::next(it) != m_pages.end() ? &*std::next(it) : GetFirstPage();
    return GetFirstPage();
}

StackedPageRecord* TStackedDialog::GetPrevPage()
{
    for (auto it = m_pages.begin(); it != m_pages.end(); ++it)
        if (it->active) return it != m_pages.begin() ? &*std::prev(it) : GetLastPage();
    return GetLastPage();
}

StackedPageRecord* TStackedDialog::FindPage(UINT pageId)
{
    for (StackedPageRecord& record : m_pages)
        if (record.pageId == pageId) return &record;
    return nullptr;
}

void TStackedDialog::OnDestroy()
{
    // Before the base call, while the page windows still exist: a parent gets WM_DESTROY ahead of
    // its children, so the hooks can still reach their controls.
    DestroyAllPages();
    CDialog::OnDestroy();
}
