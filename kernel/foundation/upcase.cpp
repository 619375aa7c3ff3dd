// Upper-casing of wide strings with the wide-character function, so that
// characters beyond the single-byte range are upper-cased too.
#include <cwctype>

#include "kernel/foundation/run_state.h"

wchar_t* KRTUpcase(wchar_t* text)
{
    if (text == nullptr) return nullptr;
    for (wchar_t* c = text; *c != L'\0'; ++c) *c = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(*c)));
    return text;
}
