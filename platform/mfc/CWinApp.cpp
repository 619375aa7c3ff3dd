#include "platform/mfc/CWinApp.h"

#include <atomic>

namespace {

std::atomic<CWinApp*> currentApp{nullptr};

} // namespace

BOOL CWinThread::PumpMessage()
{
    MSG msg;
    if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) return FALSE;
    if (msg.message == WM_QUIT) return FALSE;
    DispatchMessageW(&msg);
    return TRUE;
}

BOOL CWinThread::OnIdle(LONG) { return FALSE; }

CWinApp::CWinApp(LPCWSTR appName) : m_pszAppName(appName) { currentApp.store(this); }

CWinApp::~CWinApp()
{
    CWinApp* self = this;
    currentApp.compare_exchange_strong(self, nullptr);
}

CWinApp* AfxGetApp() { return currentApp.load(); }
