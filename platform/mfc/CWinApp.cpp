/*
 * Registers the application object when it is built and withdraws it when it is destroyed, and
 * finds the main window by asking the thread object, then the application, then the host. The two
 * process-wide pointers are atomic, so any thread may read them without a lock.
 */
#include "platform/mfc/CWinApp.h"

#include <atomic>

#include "platform/mfc/afx_module_state.h"
#include "platform/mfc/CWnd.h"
#include "platform/mfc/afx_state.h"

IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

namespace {

std::atomic<CWinApp*> currentApp{nullptr};
std::atomic<HWND> hostMainWindow{nullptr};

} // namespace

CWinApp::CWinApp(LPCWSTR appName) : m_pszAppName(appName)
{
    m_nThreadID = GetCurrentThreadId();
    m_bAutoDelete = FALSE;
    currentApp.store(this);
    SetInterfaceThreadId(m_nThreadID);
    AfxGetAppModuleState()->m_pCurrentWinApp = this;
    AfxGetAppModuleState()->m_lpszCurrentAppName = appName;
}

CWinApp::~CWinApp()
{
    // The application ends: running work is told to stop, and every thread is joined before anything goes.
    AfxJoinAllThreads();
    CWinApp* self = this;
    // Only the object that is still registered clears the records, so destroying one that another
    // has since replaced leaves the newer one in place.
    if (currentApp.compare_exchange_strong(self, nullptr)) {
        SetInterfaceThreadId(0);
        AfxGetAppModuleState()->m_pCurrentWinApp = nullptr;
        AfxGetAppModuleState()->m_lpszCurrentAppName = nullptr;
    }
}

CWinApp* AfxGetApp() { return currentApp.load(); }

CWnd* AfxGetMainWnd()
{
    CWinThread* thread = AfxGetThread();
    if (thread != nullptr && thread->m_pMainWnd != nullptr) return thread->m_pMainWnd;
    CWinApp* app = AfxGetApp();
    if (app != nullptr && app->m_pMainWnd != nullptr) return app->m_pMainWnd;
    const HWND host = hostMainWindow.load();
    // The host's handle may have outlived its window, or have no permanent object; both give null.
    return host != nullptr && ::IsWindow(host) ? CWnd::FromHandlePermanent(host) : nullptr;
}

void AfxSetHostMainWnd(HWND window) { hostMainWindow.store(window); }
