#include "platform/win32/temp_path.h"

#include <cstdlib>
#include <cwchar>
#include <string>

#include "platform/win32/wide_text.h"

DWORD GetTempPathW(DWORD bufferLength, LPWSTR buffer)
{
    if (buffer == nullptr && bufferLength != 0) return 0;
    std::wstring folder;
    const char* variable = std::getenv("TMPDIR");
    // A relative or undecodable $TMPDIR would name a different folder for each working folder: the system's then.
    if (variable == nullptr || variable[0] != '/' || !WideFromUtf8(variable, folder)) folder = L"/tmp";
    if (folder.empty() || folder.back() != L'/') folder += L'/';
    const DWORD length = static_cast<DWORD>(folder.size());
    if (length + 1 > bufferLength) return length + 1;
    std::wmemcpy(buffer, folder.c_str(), folder.size() + 1);
    return length;
}
