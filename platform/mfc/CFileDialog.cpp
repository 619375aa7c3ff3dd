/*
 * Runs the system's open and save dialogs behind the CDialog interface. DoModal leaves this object
 * in a per-thread slot, from which the hook procedure takes it when the system makes its child
 * dialog, and subclasses it onto that child. So m_hWnd is the child, and the dialog the user sees
 * is its parent: that parent sends the notifications OnNotify hands to the virtual methods, and
 * answers AskDialog while it is open.
 */
#include "platform/mfc/CFileDialog.h"

#include <algorithm>
#include <cwchar>

#include "platform/mfc/CWinApp.h"
#include "platform/mfc/afx_module_state.h"

namespace {

// The object the next file dialog of the thread subclasses onto its child.
thread_local CWnd* fileDialogInit = nullptr;

} // namespace

IMPLEMENT_DYNAMIC(CFileDialog, CDialog)

BEGIN_MESSAGE_MAP(CFileDialog, CDialog)
END_MESSAGE_MAP()

void AfxSetFileDialogInit(CWnd* dialog) { fileDialogInit = dialog; }

INT_PTR AfxFileDialogHookProc(HWND child, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_INITDIALOG || fileDialogInit == nullptr) return FALSE;
    CWnd* object = fileDialogInit;
    // Emptied first, so that the WM_INITDIALOG sent again below cannot start a second subclassing
    // if it comes back to this procedure.
    fileDialogInit = nullptr;
    if (!object->SubclassWindow(child)) return FALSE;
    // The object's map now takes the message it missed.
    return ::SendMessageW(child, WM_INITDIALOG, wParam, lParam);
}

CFileDialog::CFileDialog(BOOL openFileDialog, LPCWSTR defaultExtension, LPCWSTR fileName, DWORD flags,
                         LPCWSTR filter, CWnd* parent)
    : m_bOpenFileDialog(openFileDialog)
{
    m_pParentWnd = parent;
    m_ofn.lStructSize = sizeof(m_ofn);
    // The structure points into this object's own buffers, so the object must stay where it is
    // while m_ofn is in use.
    m_ofn.lpstrFile = m_szFileName;
    m_ofn.nMaxFile = static_cast<DWORD>(std::size(m_szFileName));
    m_ofn.lpstrFileTitle = m_szFileTitle;
    m_ofn.nMaxFileTitle = static_cast<DWORD>(std::size(m_szFileTitle));
    m_ofn.Flags = flags | OFN_EXPLORER | OFN_ENABLEHOOK;
    m_ofn.lpfnHook = AfxFileDialogHookProc;
    m_ofn.hInstance = AfxGetResourceHandle();
    // Just the pointer is kept, so the caller's string must live until the dialog has run.
    m_ofn.lpstrDefExt = defaultExtension;
    if (fileName != nullptr) {
        // A longer name is cut to leave room for the terminator.
        const std::size_t length = std::min(std::wcslen(fileName), std::size(m_szFileName) - 1);
        std::wmemcpy(m_szFileName, fileName, length);
        m_szFileName[length] = L'\0';
    }
    if (filter != nullptr) {
        m_strFilter = filter;
        // The system wants null-separated pairs ended by an empty string: "Text|*.txt||" becomes
        // "Text", "*.txt" and a closing empty one. Without the final "||" in the caller's text,
        // that end is not written here.
        std::replace(m_strFilter.begin(), m_strFilter.end(), L'|', L'\0');
        m_ofn.lpstrFilter = m_strFilter.c_str();
    }
}

CFileDialog::~CFileDialog() = default;

HWND CFileDialog::PreModal()
{
    // A creation hook left set would take the system dialog's window for another object.
    AfxUnhookWindowCreate();
    return OwnerForModal();
}

void CFileDialog::PostModal() { AfxSetFileDialogInit(nullptr); }

INT_PTR CFileDialog::DoModal()
{
    if (m_ofn.lpstrFile != nullptr && m_ofn.nMaxFile > 0) {
        // Clears what follows the initial name, such as the rest of a longer path from an earlier
        // run. It goes through m_ofn, which may point at a buffer other than m_szFileName; that
        // buffer must be terminated.
        const std::size_t length = std::wcslen(m_ofn.lpstrFile);
        if (length < m_ofn.nMaxFile) std::wmemset(m_ofn.lpstrFile + length, L'\0', m_ofn.nMaxFile - length);
    }
    const HWND focus = ::GetFocus();
    m_ofn.hwndOwner = PreModal();
    const bool disabledOwner = m_ofn.hwndOwner != nullptr && ::IsWindowEnabled(m_ofn.hwndOwner);
    if (disabledOwner) ::EnableWindow(m_ofn.hwndOwner, FALSE);
    AfxSetFileDialogInit(this);
    const BOOL chosen = m_bOpenFileDialog ? ::GetOpenFileNameW(&m_ofn) : ::GetSaveFileNameW(&m_ofn);
    // The slot is still set when the hook never ran; the thread's next file dialog would then be
    // given this object.
    AfxSetFileDialogInit(nullptr);
    if (disabledOwner) ::EnableWindow(m_ofn.hwndOwner, TRUE);
    // The window that had the focus may have been destroyed while the dialog ran.
    if (focus != nullptr && ::IsWindow(focus)) ::SetFocus(focus);
    PostModal();
    return chosen ? IDOK : IDCANCEL;
}

// Asks twice, first with no buffer for the size including the terminator, then for the text.
// `answer` is written only on success, so callers can fall back to the buffer in m_ofn.
BOOL CFileDialog::AskDialog(UINT question, CString* answer) const
{
    const HWND dialog = m_hWnd != nullptr && ::IsWindow(m_hWnd) ? ::GetParent(m_hWnd) : nullptr;
    if (dialog == nullptr) return FALSE;
    const LRESULT needed = ::SendMessageW(dialog, question, 0, 0);
    if (needed <= 0) return FALSE;
    std::wstring text(static_cast<std::size_t>(needed), L'\0');
    // A different count means the text changed between the two calls or did not arrive whole.
    if (::SendMessageW(dialog, question, static_cast<WPARAM>(needed), reinterpret_cast<LPARAM>(text.data())) != needed)
        return FALSE;
    *answer = CString(text.c_str());
    return TRUE;
}

CString CFileDialog::GetPathName() const
{
    CString path;
    if (AskDialog(CDM_GETFILEPATH, &path)) return path;
    return m_ofn.lpstrFile != nullptr ? CString(m_ofn.lpstrFile) : CString();
}

CString CFileDialog::GetFileName() const
{
    CString name;
    if (AskDialog(CDM_GETSPEC, &name)) return name;
    const CString path = m_ofn.lpstrFile != nullptr ? CString(m_ofn.lpstrFile) : CString();
    // Without a slash ReverseFind gives -1 and Mid(0) keeps the whole text; "/tmp/a.txt" has its
    // last slash at 4, so Mid(5) gives "a.txt".
    return path.Mid(path.ReverseFind(L'/') + 1);
}

CString CFileDialog::GetFileExt() const
{
    const CString name = GetFileName();
    // The last dot counts: "a.tar.gz" has the extension "gz" here and the title "a.tar" in
    // GetFileTitle.
    const int dot = name.ReverseFind(L'.');
    return dot < 0 ? CString() : name.Mid(dot + 1);
}

CString CFileDialog::GetFileTitle() const
{
    const CString name = GetFileName();
    const int dot = name.ReverseFind(L'.');
    return dot < 0 ? name : name.Left(dot);
}

void CFileDialog::OnInitDone() {}

void CFileDialog::OnFileNameChange() {}

void CFileDialog::OnFolderChange() {}

void CFileDialog::OnTypeChange() {}

// FALSE accepts the name; an override returning nonzero keeps the dialog open.
BOOL CFileDialog::OnFileNameOK() { return FALSE; }

BOOL CFileDialog::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const auto* notify = reinterpret_cast<const OFNOTIFYW*>(lParam);
    // Notifications from the child's own controls are not OFNOTIFYW structures and go to the base
    // class.
    if (notify == nullptr || notify->hdr.hwndFrom != ::GetParent(m_hWnd)) return CDialog::OnNotify(wParam, lParam, result);
    switch (notify->hdr.code) {
    case CDN_INITDONE: OnInitDone(); return TRUE;
    case CDN_SELCHANGE: OnFileNameChange(); return TRUE;
    case CDN_FOLDERCHANGE: OnFolderChange(); return TRUE;
    case CDN_TYPECHANGE: OnTypeChange(); return TRUE;
    // A dialog's answer is read from DWLP_MSGRESULT, not from the return value, so it is stored
    // there as well as in `result`.
    case CDN_FILEOK:
        *result = OnFileNameOK();
        ::SetWindowLongPtrW(m_hWnd, DWLP_MSGRESULT, *result);
        return TRUE;
    default: return CDialog::OnNotify(wParam, lParam, result);
    }
}

// The system closes its own dialog; CDialog::OnOK would exchange data and call EndDialog on the
// child instead.
void CFileDialog::OnOK() {}

void CFileDialog::OnCancel() {}
