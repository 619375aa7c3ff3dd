/*
 * Vets a help request in full, then either hands the file to the desktop or prints the request as
 * one line; a request that fails a check returns null before either happens.
 */
#include "platform/win32/html_help.h"

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/win32/desktop_open.h"
#include "platform/win32/wide_text.h"

namespace {

// A text that prints as one line of the request: no line break or other control character.
bool IsOneLine(std::wstring_view text)
{
    if (!WideIsScalarText(text)) return false;
    for (wchar_t c : text)
        if (WideIsControl(c)) return false;
    return true;
}

bool IsExistingFile(const std::string& path)
{
    struct stat info {};
    // stat follows symbolic links, so a link to a regular file passes; any stat failure counts as
    // missing.
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace

HWND HtmlHelpW(HWND caller, LPCWSTR file, UINT command, DWORD_PTR data)
{
    if (file == nullptr || (command != HH_HELP_CONTEXT && command != HH_DISPLAY_TOPIC)) return nullptr;
    // For HH_HELP_CONTEXT `data` is a number, so it must not be read as a pointer.
    const LPCWSTR topic = command == HH_DISPLAY_TOPIC ? reinterpret_cast<LPCWSTR>(data) : nullptr;
    if (!IsOneLine(file) || (topic != nullptr && !IsOneLine(topic))) return nullptr;
    const std::string path = Utf8FromWide(file);
    if (!IsExistingFile(path)) return nullptr;
    // Only the path is passed on, without topic or context; a failed start does not fall back to
    // printing.
    if (OnDesktop()) return OpenWithDesktop(path) ? caller : nullptr;
    if (command == HH_HELP_CONTEXT)
        std::printf("help: %s context %lu\n", path.c_str(), static_cast<unsigned long>(data));
    else if (topic == nullptr || *topic == L'\0')
        std::printf("help: %s topic\n", path.c_str());
    else
        std::printf("help: %s topic %s\n", path.c_str(), Utf8FromWide(topic).c_str());
    // Piped output is block-buffered, so without this the line could wait there.
    std::fflush(stdout);
    return caller;
}
