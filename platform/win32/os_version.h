#pragma once
// The version of the system the program runs on, as old callers ask for it:
// an NT platform of major version 6.

#include "platform/win32/win_types.h"

constexpr DWORD VER_PLATFORM_WIN32s = 0;
constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
constexpr DWORD VER_PLATFORM_WIN32_NT = 2;

struct OSVERSIONINFOW {
    DWORD dwOSVersionInfoSize; // set by the caller to the size of this record
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId; // VER_PLATFORM_*
    WCHAR szCSDVersion[128];
};

// Fills `info` (major 6, minor 1, an NT platform, no service pack text); FALSE, changing nothing, when `info`
// is null or its size field is not the size of the record.
BOOL GetVersionExW(OSVERSIONINFOW* info);
