#include "platform/win32/message_queue.h"

#include <deque>

#include "platform/win32/window.h"

namespace {

thread_local std::deque<MSG> threadQueue;

bool Matches(const MSG& msg, HWND window, UINT filterMin, UINT filterMax)
{
    if (window != nullptr && msg.hwnd != window) return false;
    if (filterMin == 0 && filterMax == 0) return true;
    return msg.message >= filterMin && msg.message <= filterMax;
}

} // namespace

BOOL PostMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    threadQueue.push_back(MSG{window, message, wParam, lParam});
    return TRUE;
}

void PostQuitMessage(int exitCode) { threadQueue.push_back(MSG{nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0}); }

BOOL PeekMessageW(MSG* msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags)
{
    for (auto it = threadQueue.begin(); it != threadQueue.end(); ++it) {
        if (!Matches(*it, window, filterMin, filterMax)) continue;
        if (msg != nullptr) *msg = *it;
        if (removeFlags & PM_REMOVE) threadQueue.erase(it);
        return TRUE;
    }
    return FALSE;
}

LRESULT DispatchMessageW(const MSG* msg)
{
    if (msg == nullptr || msg->hwnd == nullptr) return 0;
    return msg->hwnd->HandleMessage(msg->message, msg->wParam, msg->lParam);
}
