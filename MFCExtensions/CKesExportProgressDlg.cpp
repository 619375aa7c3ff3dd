/*
 * Runs an export on a worker while a modal dialog shows a progress bar and an Abort button.
 * OnInitDialog readies the bar before starting the worker, which enters RunWorker through the
 * static WorkerProc. Set m_pOpman before opening the dialog, because the worker may read it as
 * soon as it starts.
 */
#include "MFCExtensions/CKesExportProgressDlg.h"

#include "platform/mfc/CDC.h"
#include "platform/mfc/CDataExchange.h"
#include "project/ROpman.h"
#include "resources/dialog_templates.h"

IMPLEMENT_DYNAMIC(CKesExportProgressDlg, CWorkerDialog)

BEGIN_MESSAGE_MAP(CKesExportProgressDlg, CWorkerDialog)
ON_COMMAND(IDC_KES_PROGRESS_ABORT, OnAbort)
ON_WM_PAINT()
END_MESSAGE_MAP()

CKesExportProgressDlg::CKesExportProgressDlg(CWnd* parent)
    : CWorkerDialog(IDD_KES_PROGRESS, parent, IDC_KES_PROGRESS_ABORT, IDC_PROGRESS_BAR, endTimerId)
{
}

void CKesExportProgressDlg::DoDataExchange(CDataExchange* exchange)
{
    CWorkerDialog::DoDataExchange(exchange);
    DDX_Control(exchange, IDC_PROGRESS_BAR, m_progress);
}

BOOL CKesExportProgressDlg::OnInitDialog()
{
    CWorkerDialog::OnInitDialog();
    m_progress.SetRange(0, 50);
    m_progress.SetStep(1);
    m_progress.SetPos(0);
    StartWorker(&CKesExportProgressDlg::WorkerProc);
    PlaceOnMainWindow();
    return TRUE;
}

void CKesExportProgressDlg::OnAbort() { RequestCancel(); }

// Constructing CPaintDC validates the update region; without that, WM_PAINT would keep arriving.
void CKesExportProgressDlg::OnPaint() { CPaintDC paint(this); }

UINT CKesExportProgressDlg::WorkerProc(LPVOID dialog)
{
    return static_cast<CKesExportProgressDlg*>(dialog)->RunWorker();
}

UINT CKesExportProgressDlg::RunWorker()
{
    if (m_pOpman != nullptr) {
        BeginProgressOperation();
        m_pOpman->ExportToRhino();
        EndProgressOperation();
    }
    // Posted even when no manager is set, so the dialog is still told that the work ended.
    PostWorkDone();
    return 1;
}
