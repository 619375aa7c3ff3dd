#include "display/BusyStateGuard.h"

#include "platform/mfc/CWinApp.h"

namespace {

// Only the interface thread makes guards; the flag carries no lock.
int busyFlag = 0;

// Sets the flag and runs one idle pass, when the application has a main window.
void setBusy(int busy)
{
    CWinApp* app = AfxGetApp();
    if (app == nullptr || app->m_pMainWnd == nullptr) {
        return;
    }
    busyFlag = busy;
    app->OnIdle(-1);
}

} // namespace

CBusyStateGuard::CBusyStateGuard(int /*unused*/) { setBusy(1); }

CBusyStateGuard::~CBusyStateGuard() { setBusy(0); }

int CBusyStateGuard::IsBusy() { return busyFlag; }
