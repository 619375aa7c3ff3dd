/*
 * Takes a modeless parameter sheet from its creation to the hand-over of its request. Generate and
 * Apply share ReadPages, which reads the controls, runs the checks and stores the values, and
 * stops at the first refusal with the sheet still open. Generate then commits through the command
 * handler, Apply posts the request's address, and Cancel closes without a commit.
 */
#include "MFCExtensions/CKesPropertySheetModeless.h"

#include <string>

#include "plugin/KestrovaCmdHandler.h"
#include "plugin/OperationRequest.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/afx_message_box.h"

IMPLEMENT_DYNAMIC(CKesPropertySheetModeless, CPickPropertySheet)

BEGIN_MESSAGE_MAP(CKesPropertySheetModeless, CPickPropertySheet)
ON_COMMAND(ID_APPLY_NOW, OnApplyNow)
ON_COMMAND(IDOK, OnOK)
ON_COMMAND(IDCANCEL, OnCancel)
ON_WM_CHILDACTIVATE()
END_MESSAGE_MAP()

CKesPropertySheetModeless::CKesPropertySheetModeless(UINT captionId, CWnd* parent, UINT selectPage,
                                                     OperationRequest* request)
    : CPickPropertySheet(captionId, parent, selectPage), m_request(request)
{
}

CKesPropertySheetModeless::CKesPropertySheetModeless(LPCWSTR caption, CWnd* parent, UINT selectPage,
                                                     OperationRequest* request)
    : CPickPropertySheet(caption, parent, selectPage), m_request(request)
{
}

CKesPropertySheetModeless::~CKesPropertySheetModeless()
{
    // A sheet closed neither by Generate nor by Cancel (its owner deleted it, the host closed it) still gives
    // its request back.
    ReleaseRequest();
}

// Only sets the flag. OnInitDialog reads it while it lays out the buttons, so a later call leaves
// the row as it was.
void CKesPropertySheetModeless::SetGenerateMode() { m_newOperation = 1; }

void CKesPropertySheetModeless::AddPages() {}

void CKesPropertySheetModeless::StorePageValues() {}

bool CKesPropertySheetModeless::CheckPageValues() { return true; }

bool CKesPropertySheetModeless::TypedName(CString*) const { return false; }

BOOL CKesPropertySheetModeless::OnInitDialog()
{
    const BOOL result = CPickPropertySheet::OnInitDialog();
    if (m_newOperation == 1) {
        CString generate;
        generate.LoadString(IDS_KES_GENERATE);
        SetDlgItemText(IDOK, generate);
        HWND apply = ::GetDlgItem(m_hWnd, ID_APPLY_NOW);
        HWND cancel = ::GetDlgItem(m_hWnd, IDCANCEL);
        HWND ok = ::GetDlgItem(m_hWnd, IDOK);
        // The buttons move by rectangle, each one read before its window is moved or destroyed.
        // With Apply at x 200, Cancel at 120 and OK at 40, Cancel ends at 200 and OK at 120.
        if (apply != nullptr && cancel != nullptr && ok != nullptr) {
            CRect applyRect, cancelRect;
            ::GetWindowRect(apply, &applyRect);
            // GetWindowRect answers in screen coordinates, while MoveWindow places a child in its
            // parent's client coordinates.
            ScreenToClient(&applyRect);
            ::DestroyWindow(apply);
            ::GetWindowRect(cancel, &cancelRect);
            ScreenToClient(&cancelRect);
            ::MoveWindow(cancel, applyRect.left, applyRect.top, applyRect.Width(), applyRect.Height(), TRUE);
            ::MoveWindow(ok, cancelRect.left, cancelRect.top, cancelRect.Width(), cancelRect.Height(), TRUE);
        } else if (apply != nullptr) {
            ::DestroyWindow(apply);
        }
    }
    MarkPagesModified();
    RedrawAll();
    return result;
}

void CKesPropertySheetModeless::OnSize(UINT type, int cx, int cy)
{
    CPickPropertySheet::OnSize(type, cx, cy);
    RedrawAll();
}

void CKesPropertySheetModeless::OnOK()
{
    if (!ReadPages()) return;
    DestroySheet();
    // The commit, with its progress dialog, runs with the sheet's windows gone; the object itself lives until
    // this message has been handled.
    if (CKestrovaCmdHandler* handler = CKestrovaCmdHandler::GetInstance()) handler->AddOperation(m_request);
    // Reached with or without a handler; when there is none, the request goes uncommitted.
    ReleaseRequest();
}

void CKesPropertySheetModeless::OnApplyNow()
{
    if (!ReadPages()) return;
    OperationRequest* request = m_request;
    CPickPropertySheet::OnOK();
    if (CWnd* main = AfxGetMainWnd())
        main->PostMessage(WM_KES_APPLY_OPERATION, reinterpret_cast<WPARAM>(request), 0);
}

void CKesPropertySheetModeless::OnCancel()
{
    DestroySheet();
    ReleaseRequest();
}

void CKesPropertySheetModeless::OnChildActivate()
{
    Default();
    // Pages that got their window after OnInitDialog are marked here, since MarkPagesModified
    // skips a page without one.
    MarkPagesModified();
}

bool CKesPropertySheetModeless::ReadPages()
{
    for (int i = 0; i < GetPageCount(); ++i) {
        CPropertyPage* page = GetPage(i);
        // The framework creates a page's window when the page is first shown. A page never opened
        // has no controls to read, so its members stay as they were.
        if (page == nullptr || page->GetSafeHwnd() == nullptr) continue;
        // Pages before the refusing one have already updated their members, but the request is
        // untouched, because StorePageValues runs only after the last check.
        if (!page->UpdateData(TRUE)) return false;
    }
    // A refused name ends the test here, so CheckPageValues does not run and add a message of its
    // own.
    if (!NameAccepted() || !CheckPageValues()) return false;
    StorePageValues();
    return true;
}

bool CKesPropertySheetModeless::NameAccepted()
{
    CString typed;
    CKestrovaCmdHandler* handler = CKestrovaCmdHandler::GetInstance();
    if (!TypedName(&typed) || handler == nullptr) return true;
    // The edited operation goes along with the name, so that the check can tell it from the other
    // operations.
    const std::wstring refusal = handler->NameRefusal(typed.GetString(), OperationRequestEdited(m_request));
    if (refusal.empty()) return true;
    AfxMessageBox(refusal.c_str(), MB_OK | MB_ICONEXCLAMATION);
    return false;
}

void CKesPropertySheetModeless::MarkPagesModified()
{
    for (int i = 0; i < GetPageCount(); ++i) {
        CPropertyPage* page = GetPage(i);
        if (page != nullptr && page->GetSafeHwnd() != nullptr) page->SetModified(TRUE);
    }
}

void CKesPropertySheetModeless::RedrawAll()
{
    // RDW_UPDATENOW repaints before the call returns instead of leaving it to a later WM_PAINT.
    if (m_hWnd != nullptr) RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

void CKesPropertySheetModeless::ReleaseRequest() { OperationRequestRelease(&m_request); }
