/*
 * Runs a borrowed modal dialog on its own thread, where InitInstance blocks in DoModal until the
 * dialog closes.
 */
#include "MFCExtensions/CModal2ModelessDlg.h"

IMPLEMENT_DYNCREATE(CModal2ModelessDlg, CWinThread)

BEGIN_MESSAGE_MAP(CModal2ModelessDlg, CWinThread)
END_MESSAGE_MAP()

CModal2ModelessDlg::CModal2ModelessDlg() = default;

CModal2ModelessDlg::~CModal2ModelessDlg() = default;

BOOL CModal2ModelessDlg::RunDialog(CDialog* dialog)
{
    // Stored before CreateThread, because the new thread reads it in InitInstance.
    m_pDialog = dialog;
    m_pMainWnd = dialog;
    return CreateThread(0, 0, nullptr);
}

BOOL CModal2ModelessDlg::InitInstance()
{
    if (m_pDialog != nullptr) m_pDialog->DoModal();
    return FALSE;
}

int CModal2ModelessDlg::ExitInstance()
{
    m_pDialog = nullptr;
    return CWinThread::ExitInstance();
}
