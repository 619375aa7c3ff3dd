/*
 * Turns the PSN_* notifications of a sheet into virtual calls on a page, and their BOOL results
 * back into the answers the sheet expects. Construct records the template and the caption;
 * CreatePage later builds the child window from an altered copy of that template, and OnNotify
 * then drives the page. What the page has to tell the sheet goes the other way, as PSM_* messages
 * to its window's parent.
 */
#include "platform/mfc/CPropertyPage.h"

#include "platform/mfc/afx_module_state.h"

IMPLEMENT_DYNAMIC(CPropertyPage, CDialog)

CPropertyPage::CPropertyPage() { Construct(0, 0); }

CPropertyPage::CPropertyPage(UINT templateId, UINT captionId) { Construct(templateId, captionId); }

CPropertyPage::~CPropertyPage() = default;

void CPropertyPage::Construct(UINT templateId, UINT captionId)
{
    m_psp = PROPSHEETPAGEW{sizeof(PROPSHEETPAGEW), PSP_DEFAULT, nullptr, templateId, nullptr, 0};
    m_nIDTemplate = templateId;
    m_nIDHelp = templateId;
    // The title flag is set only when the string loads, so a missing one leaves GetCaption to use
    // the template's caption. pszTitle points into m_strCaption and holds only while that string
    // is unchanged.
    if (captionId != 0 && m_strCaption.LoadString(captionId)) {
        m_psp.dwFlags |= PSP_USETITLE;
        m_psp.pszTitle = m_strCaption;
    }
}

CString CPropertyPage::GetCaption() const
{
    if (m_psp.dwFlags & PSP_USETITLE) return !m_strCaption.IsEmpty() ? m_strCaption : CString(m_psp.pszTitle);
    const DialogTemplate* found = FindTemplate();
    return found != nullptr && found->caption != nullptr ? CString(found->caption) : CString();
}

BOOL CPropertyPage::CreatePage(HWND sheet)
{
    const DialogTemplate* found = FindTemplate();
    if (found == nullptr) return FALSE;
    // A page is a control of its sheet: a child without a frame, entered by the keyboard's navigation.
    DialogTemplate page = *found;
    // WS_VISIBLE goes as well, so the window stays hidden until the sheet has placed it and the
    // page has accepted PSN_SETACTIVE.
    page.style = (found->style &
                  ~(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VISIBLE | DS_MODALFRAME | DS_CENTER)) |
                 WS_CHILD | DS_CONTROL;
    page.exStyle |= WS_EX_CONTROLPARENT;
    page.x = page.y = 0;
    page.caption = nullptr;
    if (!CreateDlgIndirect(&page, sheet)) return FALSE;
    SetWindowText(GetCaption());
    return TRUE;
}

void CPropertyPage::SetModified(BOOL changed)
{
    if (m_hWnd == nullptr) return;
    HWND sheet = ::GetParent(m_hWnd);
    if (sheet != nullptr)
        ::SendMessageW(sheet, changed ? PSM_CHANGED : PSM_UNCHANGED, reinterpret_cast<WPARAM>(m_hWnd), 0);
}

LRESULT CPropertyPage::QuerySiblings(WPARAM wParam, LPARAM lParam)
{
    HWND sheet = m_hWnd != nullptr ? ::GetParent(m_hWnd) : nullptr;
    return sheet != nullptr ? ::SendMessageW(sheet, PSM_QUERYSIBLINGS, wParam, lParam) : 0;
}

BOOL CPropertyPage::OnSetActive()
{
    if (m_bFirstSetActive)
        m_bFirstSetActive = FALSE;
    else
        UpdateData(FALSE);
    return TRUE;
}

BOOL CPropertyPage::OnKillActive() { return UpdateData(TRUE); }

// Reads no controls itself: the sheet sends PSN_KILLACTIVE to the active page first, and that
// fills the members.
BOOL CPropertyPage::OnApply()
{
    OnOK();
    return TRUE;
}

void CPropertyPage::OnReset() { OnCancel(); }

void CPropertyPage::OnOK() {}

void CPropertyPage::OnCancel() {}

BOOL CPropertyPage::OnQueryCancel() { return TRUE; }

BOOL CPropertyPage::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // The message map may take the notification first.
    if (CDialog::OnNotify(wParam, lParam, result)) return TRUE;
    const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
    if (header->hwndFrom != m_hWnd && header->hwndFrom != ::GetParent(m_hWnd)) return FALSE;
    LRESULT answer = 0;
    switch (header->code) {
    case PSN_SETACTIVE: answer = OnSetActive() ? 0 : -1; break;
    // The answer reverses the virtual's result: FALSE from OnKillActive becomes TRUE, which the
    // sheet reads as a refusal to leave.
    case PSN_KILLACTIVE: answer = OnKillActive() ? FALSE : TRUE; break;
    case PSN_APPLY: answer = OnApply() ? PSNRET_NOERROR : PSNRET_INVALID_NOCHANGEPAGE; break;
    case PSN_RESET: OnReset(); break;
    case PSN_QUERYCANCEL: answer = OnQueryCancel() ? FALSE : TRUE; break;
    default: return FALSE;
    }
    if (result != nullptr) *result = answer;
    return TRUE;
}

BOOL CPropertyPage::PreTranslateMessage(MSG*)
{
    // The sheet moves the keyboard focus across its pages.
    return FALSE;
}
