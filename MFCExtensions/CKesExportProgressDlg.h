#pragma once
// CKesExportProgressDlg: the modal dialog of the export into the host
// document, on template 6011 ("Processing...": the bar 1665 and Abort 6007),
// in the form of CKesProgressDlg. Its worker runs the operations manager's
// export inside a kernel operation; the export only computes there and hands
// the adding of curves and meshes to the interface thread, which runs it
// after the join (nothing when the dialog was cancelled). Abort, Escape, the
// close box and a script's quiet limit take the one cancel path of
// CWorkerDialog.

#include "MFCExtensions/CWorkerDialog.h"
#include "platform/mfc/CProgressCtrl.h"

class CROpman;

class CKesExportProgressDlg : public CWorkerDialog {
    DECLARE_DYNAMIC(CKesExportProgressDlg)
public:
    static constexpr UINT_PTR endTimerId = 2000;

    // Callers pass no parent.
    explicit CKesExportProgressDlg(CWnd* parent = nullptr);

    CROpman* m_pOpman = nullptr;  // the manager whose export runs on the worker; borrowed
    CProgressCtrl m_progress;     // bound to control 1665

protected:
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnInitDialog() override;
    // Button 6007.
    void OnAbort();
    // Paints nothing beyond the controls.
    void OnPaint();

    // The worker's procedure: RunWorker on the dialog.
    static UINT WorkerProc(LPVOID dialog);
    // The export inside a kernel operation when the manager is set, then the done message; 1.
    UINT RunWorker();

    DECLARE_MESSAGE_MAP()
};
