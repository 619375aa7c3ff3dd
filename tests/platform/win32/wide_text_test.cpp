/*
 * Checks conversion between wide strings and UTF-8, UTF-16 bytes and Windows-1252, along with case
 * folding and comparison, mostly by feeding fixed inputs and comparing results. Strict decoders
 * return false and leave the output argument as it was on bad input, while the lenient UTF-16 one
 * puts U+FFFD where a surrogate has no partner. The tests share no state, so their order does not
 * matter.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/wide_text.h"

TEST(WideText, Utf8IsReadStrictlyAndWrittenWithReplacements)
{
    struct Case {
        const char* what;
        std::string bytes;
        bool valid;
        std::wstring text;
    };
    // The rejected rows are well-formed bit patterns as well as broken ones: C0 AF would decode to
    // U+002F, which fits in one byte, ED A0 80 to U+D800, and F4 90 80 80 to 0x110000.
    const Case cases[] = {
        {"ASCII", "abc", true, L"abc"},
        {"two to four bytes", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80", true, L"\u00e9\u20ac\U0001F600"},
        {"empty", "", true, L""},
        {"overlong slash", "\xc0\xaf", false, L""},
        {"encoded surrogate", "\xed\xa0\x80", false, L""},
        {"above U+10FFFF", "\xf4\x90\x80\x80", false, L""},
        {"cut short", "\xe2\x82", false, L""},
        {"stray continuation", "\x80", false, L""},
        {"bad lead", "\xff", false, L""},
    };
    for (const Case& c : cases) {
        // The marker text shows that a failed conversion did not clear or partly fill the output.
        std::wstring out = L"unchanged";
        EXPECT_EQ(WideFromUtf8(c.bytes, out), c.valid) << c.what;
        EXPECT_EQ(out, c.valid ? c.text : L"unchanged") << c.what;
        if (c.valid) {
            EXPECT_EQ(Utf8FromWide(c.text), c.bytes) << c.what;
        }
    }
    // Built from a number because a string literal may not name a surrogate code point.
    const std::wstring surrogate(1, static_cast<wchar_t>(0xD800));
    EXPECT_EQ(Utf8FromWide(surrogate), "\xef\xbf\xbd");
    EXPECT_FALSE(WideIsScalarText(surrogate));
    EXPECT_TRUE(WideIsScalarText(L"\U0010FFFF"));
}

TEST(WideText, Utf16IsWrittenInPairsAndReadLenientlyOrStrictly)
{
    std::vector<BYTE> bytes;
    AppendUtf16(L"A\u20ac\U0001F600", bytes);
    // Low byte first. U+1F600 less 0x10000 is 0xF600; its upper ten bits, 0x3D, give D83D and its
    // lower ten, 0x200, give DE00.
    EXPECT_EQ(bytes, (std::vector<BYTE>{0x41, 0x00, 0xAC, 0x20, 0x3D, 0xD8, 0x00, 0xDE}));
    EXPECT_EQ(WideFromUtf16(bytes.data(), bytes.size()), L"A\u20ac\U0001F600");
    std::wstring strict;
    EXPECT_TRUE(WideFromUtf16Strict(bytes.data(), bytes.size(), strict));
    EXPECT_EQ(strict, L"A\u20ac\U0001F600");

    const BYTE lone[] = {0x3D, 0xD8, 0x41, 0x00, 0x42}; // a high surrogate alone, then "A", then half a unit
    EXPECT_EQ(WideFromUtf16(lone, sizeof lone), L"\uFFFDA");
    strict = L"unchanged";
    // Four bytes leave out the trailing half unit, so the lone surrogate is the sole reason for
    // failure.
    EXPECT_FALSE(WideFromUtf16Strict(lone, 4, strict));
    EXPECT_FALSE(WideFromUtf16Strict(lone + 2, 3, strict)); // odd length
    EXPECT_EQ(strict, L"unchanged");
    EXPECT_EQ(WideFromUtf16(nullptr, 4), L"");
}

TEST(WideText, NamesCompareWithoutCaseInEveryLocale)
{
    EXPECT_EQ(WideCompareNoCase(L"Software", L"SOFTWARE"), 0);
    EXPECT_EQ(WideCompareNoCase(L"\u00e9t\u00e9", L"\u00c9T\u00c9"), 0);
    EXPECT_EQ(WideCompareNoCase(L"\u0434\u043e\u043c", L"\u0414\u041e\u041c"), 0);
    EXPECT_LT(WideCompareNoCase(L"apple", L"Banana"), 0);
    EXPECT_LT(WideCompareNoCase(L"ab", L"ABC"), 0);
    // Folding to lower case would reverse this, since 'z' is 0x7A and '_' is 0x5F.
    EXPECT_GT(WideCompareNoCase(L"_x", L"Z"), 0); // '_' sorts after the upper-case letters
    EXPECT_EQ(WideFolded(L"MixEd \u00e4"), L"MIXED \u00c4");
    EXPECT_TRUE(WideIsControl(L'\n'));
    EXPECT_TRUE(WideIsControl(static_cast<wchar_t>(0x85)));
    EXPECT_FALSE(WideIsControl(L' '));
}

TEST(WideText, Windows1252KeepsEveryByteAndMarksWhatItLacks)
{
    struct Case {
        wchar_t wide;
        unsigned char byte;
    };
    // Windows-1252 assigns no character to 0x81, so it maps to the same wide value, which lets the
    // loop below cover all 256 bytes.
    const Case cases[] = {
        {L'A', 'A'},
        {L'\u00e9', 0xE9},
        {L'\u00ff', 0xFF},
        {L'\u20ac', 0x80},
        {L'\u0160', 0x8A},
        {L'\u2122', 0x99},
        {L'\u0178', 0x9F},
        {static_cast<wchar_t>(0x81), 0x81},
        {L'\u2603', '?'},
        {L'\u0100', '?'},
        {static_cast<wchar_t>(0x1F600), '?'},
    };
    for (const Case& c : cases) EXPECT_EQ(Cp1252FromWide(c.wide), c.byte) << static_cast<unsigned>(c.wide);
    // Every byte comes back as itself.
    for (int b = 0; b < 256; ++b) EXPECT_EQ(Cp1252FromWide(WideFromCp1252(static_cast<unsigned char>(b))), b) << b;
    EXPECT_EQ(WideFromCp1252(0x80), L'\u20ac');
    EXPECT_EQ(WideFromCp1252(0xA0), L'\u00a0');
}
