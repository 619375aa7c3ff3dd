/*
 * Reports fixed constants and asks nothing of the system, so each accepted call gets the same
 * answer.
 */
#include "platform/win32/os_version.h"

BOOL GetVersionExW(OSVERSIONINFOW* info)
{
    if (info == nullptr || info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOW)) return FALSE;
    info->dwMajorVersion = 6;
    info->dwMinorVersion = 1;
    info->dwBuildNumber = 7601;
    info->dwPlatformId = VER_PLATFORM_WIN32_NT;
    info->szCSDVersion[0] = L'\0';
    return TRUE;
}
