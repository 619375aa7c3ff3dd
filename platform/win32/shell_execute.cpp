#include "platform/win32/shell_execute.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/win32/desktop_open.h"
#include "platform/win32/error_codes.h"
#include "platform/win32/wide_text.h"

namespace {

// The answer of a success: any value above 32 says so.
constexpr INT_PTR kOpened = 42;

HINSTANCE Answer(INT_PTR value) { return reinterpret_cast<HINSTANCE>(value); }

bool EqualsIgnoringCase(std::wstring_view text, std::wstring_view lower)
{
    if (text.size() != lower.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i] >= L'A' && text[i] <= L'Z' ? static_cast<wchar_t>(text[i] - L'A' + L'a') : text[i];
        if (c != lower[i]) return false;
    }
    return true;
}

// The scheme of an address ("https" of "https://..."), empty when the text does not start with one. A letter and
// a colon alone are a drive, not a scheme.
std::wstring_view SchemeOf(std::wstring_view text)
{
    const std::size_t colon = text.find(L':');
    if (colon == std::wstring_view::npos || colon < 2) return {};
    for (std::size_t i = 0; i < colon; ++i) {
        const wchar_t c = text[i];
        const bool letter = (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
        const bool other = i > 0 && ((c >= L'0' && c <= L'9') || c == L'+' || c == L'-' || c == L'.');
        if (!letter && !other) return {};
    }
    return text.substr(0, colon);
}

// An address the shell opens: http or https with a host after "//", or mailto with a recipient. Blanks are
// refused, so an address is always one word of the printed line.
bool IsOpenableAddress(std::wstring_view text, std::wstring_view scheme)
{
    if (text.find(L' ') != std::wstring_view::npos) return false;
    const std::wstring_view rest = text.substr(scheme.size() + 1);
    if (EqualsIgnoringCase(scheme, L"http") || EqualsIgnoringCase(scheme, L"https"))
        return rest.size() > 2 && rest.substr(0, 2) == L"//" && rest[2] != L'/';
    if (EqualsIgnoringCase(scheme, L"mailto")) return !rest.empty();
    return false;
}

bool IsExistingFile(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Hands the target to the desktop, or prints it where there is none.
HINSTANCE Open(const std::string& target)
{
    if (OnDesktop()) return Answer(OpenWithDesktop(target) ? kOpened : SE_ERR_NOASSOC);
    std::printf("open: %s\n", target.c_str());
    std::fflush(stdout);
    return Answer(kOpened);
}

} // namespace

HINSTANCE ShellExecuteW(HWND, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory, int)
{
    if (verb != nullptr && *verb != L'\0' && !EqualsIgnoringCase(verb, L"open")) return Answer(SE_ERR_NOASSOC);
    if (parameters != nullptr && *parameters != L'\0') return Answer(ERROR_INVALID_PARAMETER);
    if (file == nullptr || *file == L'\0') return Answer(ERROR_FILE_NOT_FOUND);
    const std::wstring_view text(file);
    // A line break in a target would print a second request.
    if (!WideIsScalarText(text)) return Answer(ERROR_FILE_NOT_FOUND);
    for (wchar_t c : text)
        if (WideIsControl(c)) return Answer(ERROR_FILE_NOT_FOUND);

    const std::wstring_view scheme = SchemeOf(text);
    if (!scheme.empty()) {
        if (!IsOpenableAddress(text, scheme)) return Answer(ERROR_FILE_NOT_FOUND);
        return Open(Utf8FromWide(text));
    }

    std::filesystem::path path(Utf8FromWide(text));
    if (path.is_relative() && directory != nullptr && *directory != L'\0')
        path = std::filesystem::path(Utf8FromWide(directory)) / path;
    if (!IsExistingFile(path.string())) return Answer(ERROR_FILE_NOT_FOUND);
    // A whole path starts with '/', so the opener can never read it as an option.
    return Open(std::filesystem::absolute(path).lexically_normal().string());
}

INT_PTR ShellExecuteResult(HINSTANCE answer) { return reinterpret_cast<INT_PTR>(answer); }
