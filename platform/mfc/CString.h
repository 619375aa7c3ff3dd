#pragma once
// CString: a growable wide string with value semantics.
//
// The text is wchar_t, always terminated, and may be handed out as LPCWSTR.
// Format takes the conventions of the platform the system was written for:
// in its format string %s and %c take wide arguments and %S and %C narrow
// ones (%hs, %ls, %hc, %lc say so explicitly); %I64d is a 64-bit integer.
// A CString itself cannot pass through "..." (the compiler refuses it): pass
// the LPCWSTR it converts to.

#include <cstdarg>
#include <string>

#include "platform/win32/win_types.h"

class CString {
public:
    // ---- Construction and assignment ----
    CString() = default;
    CString(const CString&) = default;
    CString(CString&&) noexcept = default;
    CString(LPCWSTR text);             // a null pointer gives an empty string
    CString(LPCWSTR text, int length); // the first `length` characters
    CString(LPCSTR text);              // UTF-8; bytes that are not UTF-8 give an empty string
    explicit CString(WCHAR c, int repeat = 1);
    ~CString() = default;

    CString& operator=(const CString&) = default;
    CString& operator=(CString&&) noexcept = default;
    CString& operator=(LPCWSTR text);
    CString& operator=(LPCSTR text);
    CString& operator=(WCHAR c);

    // ---- Concatenation ----
    CString& operator+=(const CString& text);
    CString& operator+=(LPCWSTR text);
    CString& operator+=(WCHAR c);
    friend CString operator+(const CString& a, const CString& b);
    friend CString operator+(const CString& a, LPCWSTR b);
    friend CString operator+(LPCWSTR a, const CString& b);
    friend CString operator+(const CString& a, WCHAR b);
    friend CString operator+(WCHAR a, const CString& b);

    // ---- Length and characters ----
    int GetLength() const { return static_cast<int>(m_text.size()); }
    BOOL IsEmpty() const { return m_text.empty(); }
    void Empty() { m_text.clear(); }
    // The character at `index` (0 <= index < length; throws std::out_of_range otherwise).
    WCHAR GetAt(int index) const;
    WCHAR operator[](int index) const { return GetAt(index); }
    void SetAt(int index, WCHAR c);
    operator LPCWSTR() const { return m_text.c_str(); }
    LPCWSTR GetString() const { return m_text.c_str(); }

    // ---- Buffer access ----
    // A writable buffer of at least `minLength` characters plus a terminator; the string's
    // length is undefined until ReleaseBuffer.
    LPWSTR GetBuffer(int minLength);
    LPWSTR GetBuffer() { return GetBuffer(0); }
    // A writable buffer whose string is exactly `length` characters long.
    LPWSTR GetBufferSetLength(int length);
    // Ends buffer access: the length becomes `newLength`, or with -1 the length up to the first NUL.
    void ReleaseBuffer(int newLength = -1);

    // ---- Comparison ----
    // <0, 0, >0 by character codes.
    int Compare(LPCWSTR text) const;
    // <0, 0, >0 ignoring case.
    int CompareNoCase(LPCWSTR text) const;
    friend bool operator==(const CString& a, const CString& b) { return a.m_text == b.m_text; }
    friend bool operator==(const CString& a, LPCWSTR b) { return a.Compare(b) == 0; }
    friend bool operator==(LPCWSTR a, const CString& b) { return b.Compare(a) == 0; }
    friend bool operator!=(const CString& a, const CString& b) { return !(a == b); }
    friend bool operator!=(const CString& a, LPCWSTR b) { return !(a == b); }
    friend bool operator!=(LPCWSTR a, const CString& b) { return !(a == b); }
    friend bool operator<(const CString& a, const CString& b) { return a.m_text < b.m_text; }
    friend bool operator>(const CString& a, const CString& b) { return b < a; }
    friend bool operator<=(const CString& a, const CString& b) { return !(b < a); }
    friend bool operator>=(const CString& a, const CString& b) { return !(a < b); }

    // ---- Formatting and resources ----
    // Replaces the text with the formatted arguments; an argument that cannot be converted
    // (a narrow string that is not text in the current locale) leaves the string empty.
    void Format(LPCWSTR format, ...);
    void FormatV(LPCWSTR format, va_list args);
    // Appends the formatted arguments.
    void AppendFormat(LPCWSTR format, ...);
    // Replaces the text with string `id` (the current module's resources, then the host's, then the
    // framework's own); FALSE (text unchanged) when none has it.
    BOOL LoadString(UINT id);

    // ---- Searching and parts ----
    // The index of the first `c` (or `text`) at or after `start`; -1 when there is none.
    int Find(WCHAR c, int start = 0) const;
    int Find(LPCWSTR text, int start = 0) const;
    // The index of the last `c`; -1 when there is none.
    int ReverseFind(WCHAR c) const;
    // The first, middle or last characters; counts beyond the ends are clamped.
    CString Left(int count) const;
    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    CString Right(int count) const;

    // ---- Case and blanks ----
    // Every character in upper case (the simple mapping names compare by); returns the string.
    CString& MakeUpper();
    // Removes white space from both ends; returns the string.
    CString& Trim();

private:
    std::wstring m_text;
};

// Fills `text` with string `id` (found as CString::LoadString finds it), its marks %1 to %9 replaced by
// `values[0]` to `values[count - 1]` in one pass over the string, in whatever order it puts them: a value put in is
// not read again, so one holding "%2" stays as it is. A mark past `count` stays as it is; a missing string leaves
// `text` empty.
void AfxFormatStrings(CString& text, UINT id, LPCWSTR const* values, int count);
