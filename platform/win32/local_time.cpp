/*
 * Fills the caller's structure with local calendar fields taken from a single reading of the
 * system clock; a null pointer is ignored.
 */
#include "platform/win32/local_time.h"

#include <chrono>
#include <ctime>

void GetLocalTime(SYSTEMTIME* time)
{
    if (time == nullptr) return;
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // Uses the same `now` as the seconds, so both describe one instant; 5250 ms leaves 250.
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm fields{};
    localtime_r(&seconds, &fields);
    // tm_year counts from 1900 and tm_mon from 0.
    time->wYear = static_cast<WORD>(fields.tm_year + 1900);
    time->wMonth = static_cast<WORD>(fields.tm_mon + 1);
    time->wDayOfWeek = static_cast<WORD>(fields.tm_wday);
    time->wDay = static_cast<WORD>(fields.tm_mday);
    time->wHour = static_cast<WORD>(fields.tm_hour);
    time->wMinute = static_cast<WORD>(fields.tm_min);
    time->wSecond = static_cast<WORD>(fields.tm_sec);
    time->wMilliseconds = static_cast<WORD>(millis);
}
