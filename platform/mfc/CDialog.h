#pragma once
// CDialog: a dialog made from a template of the resources (looked up in the
// current module, then the host's) or given directly.
//
// DoModal disables the owner (the parent given, else the main window), makes
// the dialog, shows it when the queue first runs dry and runs the modal loop
// (CWnd::RunModalLoop) until EndDialog; then it destroys the window and
// returns the result. OnInitDialog writes the members into the controls;
// OnOK reads them back (ending the dialog only when every value is valid);
// OnCancel ends it with IDCANCEL. Create makes a modeless dialog.

#include "platform/mfc/CWnd.h"

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog();
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    ~CDialog() override;

    // Runs the dialog modally; the result given to EndDialog, or -1 when it could not be made.
    virtual INT_PTR DoModal();
    // Makes the dialog modeless from template `templateId`; FALSE when it could not be made.
    virtual BOOL Create(UINT templateId, CWnd* parent = nullptr);
    BOOL CreateIndirect(const DialogTemplate* dialog, CWnd* parent = nullptr);
    // Makes DoModal use `dialog` rather than a template of the resources.
    BOOL InitModalIndirect(const DialogTemplate* dialog, CWnd* parent = nullptr);
    // Ends a modal dialog with `result`; hides a modeless one.
    void EndDialog(int result);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    BOOL PreTranslateMessage(MSG* msg) override;

    void NextDlgCtrl() const;
    void PrevDlgCtrl() const;
    void GotoDlgCtrl(CWnd* control);
    void SetDefID(UINT id);
    DWORD GetDefID() const;
    void MapDialogRect(LPRECT rect) const;

    UINT m_nIDHelp = 0;
    UINT m_nIDTemplate = 0;
    CWnd* m_pParentWnd = nullptr;
    const DialogTemplate* m_lpDialogTemplate = nullptr;

protected:
    // Makes the dialog's window from the template with the owner; FALSE on failure.
    BOOL CreateDlgIndirect(const DialogTemplate* dialog, HWND owner);
    // The template DoModal and Create use; null when there is none.
    const DialogTemplate* FindTemplate() const;
    // The window that owns a modal dialog: the parent given, else the main window.
    HWND OwnerForModal() const;
    LRESULT HandleInitDialog(WPARAM wParam, LPARAM lParam);

    DECLARE_MESSAGE_MAP()
};

// The dialog procedure of dialogs made by the framework: it leaves every message to the message maps.
INT_PTR AfxDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
