/*
 * Pins down the text class and the string array built on it through small, independent cases. Each
 * test builds its own objects and compares results with literal text, so no case depends on
 * another. Edge input gets most of the attention: null pointers, negative or oversized counts,
 * bytes that do not decode, and indexes just past the end. Searching and cutting clamp or report
 * -1 for such input, while indexed access throws std::out_of_range.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <stdexcept>
#include <string>

#include "platform/mfc/CString.h"
#include "platform/mfc/CStringArray.h"

TEST(CString, ConstructsFromWideNarrowAndRepeatedCharacters)
{
    EXPECT_EQ(CString().GetLength(), 0);
    EXPECT_TRUE(CString(static_cast<LPCWSTR>(nullptr)).IsEmpty());
    EXPECT_EQ(std::wstring(CString(L"abcdef", 3)), L"abc");
    // A negative count is taken as zero characters, not as "up to the terminator".
    EXPECT_EQ(std::wstring(CString(L"abc", -1)), L"");
    // Narrow text is decoded as UTF-8: the six bytes become four characters, because c3 bc and c3
    // 9f are one character each.
    EXPECT_EQ(std::wstring(CString("gr\xc3\xbc\xc3\x9f")), L"gr\u00fc\u00df");
    EXPECT_EQ(std::wstring(CString("\xff")), L""); // not UTF-8
    EXPECT_EQ(std::wstring(CString(L'x', 3)), L"xxx");
    CString copy(L"original");
    CString other = copy;
    other.SetAt(0, L'O');
    EXPECT_EQ(copy, L"original"); // copies do not share their text
    EXPECT_EQ(other, L"Original");
    CString assigned;
    assigned = "narrow";
    EXPECT_EQ(assigned, L"narrow");
    assigned = L'c';
    EXPECT_EQ(assigned, L"c");
}

TEST(CString, ConcatenatesAndCompares)
{
    // The left operand is already a CString, so both + operators work on objects, not on bare
    // literals.
    CString path = CString(L"Software") + L"\\" + CString(L"Kestrova");
    path += L'\\';
    path += CString(L"Settings");
    EXPECT_EQ(path, L"Software\\Kestrova\\Settings");
    EXPECT_EQ(std::wstring(L'<' + CString(L"x") + L'>'), L"<x>");
    EXPECT_EQ(std::wstring(L"pre" + CString(L"fix")), L"prefix");
    // Adding a null pointer adds nothing, so the length stays 8 + 1 + 8 + 1 + 8 = 26.
    path += static_cast<LPCWSTR>(nullptr);
    EXPECT_EQ(path.GetLength(), 26);

    struct Case {
        LPCWSTR a;
        LPCWSTR b;
        int compare;       // sign of Compare
        int compareNoCase; // sign of CompareNoCase
    };
    // "abc" sorts after "ABC" by code (97 against 65), and the two are equal once case is ignored.
    // "Zebra" against "apple" changes sign for the same reason: Z is 90 and a is 97, but z comes
    // after a. The accented row needs case folding beyond ASCII.
    const Case cases[] = {
        {L"abc", L"abc", 0, 0},      {L"abc", L"ABC", 1, 0}, {L"abc", L"abd", -1, -1},
        {L"ab", L"abc", -1, -1},     {L"", L"", 0, 0},       {L"\u00e9t\u00e9", L"\u00c9T\u00c9", 1, 0},
        {L"Zebra", L"apple", -1, 1},
    };
    // Reduces a result to -1, 0 or 1, since the table fixes just the sign and not the size of the
    // difference.
    auto sign = [](int v) { return (v > 0) - (v < 0); };
    for (const Case& c : cases) {
        EXPECT_EQ(sign(CString(c.a).Compare(c.b)), c.compare) << c.a << " " << c.b;
        EXPECT_EQ(sign(CString(c.a).CompareNoCase(c.b)), c.compareNoCase) << c.a << " " << c.b;
        EXPECT_EQ(CString(c.a) == c.b, c.compare == 0);
        EXPECT_EQ(CString(c.a) != CString(c.b), c.compare != 0);
        EXPECT_EQ(CString(c.a) < CString(c.b), c.compare < 0);
    }
}

TEST(CString, CharactersOutsideTheTextAreRefused)
{
    CString text(L"abc");
    EXPECT_EQ(text.GetAt(2), L'c');
    EXPECT_EQ(text[0], L'a');
    // The valid indexes of "abc" are 0 to 2. The index equal to the length is refused too, so the
    // terminator cannot be read this way.
    EXPECT_THROW(text.GetAt(3), std::out_of_range);
    EXPECT_THROW(text.GetAt(-1), std::out_of_range);
    EXPECT_THROW(text.SetAt(3, L'x'), std::out_of_range);
    text.Empty();
    EXPECT_TRUE(text.IsEmpty());
}

TEST(CString, BufferAccessGrowsAndReleasesToTheLengthWritten)
{
    CString text(L"ab");
    // The count leaves out the terminator: asking for 12 must give room for the 13 characters that
    // wcscpy writes.
    LPWSTR buffer = text.GetBuffer(12);
    wcscpy(buffer, L"written here"); // twelve characters and the terminator
    // Without a length, the text is measured up to the first terminator. The same rule shortens it
    // to "wri" once a terminator stands at index 3.
    text.ReleaseBuffer();
    EXPECT_EQ(text, L"written here");
    buffer = text.GetBuffer();
    buffer[3] = L'\0';
    text.ReleaseBuffer();
    EXPECT_EQ(text, L"wri");
    text.GetBuffer(5);
    // A given length is used as it stands: the buffer still holds "wri", and 2 keeps "wr".
    text.ReleaseBuffer(2);
    EXPECT_EQ(text, L"wr");
    // The length becomes 4 at once and the old "wr" stays in front, so just indexes 2 and 3 have
    // to be written.
    buffer = text.GetBufferSetLength(4);
    buffer[2] = L'x';
    buffer[3] = L'y';
    text.ReleaseBuffer(99); // no longer than the buffer
    EXPECT_EQ(text, L"wrxy");
}

TEST(CString, FormatTakesWideArgumentsForPercentSAndC)
{
    // The expected "50.000000" needs a dot as decimal point, which depends on the locale. The
    // setting holds for the whole process.
    std::setlocale(LC_ALL, "C");
    struct Case {
        std::wstring expected;
        CString made;
    };
    // The arguments are taken by value, so string literals decay to the plain pointers that a
    // variable argument list needs.
    auto format = [](LPCWSTR fmt, auto... args) {
        CString s;
        s.Format(fmt, args...);
        return s;
    };
    // %s takes wide text and %S narrow text, the reverse of what standard C wide formatting does
    // with a plain %s; %ls and %hs state the width outright. The %I64d value does not fit in 32
    // bits, so a cut-off argument would show.
    const Case cases[] = {
        {L"42", format(L"%d", 42)},
        {L"50.000000", format(L"%f", 50.0)},
        {L"[ 3.14]", format(L"[%5.2f]", 3.14159)},
        {L"wide: Kestrova", format(L"wide: %s", L"Kestrova")},
        {L"narrow: abc", format(L"narrow: %S", "abc")},
        {L"explicit: ab", format(L"explicit: %ls%hs", L"a", "b")},
        {L"chars: xy", format(L"chars: %c%C", L'x', 'y')},
        {L"big: 12345678901", format(L"big: %I64d", 12345678901LL)},
        {L"100%", format(L"%d%%", 100)},
        {L"|ab  |  cd|", format(L"|%-4s|%4s|", L"ab", L"cd")},
        {L"ff 0X1F", format(L"%x %#X", 255, 31)},
        {L"", format(L"")},
    };
    for (const Case& c : cases) EXPECT_EQ(std::wstring(c.made), c.expected);
    CString text(L"start");
    text.AppendFormat(L" %d and %s", 7, L"more");
    EXPECT_EQ(text, L"start 7 and more");
}

TEST(CString, LoadsStringsOfTheResourceModule)
{
    CString text(L"unchanged");
    EXPECT_TRUE(text.LoadString(62292u));
    EXPECT_EQ(text, L"Rename");
    // A string that is not there returns FALSE and leaves the earlier text in place.
    EXPECT_FALSE(text.LoadString(2u));
    EXPECT_EQ(text, L"Rename");
}

// A string's marks filled in one pass: a value that holds a mark keeps it, a mark past the values given stays, and a
// missing string gives nothing.
TEST(CString, FormatsAStringsMarks)
{
    CString text(L"unchanged");
    const LPCWSTR values[] = {L"a %2 b", L"1", L"3", L"W"};
    // Mark %1 takes values[0], %2 takes values[1], and so on. A second pass over the result would
    // turn the inserted "a %2 b" into "a 1 b".
    AfxFormatStrings(text, 62671u, values, 4);
    EXPECT_EQ(text, L"Okay to Delete \"a %2 b\" from project 1 of 3, \"W\"?");
    AfxFormatStrings(text, 62671u, values, 2);
    EXPECT_EQ(text, L"Okay to Delete \"a %2 b\" from project 1 of %3, \"%4\"?");
    // Unlike LoadString, a missing string empties the target here.
    AfxFormatStrings(text, 2u, values, 4);
    EXPECT_EQ(text, L"");
}

TEST(CString, TrimsBlanksAndUpperCases)
{
    const struct {
        const wchar_t* text;
        const wchar_t* trimmed;
        const wchar_t* upper;
    } cases[] = {
        {L"  wood(1)\t\n", L"wood(1)", L"  WOOD(1)\t\n"},
        {L" \t ", L"", L" \t "},
        {L"", L"", L""},
        {L"a b", L"a b", L"A B"},
        {L"\u00e9tage ", L"\u00e9tage", L"\u00c9TAGE "},
    };
    for (const auto& c : cases) {
        CString trimmed(c.text);
        EXPECT_EQ(trimmed.Trim(), c.trimmed) << c.text;
        // A fresh copy of the text, since the upper-case column keeps the blanks that trimming
        // removes.
        CString upper(c.text);
        EXPECT_EQ(upper.MakeUpper(), c.upper) << c.text;
    }
}

TEST(CString, FindsAndCutsWithCountsClamped)
{
    const CString path(L"/opt/kestrova/bin/KestrovaRegister");
    EXPECT_EQ(path.Find(L'/'), 0);
    EXPECT_EQ(path.Find(L'/', 1), 4);
    EXPECT_EQ(path.Find(L"kestrova"), 5);
    // The search starts at 6 and minds case, so it passes over the lower-case folder name at 5 and
    // finds the capital K at 18.
    EXPECT_EQ(path.Find(L"Kestrova", 6), 18);
    EXPECT_EQ(path.Find(L"nothing"), -1);
    EXPECT_EQ(path.Find(L"x", 99), -1);
    EXPECT_EQ(path.ReverseFind(L'/'), 17);
    EXPECT_EQ(path.ReverseFind(L'#'), -1);
    // ReverseFind gives 17, and the first 17 characters end just before that slash: the folder
    // without its separator.
    EXPECT_EQ(path.Left(path.ReverseFind(L'/')), L"/opt/kestrova/bin");
    EXPECT_EQ(path.Mid(18), L"KestrovaRegister");
    EXPECT_EQ(path.Mid(18, 8), L"Kestrova");
    EXPECT_EQ(path.Right(8), L"Register");
    EXPECT_EQ(path.Left(-3), L"");
    EXPECT_EQ(path.Left(999), path);
    EXPECT_EQ(path.Mid(999), L"");
    // A negative start becomes 0 and the count stays 4, so the result is the first four
    // characters.
    EXPECT_EQ(path.Mid(-5, 4), L"/opt");
    EXPECT_EQ(path.Right(999), path);
}

TEST(CStringArray, AddsInsertsRemovesAndGrows)
{
    CStringArray list;
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.Add(L"b"), 0);
    EXPECT_EQ(list.Add(L"d"), 1);
    list.InsertAt(0, L"a");
    // The third argument is a repeat count: a, b, d becomes a, b, c, c, d. Inserting at the index
    // equal to the size, as the next line does, appends.
    list.InsertAt(2, L"c", 2);
    list.InsertAt(list.GetSize(), L"e");
    ASSERT_EQ(list.GetSize(), 6);
    EXPECT_EQ(list.GetUpperBound(), 5);
    const wchar_t* expected[] = {L"a", L"b", L"c", L"c", L"d", L"e"};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(list[k], expected[k]);
    list.RemoveAt(2, 2);
    list.SetAt(0, L"A");
    list.ElementAt(1) += L"!";
    EXPECT_EQ(list.GetAt(0), L"A");
    EXPECT_EQ(list[1], L"b!");
    // Four entries are left after the removal, so writing index 5 grows the array to six and
    // leaves index 4 as an empty string.
    list.SetAtGrow(5, L"far");
    EXPECT_EQ(list.GetCount(), 6);
    EXPECT_TRUE(list[4].IsEmpty());
    // The result is the index of the first added entry. The source grows while it is being
    // appended, so the count of six has to be fixed beforehand.
    EXPECT_EQ(list.Append(list), 6); // appending itself doubles it
    EXPECT_EQ(list.GetSize(), 12);
    EXPECT_EQ(list[11], L"far");
    CStringArray copy;
    copy.Copy(list);
    list.SetSize(1);
    EXPECT_EQ(list.GetSize(), 1);
    EXPECT_EQ(copy.GetSize(), 12);
    list.RemoveAll();
    EXPECT_TRUE(list.IsEmpty());
}

TEST(CStringArray, IndexesOutsideTheArrayAreRefused)
{
    CStringArray list;
    list.Add(L"only");
    EXPECT_THROW(list.GetAt(1), std::out_of_range);
    EXPECT_THROW(list[-1], std::out_of_range);
    EXPECT_THROW(list.SetAt(1, L"x"), std::out_of_range);
    // With one entry, index 1 would append; 2 would leave a gap and is refused.
    EXPECT_THROW(list.InsertAt(2, L"x"), std::out_of_range);
    EXPECT_THROW(list.RemoveAt(0, 2), std::out_of_range);
    EXPECT_THROW(list.SetSize(-1), std::out_of_range);
    // The refused calls left the array as it was; RemoveAt(0, 2) did not take out the one entry it
    // could reach.
    EXPECT_EQ(list.GetSize(), 1);
}
