/*
 * Turns wide-character names and modes into C streams, checking the mode letter by letter before
 * the path becomes UTF-8, and closes such streams with a null check.
 */
#include "platform/opennurbs/ON.h"

#include <string>

#include "platform/win32/wide_text.h"

std::FILE* ON::OpenFile(const wchar_t* filename, const wchar_t* filemode)
{
    if (filename == nullptr || filename[0] == L'\0' || filemode == nullptr) return nullptr;
    std::string mode;
    for (const wchar_t* c = filemode; *c; ++c) {
        if (*c == L' ') continue;
        if (*c != L'r' && *c != L'w' && *c != L'a' && *c != L'b' && *c != L'+') return nullptr;
        mode += static_cast<char>(*c);
    }
    if (mode.empty()) return nullptr;
    // Added after the filter, which itself refuses an e from the caller; "r b" ends up as "rbe".
    mode += 'e'; // close-on-exec
    const std::string path = Utf8FromWide(filename);
    return std::fopen(path.c_str(), mode.c_str());
}

int ON::CloseFile(std::FILE* fp) { return fp ? std::fclose(fp) : EOF; }
