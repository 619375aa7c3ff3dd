/*
 * Stores and fetches single typed values under the current user's registry hive. Every public
 * method ends in one of two helpers, write or read, which open the section's key, handle one value
 * and close the key again, so nothing is kept between calls. Doubles travel as text, and loading
 * one goes through LoadProfileString.
 */
#include "platform/rhino/CRhinoProfileContext.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/win32/registry.h"
#include "platform/win32/wide_text.h"

namespace {

// A null pointer is treated as empty text, so saving a null string stores an empty value.
std::string narrow(const wchar_t* text) { return Utf8FromWide(text != nullptr ? text : L""); }

// Creates the section's key when it does not exist yet; read only opens it, so a lookup leaves no
// empty sections behind.
bool write(const wchar_t* section, const wchar_t* entry, DWORD type, const void* data, DWORD size)
{
    if (section == nullptr || entry == nullptr) return false;
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, narrow(section).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                        nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    const bool ok =
        RegSetValueExA(key, narrow(entry).c_str(), 0, type, static_cast<const BYTE*>(data), size) == ERROR_SUCCESS;
    RegCloseKey(key);
    return ok;
}

// The value's bytes when it exists with that type.
bool read(const wchar_t* section, const wchar_t* entry, DWORD wanted, std::vector<BYTE>& data)
{
    if (section == nullptr || entry == nullptr) return false;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, narrow(section).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    const std::string name = narrow(entry);
    DWORD type = 0, size = 0;
    // The type must match exactly: an entry saved as an integer is not found when it is asked for
    // as a string.
    bool ok = RegQueryValueExA(key, name.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == wanted;
    if (ok) {
        // The extra byte keeps the buffer pointer non-null for an empty value; with a null pointer
        // the call would only report the size. The resize then cuts the data to the length
        // reported.
        data.assign(size + 1, 0);
        ok = RegQueryValueExA(key, name.c_str(), nullptr, &type, data.data(), &size) == ERROR_SUCCESS;
        data.resize(size);
    }
    RegCloseKey(key);
    return ok;
}

} // namespace

bool CRhinoProfileContext::SaveProfileString(const wchar_t* section, const wchar_t* entry, const wchar_t* value) const
{
    const std::string text = narrow(value);
    return write(section, entry, REG_SZ, text.data(), static_cast<DWORD>(text.size()));
}

bool CRhinoProfileContext::SaveProfileInt(const wchar_t* section, const wchar_t* entry, int value) const
{
    const DWORD data = static_cast<DWORD>(value);
    return write(section, entry, REG_DWORD, &data, sizeof data);
}

bool CRhinoProfileContext::SaveProfileDouble(const wchar_t* section, const wchar_t* entry, double value) const
{
    // Infinities and NaN are refused here, as LoadProfileDouble would not accept them either.
    if (!std::isfinite(value)) return false;
    char text[64];
    // Seventeen significant digits are enough to recover any double: 0.1 is stored as
    // 0.10000000000000001 and reads back as 0.1.
    std::snprintf(text, sizeof text, "%.17g", value);
    return write(section, entry, REG_SZ, text, static_cast<DWORD>(std::char_traits<char>::length(text)));
}

bool CRhinoProfileContext::LoadProfileString(const wchar_t* section, const wchar_t* entry, ON_wString& value) const
{
    std::vector<BYTE> data;
    if (!read(section, entry, REG_SZ, data)) return false;
    std::string text(data.begin(), data.end());
    while (!text.empty() && text.back() == '\0') text.pop_back();
    std::wstring wide;
    if (!WideFromUtf8(text, wide)) return false;
    value = wide.c_str();
    return true;
}

bool CRhinoProfileContext::LoadProfileInt(const wchar_t* section, const wchar_t* entry, int* value) const
{
    std::vector<BYTE> data;
    if (value == nullptr || !read(section, entry, REG_DWORD, data) || data.size() != sizeof(DWORD)) return false;
    DWORD number = 0;
    // Puts the number together from the highest byte down: the bytes 2C 01 00 00 give 0x12C, which
    // is 300.
    for (int i = 3; i >= 0; --i) number = (number << 8) | data[static_cast<size_t>(i)];
    *value = static_cast<int>(number);
    return true;
}

bool CRhinoProfileContext::LoadProfileDouble(const wchar_t* section, const wchar_t* entry, double* value) const
{
    ON_wString text;
    if (value == nullptr || !LoadProfileString(section, entry, text)) return false;
    const std::string digits = narrow(text.Array());
    char* end = nullptr;
    // strtod sets errno only on a range error and does not clear it, so an old value must be
    // removed first.
    errno = 0;
    const double number = std::strtod(digits.c_str(), &end);
    // The whole text has to be a number: "12abc" stops at the a and is refused. The caller's value
    // is written only after this test.
    if (digits.empty() || end != digits.c_str() + digits.size() || errno == ERANGE || !std::isfinite(number))
        return false;
    *value = number;
    return true;
}
