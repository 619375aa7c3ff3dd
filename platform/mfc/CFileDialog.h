#pragma once
// CFileDialog: the system's open or save dialog (file_dialogs.h) run for an
// object that becomes its child dialog.
//
// The constructor fills m_ofn: the flags given with OFN_EXPLORER and
// OFN_ENABLEHOOK, the filter with each '|' made a terminator, the initial
// name in m_szFileName, the default extension. DoModal runs the dialog with
// the owner disabled; the object is subclassed onto the child dialog when the
// child gets WM_INITDIALOG, so that OnInitDialog and the message map run
// there, and the dialog's notifications arrive as OnInitDone,
// OnFileNameChange, OnFolderChange, OnTypeChange and OnFileNameOK. While the
// dialog is open GetPathName and GetFileName ask it; afterwards they read
// m_ofn. A derived class sets OFN_ENABLETEMPLATE with m_ofn.hInstance and
// m_ofn.lpTemplateName to have its own child template.

#include <string>

#include "platform/mfc/CString.h"
#include "platform/mfc/file_dialogs.h"

class CFileDialog : public CDialog {
    DECLARE_DYNAMIC(CFileDialog)
public:
    // `filter`: pairs "shown|patterns|", e.g. "Bitmap (*.bmp)|*.bmp|"; null for none.
    explicit CFileDialog(BOOL openFileDialog, LPCWSTR defaultExtension = nullptr, LPCWSTR fileName = nullptr,
                         DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCWSTR filter = nullptr,
                         CWnd* parent = nullptr);
    ~CFileDialog() override;

    // IDOK when a file was chosen, else IDCANCEL (also when the dialog could not run).
    INT_PTR DoModal() override;

    // The chosen (while open: the selected) file's full path, its name, extension and name without it.
    CString GetPathName() const;
    CString GetFileName() const;
    CString GetFileExt() const;
    CString GetFileTitle() const;
    OPENFILENAMEW& GetOFN() { return m_ofn; }

    OPENFILENAMEW m_ofn{};
    BOOL m_bOpenFileDialog;

protected:
    // The dialog's notifications; OnFileNameOK answers TRUE to keep the dialog open.
    virtual void OnInitDone();
    virtual void OnFileNameChange();
    virtual void OnFolderChange();
    virtual void OnTypeChange();
    virtual BOOL OnFileNameOK();
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    // The system dialog ends itself: the child's OK and Cancel do nothing.
    void OnOK() override;
    void OnCancel() override;

    // The window that owns the dialog (the parent given, else the main window); PostModal undoes PreModal.
    HWND PreModal();
    void PostModal();
    // Asks the open dialog (the parent of this child) a CDM_* question; FALSE when it gives no answer.
    BOOL AskDialog(UINT question, CString* answer) const;

    std::wstring m_strFilter; // the filter with terminators for the bars; the string's own ends the list
    WCHAR m_szFileName[260] = {};
    WCHAR m_szFileTitle[64] = {};

    DECLARE_MESSAGE_MAP()
};

// The child procedure of every CFileDialog: on the child's WM_INITDIALOG it subclasses the object that
// AfxSetFileDialogInit named onto the child and hands it the message.
INT_PTR AfxFileDialogHookProc(HWND child, UINT message, WPARAM wParam, LPARAM lParam);
// Names the object the next file dialog of this thread subclasses onto its child (null: none).
void AfxSetFileDialogInit(CWnd* dialog);
