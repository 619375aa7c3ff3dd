/*
 * Moves text between wide strings, where one wchar_t holds a whole code point, and fixed-size
 * fields of UTF-16 units, where a code point from 0x10000 up takes two. Lengths are therefore
 * counted in characters on one side and units on the other, and scalarOf and unitsOf keep the
 * counting and the writing in step. Text that does not fit is cut between characters, so a
 * surrogate pair is not split. The buffer calls run the field calls first and then carry over what
 * lies behind the terminator.
 */
#include "kernel/foundation/utf16_field.h"

namespace {

constexpr uint32_t kLastCodePoint = 0x10FFFF;

bool isSurrogate(uint32_t c) { return c >= 0xD800 && c <= 0xDFFF; }
bool isHigh(uint32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLow(uint32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The character as stored: a scalar value, or the replacement character.
uint32_t scalarOf(wchar_t character)
{
    // A negative wchar_t becomes a value above 0x10FFFF here and is replaced as well.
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
            // maxUnits leaves out the terminator, so text needs room for maxUnits + 1 characters.
            // With maxUnits 3, "ab" followed by a character of two units stops after "ab".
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
        // The last unit is held back for the terminating zero.
        if (units + unitsOf(c) > fieldUnits - 1) break;
        if (c < 0x10000) {
            field[units++] = static_cast<uint16_t>(c);
        } else {
            // For 0x1F600 the offset is 0xF600: its upper bits 0x3D give 0xD83D and its lower ten
            // bits 0x200 give 0xDE00.
            field[units++] = static_cast<uint16_t>(0xD800 + ((c - 0x10000) >> 10));
            field[units++] = static_cast<uint16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
    // Taken before the padding, so the count returned leaves out the zeros.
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
        // The bound is tested before the next unit is read; a high surrogate at the field's end
        // falls through to the replacement.
        if (isHigh(c) && i + 1 < fieldUnits && isLow(field[i + 1])) {
            c = 0x10000 + ((c - 0xD800) << 10) + (field[i + 1] - 0xDC00u);
            taken = 2;
        } else if (isSurrogate(c)) {
            c = U16_REPLACEMENT;
        }
        // The text is held to what U16EncodeField could write back into a field of this size: 4
        // nonzero single units without a terminator decode to 3 characters.
        if (units + unitsOf(c) > fieldUnits - 1 || chars + 1 > textChars - 1) break;
        units += unitsOf(c);
        text[chars++] = static_cast<wchar_t>(c);
        i += taken;
    }
    text[chars] = L'\0';
    return chars;
}

int U16EncodeBuffer(const wchar_t* buffer, int bufferChars, uint16_t* field, int fieldUnits)
{
    const int written = U16EncodeField(buffer, bufferChars, field, fieldUnits);
    if (!buffer || !field || bufferChars <= 0 || fieldUnits <= 0) return written;
    int chars = 0;
    while (chars < bufferChars && buffer[chars] != L'\0') ++chars;
    // Only a text kept whole, with its terminator, is followed by what its buffer holds.
    if (chars == bufferChars || U16UnitCount(buffer, chars) != written) return written;
    // written is the index of the terminator. The buffer "ab", zero, "c" in 6 units gives a, b, 0,
    // c, 0, 0 and returns 2.
    int unit = written + 1;
    for (int i = chars + 1; i < bufferChars && unit < fieldUnits; ++i, ++unit) {
        const uint32_t c = static_cast<uint32_t>(buffer[i]);
        // Behind the terminator one element maps to one unit, so a character needing a pair is
        // replaced instead of shifting what follows.
        field[unit] = static_cast<uint16_t>(c < 0x10000 && !isSurrogate(c) ? c : U16_REPLACEMENT);
    }
    return written;
}

int U16DecodeBuffer(const uint16_t* field, int fieldUnits, wchar_t* buffer, int bufferChars)
{
    if (!buffer || bufferChars <= 0) return 0;
    // U16DecodeField writes no further than its terminator; clearing first leaves zeros wherever
    // the field has nothing to supply.
    for (int i = 0; i < bufferChars; ++i) buffer[i] = L'\0';
    const int chars = U16DecodeField(field, fieldUnits, buffer, bufferChars);
    if (!field) return chars;
    // The decoded text takes as many units as it was read from; a zero unit right after them is the
    // terminator (otherwise the text was cut and nothing follows it).
    const int units = U16UnitCount(buffer, chars);
    if (units >= fieldUnits || field[units] != 0) return chars;
    int at = chars + 1;
    for (int unit = units + 1; unit < fieldUnits && at < bufferChars; ++unit, ++at) {
        const uint32_t c = field[unit];
        buffer[at] = static_cast<wchar_t>(isSurrogate(c) ? static_cast<uint32_t>(U16_REPLACEMENT) : c);
    }
    return chars;
}
