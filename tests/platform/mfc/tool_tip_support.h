#pragma once
// Timers in the tests (a tip's delays, the double-click time a click on a
// tree's caret waits before its label is edited): virtual time for them, a
// pump that lets them pass, and the tip that shows.

#include <string>

#include "platform/mfc/afxwin.h"

namespace tip_test {

// Virtual time for the life of the object, so that waiting for a tip's delay is a jump of the clock.
class VirtualTime {
public:
    VirtualTime() : m_was(IsVirtualTime()) { SetVirtualTime(TRUE); }
    ~VirtualTime() { SetVirtualTime(m_was); }
    VirtualTime(const VirtualTime&) = delete;
    VirtualTime& operator=(const VirtualTime&) = delete;

private:
    BOOL m_was;
};

// Runs the thread's messages; then, until `done()` or `waits` waits have passed, waits for what comes next
// (a timer: at once, the clock jumping to it) and runs that too. Nothing pending ends the wait after `quietMs`
// of real time.
template <typename Done>
bool PumpUntil(Done done, int waits = 8, uint64_t quietMs = 100)
{
    ScriptRunToQuiescence();
    for (int i = 0; i < waits && !done(); ++i) {
        if (!WaitMessageUntil(GetRealTickCount() + quietMs)) break;
        ScriptRunToQuiescence();
    }
    return done();
}

// Lets the timers pending on the thread fall due one after the other (at once under virtual time), running what each
// starts, until none is left.
inline void LetTimersPass() { PumpUntil([] { return false; }); }

// The visible tool tip, or null.
inline HWND ShownTip()
{
    HWND found = nullptr;
    EnumWindows(
        [](HWND window, LPARAM context) -> BOOL {
            wchar_t name[64] = {};
            GetClassNameW(window, name, 64);
            if (IsWindowVisible(window) && std::wstring(name) == TOOLTIPS_CLASS) {
                *reinterpret_cast<HWND*>(context) = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

inline std::wstring ShownTipText()
{
    HWND tip = ShownTip();
    if (tip == nullptr) return L"(none)";
    wchar_t text[256] = {};
    GetWindowTextW(tip, text, 256);
    return text;
}

// Runs one script line now; its failure reason, empty on success.
inline std::wstring RunLine(const std::wstring& text)
{
    ScriptLine line;
    std::wstring reason;
    ScriptSplitLine(text, &line.words, &reason);
    return ScriptRunDialogLine(line, &reason) ? std::wstring() : reason;
}

} // namespace tip_test
