#pragma once
// The progress-bar control: holds its range, step and position and answers
// the PBM_* messages.

#include <mutex>

#include "platform/win32/window.h"

constexpr UINT PBM_SETRANGE = WM_USER + 1; // lParam: low word minimum, high word maximum; returns the old range
constexpr UINT PBM_SETPOS = WM_USER + 2;   // wParam: new position; returns the old position
constexpr UINT PBM_DELTAPOS = WM_USER + 3; // wParam: increment; returns the old position
constexpr UINT PBM_SETSTEP = WM_USER + 4;  // wParam: new step; returns the old step
constexpr UINT PBM_STEPIT = WM_USER + 5;   // advances by the step; returns the old position

// Packs two 16-bit values into an LPARAM, low word first.
constexpr LPARAM MAKELPARAM(int low, int high)
{
    return static_cast<LPARAM>(static_cast<DWORD>((low & 0xFFFF) | ((high & 0xFFFF) << 16)));
}

// A progress bar: range 0..100, step 10 and position 0 when created, as the
// standard control starts. Messages may arrive from any thread.
class ProgressBarWindow : public WindowObject {
public:
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;
    int Minimum() const;
    int Maximum() const;
    int Step() const;
    int Position() const;

private:
    int ClampedPosition(long position) const;

    mutable std::mutex m_mutex;
    int m_minimum = 0;
    int m_maximum = 100;
    int m_step = 10;
    int m_position = 0;
};
