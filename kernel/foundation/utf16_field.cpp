#include "kernel/foundation/utf16_field.h"

namespace {

constexpr uint32_t kLastCodePoint = 0x10FFFF;

bool isSurrogate(uint32_t c) { return c >= 0xD800 && c <= 0xDFFF; }
bool isHigh(uint32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLow(uint32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The character as stored: a scalar value, or the replacement character.
uint32_t scalarOf(wchar_t character)
{
    const uint32_t c = static_cast<uint32_t>(character);
    return c > kLastCodePoint || isSurrogate(c) ? static_cast<uint32_t>(U16_REPLACEMENT) : c;
}

int unitsOf(uint32_t scalar) { return scalar >= 0x10000 ? 2 : 1; }

} // namespace

int U16CopyCut(wchar_t* text, int maxUnits, const wchar_t* source)
{
    if (!text) return 0;
    int chars = 0;
    int units = 0;
    if (source) {
        for (; source[chars] != L'\0'; ++chars) {
            const uint32_t c = scalarOf(source[chars]);
            if (units + unitsOf(c) > maxUnits) break;
            units += unitsOf(c);
            text[chars] = static_cast<wchar_t>(c);
        }
    }
    text[chars] = L'\0';
    return chars;
}

int U16UnitCount(const wchar_t* text, int textChars)
{
    int units = 0;
    for (int i = 0; text && i < textChars && text[i] != L'\0'; ++i) units += unitsOf(scalarOf(text[i]));
    return units;
}

int U16EncodeField(const wchar_t* text, int textChars, uint16_t* field, int fieldUnits)
{
    if (!field || fieldUnits <= 0) return 0;
    int units = 0;
    for (int i = 0; text && i < textChars && text[i] != L'\0'; ++i) {
        const uint32_t c = scalarOf(text[i]);
        if (units + unitsOf(c) > fieldUnits - 1) break;
        if (c < 0x10000) {
            field[units++] = static_cast<uint16_t>(c);
        } else {
            field[units++] = static_cast<uint16_t>(0xD800 + ((c - 0x10000) >> 10));
            field[units++] = static_cast<uint16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
    const int written = units;
    while (units < fieldUnits) field[units++] = 0;
    return written;
}

int U16DecodeField(const uint16_t* field, int fieldUnits, wchar_t* text, int textChars)
{
    if (!text || textChars <= 0) return 0;
    int chars = 0;
    int units = 0;
    for (int i = 0; field && i < fieldUnits && field[i] != 0;) {
        uint32_t c = field[i];
        int taken = 1;
        if (isHigh(c) && i + 1 < fieldUnits && isLow(field[i + 1])) {
            c = 0x10000 + ((c - 0xD800) << 10) + (field[i + 1] - 0xDC00u);
            taken = 2;
        } else if (isSurrogate(c)) {
            c = U16_REPLACEMENT;
        }
        if (units + unitsOf(c) > fieldUnits - 1 || chars + 1 > textChars - 1) break;
        units += unitsOf(c);
        text[chars++] = static_cast<wchar_t>(c);
        i += taken;
    }
    text[chars] = L'\0';
    return chars;
}
