#pragma once
// Waiting for the splash window under virtual time: the thread runs, timers
// included, until the splash has closed, so a test sees when its timer fired.

#include <cstdint>

#include "MFCExtensions/CSplashWnd.h"
#include "platform/mfc/afxwin.h"
#include "platform/win32/message_queue.h"

namespace splash_wait {

// Runs the thread, timers included, until the splash has closed or `limit` virtual milliseconds have passed; the
// milliseconds that passed. A queue that stays empty for two real seconds ends the wait.
inline DWORD RunWhileSplashOpen(DWORD limit)
{
    const DWORD start = GetTickCount();
    MSG msg;
    while (CSplashWnd::c_pSplashWnd != nullptr && GetTickCount() - start < limit) {
        if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (!WaitMessageUntil(GetRealTickCount() + 2000)) break;
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return GetTickCount() - start;
}

} // namespace splash_wait
