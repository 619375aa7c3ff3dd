#pragma once
// The local wall-clock time.

#include "platform/win32/win_types.h"

// Calendar fields of a point in time.
struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;     // 1..12
    WORD wDayOfWeek; // 0 = Sunday
    WORD wDay;       // 1..31
    WORD wHour;      // 0..23
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};

// Fills `time` with the current local time.
void GetLocalTime(SYSTEMTIME* time);
