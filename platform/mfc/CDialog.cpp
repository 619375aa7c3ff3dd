/*
 * Makes dialog windows from templates and carries them from creation to a result. Modal and
 * modeless dialogs share CreateDlgIndirect, and WM_INITDIALOG, IDOK and IDCANCEL come back through
 * the message map to OnInitDialog, OnOK and OnCancel. The flags in m_nFlags tell EndDialog whether
 * a modal run is on, so DoModal sets them before the window exists and clears them after the loop.
 */
#include "platform/mfc/CDialog.h"

#include "platform/mfc/CWinApp.h"
#include "platform/mfc/afx_module_state.h"

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
ON_COMMAND(IDOK, OnOK)
ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

INT_PTR AfxDlgProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

CDialog::CDialog() = default;

CDialog::CDialog(UINT templateId, CWnd* parent) : m_nIDHelp(templateId), m_nIDTemplate(templateId), m_pParentWnd(parent)
{
}

CDialog::~CDialog() = default;

const DialogTemplate* CDialog::FindTemplate() const
{
    return m_lpDialogTemplate != nullptr ? m_lpDialogTemplate : AfxFindDialogTemplate(m_nIDTemplate);
}

HWND CDialog::OwnerForModal() const
{
    if (m_pParentWnd != nullptr) return m_pParentWnd->GetSafeHwnd();
    CWnd* main = AfxGetMainWnd();
    // A dialog that is itself the main window gets no owner, since a window cannot own itself.
    return main != nullptr && main != this ? main->GetSafeHwnd() : nullptr;
}

BOOL CDialog::CreateDlgIndirect(const DialogTemplate* dialog, HWND owner)
{
    if (dialog == nullptr) return FALSE;
    // The hook ties this object to the window while it is being made, so that WM_INITDIALOG
    // already reaches the message map. Left set, it would take the next window made for this
    // dialog.
    AfxHookWindowCreate(this);
    HWND window = CreateDialogIndirectParamW(AfxGetInstanceHandle(), dialog, owner, AfxDlgProc, 0);
    AfxUnhookWindowCreate();
    return window != nullptr;
}

INT_PTR CDialog::DoModal()
{
    const DialogTemplate* found = FindTemplate();
    if (found == nullptr) return -1;
    // The loop shows the dialog when the queue first runs dry, after it has been set up.
    DialogTemplate hidden = *found;
    hidden.style &= ~WS_VISIBLE;
    HWND owner = OwnerForModal();
    // The whole window the owner lies in keeps no input meanwhile (a dock bar's dialog keeps it from the frame too).
    const HWND disabled = owner != nullptr ? ::GetAncestor(owner, GA_ROOT) : nullptr;
    // With nested modal dialogs, a window the outer one disabled must stay disabled when the inner
    // one ends.
    const bool disabledOwner = disabled != nullptr && ::IsWindowEnabled(disabled);
    if (disabledOwner) ::EnableWindow(disabled, FALSE);
    m_nModalResult = -1;
    // Set before the window is made, because OnInitDialog may already call EndDialog; the loop is
    // then skipped.
    m_nFlags |= WF_CONTINUEMODAL;
    if (CreateDlgIndirect(&hidden, owner)) {
        if (m_nFlags & WF_CONTINUEMODAL) RunModalLoop(MLF_SHOWONIDLE);
        if (m_hWnd != nullptr) ::ShowWindow(m_hWnd, SW_HIDE);
    }
    m_nFlags &= ~(WF_CONTINUEMODAL | WF_MODALLOOP);
    // Enabled before DestroyWindow: Windows does not activate a disabled owner and could bring
    // another application forward instead.
    if (disabledOwner) ::EnableWindow(disabled, TRUE);
    if (owner != nullptr && ::GetActiveWindow() == m_hWnd) ::SetActiveWindow(owner);
    if (m_hWnd != nullptr) ::DestroyWindow(m_hWnd);
    return m_nModalResult;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent)
{
    m_nIDTemplate = templateId;
    if (m_nIDHelp == 0) m_nIDHelp = templateId;
    m_pParentWnd = parent;
    return CreateDlgIndirect(FindTemplate(), parent != nullptr ? parent->GetSafeHwnd() : nullptr);
}

BOOL CDialog::CreateIndirect(const DialogTemplate* dialog, CWnd* parent)
{
    m_pParentWnd = parent;
    return CreateDlgIndirect(dialog, parent != nullptr ? parent->GetSafeHwnd() : nullptr);
}

BOOL CDialog::InitModalIndirect(const DialogTemplate* dialog, CWnd* parent)
{
    m_lpDialogTemplate = dialog;
    m_pParentWnd = parent;
    return dialog != nullptr;
}

void CDialog::EndDialog(int result)
{
    if (m_nFlags & (WF_MODALLOOP | WF_CONTINUEMODAL)) {
        EndModalLoop(result);
    } else if (m_hWnd != nullptr) {
        // No loop is there to hand the result back, so it is kept here and the window stays alive,
        // only hidden.
        m_nModalResult = result;
        ::ShowWindow(Owned(), SW_HIDE);
    }
}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM) { return OnInitDialog(); }

BOOL CDialog::OnInitDialog()
{
    if (!UpdateData(FALSE)) {
        EndDialog(-1);
        return FALSE;
    }
    return TRUE;
}

void CDialog::OnOK()
{
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

BOOL CDialog::PreTranslateMessage(MSG* msg)
{
    if (msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST) return FALSE;
    // Inside another dialog (a page of a sheet) the outer one moves the keyboard focus.
    if (GetStyle() & WS_CHILD) return FALSE;
    // Moves the focus on Tab and the arrow keys, and turns Enter and Esc into the commands that
    // reach OnOK and OnCancel.
    return ::IsDialogMessageW(m_hWnd, msg);
}

void CDialog::NextDlgCtrl() const { ::SendMessageW(m_hWnd, WM_NEXTDLGCTL, 0, 0); }

void CDialog::PrevDlgCtrl() const { ::SendMessageW(m_hWnd, WM_NEXTDLGCTL, 1, 0); }

void CDialog::GotoDlgCtrl(CWnd* control)
{
    // TRUE marks wParam as a window handle; with 0, as in NextDlgCtrl and PrevDlgCtrl, it is a
    // direction.
    if (control != nullptr) ::SendMessageW(Owned(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control->m_hWnd), TRUE);
}

void CDialog::SetDefID(UINT id) { ::SendMessageW(Owned(), DM_SETDEFID, id, 0); }

DWORD CDialog::GetDefID() const { return static_cast<DWORD>(::SendMessageW(Owned(), DM_GETDEFID, 0, 0)); }

void CDialog::MapDialogRect(LPRECT rect) const { ::MapDialogRect(Owned(), rect); }
