/*
 * Scans a path backwards for its last separator; "C:\dir\" yields its length, 7.
 */
#include "kernel/foundation/path_name.h"

#include <cwchar>

int FIOFileNameIndex(const wchar_t* path)
{
    if (path == nullptr) return 0;
    for (int i = static_cast<int>(std::wcslen(path)) - 1; i >= 0; --i) {
        if (path[i] == L'\\' || path[i] == L'/') return i + 1;
    }
    return 0;
}
