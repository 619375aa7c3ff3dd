#include "MFCExtensions/CWorkerDialog.h"

#include <utility>

#include "kernel/foundation/run_state.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/dialog_lines.h"

IMPLEMENT_DYNAMIC(CWorkerDialog, CDialog)

namespace {

// The dialog whose worker the thread is; set once at the worker's start.
thread_local CWorkerDialog* callingWorkerDialog = nullptr;

} // namespace

BEGIN_MESSAGE_MAP(CWorkerDialog, CDialog)
ON_WM_TIMER()
ON_MESSAGE(CWorkerDialog::WM_WORKER_DONE, OnWorkDone)
END_MESSAGE_MAP()

CWorkerDialog::CWorkerDialog(UINT templateId, CWnd* parent, UINT cancelId, UINT progressId, UINT endTimerId)
    : CDialog(templateId, parent), m_cancelId(cancelId), m_progressId(progressId), m_endTimerId(endTimerId)
{
}

CWorkerDialog::~CWorkerDialog()
{
    // Only when DoModal never ran its course: the work must not outlive what it works on.
    if (m_worker != nullptr) {
        m_cancelled.store(true);
        KRTRequestAbort();
        FinishWorker();
    }
}

INT_PTR CWorkerDialog::DoModal()
{
    INT_PTR result = CDialog::DoModal();
    if (m_worker != nullptr || m_workReturned.load()) {
        // The loop ended before the done message (the application quits, the quiet limit passed twice): the
        // work is asked to stop and waited for.
        if (!m_workReturned.load()) {
            m_cancelled.store(true);
            KRTRequestAbort();
        }
        FinishWorker();
        if (result == IDOK && m_cancelled.load()) result = IDCANCEL;
    }
    return result;
}

void CWorkerDialog::HandToInterface(std::function<void()> task)
{
    if (!task) return;
    std::lock_guard<std::mutex> lock(m_handedMutex);
    m_handed.push_back(std::move(task));
}

BOOL CWorkerDialog::StartWorker(AFX_THREADPROC procedure)
{
    if (m_worker != nullptr || m_hWnd == nullptr) return FALSE;
    // The dialog ends when its work does: a script's next line waits for that unless it names the dialog.
    ScriptModalEndsByItself(m_hWnd);
    m_dialogWindow = m_hWnd;
    m_progressWindow = ::GetDlgItem(m_hWnd, static_cast<int>(m_progressId));
    m_procedure = procedure;
    m_worker = AfxBeginThread(&CWorkerDialog::WorkerEntry, this, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    if (m_worker == nullptr) {
        // No thread: the dialog behaves as if the work had returned at once.
        m_workReturned.store(true);
        ::PostMessageW(m_hWnd, WM_WORKER_DONE, 0, 0);
        return FALSE;
    }
    // The dialog deletes the object after its join, so that it never goes while the dialog may still ask.
    m_worker->m_bAutoDelete = FALSE;
    m_worker->ResumeThread();
    return TRUE;
}

CWorkerDialog* CWorkerDialog::OfCallingWorker() { return callingWorkerDialog; }

UINT CWorkerDialog::WorkerEntry(LPVOID dialog)
{
    auto* self = static_cast<CWorkerDialog*>(dialog);
    callingWorkerDialog = self;
    return self->m_procedure(dialog);
}

void CWorkerDialog::PlaceOnMainWindow()
{
    CWnd* main = AfxGetMainWnd();
    if (main == this) {
        // On a thread whose main window is this dialog, the application's main window is meant.
        CWinApp* app = AfxGetApp();
        main = app != nullptr ? app->m_pMainWnd : nullptr;
    }
    POINT corner{0, 0};
    if (main != nullptr && main != this && main->GetSafeHwnd() != nullptr && ::IsWindow(main->GetSafeHwnd())) {
        RECT frame{};
        main->GetWindowRect(&frame);
        corner = POINT{frame.left, frame.top};
    }
    SetWindowPos(nullptr, corner.x, corner.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    RedrawWindow();
}

void CWorkerDialog::RequestCancel()
{
    if (m_worker == nullptr && !m_ending) {
        // Nothing runs: the dialog ends now, and no abort flag is left raised for a later operation.
        EndDialog(IDCANCEL);
        return;
    }
    if (m_cancelled.load()) return;
    m_cancelled.store(true);
    DisableCancel();
    // After the work has returned there is nothing left to stop, but what it made is dropped: the dialog ends
    // now, with IDCANCEL. (The flag is not raised then: the operation has ended, and a later one would see it.)
    if (m_workReturned.load()) {
        if (m_ending) KillTimer(m_endTimerId);
        m_ending = false;
        EndDialog(IDCANCEL);
        return;
    }
    KRTRequestAbort();
}

void CWorkerDialog::OnCancel() { RequestCancel(); }

void CWorkerDialog::DisableCancel()
{
    if (HWND button = ::GetDlgItem(m_hWnd, static_cast<int>(m_cancelId))) ::EnableWindow(button, FALSE);
}

void CWorkerDialog::OnTimer(UINT_PTR id)
{
    if (id == m_endTimerId && m_ending) {
        // A click on the cancel button that has begun is waited for, tick after tick: the button held down (by the
        // mouse or the space bar), whose release cancels, or a press or key that has come and is not taken yet,
        // which may be one. Ending now would lose it with the window.
        HWND button = ::GetDlgItem(m_hWnd, static_cast<int>(m_cancelId));
        if ((button != nullptr && (::SendMessageW(button, BM_GETSTATE, 0, 0) & BST_PUSHED)) || ::GetInputState())
            return;
        KillTimer(id);
        m_ending = false;
        // Past this point no cancel can take: the button goes first, so that no click on it is lost.
        DisableCancel();
        if (::IsWindow(m_hWnd)) EndDialog(m_cancelled.load() ? IDCANCEL : IDOK);
        return;
    }
    CDialog::OnTimer(id);
}

LRESULT CWorkerDialog::OnWorkDone(WPARAM, LPARAM)
{
    OnWorkReturned();
    // A cancelled run ends at once: the user waits for nothing more to show.
    if (m_cancelled.load()) {
        EndDialog(IDCANCEL);
        return 0;
    }
    // The dialog sets its own timer: a timer of another thread's window cannot be set.
    m_ending = SetTimer(m_endTimerId, timerPeriod) != 0;
    if (!m_ending) EndDialog(IDOK);
    return 0;
}

void CWorkerDialog::BeginProgressOperation()
{
    KRTBeginProgressOperation(m_progressWindow);
    if (m_cancelled.load()) KRTRequestAbort();
}

void CWorkerDialog::EndProgressOperation() { KRTEndProgressOperation(); }

void CWorkerDialog::PostWorkDone()
{
    m_workReturned.store(true);
    ::PostMessageW(m_dialogWindow, WM_WORKER_DONE, 0, 0);
}

void CWorkerDialog::FinishWorker()
{
    if (m_worker == nullptr) {
        if (!m_workReturned.load()) return;
    } else {
        // The delete joins, carrying out what the worker still sends to this thread.
        delete m_worker;
        m_worker = nullptr;
    }
    std::vector<std::function<void()>> handed;
    {
        std::lock_guard<std::mutex> lock(m_handedMutex);
        handed.swap(m_handed);
    }
    for (auto& task : handed) task();
    // The operation ends here as well: a cancel after the worker ended it would leave the flag raised.
    KRTEndProgressOperation();
}
