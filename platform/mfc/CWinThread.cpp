/*
 * Runs threads for the framework: Start, on the new thread, records the object as the thread's own
 * and then calls either a plain procedure or the InitInstance, Run, ExitInstance sequence. Run
 * alternates between idle work and pumping, and each pumped message is offered to
 * PreTranslateMessage before it is dispatched. The join ties the lifetimes together, because the
 * callback set in CreateThread deletes auto-delete objects while the destructor cancels that
 * callback and waits. At exit, AfxJoinAllThreads calls the abort handlers first and joins
 * afterwards.
 */
#include "platform/mfc/CWinThread.h"

#include <mutex>
#include <vector>

#include "platform/mfc/CWinApp.h"
#include "platform/mfc/CWnd.h"
#include "platform/mfc/afx_state.h"

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)

namespace {

struct ExitHandlers {
    std::mutex mutex;
    std::vector<void (*)()> handlers;
};

ExitHandlers& Handlers()
{
    // Made at first use and never freed, so it can still be used while other static objects are
    // being destroyed.
    static ExitHandlers* handlers = new ExitHandlers;
    return *handlers;
}

// Whether the object goes with its thread is decided at the join: a thread made suspended may have its
// m_bAutoDelete changed before it runs. An object its owner deletes cancels this first, in its destructor.
void DeleteAfterJoin(void* object)
{
    auto* thread = static_cast<CWinThread*>(object);
    if (thread->m_bAutoDelete) delete thread;
}

} // namespace

CWinThread::CWinThread() = default;

CWinThread::CWinThread(AFX_THREADPROC procedure, LPVOID parameter)
    : m_pfnThreadProc(procedure), m_pThreadParams(parameter)
{
}

CWinThread::~CWinThread()
{
    // Without a handle no thread was started through this object, and there is nothing to join.
    if (m_hThread == nullptr) return;
    // The object goes only after its thread: a thread still running is joined first.
    SetThreadJoinCallback(m_hThread, nullptr, nullptr);
    WaitForSingleObject(m_hThread, INFINITE);
    CloseHandle(m_hThread);
}

DWORD CWinThread::Start(LPVOID self)
{
    auto* thread = static_cast<CWinThread*>(self);
    afx_internal::State().thread = thread;
    if (thread->m_pfnThreadProc != nullptr) return thread->m_pfnThreadProc(thread->m_pThreadParams);
    // Run ends by returning ExitInstance's answer, so ExitInstance is called once whether or not
    // InitInstance succeeds.
    return thread->InitInstance() ? static_cast<DWORD>(thread->Run()) : static_cast<DWORD>(thread->ExitInstance());
}

BOOL CWinThread::CreateThread(DWORD flags, UINT stackSize, void* security)
{
    // The handle is kept until the destructor, so one object starts at most one thread, even after
    // that thread has ended.
    if (m_hThread != nullptr) return FALSE;
    m_hThread = ::CreateThread(security, stackSize, &CWinThread::Start, this, flags, &m_nThreadID);
    if (m_hThread == nullptr) return FALSE;
    SetThreadJoinCallback(m_hThread, DeleteAfterJoin, this);
    return TRUE;
}

DWORD CWinThread::ResumeThread() { return ::ResumeThread(m_hThread); }

BOOL CWinThread::SetThreadPriority(int priority)
{
    // Threads here all run at the system's one priority; the value is kept for those who ask.
    m_priority = priority;
    return m_hThread != nullptr;
}

BOOL CWinThread::InitInstance() { return FALSE; }

int CWinThread::ExitInstance() { return 0; }

int CWinThread::Run()
{
    LONG idleCount = 0;
    bool idle = true;
    MSG msg;
    for (;;) {
        // With an empty queue the base OnIdle is called with 0 and answers TRUE, then with 1 and
        // answers FALSE; that clears `idle`, and PumpMessage below then waits for the next
        // message.
        while (idle && !PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE))
            if (!OnIdle(idleCount++)) idle = false;
        do {
            if (!PumpMessage()) return ExitInstance();
            if (IsIdleMessage(&msg)) {
                idle = true;
                idleCount = 0;
            }
        } while (PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
    }
}

BOOL CWinThread::PreTranslateMessage(MSG* msg)
{
    if (AfxPreTranslateMessage(msg)) return TRUE;
    CWnd* main = GetMainWnd();
    // The walk in AfxPreTranslateMessage has already offered the message to the main window when
    // it is for that window or one inside it. This second offer is for messages to other windows,
    // such as a separate top-level one.
    return main != nullptr && main->GetSafeHwnd() != nullptr &&
           CWnd::FromHandlePermanent(main->GetSafeHwnd()) == main && msg->hwnd != main->GetSafeHwnd() &&
           !::IsChild(main->GetSafeHwnd(), msg->hwnd) && main->PreTranslateMessage(msg);
}

BOOL CWinThread::PumpMessage()
{
    MSG msg;
    if (!GetMessageW(&msg, nullptr, 0, 0)) return FALSE;
    if (!PreTranslateMessage(&msg)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return TRUE;
}

BOOL CWinThread::OnIdle(LONG count)
{
    if (count <= 0) {
        CWnd* main = GetMainWnd();
        if (main != nullptr && main->GetSafeHwnd() != nullptr && ::IsWindowVisible(main->GetSafeHwnd())) {
            main->SendMessage(WM_IDLEUPDATECMDUI, TRUE);
            main->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
        }
        return TRUE;
    }
    AfxDeleteTempMap();
    return FALSE;
}

// Paint and timer messages do not count, so a repeating timer does not set off a command update at
// every tick.
BOOL CWinThread::IsIdleMessage(MSG* msg) { return msg->message != WM_PAINT && msg->message != WM_TIMER; }

CWnd* CWinThread::GetMainWnd() { return m_pMainWnd; }

CWinThread* AfxBeginThread(AFX_THREADPROC procedure, LPVOID parameter, int priority, UINT stackSize, DWORD flags,
                           void* security)
{
    if (procedure == nullptr) return nullptr;
    auto* thread = new CWinThread(procedure, parameter);
    // Held until its values are set, so that an auto-delete object is never joined before it is complete.
    if (!thread->CreateThread(flags | CREATE_SUSPENDED, stackSize, security)) {
        thread->m_bAutoDelete = FALSE;
        // No handle was stored, so this delete waits for nothing.
        delete thread;
        return nullptr;
    }
    thread->SetThreadPriority(priority);
    if (!(flags & CREATE_SUSPENDED)) thread->ResumeThread();
    return thread;
}

CWinThread* AfxGetThread()
{
    // Start fills this per-thread slot. The application's thread does not come from Start, so it
    // is recognised by its id instead.
    CWinThread* thread = afx_internal::State().thread;
    if (thread != nullptr) return thread;
    CWinApp* app = AfxGetApp();
    return app != nullptr && app->m_nThreadID == GetCurrentThreadId() ? app : nullptr;
}

void AfxRunIdle()
{
    CWinThread* thread = AfxGetThread();
    if (thread == nullptr) {
        AfxDeleteTempMap();
        return;
    }
    // With the base OnIdle this makes two passes, count 0 and count 1; an override must answer
    // FALSE at some count or the loop does not end.
    for (LONG count = 0; thread->OnIdle(count); ++count) {}
}

void AfxAddExitAbortHandler(void (*handler)())
{
    std::lock_guard<std::mutex> lock(Handlers().mutex);
    for (auto known : Handlers().handlers)
        if (known == handler) return;
    Handlers().handlers.push_back(handler);
}

void AfxJoinAllThreads()
{
    std::vector<void (*)()> handlers;
    {
        // The list is copied under the lock and called without it, so a handler may itself
        // register another without blocking on the mutex.
        std::lock_guard<std::mutex> lock(Handlers().mutex);
        handlers = Handlers().handlers;
    }
    for (auto handler : handlers) handler();
    JoinAllThreads();
}
