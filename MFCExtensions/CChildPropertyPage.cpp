/*
 * Hosts nested property sheets inside one property page. Pages are first registered into sheet
 * records keyed by placeholder id; OnInitDialog later turns the records into child windows laid
 * over their placeholders. From then on saving, OK, Cancel and sibling queries are passed down to
 * the nested sheets in registration order. Handlers test a sheet's window handle before using it,
 * because a record exists long before its window and may never get one.
 */
#include "MFCExtensions/CChildPropertyPage.h"

#include "platform/mfc/CDataExchange.h"

IMPLEMENT_DYNCREATE(CChildPropertyPage, CPropertyPage)

BEGIN_MESSAGE_MAP(CChildPropertyPage, CPropertyPage)
ON_MESSAGE(PSM_QUERYSIBLINGS, OnQuerySiblings)
END_MESSAGE_MAP()

CChildPropertyPage::CChildPropertyPage() = default;

CChildPropertyPage::CChildPropertyPage(UINT templateId, UINT captionId) : CPropertyPage(templateId, captionId) {}

CChildPropertyPage::~CChildPropertyPage()
{
    // Only the sheet records are deleted here; the pages they point to belong to their creator.
    for (INT_PTR i = 0; i < m_nestedSheets.GetSize(); ++i) delete m_nestedSheets[i];
    m_nestedSheets.RemoveAll();
}

void CChildPropertyPage::AddNestedPage(int placeholderId, CPropertyPage* page)
{
    for (INT_PTR i = 0; i < m_nestedSheets.GetSize(); ++i) {
        if (m_nestedSheets[i]->m_placeholderId == placeholderId) {
            m_nestedSheets[i]->m_pages.Add(page);
            return;
        }
    }
    auto* sheet = new CNestedPropSheet;
    sheet->m_placeholderId = placeholderId;
    sheet->m_pages.Add(page);
    m_nestedSheets.Add(sheet);
}

// An index beyond the pages added so far is ignored, so pages must be registered first: with two
// pages, 1 is taken and 2 leaves the start page as it was.
void CChildPropertyPage::SetNestedStartPage(int placeholderId, int index)
{
    for (INT_PTR i = 0; i < m_nestedSheets.GetSize(); ++i) {
        CNestedPropSheet* sheet = m_nestedSheets[i];
        if (sheet->m_placeholderId != placeholderId) continue;
        if (index >= 0 && index < sheet->m_pages.GetSize()) sheet->m_startPage = index;
        return;
    }
}

CPropertyPage* CChildPropertyPage::GetNestedPage(int n) const
{
    if (n < 0) return nullptr;
    for (INT_PTR i = 0; i < m_nestedSheets.GetSize(); ++i) {
        const CNestedPropSheet* sheet = m_nestedSheets[i];
        // What is left of n is an index into this sheet; otherwise its page count is taken off.
        // With sheets of 2 and 3 pages, n = 3 becomes 1 and yields the second sheet's page 1.
        if (n < sheet->m_pages.GetSize()) return sheet->m_pages[n];
        n -= static_cast<int>(sheet->m_pages.GetSize());
    }
    return nullptr;
}

CNestedPropSheet* CChildPropertyPage::GetNestedSheet(int sheet) const
{
    return sheet >= 0 && sheet < m_nestedSheets.GetSize() ? m_nestedSheets[sheet] : nullptr;
}

CPropertyPage* CChildPropertyPage::GetNestedActivePage(int sheet) const
{
    const CNestedPropSheet* nested = GetNestedSheet(sheet);
    return nested != nullptr ? nested->GetActivePage() : nullptr;
}

int CChildPropertyPage::GetNestedPageCount(int sheet) const
{
    const CNestedPropSheet* nested = GetNestedSheet(sheet);
    return nested != nullptr ? static_cast<int>(nested->m_pages.GetSize()) : 0;
}

void CChildPropertyPage::DoDataExchange(CDataExchange* exchange)
{
    CPropertyPage::DoDataExchange(exchange);
    // Loading stops here: the first load runs from the base OnInitDialog, before the nested
    // windows exist.
    if (!exchange->m_bSaveAndValidate) return;
    for (INT_PTR i = 0; i < m_nestedSheets.GetSize(); ++i) {
        CPropertyPage* active = m_nestedSheets[i]->GetSafeHwnd() != nullptr ? m_nestedSheets[i]->GetActivePage()
                                                                             : nullptr;
        // The nested page has told the user what it refused; this exchange stops with it, so that nothing
        // goes on with a value the user has not given.
        if (active != nullptr && active->GetSafeHwnd() != nullptr && !active->UpdateData(TRUE)) exchange->Fail();
    }
}

BOOL CChildPropertyPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    for (INT_PTR i = 0; i < m_nestedSheets.GetSize(); ++i) {
        CNestedPropSheet* sheet = m_nestedSheets[i];
        // A page window made a second time finds its pages added already.
        if (sheet->GetPageCount() == 0)
            for (INT_PTR p = 0; p < sheet->m_pages.GetSize(); ++p) sheet->AddPage(sheet->m_pages[p]);
        // Set before Create, since the sheet applies it while building its tab control.
        sheet->EnableStackedTabs(FALSE);
        // A sheet that fails to create keeps a null handle and is passed over by the later
        // handlers; the remaining sheets are still made.
        if (!sheet->Create(this, WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0)) continue;
        // Lets keyboard navigation in the hosting page step into the nested sheet's controls.
        sheet->ModifyStyleEx(0, WS_EX_CONTROLPARENT);

        CRect place;
        if (HWND placeholder = ::GetDlgItem(m_hWnd, sheet->m_placeholderId)) {
            CRect page;
            GetWindowRect(&page);
            ::GetWindowRect(placeholder, &place);
            // Both rectangles are in screen coordinates, while a child is placed relative to its
            // parent. With the page at (100, 200), a placeholder at (110, 230) gives (10, 30),
            // then (8, 28) after the growth.
            place.OffsetRect(-page.left, -page.top);
            place.InflateRect(2, 2);
        }
        sheet->MoveWindow(&place);
        // The tab control is positioned inside the sheet, so it starts at 0, 0 and takes only the
        // size.
        if (CTabCtrl* tabs = sheet->GetTabControl()) tabs->MoveWindow(0, 0, place.Width(), place.Height());
        sheet->SetActivePage(sheet->m_startPage);
    }
    return TRUE;
}

void CChildPropertyPage::OnOK()
{
    for (INT_PTR i = 0; i < m_nestedSheets.GetSize(); ++i) {
        CNestedPropSheet* sheet = m_nestedSheets[i];
        if (sheet->GetSafeHwnd() == nullptr) continue;
        if (CPropertyPage* active = sheet->GetActivePage(); active != nullptr && active->GetSafeHwnd() != nullptr)
            active->UpdateData(TRUE);
        // Pressed only after the active page has read its controls, and before the hosting page's
        // own OK.
        sheet->PressButton(PSBTN_OK);
    }
    CPropertyPage::OnOK();
}

void CChildPropertyPage::OnCancel()
{
    for (INT_PTR i = 0; i < m_nestedSheets.GetSize(); ++i)
        if (m_nestedSheets[i]->GetSafeHwnd() != nullptr) m_nestedSheets[i]->PressButton(PSBTN_CANCEL);
    CPropertyPage::OnCancel();
}

LRESULT CChildPropertyPage::OnQuerySiblings(WPARAM wParam, LPARAM lParam)
{
    for (INT_PTR i = 0; i < m_nestedSheets.GetSize(); ++i) {
        CNestedPropSheet* sheet = m_nestedSheets[i];
        if (sheet->GetSafeHwnd() == nullptr) continue;
        CPropertyPage* active = sheet->GetActivePage();
        if (active == nullptr) continue;
        // The first non-zero answer ends the search, so sheets registered earlier take precedence.
        if (const LRESULT answer = active->QuerySiblings(wParam, lParam); answer != 0) return answer;
    }
    return 0;
}
