/*
 * Orders two wide texts by character code after folding A to Z to lower case; a null other counts
 * as an empty text.
 */
#include "platform/opennurbs/ON_wString.h"

#include <cwctype>

int ON_wString::CompareNoCase(const wchar_t* other) const
{
    const wchar_t* mine = m_text.c_str();
    if (!other) other = L"";
    for (;; ++mine, ++other) {
        const wchar_t a = (*mine >= L'A' && *mine <= L'Z') ? static_cast<wchar_t>(*mine + 32) : *mine;
        const wchar_t b = (*other >= L'A' && *other <= L'Z') ? static_cast<wchar_t>(*other + 32) : *other;
        if (a != b) return a < b ? -1 : 1;
        if (!a) return 0;
    }
}
