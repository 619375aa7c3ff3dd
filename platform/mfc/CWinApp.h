#pragma once
// The application object: one per process, found with AfxGetApp. Its thread
// is the interface thread: message boxes asked for on other threads are shown
// there. Destroying it ends the application: running work is told to abort
// and every thread is joined.

#include "platform/mfc/CWinThread.h"

class CWinApp : public CWinThread {
    DECLARE_DYNAMIC(CWinApp)
public:
    explicit CWinApp(LPCWSTR appName = nullptr);
    ~CWinApp() override;

    LPCWSTR m_pszAppName; // the title of the application's message boxes
    HINSTANCE m_hInstance = nullptr;
};

// The process's application, or null when none exists.
CWinApp* AfxGetApp();
// The main window of the calling thread's thread object, else the application's, else the host's; null when none.
CWnd* AfxGetMainWnd();
// Records the host's main window, for a host whose own application object is not one of the framework's (null:
// none).
void AfxSetHostMainWnd(HWND window);
