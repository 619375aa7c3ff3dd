/*
 * Turns the common open-file dialog into a folder picker by rearranging its controls and
 * subclassing its window. The object's own window is a child of the visible dialog, so OnInitDone
 * reaches that dialog through GetParent, lays out the controls and installs FolderProc. FolderProc
 * then sees the Select command before the dialog does, asks ChosenFolder for an answer and ends
 * the dialog itself. Other messages go to the procedure saved in s_previousProc.
 */
#include "MFCExtensions/CFolderDialog.h"

#include <filesystem>
#include <system_error>

#include "kernel/foundation/report.h"
#include "platform/win32/window.h"

IMPLEMENT_DYNAMIC(CFolderDialog, CFileDialog)

BEGIN_MESSAGE_MAP(CFolderDialog, CFileDialog)
ON_WM_KEYDOWN()
END_MESSAGE_MAP()

WNDPROC CFolderDialog::s_previousProc = nullptr;

namespace {

// Space between the Select and Cancel buttons, and between the list and the buttons.
constexpr int kButtonGap = 4;

RECT ClientRectOf(HWND dialog, int id)
{
    RECT rect{};
    HWND control = ::GetDlgItem(dialog, id);
    // A missing control yields an all-zero rectangle, so the layout arithmetic in OnInitDone still
    // runs, but from zeros.
    if (control == nullptr) return rect;
    ::GetWindowRect(control, &rect);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<LPPOINT>(&rect), 2);
    return rect;
}

} // namespace

CFolderDialog::CFolderDialog(CString* selectedFolder)
    : CFileDialog(TRUE, nullptr, L"*..*", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, nullptr, nullptr),
      m_selectedFolder(selectedFolder)
{
}

CFolderDialog::~CFolderDialog() = default;

BOOL CFolderDialog::OnInitDialog()
{
    CFileDialog::OnInitDialog();
    CenterWindow();
    return TRUE;
}

void CFolderDialog::OnKeyDown(UINT key, UINT repeat, UINT flags) { CFileDialog::OnKeyDown(key, repeat, flags); }

void CFolderDialog::OnInitDone()
{
    HWND dialog = ::GetParent(m_hWnd);
    if (dialog == nullptr) return;
    for (int id : {int(FILEDLG_NAME), int(FILEDLG_NAME_LABEL), int(FILEDLG_TYPES), int(FILEDLG_TYPE_LABEL)})
        if (HWND control = ::GetDlgItem(dialog, id)) ::ShowWindow(control, SW_HIDE);

    const RECT cancel = ClientRectOf(dialog, IDCANCEL);
    const RECT ok = ClientRectOf(dialog, IDOK);
    const RECT list = ClientRectOf(dialog, FILEDLG_FILES);
    if (HWND button = ::GetDlgItem(dialog, IDOK))
        ::SetWindowPos(button, nullptr, cancel.left - (ok.right - ok.left) - kButtonGap, cancel.top, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER);
    if (HWND files = ::GetDlgItem(dialog, FILEDLG_FILES)) {
        // The difference is negative when the list starts above the buttons, hence the sign flip
        // below: list top 40 and Cancel top 300 give 40 - 296 = -256, so the height is 256 and the
        // list ends 4 pixels above the buttons.
        const int height = list.top - (cancel.top - kButtonGap);
        ::SetWindowPos(files, nullptr, 0, 0, list.right - list.left, height < 0 ? -height : height,
                       SWP_NOMOVE | SWP_NOZORDER);
    }
    ::SetDlgItemTextW(dialog, IDOK, L"Select");
    ::SetWindowTextW(dialog, L"Choose folder");
    s_previousProc = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(dialog, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CFolderDialog::FolderProc)));
}

CString CFolderDialog::ChosenFolder() const
{
    CString selected;
    if (AskDialog(CDM_GETFILEPATH, &selected) && !selected.IsEmpty()) {
        std::error_code error;
        // With the error_code overload a path that cannot be examined counts as no folder instead
        // of throwing, and the shown folder is used.
        if (std::filesystem::is_directory(std::filesystem::path(KRTUtf8(selected)), error)) return selected;
    }
    CString shown;
    return AskDialog(CDM_GETFOLDERPATH, &shown) ? shown : CString();
}

LRESULT CFolderDialog::FolderProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* frame = message == WM_COMMAND ? dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(dialog)) : nullptr;
    if (frame != nullptr && HIWORD(wParam) == 0 && LOWORD(wParam) == IDOK) {
        // The chooser is attached to the child with control id 0, while frame wraps the outer
        // dialog window, the one that EndDialog has to close.
        auto* chooser = dynamic_cast<CFolderDialog*>(CWnd::FromHandlePermanent(::GetDlgItem(dialog, 0)));
        if (chooser != nullptr) {
            const CString folder = chooser->ChosenFolder();
            // A dialog that names no folder keeps running rather than answer an empty one.
            if (!folder.IsEmpty()) {
                if (chooser->m_selectedFolder != nullptr) *chooser->m_selectedFolder = folder;
                frame->EndDialog(IDOK);
                return 0;
            }
        }
    }
    return ::CallWindowProcW(s_previousProc, dialog, message, wParam, lParam);
}
