#include "kernel/foundation/string_to_double.h"

#include <locale.h>
#include <wchar.h>
#include <wctype.h>

#include <cerrno>
#include <cmath>
#include <limits>

namespace {

// The C locale as an object, so that conversions ignore the locale the process
// runs in. The C library hands out its own static object for "C": this cannot
// fail and allocates nothing.
locale_t CLocale()
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

wchar_t Lower(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

bool IsHexDigit(wchar_t c) { return (c >= L'0' && c <= L'9') || (Lower(c) >= L'a' && Lower(c) <= L'f'); }

// True when text begins with word (given in small letters), in any case.
bool StartsWith(const wchar_t* text, const wchar_t* word)
{
    for (; *word != L'\0'; ++text, ++word) {
        if (Lower(*text) != *word) {
            return false;
        }
    }
    return true;
}

// Texts that wcstod reads but "%lf" refuses as a whole, so that the formatted
// input stores nothing: a "0x" followed by neither a hexadecimal digit nor a
// point (wcstod takes its "0"), and "inf" followed by an unfinished "infinity"
// (wcstod takes the "inf"). `number` is the text after blanks and sign.
bool RefusedByFormattedInput(const wchar_t* number)
{
    if (number[0] == L'0' && Lower(number[1]) == L'x') {
        return !IsHexDigit(number[2]) && number[2] != L'.';
    }
    if (StartsWith(number, L"inf") && Lower(number[3]) == L'i') {
        return !StartsWith(number + 3, L"inity");
    }
    return false;
}

} // namespace

int StringToDoubleEnd(const wchar_t* text, double* value, const wchar_t** end)
{
    *value = 0.0;
    *end = text;
    if (text == nullptr) {
        return 0;
    }
    const locale_t c = CLocale();
    const wchar_t* number = text;
    while (iswspace_l(static_cast<wint_t>(*number), c)) {
        ++number;
    }
    if (*number == L'+' || *number == L'-') {
        ++number;
    }
    if (RefusedByFormattedInput(number)) {
        return 0;
    }
    // Overflow and underflow set errno in wcstod; the conversion itself reports nothing that way.
    const int savedErrno = errno;
    wchar_t* stop = nullptr;
    double read = wcstod_l(text, &stop, c);
    errno = savedErrno;
    if (stop == text) {
        return 0;
    }
    if (std::isnan(read)) {
        // "%lf" takes no "(payload)" after "nan": the plain quiet NaN with its sign.
        read = std::copysign(std::numeric_limits<double>::quiet_NaN(), read);
        stop = const_cast<wchar_t*>(number + 3);
    }
    *value = read;
    *end = stop;
    return 1;
}

double StringToDouble(const wchar_t* text)
{
    double value = 0.0;
    const wchar_t* end = nullptr;
    StringToDoubleEnd(text, &value, &end);
    return value;
}
