// Language files: the golden German library read and written back byte for byte, the plug-in's own tables
// through a file and back unchanged, the menu's nesting as flags, the reader's leniencies, and every kind of
// malformed file refused at its line.

#include <gtest/gtest.h>

#include <cwchar>
#include <deque>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/win32/menu.h"
#include "resources/language_library.h"
#include "resources/string_table.h"

namespace {

// Drives text through the reader into a library, and a module's tables through the writer into
// text, and checks each direction against the other. Read and Write wrap the two calls and report
// a refusal as a test failure, while ExpectSameModule compares two modules table by table. Tests
// of good input end by writing the module again, so they also pin the writer's exact layout. Tests
// of bad input call the reader or writer directly, because there a refusal is the result wanted. A
// module is reached through its library, so the library has to stay alive while its tables are
// looked at.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The macro has to expand to a string literal, since it is joined to the literal after it. In
// spite of its ending, the file holds the text format and goes straight to the reader.
const std::string goldenPath = KESTROVA_TEST_DATA "/language/KestrovaResourceDEU.dll";

std::wstring Text(LPCWSTR text) { return text != nullptr ? std::wstring(text) : L"<none>"; }

// Every table of `read` equals the one of `expected`, field by field, texts by value.
void ExpectSameModule(const ResourceModule& expected, const ResourceModule& read)
{
    // Each count is asserted before its loop, because the loop indexes both modules by the
    // expected count. A failed ASSERT leaves only this helper; the calling test goes on with its
    // next statement.
    ASSERT_EQ(read.count, expected.count);
    for (int i = 0; i < expected.count; ++i) {
        // Entries are compared by position, so order matters. The reader sorts strings by id,
        // which means the expected table must be in ascending order too.
        EXPECT_EQ(read.strings[i].id, expected.strings[i].id);
        EXPECT_EQ(Text(read.strings[i].text), Text(expected.strings[i].text)) << "string " << expected.strings[i].id;
    }
    ASSERT_EQ(read.dialogCount, expected.dialogCount);
    for (int i = 0; i < expected.dialogCount; ++i) {
        const DialogTemplate &a = expected.dialogs[i], &b = read.dialogs[i];
        // Lasts for one turn of the loop and puts the dialog's id on every failure below, the ones
        // about its items included.
        SCOPED_TRACE("dialog " + std::to_string(a.id));
        EXPECT_EQ(b.id, a.id);
        EXPECT_EQ(b.style, a.style);
        EXPECT_EQ(b.exStyle, a.exStyle);
        // Gathered into one list so that a failure prints the whole rectangle and not a single
        // number.
        EXPECT_EQ(std::vector<short>({b.x, b.y, b.cx, b.cy}), std::vector<short>({a.x, a.y, a.cx, a.cy}));
        EXPECT_EQ(Text(b.caption), Text(a.caption));
        EXPECT_EQ(Text(b.className), Text(a.className));
        ASSERT_EQ(b.itemCount, a.itemCount);
        for (int j = 0; j < a.itemCount; ++j) {
            const DialogItemTemplate &p = a.items[j], &q = b.items[j];
            EXPECT_EQ(q.id, p.id);
            EXPECT_EQ(Text(q.className), Text(p.className));
            EXPECT_EQ(Text(q.text), Text(p.text));
            EXPECT_EQ(q.style, p.style);
            EXPECT_EQ(q.exStyle, p.exStyle);
            EXPECT_EQ(std::vector<short>({q.x, q.y, q.cx, q.cy}), std::vector<short>({p.x, p.y, p.cx, p.cy}));
        }
    }
    ASSERT_EQ(read.bitmapCount, expected.bitmapCount);
    for (int i = 0; i < expected.bitmapCount; ++i) {
        EXPECT_EQ(read.bitmaps[i].id, expected.bitmaps[i].id);
        // Copied by pointer and size, so the bytes are compared and not the addresses; a differing
        // size makes the lists unequal as well.
        EXPECT_EQ(std::vector<BYTE>(read.bitmaps[i].bytes, read.bitmaps[i].bytes + read.bitmaps[i].size),
                  std::vector<BYTE>(expected.bitmaps[i].bytes, expected.bitmaps[i].bytes + expected.bitmaps[i].size))
            << "bitmap " << expected.bitmaps[i].id;
    }
    ASSERT_EQ(read.toolBarCount, expected.toolBarCount);
    for (int i = 0; i < expected.toolBarCount; ++i) {
        const ResourceToolBar &a = expected.toolBars[i], &b = read.toolBars[i];
        EXPECT_EQ(std::vector<UINT>({b.id, b.width, b.height}), std::vector<UINT>({a.id, a.width, a.height}));
        EXPECT_EQ(std::vector<WORD>(b.items, b.items + b.itemCount), std::vector<WORD>(a.items, a.items + a.itemCount));
    }
    ASSERT_EQ(read.cursorCount, expected.cursorCount);
    for (int i = 0; i < expected.cursorCount; ++i) {
        const ResourceCursor &a = expected.cursors[i], &b = read.cursors[i];
        EXPECT_EQ(std::vector<UINT>({b.id, b.width, b.height, b.hotX, b.hotY}),
                  std::vector<UINT>({a.id, a.width, a.height, a.hotX, a.hotY}));
        for (int row = 0; row < a.height; ++row) EXPECT_STREQ(b.rows[row], a.rows[row]);
    }
    ASSERT_EQ(read.dialogNameCount, expected.dialogNameCount);
    for (int i = 0; i < expected.dialogNameCount; ++i) {
        EXPECT_EQ(Text(read.dialogNames[i].name), Text(expected.dialogNames[i].name));
        EXPECT_EQ(read.dialogNames[i].id, expected.dialogNames[i].id);
    }
    ASSERT_EQ(read.menuCount, expected.menuCount);
    for (int i = 0; i < expected.menuCount; ++i) {
        const ResourceMenu &a = expected.menus[i], &b = read.menus[i];
        EXPECT_EQ(b.id, a.id);
        ASSERT_EQ(b.itemCount, a.itemCount);
        for (int j = 0; j < a.itemCount; ++j) {
            EXPECT_EQ(b.items[j].depth, a.items[j].depth);
            EXPECT_EQ(b.items[j].flags, a.items[j].flags);
            EXPECT_EQ(b.items[j].id, a.items[j].id);
            EXPECT_EQ(Text(b.items[j].text), Text(a.items[j].text));
        }
    }
}

// Returns null after a refusal, with the line and reason in the failure message. EXPECT does not
// stop the test, so callers assert the pointer before they use it.
std::unique_ptr<LanguageLibrary> Read(const std::string& text)
{
    LanguageReadError error;
    std::unique_ptr<LanguageLibrary> library = ReadLanguageLibrary(text, error);
    EXPECT_NE(library, nullptr) << error.line << ": " << error.reason;
    return library;
}

// Starts from an empty string because the writer appends to what it is given. After a refusal the
// string comes back empty and the test is marked as failed.
std::string Write(const ResourceModule& module)
{
    std::string text;
    EXPECT_TRUE(WriteLanguageLibrary(module, text));
    return text;
}

const std::string head = "KESTROVA LANGUAGE LIBRARY 1\n";

} // namespace

// Equality of bytes holds only while the golden file is in the writer's own layout: a comment, a
// different indent or an unsorted string added to it would be read but not written back.
TEST(LanguageLibrary, GoldenFileReadAndWrittenBackByteForByte)
{
    const std::string golden = ReadFile(goldenPath);
    // A file that cannot be opened reads as empty. Stopping here names the path, where the reader
    // would only complain of an empty file.
    ASSERT_FALSE(golden.empty()) << goldenPath;
    std::unique_ptr<LanguageLibrary> library = Read(golden);
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(Write(*library->Module()), golden);

    // What a look-up gets: the texts as the translator wrote them, escapes resolved, sorted for the search by
    // halves; the tool bars, templates, bitmap and cursor as written.
    HINSTANCE module = library->Module();
    wchar_t buffer[128];
    // The count leaves out the terminating null: 25 characters for the first phrase, 3 for the
    // space, line feed and space, and 18 for the second make 46.
    EXPECT_EQ(LoadStringW(module, 33001, buffer, 128), 46);
    EXPECT_STREQ(buffer, L"Arbeitsbereich einrichten \n Projekt einrichten");
    // Covers quote, tab, backslash, a control character and a character above U+FFFF. The space
    // after \x01 is needed to end the escape, which takes in every hexadecimal digit that follows
    // it.
    EXPECT_STREQ(FindResourceString(module, 62640), L"Linear \"gerade\"\tTabulator \\ Pfad \x01 Größe ß € \U0001D11E");
    // An id that is not in the table gives null, not an empty text.
    EXPECT_EQ(FindResourceString(module, 62647), nullptr);
    const DialogTemplate* progress = FindResourceDialog(module, 6011);
    ASSERT_NE(progress, nullptr);
    EXPECT_STREQ(progress->caption, L"Verarbeitung...");
    EXPECT_EQ(progress->className, nullptr);
    ASSERT_EQ(progress->itemCount, 2);
    // Positions may be negative, unlike ids, for which the reader refuses a minus sign.
    EXPECT_EQ(progress->items[1].y, -26);
    EXPECT_EQ(progress->items[0].text, nullptr);
    ASSERT_EQ(module->dialogNameCount, 1);
    EXPECT_STREQ(module->dialogNames[0].name, L"FILEOPEN_TEMPLATE");
    EXPECT_EQ(module->dialogNames[0].id, 30001u);
    const ResourceToolBar* sweep = FindResourceToolBar(module, 599);
    ASSERT_NE(sweep, nullptr);
    // The zeros are entries like the others and count towards the seven. The outer parentheses
    // keep the preprocessor from splitting the braced list at its commas.
    EXPECT_EQ(std::vector<WORD>(sweep->items, sweep->items + sweep->itemCount),
              (std::vector<WORD>{33274, 0, 33275, 0, 33277, 0, 33276}));
    const ResourceBitmap* bitmap = FindResourceBitmap(module, 137);
    ASSERT_NE(bitmap, nullptr);
    // Asserted before the bytes are indexed: with 78 bytes, index 77 is the last one.
    ASSERT_EQ(bitmap->size, 78u);
    EXPECT_EQ(bitmap->bytes[0], 'B');
    EXPECT_EQ(bitmap->bytes[77], 0);
    const ResourceCursor* cursor = FindResourceCursor(module, 132);
    ASSERT_NE(cursor, nullptr);
    // Spaces at the start of a row belong to it, and a quote mark can be one of its characters.
    EXPECT_STREQ(cursor->rows[2], "  #\"");
}

// The file nests items between a pop-up and its end, while the module keeps one flat list in which
// depth alone tells the parent: an item belongs to the nearest pop-up before it that is one level
// up.
TEST(LanguageLibrary, MenuNestingBecomesItemDepths)
{
    std::unique_ptr<LanguageLibrary> library = Read(ReadFile(goldenPath));
    ASSERT_NE(library, nullptr);
    const ResourceMenu* menu = FindResourceMenu(library->Module(), 6000);
    ASSERT_NE(menu, nullptr);
    // Fields are depth, flags, id and text. Depth goes 0, 1, 1, 1, 2, 2, 0: it rises by one after
    // a pop-up and falls by one for each end, so two ends lead from 2 back to 0. The ends
    // themselves leave no entry.
    const ResourceMenuItem expected[] = {
        {0, MF_POPUP, 0, L"&Kestrova"},
        {1, MF_STRING, 33001, L"&Arbeitsbereich einrichten"},
        {1, MF_SEPARATOR, 0, nullptr},
        {1, MF_POPUP, 0, L"&Ansicht"},
        {2, MF_CHECKED, 33010, L"&Einstellungen"},
        {2, MF_GRAYED | MF_DISABLED, 33002, L"E&xportieren"},
        {0, MF_STRING, 33266, L"&Relief"}, // after both pop-ups ended
    };
    ASSERT_EQ(menu->itemCount, 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(menu->items[i].depth, expected[i].depth) << "item " << i;
        EXPECT_EQ(menu->items[i].flags, expected[i].flags) << "item " << i;
        EXPECT_EQ(menu->items[i].id, expected[i].id) << "item " << i;
        EXPECT_EQ(Text(menu->items[i].text), Text(expected[i].text)) << "item " << i;
    }
    EXPECT_EQ(FindResourceMenu(library->Module(), 6001), nullptr);

    // Empty pop-ups and menus are kept as they are.
    const std::string empty = head + "\nmenu 1\n  popup \"leer\"\n  end\n  item 2 \"b\"\nend\nmenu 3\nend\n";
    // The assignment destroys the golden library, so the menu pointer taken from it must not be
    // used from here on.
    library = Read(empty);
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(Write(*library->Module()), empty);
    ASSERT_EQ(library->Module()->menuCount, 2);
    // Entry 0 is the empty pop-up. Its end closes it at once, which puts the next item back at the
    // top level.
    EXPECT_EQ(library->Module()->menus[0].items[1].depth, 0);
    EXPECT_EQ(library->Module()->menus[1].itemCount, 0);
}

// The plug-in's own tables, written as a language file and read back, are what they were: a translator starts
// from this file, and a library made from it changes nothing.
TEST(LanguageLibrary, PluginTablesThroughAFileUnchanged)
{
    const ResourceModule& own = *KestrovaResources();
    const std::string text = Write(own);
    std::unique_ptr<LanguageLibrary> library = Read(text);
    ASSERT_NE(library, nullptr);
    // Both comparisons are needed. A field that the writer leaves out would be missing from both
    // texts and make them equal; only this comparison by field shows the loss.
    ExpectSameModule(own, *library->Module());
    EXPECT_EQ(Write(*library->Module()), text);
    // Every table of ours is in it, so the comparison above compared something.
    EXPECT_GT(own.count, 0);
    EXPECT_GT(own.dialogCount, 0);
    EXPECT_GT(own.bitmapCount, 0);
    EXPECT_GT(own.toolBarCount, 0);
    EXPECT_GT(own.cursorCount, 0);
    EXPECT_GT(own.dialogNameCount, 0);
    EXPECT_GT(own.menuCount, 0);
}

TEST(LanguageLibrary, ReaderTakesCommentsBlankLinesIndentCrLfAndUnsortedStrings)
{
    // Each line departs from the writer's layout in its own way: CR LF ends, a comment, a blank
    // line, spaces or a tab in front, spaces behind, ids in the order 20, 3, 7, and a menu without
    // regular indents.
    const std::string text = "KESTROVA LANGUAGE LIBRARY 1\r\n"
                             "# German texts\r\n"
                             "\r\n"
                             "   string 20 \"zwanzig\"\r\n"
                             "\tstring 3 \"drei\"   \r\n"
                             "string 7 \"\"\r\n"
                             "menu 5\r\n"
                             "item 1 \"a\"\r\n"
                             "    end\r\n";
    std::unique_ptr<LanguageLibrary> library = Read(text);
    ASSERT_NE(library, nullptr);
    EXPECT_STREQ(FindResourceString(library->Module(), 3), L"drei");
    EXPECT_STREQ(FindResourceString(library->Module(), 20), L"zwanzig");
    // An empty text is a real entry and is found as such, where a missing id would give null.
    EXPECT_STREQ(FindResourceString(library->Module(), 7), L"");
    // What was lenient comes out regular: line feeds alone, no comment, strings in the order 3, 7,
    // 20, a blank line between kinds, and menu items indented by two spaces.
    EXPECT_EQ(Write(*library->Module()), head + "\nstring 3 \"drei\"\nstring 7 \"\"\nstring 20 \"zwanzig\"\n\n"
                                                "menu 5\n  item 1 \"a\"\nend\n");
    // An empty library is a header alone.
    library = Read(head);
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(library->Module()->count, 0);
    EXPECT_EQ(Write(*library->Module()), head);
}

// Each text has one fault, and the reader must return no library, name the line and give the
// reason. Lines count from 1 with the header as the first, blank lines included.
TEST(LanguageLibrary, MalformedFilesRefusedAtTheirLine)
{
    struct Case {
        const char* name;
        std::string text;
        int line;
        const char* reason; // a part of the fault's text
    };
    const std::string deep = [] {
        std::string text = head + "menu 1\n";
        for (int i = 0; i < 32; ++i) text += "popup \"p\"\n";
        return text;
    }();
    // Numbers sit beyond their field's range: 4294967296 is one more than 32 bits hold, 65536 one
    // more than a word, and 40000 is above a short's 32767. The dialog names "Offen" and "OFFEN"
    // clash because case is ignored. An oversized bitmap is refused at its declaration, before its
    // bytes are read. The literal with \xDF is split because the escape would otherwise take in
    // the "e" after it.
    const Case cases[] = {
        {"empty file", "", 1, "empty"},
        {"other header", "KESTROVA LANGUAGE LIBRARY 2\n", 1, "not a language library"},
        {"header with a BOM", "\xEF\xBB\xBF" + head, 1, "not a language library"},
        {"unknown keyword", head + "string 1 \"a\"\nstrings 2 \"b\"\n", 3, "'strings' is no resource"},
        {"text without its quote", head + "\nstring 1 \"offen\n", 3, "closing quote"},
        {"unknown escape", head + "string 1 \"a\\q\"\n", 2, "unknown escape"},
        {"short \\u", head + "string 1 \"\\u12\"\n", 2, "four hexadecimal"},
        {"\\u0000", head + "string 1 \"a\\u0000\"\n", 2, "no character"},
        {"\\u of a surrogate", head + "string 1 \"\\uD800\"\n", 2, "no character"},
        {"raw tab in a text", head + "string 1 \"a\tb\"\n", 2, "control character"},
        {"bytes that are not UTF-8",
         head + "string 1 \"Gr\xF6\xDF"
                "e\"\n",
         2, "not UTF-8"},
        {"text runs into a word", head + "string 1 \"a\"b\n", 2, "runs into"},
        {"second string id", head + "string 4 \"a\"\nstring 5 \"b\"\nstring 4 \"c\"\n", 4, "second string 4"},
        {"id out of range", head + "string 4294967296 \"a\"\n", 2, "out of range"},
        {"negative id", head + "string -1 \"a\"\n", 2, "out of range"},
        {"plus sign", head + "string +1 \"a\"\n", 2, "no number"},
        {"string without text", head + "string 1 none\n", 2, "text in quotes"},
        {"extra word", head + "string 1 \"a\" \"b\"\n", 2, "unexpected text"},
        {"menu left open", head + "string 1 \"a\"\nmenu 9\nitem 1 \"a\"\n", 3, "ends before"},
        {"unknown menu state", head + "menu 1\nitem 1 \"a\" bold\nend\n", 3, "grayed, disabled or checked"},
        {"control in a menu", head + "menu 1\ncontrol 1\nend\n", 3, "in a menu"},
        {"pop-ups too deep", deep, 34, "deeper than 32"},
        {"control id above a word",
         head + "dialog 1 caption none class none style 0x0 exstyle 0x0 at 0 0 size 1 1\n"
                "control 65536 class none text none style 0x0 exstyle 0x0 at 0 0 size 1 1\n"
                "end\n",
         3, "out of range"},
        {"style not hexadecimal", head + "dialog 1 caption none class none style 12 exstyle 0x0 at 0 0 size 1 1\nend\n",
         2, "hexadecimal"},
        {"style of nine digits",
         head + "dialog 1 caption none class none style 0x123456789 exstyle 0x0 at 0 0 size 1 "
                "1\nend\n",
         2, "hexadecimal"},
        {"position beyond a short",
         head + "dialog 1 caption none class none style 0x0 exstyle 0x0 at 0 40000 size 1 "
                "1\nend\n",
         2, "out of range"},
        {"dialog fields out of order",
         head + "dialog 1 class none caption none style 0x0 exstyle 0x0 at 0 0 size 1 "
                "1\nend\n",
         2, "'caption' expected"},
        {"second dialog name", head + "dialogname \"Offen\" 1\ndialogname \"OFFEN\" 2\n", 3, "second dialog name"},
        {"tool bar item beyond a word", head + "toolbar 1 size 16 16 items 1 70000\n", 2, "out of range"},
        {"bitmap short of its bytes", head + "bitmap 1 bytes 3\n  0102\nend\n", 4, "not the 3 declared"},
        {"bitmap past its bytes", head + "bitmap 1 bytes 1\n  0102\nend\n", 3, "more bitmap bytes"},
        {"bitmap larger than the file", head + "bitmap 1 bytes 100000\n  00\nend\n", 2, "out of range"},
        {"bitmap odd digits", head + "bitmap 1 bytes 2\n  010\nend\n", 3, "pairs of hexadecimal"},
        {"bitmap not hexadecimal", head + "bitmap 1 bytes 1\n  0G\nend\n", 3, "pairs of hexadecimal"},
        {"bitmap left open", head + "bitmap 1 bytes 1\n  01\n", 2, "ends before"},
        {"cursor row too short", head + "cursor 1 size 2 1 hot 0 0\n  \"#\"\nend\n", 3, "not 2"},
        {"cursor with a row too many", head + "cursor 1 size 1 1 hot 0 0\n  \"#\"\n  \".\"\nend\n", 4,
         "more cursor rows"},
        {"cursor row outside ASCII", head + "cursor 1 size 1 1 hot 0 0\n  \"\xC3\xA4\"\nend\n", 3, "ASCII"},
        {"cursor short of rows", head + "cursor 1 size 1 2 hot 0 0\n  \"#\"\nend\n", 4, "1 rows, not 2"},
        {"second bitmap id", head + "bitmap 1 bytes 0\nend\nbitmap 1 bytes 0\nend\n", 4, "second bitmap 1"},
        {"end outside a block", head + "end\n", 2, "'end' is no resource"},
    };
    for (const Case& c : cases) {
        // Made anew for each case, so a line or reason left by the case before cannot satisfy the
        // checks.
        LanguageReadError error;
        EXPECT_EQ(ReadLanguageLibrary(c.text, error), nullptr) << c.name;
        EXPECT_EQ(error.line, c.line) << c.name << ": " << error.reason;
        // Only a part of the reason is looked for, so the wording around it may change without
        // breaking the test.
        EXPECT_NE(error.reason.find(c.reason), std::string::npos) << c.name << ": " << error.reason;
    }
}

// The tables are built by hand. Each bad one must be refused with the output string untouched, and
// the good ones at the end show that the limits are not drawn too tightly.
TEST(LanguageLibrary, WriterRefusesTablesItCannotWriteAndLeavesTheTextAsItWas)
{
    const ResourceMenuItem tooDeep[] = {{0, MF_POPUP, 0, L"p"}, {2, MF_STRING, 1, L"a"}};        // skips a level
    const ResourceMenuItem notAfterPopup[] = {{0, MF_STRING, 1, L"a"}, {1, MF_STRING, 2, L"b"}}; // no pop-up
    // The first item has no pop-up before it to belong to, so only depth 0 is possible.
    const ResourceMenuItem startsDeep[] = {{1, MF_STRING, 1, L"a"}};
    const ResourceMenuItem ownerDrawn[] = {{0, MF_OWNERDRAW, 1, L"a"}};     // no state word for it
    const ResourceMenuItem namedSeparator[] = {{0, MF_SEPARATOR, 0, L"a"}}; // a separator has no text
    // A pop-up line in the file carries a text and no id, so the 7 could not be written.
    const ResourceMenuItem popupWithId[] = {{0, MF_POPUP, 7, L"p"}};
    // Takes the allowed steps in turn: a pop-up, one level down into it, and back to the top with
    // a separator whose text is null.
    const ResourceMenuItem good[] = {{0, MF_POPUP, 0, L"p"}, {1, MF_STRING, 1, L"a"}, {0, MF_SEPARATOR, 0, nullptr}};
    std::vector<ResourceMenuItem> deepest;
    // Each pop-up lies inside the one before, at depths 0 to 31. The modules below point into this
    // vector, so it must not grow once they are made.
    for (WORD depth = 0; depth < 32; ++depth) deepest.push_back({depth, MF_POPUP, 0, L"p"});
    const wchar_t surrogate[] = {L'a', static_cast<wchar_t>(0xD800), 0};
    const ResourceString badString[] = {{1, surrogate}};
    const char* const shortRows[] = {"#"};
    // Fields are id, width, height, the two hot spot coordinates and the rows: the width says 2,
    // but the only row has one character.
    const ResourceCursor shortCursor[] = {{1, 2, 1, 0, 0, shortRows}};
    const char* const wideRows[] = {"\xC3\xA4"};
    // The row's two bytes match the width of 2, so its length is right and only the check for
    // ASCII can refuse it.
    const ResourceCursor wideCursor[] = {{1, 2, 1, 0, 0, wideRows}};
    const ResourceString strings[] = {{1, L"a"}};

    struct Case {
        const char* name;
        // Holds pointers to the arrays above and not copies of them, so those arrays must outlive
        // the cases.
        ResourceModule module;
    };
    auto withMenu = [](const ResourceMenuItem* items, int count) {
        // A deque leaves its elements in place when it grows at the end, so the address taken
        // below stays valid through later calls; a vector could move them. Being static, it also
        // outlives the call.
        static std::deque<ResourceMenu> menus; // kept apart: each module points at its own
        menus.push_back({6000, items, count});
        // Names only the first two members; the braces give the remaining ones their defaults, so
        // a case sets just the table it is about.
        ResourceModule module{nullptr, 0};
        module.menus = &menus.back();
        module.menuCount = 1;
        return module;
    };
    const Case cases[] = {
        {"item two levels deeper", withMenu(tooDeep, 2)},
        {"deeper item after a command", withMenu(notAfterPopup, 2)},
        {"first item not at the top", withMenu(startsDeep, 1)},
        {"owner-drawn item", withMenu(ownerDrawn, 1)},
        {"separator with text", withMenu(namedSeparator, 1)},
        {"pop-up with an id", withMenu(popupWithId, 1)},
        {"pop-ups 32 deep", withMenu(deepest.data(), 32)},
        {"menu without its items", withMenu(nullptr, 2)},
        {"surrogate in a string", ResourceModule{badString, 1}},
        {"negative count", ResourceModule{strings, -1}},
        {"count without entries", ResourceModule{nullptr, 2}},
        {"cursor row too short",
         [&] {
             // The lambda is called on the spot, which lets a module that needs members set by
             // name stand inside the list of cases.
             ResourceModule m{nullptr, 0};
             m.cursors = shortCursor;
             m.cursorCount = 1;
             return m;
         }()},
        {"cursor row outside ASCII",
         [&] {
             ResourceModule m{nullptr, 0};
             m.cursors = wideCursor;
             m.cursorCount = 1;
             return m;
         }()},
    };
    for (const Case& c : cases) {
        // Some text is put in first so that a partly written or cleared result would show.
        std::string text = "kept";
        EXPECT_FALSE(WriteLanguageLibrary(c.module, text)) << c.name;
        EXPECT_EQ(text, "kept") << c.name;
    }
    std::string text = "kept";
    EXPECT_TRUE(WriteLanguageLibrary(withMenu(good, 3), text));
    // The library is added straight after "kept", with no line break between. The item at depth 1
    // is indented by four spaces, the return to depth 0 writes the pop-up's end before the
    // separator, and the last end closes the menu.
    EXPECT_EQ(text, "kept" + head + "\nmenu 6000\n  popup \"p\"\n    item 1 \"a\"\n  end\n  separator\nend\n");
    // One level less is written.
    text.clear();
    // The first 31 entries reach depth 30. This is the same limit as the reader's, which accepts
    // 31 nested pop-ups and refuses the 32nd.
    EXPECT_TRUE(WriteLanguageLibrary(withMenu(deepest.data(), 31), text));
}
