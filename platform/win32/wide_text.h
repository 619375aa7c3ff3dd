#pragma once
// Wide text at the process's boundaries. In memory wide text is wchar_t, one
// Unicode scalar value per element; outside it is UTF-8 (files, narrow calls)
// or UTF-16LE (stored registry data). Names compare without case the way the
// registry and the string class both need: by simple upper-case mapping, the
// same in every process whatever its locale.

#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/win_types.h"

// ---- Checks ----
// True when every element is a Unicode scalar value (no surrogate, nothing above U+10FFFF).
bool WideIsScalarText(std::wstring_view text);
// True for the control characters C0, DEL and C1 (U+0000..U+001F, U+007F..U+009F).
bool WideIsControl(wchar_t c);

// ---- UTF-8 ----
// The UTF-8 bytes of wide text; an element that is no scalar value becomes U+FFFD.
std::string Utf8FromWide(std::wstring_view text);
// Appends the UTF-8 bytes of wide text to `out`, as Utf8FromWide makes them.
void AppendUtf8(std::string& out, std::wstring_view text);
// Decodes strict UTF-8 (no overlong forms, surrogates or values above U+10FFFF) into `out`;
// false, with `out` unchanged, for anything else.
bool WideFromUtf8(std::string_view bytes, std::wstring& out);

// ---- UTF-16LE ----
// Appends the UTF-16LE code units of wide text to `out`; an element that is no scalar value becomes U+FFFD.
void AppendUtf16(std::wstring_view text, std::vector<BYTE>& out);
// Decodes `count` bytes of UTF-16LE; a surrogate without its partner becomes U+FFFD and an
// odd last byte is ignored.
std::wstring WideFromUtf16(const BYTE* bytes, std::size_t count);
// Decodes UTF-16LE that is exactly well formed (even length, surrogates paired) into `out`;
// false, with `out` unchanged, otherwise.
bool WideFromUtf16Strict(const BYTE* bytes, std::size_t count, std::wstring& out);

// ---- Windows-1252 ----
// The Windows-1252 byte of a character; '?' for a character the code page lacks. The five bytes the code
// page leaves unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the control characters of their value.
unsigned char Cp1252FromWide(wchar_t c);
// The character of a Windows-1252 byte (the inverse of Cp1252FromWide).
wchar_t WideFromCp1252(unsigned char byte);

// ---- Case ----
// The upper-case form of one character (simple mapping).
wchar_t WideUpper(wchar_t c);
// The text with every character in upper case: the key under which names compare without case.
std::wstring WideFolded(std::wstring_view text);
// <0, 0 or >0 as `a` sorts before, with or after `b` when case is ignored.
int WideCompareNoCase(std::wstring_view a, std::wstring_view b);
