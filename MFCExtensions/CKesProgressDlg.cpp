/*
 * Runs one regeneration on a worker thread behind a modal progress dialog. OnInitDialog readies
 * the bar and starts the worker, which reads the slot and manager set before DoModal, runs the
 * work hook between the begin and end calls, and reports back with the done message.
 */
#include "MFCExtensions/CKesProgressDlg.h"

#include "platform/mfc/CDC.h"
#include "project/ROpman.h"
#include "platform/mfc/CDataExchange.h"
#include "resources/dialog_templates.h"

IMPLEMENT_DYNAMIC(CKesProgressDlg, CWorkerDialog)

BEGIN_MESSAGE_MAP(CKesProgressDlg, CWorkerDialog)
ON_COMMAND(IDC_KES_PROGRESS_ABORT, OnAbort)
ON_WM_PAINT()
END_MESSAGE_MAP()

CKesProgressDlg::CKesProgressDlg(CWnd* parent)
    : CWorkerDialog(IDD_KES_PROGRESS, parent, IDC_KES_PROGRESS_ABORT, IDC_PROGRESS_BAR, endTimerId)
{
}

void CKesProgressDlg::DoDataExchange(CDataExchange* exchange)
{
    CWorkerDialog::DoDataExchange(exchange);
    DDX_Control(exchange, IDC_PROGRESS_BAR, m_progress);
}

BOOL CKesProgressDlg::OnInitDialog()
{
    CWorkerDialog::OnInitDialog();
    m_progress.SetRange(0, 50);
    m_progress.SetStep(1);
    m_progress.SetPos(0);
    // The bar is bound and stands at 0 before the worker exists, so the computation's first step
    // finds a ready control.
    StartWorker(&CKesProgressDlg::WorkerProc);
    PlaceOnMainWindow();
    return TRUE;
}

void CKesProgressDlg::OnAbort() { RequestCancel(); }

void CKesProgressDlg::OnPaint() { CPaintDC paint(this); }

void CKesProgressDlg::RunOperation() { m_pOpman->RegenerateOperation(&m_pOp); }

UINT CKesProgressDlg::WorkerProc(LPVOID dialog) { return static_cast<CKesProgressDlg*>(dialog)->RunWorker(); }

UINT CKesProgressDlg::RunWorker()
{
    if (m_pOp != nullptr && m_pOpman != nullptr) {
        BeginProgressOperation();
        RunOperation();
        EndProgressOperation();
    }
    // Posted even when slot or manager is null, so the dialog hears from the worker on both paths.
    PostWorkDone();
    return 1;
}
