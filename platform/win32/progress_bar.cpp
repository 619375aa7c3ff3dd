/*
 * Keeps a position inside a range under one mutex. HandleMessage holds the lock for the whole
 * message, so the getters, which take the same lock, see a new range together with the position
 * clamped to it. ClampedPosition takes no lock: its caller holds it already, and the mutex is not
 * recursive.
 */
#include "platform/win32/progress_bar.h"

int ProgressBarWindow::ClampedPosition(long position) const
{
    if (position < m_minimum) return m_minimum;
    if (position > m_maximum) return m_maximum;
    return static_cast<int>(position);
}

LRESULT ProgressBarWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const int oldPosition = m_position;
    switch (message) {
    case PBM_SETRANGE: {
        const LRESULT oldRange = MAKELPARAM(m_minimum, m_maximum);
        m_minimum = static_cast<int>(lParam & 0xFFFF);
        m_maximum = static_cast<int>((lParam >> 16) & 0xFFFF);
        m_position = ClampedPosition(m_position);
        return oldRange;
    }
    case PBM_SETPOS: m_position = ClampedPosition(static_cast<int>(wParam)); return oldPosition;
    case PBM_DELTAPOS:
        // The cast to int lets a decrement through: at 5, an increment of -10 gives -5, which is
        // clamped to a minimum of 0.
        m_position = ClampedPosition(static_cast<long>(m_position) + static_cast<int>(wParam));
        return oldPosition;
    case PBM_SETSTEP: {
        const int oldStep = m_step;
        m_step = static_cast<int>(wParam);
        return oldStep;
    }
    case PBM_STEPIT: {
        // The standard control wraps to the minimum when a step passes the maximum.
        long next = static_cast<long>(m_position) + m_step;
        // In 0 to 100 with step 10, 95 wraps to 0 but 90 reaches 100 and stays there.
        m_position = next > m_maximum ? m_minimum : ClampedPosition(next);
        return oldPosition;
    }
    default: return 0;
    }
}

int ProgressBarWindow::Minimum() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_minimum;
}

int ProgressBarWindow::Maximum() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_maximum;
}

int ProgressBarWindow::Step() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_step;
}

int ProgressBarWindow::Position() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_position;
}
