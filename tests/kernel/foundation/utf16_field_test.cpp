// Wide texts in fixed-width UTF-16 fields.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kernel/foundation/utf16_field.h"

namespace {

std::vector<uint16_t> Encoded(const std::wstring& text, int units)
{
    std::vector<uint16_t> field(units, 0xAAAA);
    U16EncodeField(text.c_str(), static_cast<int>(text.size()) + 1, field.data(), units);
    return field;
}

std::wstring Decoded(const std::vector<uint16_t>& field, int chars = 64)
{
    std::vector<wchar_t> text(chars, L'?');
    U16DecodeField(field.data(), static_cast<int>(field.size()), text.data(), chars);
    return text.data();
}

TEST(Utf16Field, EncodesPairsAndPadsWithZeros)
{
    EXPECT_EQ(Encoded(L"A\u00e9\U0001F600", 6), (std::vector<uint16_t>{0x41, 0xE9, 0xD83D, 0xDE00, 0, 0}));
    // Cut so that the terminator fits, never between the two halves of a pair.
    EXPECT_EQ(Encoded(L"AB\U0001F600", 4), (std::vector<uint16_t>{0x41, 0x42, 0, 0}));
    EXPECT_EQ(Encoded(L"ABC", 3), (std::vector<uint16_t>{0x41, 0x42, 0}));
    // Values that are no characters go out as the replacement character.
    EXPECT_EQ(Encoded(std::wstring{L'a', static_cast<wchar_t>(0xDC00), static_cast<wchar_t>(0x110000)}, 4),
              (std::vector<uint16_t>{0x61, 0xFFFD, 0xFFFD, 0}));
}

TEST(Utf16Field, EncodesNoFurtherThanTheTextsCapacity)
{
    const wchar_t unterminated[3] = {L'x', L'y', L'z'};
    std::vector<uint16_t> field(8, 0xAAAA);
    EXPECT_EQ(U16EncodeField(unterminated, 3, field.data(), 8), 3);
    EXPECT_EQ(field, (std::vector<uint16_t>{'x', 'y', 'z', 0, 0, 0, 0, 0}));
}

TEST(Utf16Field, DecodesToTheTerminatorOrTheFieldsEnd)
{
    EXPECT_EQ(Decoded({0x41, 0xD83D, 0xDE00, 0, 0x42}), L"A\U0001F600");
    // A full field without terminator keeps one unit fewer than its size, cut before a pair.
    EXPECT_EQ(Decoded({'a', 'b', 'c', 'd'}), L"abc");
    EXPECT_EQ(Decoded({'a', 'b', 0xD83D, 0xDE00}), L"ab");
    // Lone halves read as the replacement character.
    EXPECT_EQ(Decoded({0xDE00, 'x', 0xD83D, 'y', 0}), L"\uFFFDx\uFFFDy");
    EXPECT_EQ(Decoded({'x', 0xD83D}), L"x");
    EXPECT_EQ(Decoded({'x', 0xD83D, 0}), L"x\uFFFD");
    // The text buffer bounds it too.
    EXPECT_EQ(Decoded({'a', 'b', 'c', 'd', 'e', 0}, 3), L"ab");
}

TEST(Utf16Field, CopyCutsAtACharacterBoundary)
{
    wchar_t text[8];
    EXPECT_EQ(U16CopyCut(text, 4, L"abc\U0001F600"), 3);
    EXPECT_EQ(std::wstring(text), L"abc");
    EXPECT_EQ(U16CopyCut(text, 5, L"abc\U0001F600d"), 4);
    EXPECT_EQ(std::wstring(text), L"abc\U0001F600");
    EXPECT_EQ(U16UnitCount(text, 8), 5);
    EXPECT_EQ(U16CopyCut(text, 4, nullptr), 0);
    EXPECT_EQ(text[0], L'\0');
    const wchar_t bad[] = {static_cast<wchar_t>(0xD800), L'q', 0};
    EXPECT_EQ(U16CopyCut(text, 4, bad), 2);
    EXPECT_EQ(std::wstring(text), L"\uFFFDq");
}

// A whole buffer: the text, its terminator and whatever the buffer holds after it, one unit per character.
std::vector<uint16_t> EncodedBuffer(const std::vector<wchar_t>& buffer, int units)
{
    std::vector<uint16_t> field(units, 0xAAAA);
    U16EncodeBuffer(buffer.data(), static_cast<int>(buffer.size()), field.data(), units);
    return field;
}

std::vector<wchar_t> DecodedBuffer(const std::vector<uint16_t>& field, int chars)
{
    std::vector<wchar_t> buffer(chars, L'?');
    U16DecodeBuffer(field.data(), static_cast<int>(field.size()), buffer.data(), chars);
    return buffer;
}

TEST(Utf16Field, WholeBuffersKeepWhatFollowsTheTerminator)
{
    const wchar_t pair = static_cast<wchar_t>(0x1F600);
    const wchar_t lone = static_cast<wchar_t>(0xDC00);
    struct Case {
        const char* what;
        std::vector<wchar_t> buffer;
        std::vector<uint16_t> field;
        std::vector<wchar_t> readBack;
    };
    const Case cases[] = {
        {"tail kept",
         {'a', 0, 'x', 'y', 0, 'z', 0, 0},
         {'a', 0, 'x', 'y', 0, 'z', 0, 0},
         {'a', 0, 'x', 'y', 0, 'z', 0, 0}},
        // A pair takes two units, so the tail moves up one unit and its last character falls off.
        {"pair in the text",
         {'a', pair, 0, 'x', 'y', 'w', 0, 0},
         {'a', 0xD83D, 0xDE00, 0, 'x', 'y', 'w', 0},
         {'a', pair, 0, 'x', 'y', 'w', 0, 0}},
        {"pair in the tail",
         {'a', 0, pair, lone, 'b', 0},
         {'a', 0, 0xFFFD, 0xFFFD, 'b', 0},
         {'a', 0, 0xFFFD, 0xFFFD, 'b', 0}},
        // A text cut to fit carries nothing after its terminator.
        {"text cut", {'a', 'b', pair, 0, 'x', 'y'}, {'a', 'b', 0, 0}, {'a', 'b', 0, 0, 0, 0}},
        {"no terminator in the buffer", {'a', 'b', 'c'}, {'a', 'b', 'c', 0, 0, 0}, {'a', 'b', 'c', 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(EncodedBuffer(c.buffer, static_cast<int>(c.field.size())), c.field);
        EXPECT_EQ(DecodedBuffer(c.field, static_cast<int>(c.readBack.size())), c.readBack);
    }
    // Read back, a field without a terminator has no tail; a lone half in the tail is the replacement.
    EXPECT_EQ(DecodedBuffer({'a', 'b', 'c', 'd'}, 6), (std::vector<wchar_t>{'a', 'b', 'c', 0, 0, 0}));
    EXPECT_EQ(DecodedBuffer({'a', 0, 0xD800, 'q'}, 4), (std::vector<wchar_t>{'a', 0, 0xFFFD, 'q'}));
    // The buffer bounds the tail as well.
    EXPECT_EQ(DecodedBuffer({'a', 0, 'x', 'y', 'z'}, 3), (std::vector<wchar_t>{'a', 0, 'x'}));
}

} // namespace
