#pragma once
// CWinThread: a thread of the framework, with its message pump and idle
// processing. AfxBeginThread runs a function on a new thread (std::thread).
//
// A thread is never terminated from outside and its object is deleted only
// after the thread has been joined: an object with m_bAutoDelete is deleted
// by the join (WaitForSingleObject on m_hThread, or the exit of the
// application, which raises the abort flag and joins every thread left); an
// object without it by its owner, whose delete joins a thread still running.
// Joins carry out the messages sent to the joining thread meanwhile.

#include "platform/mfc/CCmdTarget.h"
#include "platform/win32/windows.h"

class CWnd;

typedef UINT (*AFX_THREADPROC)(LPVOID parameter);

class CWinThread : public CCmdTarget {
    DECLARE_DYNAMIC(CWinThread)
public:
    CWinThread();
    CWinThread(AFX_THREADPROC procedure, LPVOID parameter);
    // Joins the thread first when it still runs.
    ~CWinThread() override;

    // Starts the thread (held until ResumeThread with CREATE_SUSPENDED); FALSE when it cannot.
    BOOL CreateThread(DWORD flags = 0, UINT stackSize = 0, void* security = nullptr);
    DWORD ResumeThread();
    int GetThreadPriority() const { return m_priority; }
    BOOL SetThreadPriority(int priority);

    // ---- The thread's loop ----
    virtual BOOL InitInstance();
    virtual int ExitInstance();
    // Pumps messages with idle processing until WM_QUIT; ExitInstance's answer.
    virtual int Run();
    // Offers the message to the windows it is for and the main window; TRUE when one handled it.
    virtual BOOL PreTranslateMessage(MSG* msg);
    // Waits for one message and dispatches it; FALSE for WM_QUIT.
    virtual BOOL PumpMessage();
    // Idle processing for the idle count: at 0 the main window and its descendants get WM_IDLEUPDATECMDUI,
    // later the temporary objects go. TRUE while more idle time is wanted.
    virtual BOOL OnIdle(LONG count);
    virtual BOOL IsIdleMessage(MSG* msg);
    virtual CWnd* GetMainWnd();

    HANDLE m_hThread = nullptr;
    DWORD m_nThreadID = 0;
    BOOL m_bAutoDelete = TRUE;
    CWnd* m_pMainWnd = nullptr;
    AFX_THREADPROC m_pfnThreadProc = nullptr;
    LPVOID m_pThreadParams = nullptr;

private:
    static DWORD Start(LPVOID self);
    int m_priority = THREAD_PRIORITY_NORMAL;
};

// Starts `procedure(parameter)` on a new thread; its thread object, or null when no thread can be made.
CWinThread* AfxBeginThread(AFX_THREADPROC procedure, LPVOID parameter, int priority = THREAD_PRIORITY_NORMAL,
                           UINT stackSize = 0, DWORD flags = 0, void* security = nullptr);
// The thread object of the calling thread (the application on its own thread); null when none.
CWinThread* AfxGetThread();
// Idle processing of the calling thread until it wants no more: its thread object's OnIdle, else the
// temporary objects freed.
void AfxRunIdle();
// Registers what raises the abort flag of running work when the application exits, before threads are joined.
void AfxAddExitAbortHandler(void (*handler)());
// Raises the abort flags and joins every thread still running, deleting their auto-delete objects; the
// application does this when it is destroyed.
void AfxJoinAllThreads();
