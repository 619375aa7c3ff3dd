#pragma once
// Wide texts in fixed-width UTF-16 fields. Records that leave the process
// store text as a fixed number of UTF-16LE code units, zero-terminated within
// the field; in memory the text is wchar_t, one character per element. A text
// that does not fit is cut at a character boundary, so a surrogate pair is
// never split; a value that is no Unicode scalar value (a lone surrogate, or
// beyond U+10FFFF) becomes U+FFFD on the way in and on the way out.

#include <cstdint>

// The replacement character stored for anything that is not valid text.
constexpr wchar_t U16_REPLACEMENT = 0xFFFD;

// Copies `source` (null: empty) into `text` cut to at most maxUnits UTF-16 units, terminated; `text` holds
// maxUnits + 1 characters; invalid characters become U+FFFD; the characters copied.
int U16CopyCut(wchar_t* text, int maxUnits, const wchar_t* source);
// Number of UTF-16 units the text (up to its terminator or textChars characters) takes.
int U16UnitCount(const wchar_t* text, int textChars);
// Encodes the text (up to its terminator or textChars characters) into fieldUnits units: cut to
// fieldUnits - 1 units, then zeros to the field's end; the units of text written.
int U16EncodeField(const wchar_t* text, int textChars, uint16_t* field, int fieldUnits);
// Decodes a field of fieldUnits units (ending at its first zero unit, or at its length when there is none)
// into `text` of textChars characters, cut to fieldUnits - 1 units and terminated; the characters written.
int U16DecodeField(const uint16_t* field, int fieldUnits, wchar_t* text, int textChars);

// ---- Whole buffers: the text and whatever its buffer holds after the terminator ----
// Encodes a buffer of bufferChars characters into fieldUnits units as a buffer of 16-bit characters holds
// it: the text (a pair for a character above U+FFFF), its terminator, then the buffer's characters after
// the terminator one unit each (U+FFFD for any that is not one unit) while units remain. A text that does
// not fit before the terminator within fieldUnits units, or fills its buffer, is cut at a character
// boundary and followed by zeros only. Returns the units of text written.
int U16EncodeBuffer(const wchar_t* buffer, int bufferChars, uint16_t* field, int fieldUnits);
// Decodes such a field into a buffer of bufferChars characters: the text up to its first zero unit (cut to
// fieldUnits - 1 units and to bufferChars - 1 characters; pairs joined, lone surrogates U+FFFD), its
// terminator, then the units after the terminator one character each (surrogates U+FFFD) while the buffer
// has room; zeros in the rest. Returns the characters of text written.
int U16DecodeBuffer(const uint16_t* field, int fieldUnits, wchar_t* buffer, int bufferChars);
