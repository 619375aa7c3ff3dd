#pragma once
// CProgressCtrlDlg: a modal dialog on template 504 that runs a caller's work
// function on a worker thread while its bar (1665) advances, and closes
// itself when the work is done; Cancel (1666) asks the work to stop.
//
// The caller sets the work function and its argument (and, if wanted, the
// range, step and start position) before DoModal. While the work runs the
// dialog's step timer (2000, every 100 ms) steps the bar through the kernel
// unless an abort was requested; the work's own kernel steps advance it too.
// When the work has returned, the end timer (20001) ends the dialog 100 ms
// later: IDOK, or IDCANCEL when Cancel came while the dialog showed (see
// CWorkerDialog). Without a work function the dialog shows the
// start position and waits for Cancel.

#include "MFCExtensions/CWorkerDialog.h"
#include "platform/mfc/CProgressCtrl.h"

class CProgressCtrlDlg : public CWorkerDialog {
    DECLARE_DYNAMIC(CProgressCtrlDlg)
public:
    // The work: runs on the worker thread with the work argument.
    typedef void (*WorkFunction)(DWORD_PTR argument);

    static constexpr UINT_PTR stepTimerId = 2000;
    static constexpr UINT_PTR endTimerId = 20001;

    explicit CProgressCtrlDlg(CWnd* parent = nullptr);

    UINT_PTR m_nStepTimer = 0;  // SetTimer's answer for the step timer; 0 when not set
    UINT_PTR m_nEndTimer = 0;   // the end timer's id from the work's return until it fires; 0 otherwise
    CProgressCtrl m_progress;   // bound to control 1665
    int m_nRangeLow = 0;        // lower end of the range (used as 16 bits)
    int m_nRangeHigh = 50;      // upper end of the range (used as 16 bits)
    int m_nStep = 1;            // the bar's step
    int m_nStartPos = 1;        // the position shown at the start
    WorkFunction m_pfnWork = nullptr; // the work; null: none
    DWORD_PTR m_workArgument = 0;     // handed to the work

protected:
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnInitDialog() override;
    void OnTimer(UINT_PTR id);
    // Button 1666.
    void OnCancelButton();
    void OnWorkReturned() override;

    // The worker thread's procedure: RunWork on the dialog.
    static UINT WorkerThread(LPVOID dialog);
    // The worker's body: the kernel operation around the work, then the done message; 1.
    UINT RunWork();

    DECLARE_MESSAGE_MAP()
};
