/*
 * Runs a caller's function on a worker thread while a timer on the dialog's thread steps the bar.
 * OnInitDialog starts both, and OnWorkReturned stops the step timer before the end timer takes
 * over.
 */
#include "MFCExtensions/CProgressCtrlDlg.h"

#include "kernel/foundation/run_state.h"
#include "platform/mfc/CDataExchange.h"
#include "resources/dialog_templates.h"

IMPLEMENT_DYNAMIC(CProgressCtrlDlg, CWorkerDialog)

BEGIN_MESSAGE_MAP(CProgressCtrlDlg, CWorkerDialog)
ON_BN_CLICKED(IDC_PROGRESS_CANCEL, OnCancelButton)
ON_WM_TIMER()
END_MESSAGE_MAP()

CProgressCtrlDlg::CProgressCtrlDlg(CWnd* parent)
    : CWorkerDialog(IDD_PROGRESS_CTRL, parent, IDC_PROGRESS_CANCEL, IDC_PROGRESS_BAR, endTimerId)
{
}

void CProgressCtrlDlg::DoDataExchange(CDataExchange* exchange)
{
    CWorkerDialog::DoDataExchange(exchange);
    DDX_Control(exchange, IDC_PROGRESS_BAR, m_progress);
}

BOOL CProgressCtrlDlg::OnInitDialog()
{
    CWorkerDialog::OnInitDialog();
    // The bounds are cut to 16 bits, so they must lie within -32768 to 32767; 40000 would arrive
    // as -25536.
    m_progress.SetRange(static_cast<short>(m_nRangeLow), static_cast<short>(m_nRangeHigh));
    m_progress.SetStep(m_nStep);
    m_progress.SetPos(m_nStartPos);
    // Leaves before the timer and the worker start, so nothing moves the bar from its start
    // position.
    if (m_pfnWork == nullptr) return FALSE;
    // The step timer belongs to this thread's window, so it is set here rather than by the worker.
    m_nStepTimer = SetTimer(stepTimerId, timerPeriod);
    StartWorker(&CProgressCtrlDlg::WorkerThread);
    PlaceOnMainWindow();
    return TRUE;
}

void CProgressCtrlDlg::OnTimer(UINT_PTR id)
{
    // KillTimer does not remove a WM_TIMER already queued. Such a late tick finds m_nStepTimer at
    // 0, makes no step and falls through to the base handler.
    if (id == stepTimerId && m_nStepTimer != 0) {
        if (!KRTIsAborted()) KRTStepProgress();
        return;
    }
    CWorkerDialog::OnTimer(id);
    // Held on while a click on Cancel is under way.
    if (id == endTimerId && !IsEnding()) m_nEndTimer = 0;
}

void CProgressCtrlDlg::OnCancelButton() { RequestCancel(); }

void CProgressCtrlDlg::OnWorkReturned()
{
    if (m_nStepTimer != 0) KillTimer(stepTimerId);
    m_nStepTimer = 0;
    // The core starts the end timer next.
    m_nEndTimer = endTimerId;
}

UINT CProgressCtrlDlg::WorkerThread(LPVOID dialog) { return static_cast<CProgressCtrlDlg*>(dialog)->RunWork(); }

UINT CProgressCtrlDlg::RunWork()
{
    BeginProgressOperation();
    m_pfnWork(m_workArgument);
    EndProgressOperation();
    PostWorkDone();
    return 1;
}
