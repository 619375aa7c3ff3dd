#pragma once
// CKesProgressDlg: the modal dialog that computes one operation on a worker
// thread while its bar advances; the operations manager opens it for every
// regeneration. Template 6011 ("Processing...": the bar 1665 and Abort 6007).
//
// The caller sets the operation slot and the manager, runs DoModal and reads
// the slot back afterwards. The worker runs the work hook inside a kernel
// operation when both are set; the computation steps the bar itself. When it
// has returned, timer 2000 ends the dialog 100 ms later with IDOK, Abort
// disabled first (not while Abort is held down: see CWorkerDialog). Abort,
// Escape, the close box and a script's quiet limit take the one cancel path of
// CWorkerDialog: the abort flag is raised, Abort is disabled, and the dialog
// ends with IDCANCEL once the computation has returned. Abort frees nothing and
// leaves the slot as the worker left it: the caller settles the operation
// after the join. An Abort after the computation returned, while the dialog
// still shows, ends it at once with IDCANCEL: the caller drops what was
// computed.

#include "MFCExtensions/CWorkerDialog.h"
#include "platform/mfc/CProgressCtrl.h"

struct Rop;
class CROpman;

class CKesProgressDlg : public CWorkerDialog {
    DECLARE_DYNAMIC(CKesProgressDlg)
public:
    static constexpr UINT_PTR endTimerId = 2000;

    // Callers pass no parent.
    explicit CKesProgressDlg(CWnd* parent = nullptr);

    Rop* m_pOp = nullptr;         // the operation to compute, handed by address to the computation; borrowed
    CROpman* m_pOpman = nullptr;  // the manager whose regeneration runs on the worker; borrowed
    CProgressCtrl m_progress;     // bound to control 1665

protected:
    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnInitDialog() override;
    // Button 6007.
    void OnAbort();
    // Paints nothing beyond the controls.
    void OnPaint();

    // The work hook, on the worker thread inside the kernel operation: the manager's regeneration of the
    // operation in the slot (by the slot's address, so that the computation may replace it).
    virtual void RunOperation();

    // The worker's procedure: RunWorker on the dialog.
    static UINT WorkerProc(LPVOID dialog);
    // The worker's body: the work hook inside a kernel operation when slot and manager are set, then the
    // done message; 1.
    UINT RunWorker();

    DECLARE_MESSAGE_MAP()
};
