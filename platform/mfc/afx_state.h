#pragma once
// Inside the MFC substitute: what each thread keeps for the framework.

#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/win32/windows.h"

class CObject;
class CFrameWnd;
class CWnd;
class CWinThread;

namespace afx_internal {

struct ThreadState {
    CWnd* windowInit = nullptr;   // the object the next window created attaches to
    bool windowInitDone = false;  // whether that window was made
    HHOOK creationHook = nullptr; // the calling thread's WH_CBT hook, installed once
    HWND lockoutNotify = nullptr; // while UpdateData runs: its window, whose notifications are ignored
    std::vector<MSG> current;     // the messages being handled, innermost last (for Default)
    std::unordered_map<HWND, std::unique_ptr<CWnd>> tempWindows;
    std::vector<std::unique_ptr<CObject>> tempObjects; // other temporary wrappers (fonts, device contexts)
    CWinThread* thread = nullptr;                      // the thread object running on this thread
    CFrameWnd* routingFrame = nullptr;                 // the frame routing a command through its map
    HWND toolTip = nullptr;                            // the tip of windows' own tool tips, made on first use
    HWND toolTipShown = nullptr;                       // the tip the last tool was added to
    TOOLINFOW lastTool{};                              // that tool (hwnd null: none)
};

ThreadState& State();

} // namespace afx_internal
