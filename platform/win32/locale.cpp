/*
 * Picks a Windows locale id from the LANG environment variable and gives the abbreviated language
 * name for such an id. Both functions search one constant table, so any id the first returns is
 * known to the second. US English stands in when LANG is unset or matches nothing.
 */
#include "platform/win32/locale.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

namespace {

struct Locale {
    const char* name; // language_TERRITORY as LANG spells it
    LCID id;
    const wchar_t* abbreviation;
};

// The main locale of each language comes first among its own.
const Locale locales[] = {
    {"en_US", 0x0409, L"ENU"}, {"en_GB", 0x0809, L"ENG"}, {"en_AU", 0x0C09, L"ENA"}, {"en_CA", 0x1009, L"ENC"},
    {"en_NZ", 0x1409, L"ENZ"}, {"en_IE", 0x1809, L"ENI"}, {"de_DE", 0x0407, L"DEU"}, {"de_CH", 0x0807, L"DES"},
    {"de_AT", 0x0C07, L"DEA"}, {"fr_FR", 0x040C, L"FRA"}, {"fr_BE", 0x080C, L"FRB"}, {"fr_CA", 0x0C0C, L"FRC"},
    {"fr_CH", 0x100C, L"FRS"}, {"it_IT", 0x0410, L"ITA"}, {"it_CH", 0x0810, L"ITS"}, {"es_ES", 0x0C0A, L"ESN"},
    {"es_MX", 0x080A, L"ESM"}, {"nl_NL", 0x0413, L"NLD"}, {"nl_BE", 0x0813, L"NLB"}, {"pt_BR", 0x0416, L"PTB"},
    {"pt_PT", 0x0816, L"PTG"}, {"da_DK", 0x0406, L"DAN"}, {"sv_SE", 0x041D, L"SVE"}, {"nb_NO", 0x0414, L"NOR"},
    {"fi_FI", 0x040B, L"FIN"}, {"pl_PL", 0x0415, L"PLK"}, {"cs_CZ", 0x0405, L"CSY"}, {"hu_HU", 0x040E, L"HUN"},
    {"ru_RU", 0x0419, L"RUS"}, {"tr_TR", 0x041F, L"TRK"}, {"el_GR", 0x0408, L"ELL"}, {"ja_JP", 0x0411, L"JPN"},
    {"ko_KR", 0x0412, L"KOR"}, {"zh_CN", 0x0804, L"CHS"}, {"zh_TW", 0x0404, L"CHT"},
};

constexpr LCID englishUS = 0x0409;

const Locale* Find(LCID id)
{
    for (const Locale& locale : locales)
        if (locale.id == id) return &locale;
    return nullptr;
}

} // namespace

LCID GetUserDefaultLCID()
{
    const char* lang = std::getenv("LANG");
    if (lang == nullptr) return englishUS;
    // "de_DE.UTF-8@euro": the language and territory before the code set and modifier.
    std::string name(lang, std::strcspn(lang, ".@"));
    // Without an underscore the whole name is the language, so "de" gives "de" and "C" gives "C",
    // which matches no entry.
    const std::string language = name.substr(0, name.find('_'));
    const Locale* first = nullptr;
    for (const Locale& locale : locales) {
        // An exact match wins even after a language match was noted, so the loop runs on: "de_AT"
        // passes "de_DE" and returns 0x0C07, while "de_LU" is not listed and falls back to 0x0407.
        if (name == locale.name) return locale.id;
        if (first == nullptr && language == std::string(locale.name, 2)) first = &locale;
    }
    return first != nullptr ? first->id : englishUS;
}

int GetLocaleInfoW(LCID id, LCTYPE type, LPWSTR buffer, int bufferSize)
{
    const Locale* locale = Find(id);
    if (locale == nullptr || type != LOCALE_SABBREVLANGNAME || bufferSize < 0) return 0;
    // Counts the terminator, so "DEU" needs 4. A size of zero asks for this number without
    // touching the buffer; one that is too small gets 0 and nothing is written.
    const int needed = static_cast<int>(std::wcslen(locale->abbreviation)) + 1;
    if (bufferSize == 0) return needed;
    if (buffer == nullptr || bufferSize < needed) return 0;
    std::wmemcpy(buffer, locale->abbreviation, static_cast<size_t>(needed));
    return needed;
}
