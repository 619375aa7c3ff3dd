#pragma once
// The user's locale, from the LANG environment variable ("de_DE.UTF-8"):
// its language and territory give a locale id and the locale's abbreviated
// language name, three letters ("DEU"). Without LANG, for "C" and "POSIX",
// and for a language this table does not know, the locale is US English
// (0x0409, "ENU"); a known language with an unknown territory is that
// language's main locale ("de_LU" is German, "DEU").

#include "platform/win32/win_types.h"

// A locale id: language in the low ten bits, sub-language above them.
typedef DWORD LCID;
typedef DWORD LCTYPE;

// The abbreviated language name: two letters of the language and one of the territory.
constexpr LCTYPE LOCALE_SABBREVLANGNAME = 0x00000003;

// The user's default locale.
LCID GetUserDefaultLCID();
// Copies the text of `type` for `locale` into `buffer` with its terminator and returns the characters copied,
// terminator included; with a `bufferSize` of 0 only returns that count. 0 for an unknown locale or type, or a
// buffer too small (nothing is copied then).
int GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR buffer, int bufferSize);
