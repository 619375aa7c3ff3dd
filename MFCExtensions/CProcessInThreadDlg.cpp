/*
 * Runs an overridable job on a worker thread behind a modal progress dialog. OnInitDialog readies
 * the bar and starts WorkerThread, which calls Process between the begin and end calls and then
 * posts the done message that leads to the dialog's end.
 */
#include "MFCExtensions/CProcessInThreadDlg.h"

#include "platform/mfc/CDataExchange.h"
#include "resources/dialog_templates.h"

IMPLEMENT_DYNAMIC(CProcessInThreadDlg, CWorkerDialog)

BEGIN_MESSAGE_MAP(CProcessInThreadDlg, CWorkerDialog)
ON_BN_CLICKED(IDC_PROGRESS_CANCEL, OnCancelButton)
END_MESSAGE_MAP()

CProcessInThreadDlg::CProcessInThreadDlg(CWnd* parent)
    : CWorkerDialog(IDD_PROGRESS_CTRL, parent, IDC_PROGRESS_CANCEL, IDC_PROGRESS_BAR, endTimerId)
{
}

CProcessInThreadDlg::~CProcessInThreadDlg()
{
    // The bar goes first, as it is a child window that would be destroyed along with the dialog's.
    if (m_progress.GetSafeHwnd() != nullptr) m_progress.DestroyWindow();
    if (GetSafeHwnd() != nullptr) DestroyWindow();
}

void CProcessInThreadDlg::DoDataExchange(CDataExchange* exchange)
{
    CWorkerDialog::DoDataExchange(exchange);
    DDX_Control(exchange, IDC_PROGRESS_BAR, m_progress);
}

BOOL CProcessInThreadDlg::OnInitDialog()
{
    CWorkerDialog::OnInitDialog();
    m_progress.SetRange(0, 50);
    m_progress.SetStep(1);
    m_progress.SetPos(0);
    StartWorker(&CProcessInThreadDlg::WorkerThread);
    PlaceOnMainWindow();
    return TRUE;
}

void CProcessInThreadDlg::Process() {}

void CProcessInThreadDlg::OnCancelButton() { RequestCancel(); }

UINT CProcessInThreadDlg::WorkerThread(LPVOID parameter)
{
    auto* dialog = static_cast<CProcessInThreadDlg*>(parameter);
    // Both fields must be set before DoModal. With either one null Process is skipped, and the
    // done message is still posted.
    if (dialog->m_pJob != nullptr && dialog->m_pJobData != nullptr) {
        dialog->BeginProgressOperation();
        dialog->Process();
        dialog->EndProgressOperation();
    }
    dialog->PostWorkDone();
    return 1;
}
