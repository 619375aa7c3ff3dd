#pragma once
// CWorkerDialog: the core of the modal dialogs that run a work on a worker
// thread while a progress bar advances (CKesProgressDlg, CProgressCtrlDlg,
// CProcessInThreadDlg and the export's dialog).
//
// The worker is started by AfxBeginThread; its thread object is kept by the
// dialog (not auto-deleted) and deleted after the join. The work advances the
// bar through the kernel's run state: KRTStepProgress sends PBM_STEPIT to the
// bar, which the interface thread serves while its modal loop waits. When the
// work has returned the worker posts the done message, its last act; the
// dialog then starts its end timer (100 ms), whose first tick ends the dialog;
// a cancelled work's dialog ends at once instead. A tick never overtakes a
// click on the cancel button: while the button is held down, or a press or
// key has come and is not taken yet, the tick leaves the dialog up (the
// release of the button cancels), and a tick that ends the dialog with OK
// disables the button first. Once the dialog has ended
// (and so left the screen) DoModal joins the worker, runs what the worker
// handed to the interface thread and ends the kernel operation: what comes
// after the work never runs under a dialog that shows an Abort it would not
// heed.
//
// No thread is ever terminated. Every way to cancel (the dialog's cancel
// button, Escape, the close box, the quiet limit of a script, all arriving as
// OnCancel or the button's handler) takes one path: the abort flag is raised
// for the work to see at its next check and the button is disabled; the
// dialog still ends only after the done message. A work that never checks the
// flag keeps its dialog open until it returns. A cancel at any moment while
// the dialog shows ends it with IDCANCEL, also one after the work returned
// (during the end timer): the caller keeps what it had before, as it does
// when the work stops part way, and the work handed to the interface thread
// sees WasCancelled.
//
// A script's lines wait for the dialog to end, except those that name it or
// its controls (ScriptModalEndsByItself): Abort is `click <cancel id>`.
//
// DoModal never returns while the worker runs: when the modal loop ends some
// other way (the application quits, a script's quiet limit passes twice) it
// raises the abort flag and joins the worker before it returns.

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/mfc/CDialog.h"
#include "platform/mfc/CWinThread.h"

class CWorkerDialog : public CDialog {
    DECLARE_DYNAMIC(CWorkerDialog)
public:
    // Joins a worker still running (after raising the abort flag).
    ~CWorkerDialog() override;

    // Runs the dialog; returns after it has ended and the worker, when one was started, has been joined and the
    // work it handed to the interface thread has run.
    INT_PTR DoModal() override;

    // For the worker: `task` runs on the interface thread after the dialog has ended and the worker has been
    // joined, in the order handed, whether the dialog was cancelled or not (WasCancelled tells).
    void HandToInterface(std::function<void()> task);
    // The dialog whose worker is the calling thread; null on any other thread. Code that runs inside a work
    // without knowing its dialog hands what it must not do on the worker through it.
    static CWorkerDialog* OfCallingWorker();
    // TRUE once a cancel came while the dialog showed.
    BOOL WasCancelled() const { return m_cancelled.load() ? TRUE : FALSE; }
    // TRUE from the moment the work has returned (set on the worker, before the done message).
    BOOL HasWorkReturned() const { return m_workReturned.load() ? TRUE : FALSE; }

    // The message the worker posts when the work has returned.
    static constexpr UINT WM_WORKER_DONE = WM_APP + 0x3A1;
    // Period of the end timer, and of the step timer of the dialogs that have one.
    static constexpr UINT timerPeriod = 100;

protected:
    // A dialog on `templateId` whose cancel button is `cancelId` (disabled on cancel), whose bar is control
    // `progressId` and whose end timer is `endTimerId`.
    CWorkerDialog(UINT templateId, CWnd* parent, UINT cancelId, UINT progressId, UINT endTimerId);

    // ---- On the interface thread ----
    // Starts `procedure(this)` on the worker thread; FALSE when no thread can be made (the dialog then ends as
    // if the work had returned at once).
    BOOL StartWorker(AFX_THREADPROC procedure);
    // Moves the dialog, keeping its size, so that its top-left corner lies on the application's main window's
    // (the screen origin without one), and repaints it.
    void PlaceOnMainWindow();
    // The one cancel path (see the header comment). A dialog without a worker ends at once with IDCANCEL.
    void RequestCancel();
    // Every standard cancel (IDCANCEL: Escape, the close box, the quiet limit) takes the cancel path.
    void OnCancel() override;
    // The end timer ends the dialog, unless the cancel button is held down (its release cancels): the button is
    // disabled first. Other timers get the default handling.
    void OnTimer(UINT_PTR id);
    // TRUE while the end timer runs (from the work's return until the dialog ends).
    BOOL IsEnding() const { return m_ending ? TRUE : FALSE; }
    // Called when the work has returned, before the end timer starts: what a dialog stops when its work is over.
    virtual void OnWorkReturned() {}

    // ---- On the worker ----
    // Starts the kernel operation with the dialog's bar as the progress control. A cancel that came before
    // the operation started raises the abort flag again, since starting the operation clears it.
    void BeginProgressOperation();
    // Ends the kernel operation (clears the flags and the progress control).
    void EndProgressOperation();
    // The worker's last act: marks the work returned and posts the done message to the dialog.
    void PostWorkDone();

    LRESULT OnWorkDone(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    // Disables the cancel button: no click can start on it from here.
    void DisableCancel();
    // The worker's entry: notes the dialog as the thread's, then runs the procedure given to StartWorker.
    static UINT WorkerEntry(LPVOID dialog);
    // Joins and deletes the worker, then runs the handed work and ends the kernel operation; nothing when no
    // worker was started or it was already joined. After the dialog's end only, so that the handed work knows
    // whether it was cancelled.
    void FinishWorker();

    const UINT m_cancelId;
    const UINT m_progressId;
    const UINT m_endTimerId;
    AFX_THREADPROC m_procedure = nullptr; // the work's procedure, set before the worker starts
    CWinThread* m_worker = nullptr;  // the worker's thread object, owned; null before the start and after the join
    HWND m_dialogWindow = nullptr;   // the window and the bar as they were when the worker started; the worker
    HWND m_progressWindow = nullptr; // reads only these (posting to a dead window is harmless)
    std::atomic<bool> m_cancelled{false};
    std::atomic<bool> m_workReturned{false};
    bool m_ending = false; // the end timer runs
    std::mutex m_handedMutex;
    std::vector<std::function<void()>> m_handed;
};
