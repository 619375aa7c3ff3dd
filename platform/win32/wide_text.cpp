/*
 * Converts wide text, one code point per element, to and from UTF-8, UTF-16LE and Windows-1252,
 * and compares it without regard to case. The encoders replace an element that is no Unicode
 * scalar value and so cannot fail, while the strict decoders build their result in a local string
 * and hand it over only once the whole input has passed. The case functions all rest on WideUpper,
 * so folded keys and comparisons agree. No state is shared except one locale object, made on first
 * use and then kept.
 */
#include "platform/win32/wide_text.h"

#include <locale.h>
#include <wctype.h>

namespace {

// Being a scalar value itself, it encodes like other text: three bytes in UTF-8, one unit in
// UTF-16.
constexpr wchar_t kReplacement = 0xFFFD;

bool isScalar(wchar_t c)
{
    // The unsigned cast turns a negative wchar_t into a huge number, so the one upper bound
    // refuses it too.
    const auto v = static_cast<std::uint32_t>(c);
    return v <= 0x10FFFF && (v < 0xD800 || v > 0xDFFF);
}

// The case mapping of glibc's built-in C.UTF-8 locale covers all of Unicode and
// does not depend on the user's locale settings; ASCII is the fallback where it
// is missing.
locale_t caseLocale()
{
    // The static makes the first call create the locale once, even with several threads. It is
    // never freed, so callers may keep using the handle.
    static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return locale;
}

// The characters of bytes 0x80 to 0x9F; the rest of the code page is Latin-1. An unassigned byte maps to
// the control character of its own value, both ways, so that every byte survives a round trip.
constexpr wchar_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

unsigned char Cp1252FromWide(wchar_t c)
{
    const auto v = static_cast<std::uint32_t>(c);
    // These two ranges have the same value in the code page, so only 0x80 to 0x9F needs the table.
    if (v < 0x80 || (v >= 0xA0 && v <= 0xFF)) return static_cast<unsigned char>(v);
    for (unsigned i = 0; i < 32; ++i)
        if (kCp1252High[i] == c) return static_cast<unsigned char>(0x80 + i);
    // The caller cannot tell this from a real question mark, so the conversion loses text here.
    return '?';
}

wchar_t WideFromCp1252(unsigned char byte)
{
    return byte >= 0x80 && byte < 0xA0 ? kCp1252High[byte - 0x80] : static_cast<wchar_t>(byte);
}

bool WideIsScalarText(std::wstring_view text)
{
    for (wchar_t c : text)
        if (!isScalar(c)) return false;
    return true;
}

bool WideIsControl(wchar_t c)
{
    const auto v = static_cast<std::uint32_t>(c);
    return v < 0x20 || (v >= 0x7F && v <= 0x9F);
}

std::string Utf8FromWide(std::wstring_view text)
{
    std::string out;
    AppendUtf8(out, text);
    return out;
}

void AppendUtf8(std::string& out, std::wstring_view text)
{
    // Measured first and written in place: one growth of `out` per call.
    std::size_t bytes = 0;
    // This loop must substitute and classify exactly as the writing loop does; a different count
    // would leave stray bytes or write past the end.
    for (wchar_t element : text) {
        const std::uint32_t c = isScalar(element) ? static_cast<std::uint32_t>(element) : kReplacement;
        bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    }
    std::size_t at = out.size();
    out.resize(at + bytes);
    char* p = out.data();
    for (wchar_t element : text) {
        const std::uint32_t c = isScalar(element) ? static_cast<std::uint32_t>(element) : kReplacement;
        if (c < 0x80) {
            p[at++] = static_cast<char>(c);
        } else if (c < 0x800) {
            // U+00E9 gives C3 A9: 0xE9 >> 6 is 3, and the low six bits are 0x29.
            p[at++] = static_cast<char>(0xC0 | (c >> 6));
            p[at++] = static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // U+20AC gives E2 82 AC.
            p[at++] = static_cast<char>(0xE0 | (c >> 12));
            p[at++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            p[at++] = static_cast<char>(0x80 | (c & 0x3F));
        } else {
            p[at++] = static_cast<char>(0xF0 | (c >> 18));
            p[at++] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            p[at++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            p[at++] = static_cast<char>(0x80 | (c & 0x3F));
        }
    }
}

bool WideFromUtf8(std::string_view bytes, std::wstring& out)
{
    std::wstring text;
    // A character takes at least one byte, so the byte count is an upper bound for the elements.
    text.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        std::uint32_t c;
        std::size_t extra;
        // The smallest value that needs this sequence length; anything below it is an overlong
        // form.
        std::uint32_t minimum;
        if (lead < 0x80) {
            c = lead, extra = 0, minimum = 0;
        } else if ((lead & 0xE0) == 0xC0) {
            c = lead & 0x1F, extra = 1, minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            c = lead & 0x0F, extra = 2, minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            c = lead & 0x07, extra = 3, minimum = 0x10000;
        } else {
            // A continuation byte in lead position (0x80 to 0xBF) or a byte from 0xF8 up ends
            // here.
            return false;
        }
        // Refuses a sequence cut off by the end of input. As i is below the size, the subtraction
        // cannot wrap.
        if (extra > bytes.size() - i - 1) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            c = (c << 6) | (next & 0x3F);
        }
        // C0 80 decodes to 0, below its minimum 0x80, and ED A0 80 to the surrogate 0xD800; both
        // are refused.
        if (c < minimum || !isScalar(static_cast<wchar_t>(c))) return false;
        text += static_cast<wchar_t>(c);
        i += extra + 1;
    }
    out = std::move(text);
    return true;
}

void AppendUtf16(std::wstring_view text, std::vector<BYTE>& out)
{
    auto unit = [&out](std::uint32_t u) {
        out.push_back(static_cast<BYTE>(u & 0xFF));
        out.push_back(static_cast<BYTE>(u >> 8));
    };
    for (wchar_t element : text) {
        const std::uint32_t c = isScalar(element) ? static_cast<std::uint32_t>(element) : kReplacement;
        if (c < 0x10000) {
            unit(c);
        } else {
            // U+1F600 leaves 0xF600 after the subtraction: the top ten bits 0x3D give D83D, the
            // low ten 0x200 give DE00.
            unit(0xD800 + ((c - 0x10000) >> 10));
            unit(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
}

namespace {

// Decodes UTF-16LE units; `strict` refuses what the lenient form replaces.
bool decodeUtf16(const BYTE* bytes, std::size_t count, bool strict, std::wstring& out)
{
    if (strict && count % 2 != 0) return false;
    const std::size_t units = count / 2;
    // The low byte comes first, and reading by bytes needs no alignment of the buffer.
    auto unitAt = [bytes](std::size_t k) { return static_cast<std::uint32_t>(bytes[2 * k] | (bytes[2 * k + 1] << 8)); };
    std::wstring text;
    text.reserve(units);
    for (std::size_t k = 0; k < units; ++k) {
        const std::uint32_t u = unitAt(k);
        // The test of k + 1 must come before the reads of the next unit, or a high surrogate at
        // the end would read past the buffer.
        if (u >= 0xD800 && u <= 0xDBFF && k + 1 < units && unitAt(k + 1) >= 0xDC00 && unitAt(k + 1) <= 0xDFFF) {
            text += static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (unitAt(k + 1) - 0xDC00));
            ++k;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            if (strict) return false;
            // Only this unit is replaced; the one after it is decoded on its own.
            text += kReplacement;
        } else {
            text += static_cast<wchar_t>(u);
        }
    }
    out = std::move(text);
    return true;
}

} // namespace

std::wstring WideFromUtf16(const BYTE* bytes, std::size_t count)
{
    std::wstring text;
    // A null pointer gives empty text whatever the count says.
    if (bytes != nullptr) decodeUtf16(bytes, count, false, text);
    return text;
}

bool WideFromUtf16Strict(const BYTE* bytes, std::size_t count, std::wstring& out)
{
    // Null with a count of 0 is valid empty input: it succeeds and empties `out`.
    if (bytes == nullptr && count != 0) return false;
    return decodeUtf16(bytes, count, true, out);
}

wchar_t WideUpper(wchar_t c)
{
    // An element that is no character stays as it is, so folding does not turn it into something
    // else.
    if (!isScalar(c)) return c;
    const locale_t locale = caseLocale();
    if (locale != static_cast<locale_t>(nullptr))
        return static_cast<wchar_t>(towupper_l(static_cast<wint_t>(c), locale));
    return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - L'a' + L'A') : c;
}

// Maps element by element, so the folded text has the same length as the original.
std::wstring WideFolded(std::wstring_view text)
{
    std::wstring folded(text);
    for (wchar_t& c : folded) c = WideUpper(c);
    return folded;
}

int WideCompareNoCase(std::wstring_view a, std::wstring_view b)
{
    // Elements are compared by upper-case value; when the common part is equal, the shorter text
    // sorts first.
    const std::size_t common = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t k = 0; k < common; ++k) {
        const wchar_t x = WideUpper(a[k]);
        const wchar_t y = WideUpper(b[k]);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}
