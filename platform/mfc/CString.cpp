/*
 * Implements a wide string on top of a single std::wstring, taking null pointers as empty text and
 * fitting int counts to the sizes the standard string accepts. Formatting first rewrites the
 * format string into the C library's conventions, prints into a memory stream, and then replaces
 * or extends the text. Text from resources is looked up by number, and AfxFormatStrings fills the
 * numbered marks in such a string. Apart from GetAt and SetAt, which throw on a bad index,
 * failures show as empty text, -1, FALSE or unchanged text.
 */
#include "platform/mfc/CString.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <cwctype>
#include <stdexcept>

#include "platform/mfc/afx_message_box.h"
#include "platform/win32/resource_strings.h"
#include "platform/win32/wide_text.h"

namespace {

std::wstring fromUtf8(LPCSTR text)
{
    std::wstring wide;
    if (text != nullptr) WideFromUtf8(text, wide);
    return wide;
}

// Turns a signed count into one within 0 to `limit`: with limit 5, -3 gives 0 and 9 gives 5. Left,
// Mid, Right and ReleaseBuffer rely on it.
std::size_t clampCount(int count, std::size_t limit)
{
    if (count < 0) return 0;
    return static_cast<std::size_t>(count) < limit ? static_cast<std::size_t>(count) : limit;
}

// The format in the C library's terms: %s and %c wide unless marked narrow.
std::wstring libraryFormat(LPCWSTR format)
{
    std::wstring out;
    for (const wchar_t* p = format; *p != L'\0'; ++p) {
        // The percent sign is copied first, then flags, width and precision unchanged; what
        // follows needs translating.
        out += *p;
        if (*p != L'%') continue;
        ++p;
        while (*p != L'\0' && std::wcschr(L"-+ #0'", *p) != nullptr) out += *p++;
        while (*p != L'\0' && (std::iswdigit(*p) || *p == L'*' || *p == L'.')) out += *p++;
        enum { None, Narrow, Wide } size = None;
        // The size prefix is swallowed here and expressed again below, since the C library marks
        // wide text with l and narrow text with nothing.
        if (*p == L'h' && (p[1] == L's' || p[1] == L'S' || p[1] == L'c' || p[1] == L'C')) {
            size = Narrow, ++p;
        } else if ((*p == L'l' || *p == L'w') && (p[1] == L's' || p[1] == L'S' || p[1] == L'c' || p[1] == L'C')) {
            size = Wide, ++p;
        } else if (p[0] == L'I' && p[1] == L'6' && p[2] == L'4') {
            // %I64d becomes %lld, %I32d becomes %d, and a bare I, as in %Iu, becomes z.
            out += L"ll", p += 3;
        } else if (p[0] == L'I' && p[1] == L'3' && p[2] == L'2') {
            p += 3;
        } else if (p[0] == L'I') {
            out += L'z', ++p;
        }
        // A format that ends inside a conversion must stop here, or the loop's increment would
        // step past the terminator.
        if (*p == L'\0') break;
        const wchar_t conversion = *p;
        if (conversion == L's' || conversion == L'S' || conversion == L'c' || conversion == L'C') {
            const bool upper = conversion == L'S' || conversion == L'C';
            // Without a prefix, lower case means wide and upper case narrow: %s becomes %ls, %S
            // becomes %s, and %hs becomes %s.
            const bool wide = size == Wide || (size == None && !upper);
            if (wide) out += L'l';
            out += (conversion == L's' || conversion == L'S') ? L's' : L'c';
        } else {
            // Other conversions pass through, %% included. In %hd or %ld the letter copied here is
            // the h or l, and the d follows as ordinary text on the next turn.
            out += conversion;
        }
    }
    return out;
}

// Formats into `out`; false when the C library refuses an argument.
bool formatInto(std::wstring& out, LPCWSTR format, va_list args)
{
    if (format == nullptr) return false;
    wchar_t* buffer = nullptr;
    std::size_t size = 0;
    // The stream grows its own buffer, so the length of the result need not be known beforehand.
    std::FILE* stream = open_wmemstream(&buffer, &size);
    if (stream == nullptr) return false;
    const int written = std::vfwprintf(stream, libraryFormat(format).c_str(), args);
    // Closing flushes the stream and settles `buffer` and `size`, so it must come before they are
    // read. The buffer then belongs to this function, which frees it on success and failure alike.
    std::fclose(stream);
    const bool ok = written >= 0;
    if (ok) out.append(buffer, size);
    std::free(buffer);
    return ok;
}

} // namespace

CString::CString(LPCWSTR text) : m_text(text != nullptr ? text : L"") {}

CString::CString(LPCWSTR text, int length)
{
    // Copies exactly `length` characters, embedded NULs included, so `text` must have that many to
    // read.
    if (text != nullptr && length > 0) m_text.assign(text, static_cast<std::size_t>(length));
}

CString::CString(LPCSTR text) : m_text(fromUtf8(text)) {}

// A repeat of zero or less gives an empty string.
CString::CString(WCHAR c, int repeat) : m_text(repeat > 0 ? static_cast<std::size_t>(repeat) : 0, c) {}

CString& CString::operator=(LPCWSTR text)
{
    m_text = text != nullptr ? text : L"";
    return *this;
}

CString& CString::operator=(LPCSTR text)
{
    m_text = fromUtf8(text);
    return *this;
}

CString& CString::operator=(WCHAR c)
{
    m_text.assign(1, c);
    return *this;
}

CString& CString::operator+=(const CString& text)
{
    m_text += text.m_text;
    return *this;
}

CString& CString::operator+=(LPCWSTR text)
{
    if (text != nullptr) m_text += text;
    return *this;
}

CString& CString::operator+=(WCHAR c)
{
    m_text += c;
    return *this;
}

CString operator+(const CString& a, const CString& b)
{
    CString result(a);
    return result += b;
}

CString operator+(const CString& a, LPCWSTR b)
{
    CString result(a);
    return result += b;
}

CString operator+(LPCWSTR a, const CString& b)
{
    CString result(a);
    return result += b;
}

CString operator+(const CString& a, WCHAR b)
{
    CString result(a);
    return result += b;
}

CString operator+(WCHAR a, const CString& b)
{
    CString result(a);
    return result += b;
}

WCHAR CString::GetAt(int index) const
{
    // The negative case is caught before the cast; at() throws the same exception type for an
    // index at or past the length.
    if (index < 0) throw std::out_of_range("CString index");
    return m_text.at(static_cast<std::size_t>(index));
}

void CString::SetAt(int index, WCHAR c)
{
    if (index < 0) throw std::out_of_range("CString index");
    m_text.at(static_cast<std::size_t>(index)) = c;
}

LPWSTR CString::GetBuffer(int minLength)
{
    // Grows but never shrinks. The added characters are NULs, so after writing "abc" into the
    // buffer of an empty string, ReleaseBuffer() finds length 3.
    if (minLength > GetLength()) m_text.resize(static_cast<std::size_t>(minLength));
    return m_text.data();
}

LPWSTR CString::GetBufferSetLength(int length)
{
    m_text.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
    return m_text.data();
}

void CString::ReleaseBuffer(int newLength)
{
    // An explicit length is clamped to the present size, so it can shorten the string but not
    // extend it.
    const std::size_t length = newLength < 0 ? std::wcslen(m_text.c_str()) : clampCount(newLength, m_text.size());
    m_text.resize(length);
}

int CString::Compare(LPCWSTR text) const { return m_text.compare(text != nullptr ? text : L""); }

int CString::CompareNoCase(LPCWSTR text) const { return WideCompareNoCase(m_text, text != nullptr ? text : L""); }

void CString::Format(LPCWSTR format, ...)
{
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void CString::FormatV(LPCWSTR format, va_list args)
{
    // Built apart from m_text, so an argument may point into this very string and still be read
    // intact.
    std::wstring text;
    if (!formatInto(text, format, args)) text.clear();
    m_text = std::move(text);
}

void CString::AppendFormat(LPCWSTR format, ...)
{
    va_list args;
    va_start(args, format);
    std::wstring text;
    // On failure the existing text stays as it was, whereas FormatV empties it.
    if (formatInto(text, format, args)) m_text += text;
    va_end(args);
}

BOOL CString::LoadString(UINT id)
{
    LPCWSTR text = AfxFindString(id);
    if (text == nullptr) return FALSE;
    m_text = text;
    return TRUE;
}

int CString::Find(WCHAR c, int start) const
{
    // A negative start is taken as 0 here, while the overload for text answers -1 to it.
    if (start < 0) start = 0;
    const std::size_t found = m_text.find(c, static_cast<std::size_t>(start));
    return found == std::wstring::npos ? -1 : static_cast<int>(found);
}

int CString::Find(LPCWSTR text, int start) const
{
    // A start equal to the length is allowed; an empty `text` is then found at that index.
    if (text == nullptr || start < 0 || start > GetLength()) return -1;
    const std::size_t found = m_text.find(text, static_cast<std::size_t>(start));
    return found == std::wstring::npos ? -1 : static_cast<int>(found);
}

int CString::ReverseFind(WCHAR c) const
{
    const std::size_t found = m_text.rfind(c);
    return found == std::wstring::npos ? -1 : static_cast<int>(found);
}

CString CString::Left(int count) const
{
    CString part;
    part.m_text = m_text.substr(0, clampCount(count, m_text.size()));
    return part;
}

CString CString::Mid(int first) const { return Mid(first, GetLength()); }

CString CString::Mid(int first, int count) const
{
    // The count is clamped to what remains after the start: Mid(3, 10) of "hello" starts at 3,
    // takes 2 and gives "lo".
    const std::size_t start = clampCount(first, m_text.size());
    CString part;
    part.m_text = m_text.substr(start, clampCount(count, m_text.size() - start));
    return part;
}

CString CString::Right(int count) const
{
    const std::size_t n = clampCount(count, m_text.size());
    CString part;
    part.m_text = m_text.substr(m_text.size() - n);
    return part;
}

CString& CString::MakeUpper()
{
    m_text = WideFolded(m_text);
    return *this;
}

CString& CString::Trim()
{
    const auto blank = [](wchar_t c) { return std::iswspace(static_cast<wint_t>(c)) != 0; };
    std::size_t first = 0;
    while (first < m_text.size() && blank(m_text[first])) ++first;
    // The backward scan stops at `first`, so a string of nothing but blanks gives an empty range.
    std::size_t last = m_text.size();
    while (last > first && blank(m_text[last - 1])) --last;
    m_text = m_text.substr(first, last - first);
    return *this;
}

void AfxFormatStrings(CString& text, UINT id, LPCWSTR const* values, int count)
{
    CString format;
    std::wstring filled;
    if (format.LoadString(id)) {
        const std::wstring pattern = format.GetString();
        for (std::size_t k = 0; k < pattern.size(); ++k) {
            // Maps the character after a percent sign to an index: %1 gives 0 and %9 gives 8. A
            // lone % at the end gives -1, and %0 does too, so both are copied as text.
            const int mark = pattern[k] == L'%' && k + 1 < pattern.size() ? pattern[k + 1] - L'1' : -1;
            if (mark >= 0 && mark < 9 && mark < count) {
                // A null value is filled in as nothing, and its mark still disappears.
                filled += values[mark] != nullptr ? values[mark] : L"";
                ++k;
            } else {
                filled += pattern[k];
            }
        }
    }
    // Assigned last, so the values may point into `text` itself while the string is being filled.
    text = filled.c_str();
}
