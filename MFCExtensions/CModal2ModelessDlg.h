#pragma once
// CModal2ModelessDlg: a user-interface thread whose only job is to run one
// modal dialog, so that the thread that starts it is not blocked by the
// dialog. The dialog lives entirely on the new thread and belongs to the
// caller; the thread ends when the dialog closes, and its object is deleted
// after the thread's join (automatic deletion).

#include "platform/mfc/CDialog.h"
#include "platform/mfc/CWinThread.h"

class CModal2ModelessDlg : public CWinThread {
    DECLARE_DYNCREATE(CModal2ModelessDlg)
public:
    CModal2ModelessDlg();
    ~CModal2ModelessDlg() override;

    // Keeps the dialog (also as the thread's main window) and starts the thread; FALSE when it cannot start.
    BOOL RunDialog(CDialog* dialog);

    // On the new thread: runs the dialog modally; FALSE in every case, so that the thread ends when it closes.
    BOOL InitInstance() override;
    // Forgets the dialog.
    int ExitInstance() override;

    CDialog* m_pDialog = nullptr; // the dialog to run; borrowed; null when none

protected:
    DECLARE_MESSAGE_MAP()
};
