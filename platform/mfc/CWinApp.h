#pragma once
// The application object: one per process, found with AfxGetApp. It pumps the
// calling thread's messages and runs idle processing.

#include "platform/win32/message_queue.h"
#include "platform/win32/win_types.h"

// A thread's message pump.
class CWinThread {
public:
    virtual ~CWinThread() = default;
    // Takes and dispatches one waiting message; FALSE when it was WM_QUIT or none was waiting.
    virtual BOOL PumpMessage();
    // Idle processing for the idle count; TRUE when more idle time is wanted.
    virtual BOOL OnIdle(LONG count);
};

// The application: registers itself as the process's application while it lives.
class CWinApp : public CWinThread {
public:
    explicit CWinApp(LPCWSTR appName = nullptr);
    ~CWinApp() override;
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    LPCWSTR m_pszAppName; // the title of the application's message boxes
};

// The process's application, or null when none exists.
CWinApp* AfxGetApp();
