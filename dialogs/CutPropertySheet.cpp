/*
 * Gives two property sheets their shared button texts, page marking and ways of ending. Commands
 * come in through the message maps: the modal sheet handles Apply here and leaves OK to the
 * framework, while the modeless sheet sends OK and Apply to one handler. Both handlers let the
 * pages read their controls before anything is applied, stored or closed. The modal sheet can also
 * be the interface thread's main window, and then it switches the host's main window on and off as
 * it is minimised, restored, closed or destroyed.
 */
#include "dialogs/CutPropertySheet.h"

#include "MFCExtensions/CKesPropertySheetModeless.h"
#include "framework/PlugInEnvironment.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/CWinThread.h"
#include "platform/mfc/afx_module_state.h"
#include "platform/rhino/CRhinoApp.h"
#include "platform/rhino/CRhinoMainFrame.h"

namespace {

// UpdateData(TRUE) on every page that has a window; false at the first page that refuses a value.
bool ReadPages(CPropertySheet& sheet)
{
    for (int i = 0; i < sheet.GetPageCount(); ++i) {
        CPropertyPage* page = sheet.GetPage(i);
        // The framework creates a page's window when the page is first shown, so a page the user
        // never opened has no controls to read and keeps the values it holds.
        if (page != nullptr && page->GetSafeHwnd() != nullptr && !page->UpdateData(TRUE)) return false;
    }
    return true;
}

void MarkPagesModified(CPropertySheet& sheet)
{
    // Pages without a window are passed over, so the marking is repeated on activation to reach
    // pages opened since.
    for (int i = 0; i < sheet.GetPageCount(); ++i) {
        CPropertyPage* page = sheet.GetPage(i);
        if (page != nullptr && page->GetSafeHwnd() != nullptr) page->SetModified(TRUE);
    }
}

// "Generate" on OK and "Save" on Apply.
void SetGenerateTexts(CWnd& sheet)
{
    CString text;
    text.LoadString(IDS_KES_GENERATE);
    sheet.SetDlgItemText(IDOK, text);
    text.LoadString(IDS_CUT_SAVE);
    sheet.SetDlgItemText(ID_APPLY_NOW, text);
}

// The interface thread is the host's: its thread object is found in the host's module state.
bool IsThreadMainWindow(const CWnd* window)
{
    // The switch to the host's state lasts until this function returns. The thread object asked
    // for below must come from that state.
    AFX_MAINTAIN_STATE2 hostState(RhinoApp().RhinoModuleState());
    CWinThread* thread = AfxGetThread();
    return thread != nullptr && thread->m_pMainWnd == window;
}

// The host's main window, which a sheet standing in as the thread's main window enables and disables.
void EnableHostMainWindow(BOOL enable)
{
    CRhinoMainFrame* frame = RhinoApp().MainFrame();
    if (frame != nullptr && frame->GetSafeHwnd() != nullptr) ::EnableWindow(frame->GetSafeHwnd(), enable);
}

} // namespace

// ---- The modal sheet ----

IMPLEMENT_DYNAMIC(CCutPropertySheet, CPropertySheet)

BEGIN_MESSAGE_MAP(CCutPropertySheet, CPropertySheet)
ON_COMMAND(ID_HELP, OnHelp)
ON_COMMAND(ID_APPLY_NOW, OnApplyNow)
ON_WM_CHILDACTIVATE()
ON_WM_SIZE()
ON_WM_CLOSE()
ON_WM_DESTROY()
END_MESSAGE_MAP()

CCutPropertySheet::CCutPropertySheet(UINT captionId, CWnd* parent, UINT selectPage)
    : CPropertySheet(captionId, parent, selectPage)
{
    // The flag must stand before the sheet's window is created, because the header is read at
    // creation.
    m_psh.dwFlags |= PSH_HASHELP;
}

CCutPropertySheet::CCutPropertySheet(LPCWSTR caption, CWnd* parent, UINT selectPage)
    : CPropertySheet(caption, parent, selectPage)
{
    m_psh.dwFlags |= PSH_HASHELP;
}

CCutPropertySheet::~CCutPropertySheet() = default;

BOOL CCutPropertySheet::OnInitDialog()
{
    const BOOL result = CPropertySheet::OnInitDialog();
    if (m_bGenerate != 0) {
        SetGenerateTexts(*this);
        MarkPagesModified(*this);
    }
    if (HWND help = ::GetDlgItem(m_hWnd, ID_HELP)) {
        ::ShowWindow(help, SW_SHOW);
        ::EnableWindow(help, TRUE);
    }
    CRect own;
    ::GetWindowRect(m_hWnd, &own);
    // The sheet is moved only when another window is the main one. If it is itself the thread's
    // main window, it stays where the framework put it.
    if (CWnd* main = AfxGetMainWnd(); main != nullptr && main != this && main->GetSafeHwnd() != nullptr) {
        CRect place;
        ::GetWindowRect(main->GetSafeHwnd(), &place);
        ::MoveWindow(m_hWnd, place.left, place.top, own.Width(), own.Height(), TRUE);
    }
    return result;
}

void CCutPropertySheet::OnHelp()
{
    if (m_nHelpId == -1) return;
    const CString path = CPlugInEnvironment::GetInstance()->GetHelpFilePath();
    CWnd* main = AfxGetMainWnd();
    HtmlHelpW(main != nullptr ? main->GetSafeHwnd() : nullptr, path.GetString(), HH_HELP_CONTEXT,
              static_cast<DWORD_PTR>(m_nHelpId));
}

void CCutPropertySheet::OnApplyNow()
{
    // A refused value has been reported by its page; the sheet stays open with it.
    if (!ReadPages(*this)) return;
    // Only the active page gets OnApply; the others have had no more than their controls read.
    if (CPropertyPage* page = GetActivePage(); page != nullptr && page->GetSafeHwnd() != nullptr) page->OnApply();
    // The id becomes DoModal's result, so the caller can tell Apply from OK.
    EndDialog(ID_APPLY_NOW);
}

void CCutPropertySheet::OnChildActivate()
{
    // Default passes the current message on with its own parameters before the pages are marked.
    Default();
    MarkPagesModified(*this);
}

void CCutPropertySheet::OnSize(UINT type, int cx, int cy)
{
    CPropertySheet::OnSize(type, cx, cy);
    if (!IsThreadMainWindow(this)) return;
    // Other size types, such as maximising, leave the host's window as it is.
    if (type == SIZE_MINIMIZED)
        EnableHostMainWindow(TRUE);
    else if (type == SIZE_RESTORED)
        EnableHostMainWindow(FALSE);
}

void CCutPropertySheet::OnClose()
{
    // The host's window is enabled while the sheet still exists, because Windows cannot give
    // activation to a disabled window when the sheet goes.
    if (IsThreadMainWindow(this)) EnableHostMainWindow(TRUE);
    CPropertySheet::OnClose();
}

void CCutPropertySheet::OnDestroy()
{
    // The question is asked before the base handler runs, so the answer does not depend on what
    // destruction does to the thread's main window.
    const bool main = IsThreadMainWindow(this);
    CPropertySheet::OnDestroy();
    if (main) EnableHostMainWindow(TRUE);
}

// ---- The modeless sheet ----

IMPLEMENT_DYNAMIC(CCutPropertySheetModeless, CPickPropertySheet)

BEGIN_MESSAGE_MAP(CCutPropertySheetModeless, CPickPropertySheet)
ON_COMMAND(ID_APPLY_NOW, OnStore)
ON_COMMAND(IDOK, OnStore)
ON_WM_CHILDACTIVATE()
END_MESSAGE_MAP()

CCutPropertySheetModeless::CCutPropertySheetModeless(UINT captionId, CWnd* parent, UINT selectPage, int32_t request)
    : CPickPropertySheet(captionId, parent, selectPage), m_nRequest(request)
{
}

CCutPropertySheetModeless::CCutPropertySheetModeless(LPCWSTR caption, CWnd* parent, UINT selectPage, int32_t request)
    : CPickPropertySheet(caption, parent, selectPage), m_nRequest(request)
{
}

CCutPropertySheetModeless::~CCutPropertySheetModeless() = default;

void CCutPropertySheetModeless::AddPages() {}

void CCutPropertySheetModeless::StorePages() {}

BOOL CCutPropertySheetModeless::OnInitDialog()
{
    const BOOL result = CPickPropertySheet::OnInitDialog();
    if (m_bGenerate != 0) SetGenerateTexts(*this);
    // Unlike the modal sheet, this one marks its pages outside generate mode too.
    MarkPagesModified(*this);
    return result;
}

void CCutPropertySheetModeless::OnStore()
{
    if (!ReadPages(*this)) return;
    StorePages();
    // Destroying comes last: StorePages still needs the pages, and no member is used after this
    // call.
    DestroySheet();
}

void CCutPropertySheetModeless::OnChildActivate()
{
    Default();
    MarkPagesModified(*this);
}
