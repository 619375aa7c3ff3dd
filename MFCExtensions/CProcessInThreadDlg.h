#pragma once
// CProcessInThreadDlg: a modal progress dialog on template 504 that runs a
// job on a worker thread, advances its bar (1665, range 0-50, step 1) through
// the kernel's progress steps and closes itself when the job ends.
//
// The job is Process, empty here: a subclass supplies the work by overriding
// it, and sets the two job fields, which the worker only tests for null (the
// job runs only when both are set). When the job has returned, timer 2000
// ends the dialog 100 ms later with IDOK. Cancel (1666)
// asks the job to stop through the kernel's abort flag and the dialog ends
// with IDCANCEL once the job has returned (see CWorkerDialog); no thread is
// terminated.

#include "MFCExtensions/CWorkerDialog.h"
#include "platform/mfc/CProgressCtrl.h"

class CProcessInThreadDlg : public CWorkerDialog {
    DECLARE_DYNAMIC(CProcessInThreadDlg)
public:
    static constexpr UINT_PTR endTimerId = 2000;

    explicit CProcessInThreadDlg(CWnd* parent = nullptr);
    // Destroys the bar and the dialog's window when they still exist.
    ~CProcessInThreadDlg() override;

    void* m_pJob = nullptr;      // the job; the worker only tests it for null
    void* m_pJobData = nullptr;  // the job's data; the same
    void* m_pReserved = nullptr; // kept null
    CProgressCtrl m_progress;    // bound to control 1665

protected:
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnInitDialog() override;
    // The job, on the worker thread; empty here.
    virtual void Process();
    // Button 1666.
    void OnCancelButton();

    // The worker's procedure: the job inside a kernel operation when both job fields are set, then the done
    // message; 1.
    static UINT WorkerThread(LPVOID dialog);

    DECLARE_MESSAGE_MAP()
};
