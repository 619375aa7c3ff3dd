#pragma once
// A progress control for the kernel's tests: the standard control subclassed, counting the steps it is advanced by
// and the positions it is set to, and asking the running operation to stop at a given step, as a Cancel pressed then
// would.

#include "kernel/foundation/run_state.h"
#include "platform/win32/controls.h"
#include "platform/win32/message_queue.h"

namespace kestrova_test {

class StepBar {
public:
    // An abort is asked for at step `abortAt` (never when 0).
    explicit StepBar(int abortAt = 0) : m_abortAt(abortAt)
    {
        m_window = CreateWindowExW(0, PROGRESS_CLASS, nullptr, 0, 0, 0, 100, 10, nullptr, nullptr, nullptr, nullptr);
        m_standard = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(m_window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&StepBar::Proc)));
        SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~StepBar() { DestroyWindow(m_window); }
    StepBar(const StepBar&) = delete;
    StepBar& operator=(const StepBar&) = delete;
    HWND Window() const { return m_window; }
    int Steps() const { return m_steps; }
    int PositionsSet() const { return m_positions; }
    int Position() const { return static_cast<int>(SendMessageW(m_window, PBM_GETPOS, 0, 0)); }

private:
    static LRESULT Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        auto* self = reinterpret_cast<StepBar*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (message == PBM_STEPIT && ++self->m_steps == self->m_abortAt) KRTRequestAbort();
        if (message == PBM_SETPOS) ++self->m_positions;
        return CallWindowProcW(self->m_standard, window, message, wParam, lParam);
    }
    HWND m_window = nullptr;
    WNDPROC m_standard = nullptr;
    int m_abortAt = 0;
    int m_steps = 0;
    int m_positions = 0;
};

} // namespace kestrova_test
