#include "platform/win32/progress_bar.h"

int ProgressBarWindow::ClampedPosition(long position) const
{
    if (position < minimum_) return minimum_;
    if (position > maximum_) return maximum_;
    return static_cast<int>(position);
}

LRESULT ProgressBarWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const int oldPosition = position_;
    switch (message) {
    case PBM_SETRANGE: {
        const LRESULT oldRange = MAKELPARAM(minimum_, maximum_);
        minimum_ = static_cast<int>(lParam & 0xFFFF);
        maximum_ = static_cast<int>((lParam >> 16) & 0xFFFF);
        position_ = ClampedPosition(position_);
        return oldRange;
    }
    case PBM_SETPOS: position_ = ClampedPosition(static_cast<int>(wParam)); return oldPosition;
    case PBM_DELTAPOS:
        position_ = ClampedPosition(static_cast<long>(position_) + static_cast<int>(wParam));
        return oldPosition;
    case PBM_SETSTEP: {
        const int oldStep = step_;
        step_ = static_cast<int>(wParam);
        return oldStep;
    }
    case PBM_STEPIT: {
        // The standard control wraps to the minimum when a step passes the maximum.
        long next = static_cast<long>(position_) + step_;
        position_ = next > maximum_ ? minimum_ : ClampedPosition(next);
        return oldPosition;
    }
    default: return 0;
    }
}

int ProgressBarWindow::Minimum() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return minimum_;
}

int ProgressBarWindow::Maximum() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return maximum_;
}

int ProgressBarWindow::Step() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return step_;
}

int ProgressBarWindow::Position() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return position_;
}
