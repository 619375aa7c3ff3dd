/*
 * Tests a registry kept as one text file per root key, in the REGEDIT4 form. Some tests go through
 * the Reg* calls and compare or plant the file in a RegistryFolder; others call HiveRead and
 * HiveWrite on text directly. The Kinds table ties the first two together: it is written out and
 * compared with golden.reg, then golden.reg is planted and queried for the same values. The
 * remaining tests feed in hand-edited, malformed, oversized or too deeply nested text and check
 * which line is blamed and that the file is left alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/hive_file.h"
#include "platform/win32/registry.h"
#include "registry_folder.h"

using kestrova_test::ReadFileBytes;
using kestrova_test::RegistryFolder;
using kestrova_test::WriteFileBytes;

namespace {

typedef std::vector<BYTE> Bytes;

const std::string kData = std::string(KESTROVA_TEST_DATA) + "/registry/";

// One value of each kind the file tells apart, with the bytes it holds.
struct Kind {
    LPCWSTR key;
    // The empty string is the key's default value, which hive text may write as @ or as "".
    LPCWSTR name;
    DWORD type;
    Bytes data;
};

// Puts the low byte first, so U+20AC becomes AC 20. Each character must fit in 16 bits, and no
// terminator is added: a string has one only if the caller put it in.
Bytes Utf16LEBytes(const std::wstring& text)
{
    Bytes bytes;
    for (wchar_t c : text) bytes.insert(bytes.end(), {static_cast<BYTE>(c & 0xFF), static_cast<BYTE>(c >> 8)});
    return bytes;
}

// Changing an entry means changing golden.reg too, since the writer test compares byte for byte.
// Most strings have no terminator. Terminated and Multi pass an explicit length so that their nuls
// survive: 4 characters give 8 bytes, and one, nul, two, nul, nul is 9 characters or 18 bytes.
std::vector<Kind> Kinds()
{
    Bytes counting(40);
    // The cast wraps past 255: byte 36 is 252, byte 37 is 259 - 256 = 3, and the last, byte 39, is
    // 17.
    for (std::size_t k = 0; k < counting.size(); ++k) counting[k] = static_cast<BYTE>(k * 7);
    return {
        {L"Software\\Kestrova", L"Text", REG_SZ, Utf16LEBytes(L"C:\\Program Files\\Kestrova")},
        {L"Software\\Kestrova", L"Quote \"and\" \\", REG_SZ, Utf16LEBytes(L"say \"hi\"")},
        {L"Software\\Kestrova", L"Accents", REG_SZ, Utf16LEBytes(L"d\u00e9j\u00e0 vu \u20ac")},
        {L"Software\\Kestrova", L"", REG_SZ, Utf16LEBytes(L"default")},
        {L"Software\\Kestrova", L"Empty", REG_SZ, {}},
        {L"Software\\Kestrova", L"Number", REG_DWORD, {0x2A, 0x00, 0x00, 0x00}},
        {L"Software\\Kestrova", L"Binary", REG_BINARY, counting},
        {L"Software\\Kestrova\\Kinds", L"None", REG_NONE, {}},
        {L"Software\\Kestrova\\Kinds", L"Terminated", REG_SZ, Utf16LEBytes(std::wstring(L"nul\0", 4))},
        {L"Software\\Kestrova\\Kinds", L"Expand", REG_EXPAND_SZ, Utf16LEBytes(L"%HOME%")},
        {L"Software\\Kestrova\\Kinds", L"BigEndian", REG_DWORD_BIG_ENDIAN, {0x00, 0x00, 0x01, 0x00}},
        {L"Software\\Kestrova\\Kinds", L"Multi", REG_MULTI_SZ, Utf16LEBytes(std::wstring(L"one\0two\0\0", 9))},
        {L"Software\\Kestrova\\Kinds", L"Quad", REG_QWORD, {1, 0, 0, 0, 0, 0, 0, 0}},
    };
}

// Opens the key if it is already there, so callers can repeat a path. A failure is recorded but
// does not stop the test, as the fatal ASSERT macros cannot be used in a function that returns a
// value. The caller closes the key.
HKEY CreateKey(HKEY parent, LPCWSTR path)
{
    HKEY key = nullptr;
    EXPECT_EQ(
        RegCreateKeyExW(parent, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr),
        ERROR_SUCCESS);
    return key;
}

// Returns the value's raw bytes, or none if the key or value cannot be read. An empty result is
// therefore ambiguous; callers preset type to tell a missing value from an empty one.
Bytes Query(LPCWSTR path, LPCWSTR name, DWORD& type)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
    // Test values must fit in 1024 bytes; a longer one fails the query and comes back empty.
    Bytes data(1024);
    DWORD size = static_cast<DWORD>(data.size());
    if (RegQueryValueExW(key, name, nullptr, &type, data.data(), &size) != ERROR_SUCCESS) size = 0;
    data.resize(size);
    RegCloseKey(key);
    return data;
}

// On failure this records the fault's line and message and still returns, so callers must check
// the pointer before using it.
std::unique_ptr<HiveKey> ReadOrFail(const std::string& text)
{
    std::unique_ptr<HiveKey> root;
    HiveFault fault;
    EXPECT_TRUE(HiveRead(text, L"HKEY_CURRENT_USER", root, fault)) << fault.line << ": " << fault.message;
    return root;
}

} // namespace

TEST(HiveFile, TheWriterMakesTheGoldenHiveByteForByte)
{
    RegistryFolder folder;
    // Keys made out of order; one written by the narrow calls; an empty key.
    RegCloseKey(CreateKey(HKEY_CURRENT_USER, L"Software\\Empty"));
    for (const Kind& kind : Kinds()) {
        HKEY key = CreateKey(HKEY_CURRENT_USER, kind.key);
        // For Empty and None the size is 0 and data() may be null; the value must still be stored
        // with its type.
        ASSERT_EQ(RegSetValueExW(key, kind.name, 0, kind.type, kind.data.data(), static_cast<DWORD>(kind.data.size())),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
    HKEY narrow = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\aNarrow", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                              nullptr, &narrow, nullptr),
              ERROR_SUCCESS);
    const char text[] = "gr\xc3\xbc\xc3\x9f";
    // The six bytes are g, r and two 2-byte UTF-8 characters. The array's closing nul is a seventh
    // byte and is not passed, so the stored string has no terminator.
    ASSERT_EQ(RegSetValueExA(narrow, "Greeting", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), 6), ERROR_SUCCESS);
    RegCloseKey(narrow);

    const std::string golden = ReadFileBytes(kData + "golden.reg");
    // Without this, an empty golden text would equal an empty hive file and the comparison would
    // prove nothing.
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(ReadFileBytes(folder.Hive("HKEY_CURRENT_USER")), golden);
}

TEST(HiveFile, TheGoldenHiveReadsBackEveryKindExactly)
{
    RegistryFolder folder;
    const std::string golden = ReadFileBytes(kData + "golden.reg");
    WriteFileBytes(folder.Hive("HKEY_CURRENT_USER"), golden);
    for (const Kind& kind : Kinds()) {
        // No entry has this type, so it shows when Query found nothing. Zero would not do:
        // REG_NONE is 0 and its entry has no data either.
        DWORD type = 0xFFFF;
        EXPECT_EQ(Query(kind.key, kind.name, type), kind.data) << kind.name;
        EXPECT_EQ(type, kind.type) << kind.name;
    }
    DWORD type = 0;
    // The key was made as aNarrow and the value as Greeting, so this also checks that lookups
    // ignore case. The narrow call's UTF-8 bytes must come back as UTF-16.
    EXPECT_EQ(Query(L"software\\anarrow", L"greeting", type), Utf16LEBytes(L"gr\u00fc\u00df"));
    // Read and written again, the text is the same.
    std::unique_ptr<HiveKey> root = ReadOrFail(golden);
    ASSERT_TRUE(root);
    EXPECT_EQ(HiveWrite(*root), golden);
}

TEST(HiveFile, AHandEditedHiveIsRead)
{
    const std::string text = ReadFileBytes(kData + "hand_edited.reg");
    ASSERT_NE(text.find("\r\n"), std::string::npos); // the file keeps its CR LF line ends
    RegistryFolder folder;
    WriteFileBytes(folder.Hive("HKEY_CURRENT_USER"), text);
    struct Expected {
        LPCWSTR key;
        LPCWSTR name;
        DWORD type;
        Bytes data;
    };
    // Count is 0xDEADBEEF with its low byte first. Seven has type 7, the number of REG_MULTI_SZ,
    // yet its data is a bare A: the reader must keep the bytes as they are and not add
    // terminators.
    const Expected expected[] = {
        {L"Software\\Edited", L"Title", REG_SZ, Utf16LEBytes(L"made by hand")},
        {L"Software\\Edited", L"Count", REG_DWORD, {0xEF, 0xBE, 0xAD, 0xDE}},
        {L"Software\\Edited", L"Continued", REG_BINARY, {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0xAB}},
        {L"Software\\Edited", L"", REG_SZ, Utf16LEBytes(L"; not a comment")},
        {L"Software\\Edited\\Deep\\Deeper", L"List", REG_MULTI_SZ, {0x78, 0x00, 0x00, 0x00}},
        {L"Software\\Earlier", L"Seven", 7, {0x41, 0x00}},
    };
    for (const Expected& e : expected) {
        DWORD type = 0xFFFF;
        EXPECT_EQ(Query(e.key, e.name, type), e.data) << e.name;
        EXPECT_EQ(type, e.type) << e.name;
    }
    std::unique_ptr<HiveKey> root = ReadOrFail(text);
    ASSERT_TRUE(root);
    // Keys named only inside a longer path exist; the order is the case-insensitive one.
    const HiveKey* software = root->FindSubKey(L"SOFTWARE");
    ASSERT_NE(software, nullptr);
    std::vector<std::wstring> names;
    for (const auto& entry : software->SubKeys()) names.push_back(entry.second->Name());
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Earlier", L"Edited"}));
    EXPECT_NE(software->FindSubKey(L"edited")->FindSubKey(L"Deep"), nullptr);
}

TEST(HiveFile, MalformedTextsNameTheirLine)
{
    const std::string header = "REGEDIT4\n\n[HKEY_CURRENT_USER\\A]\n";
    struct Case {
        const char* what;
        std::string text;
        int line;
    };
    // A fault belongs to the physical line where it shows. The hex value continued over two lines
    // starts at 4, but its lone digit is on 5. A duplicate is blamed on the second occurrence, and
    // names differing only in case are duplicates.
    const Case cases[] = {
        {"no header", "[HKEY_CURRENT_USER\\A]\n", 1},
        {"empty file", "", 1},
        {"other first line", "REGEDIT5\n", 1},
        {"value before a key", "REGEDIT4\n\n\"a\"=dword:00000001\n", 3},
        {"bad escape", header + "\"a\"=\"x\\n\"\n", 4},
        {"open quote", header + "\n\"a\"=\"abc\n", 5},
        {"open quote in a name", header + "\"a=dword:00000001\n", 4},
        {"7-digit dword", header + "\"a\"=dword:0000001\n", 4},
        {"9-digit dword", header + "\"a\"=dword:000000001\n", 4},
        {"odd hex", header + "\"a\"=hex:01,2,03\n", 4},
        {"odd hex on a continued line", header + "\"a\"=hex:01,02,\\\n  03,4\n", 5},
        {"hex ending with a comma", header + "\"a\"=hex:01,\n", 4},
        {"continued past the end", header + "\"a\"=hex:01,\\", 4},
        {"the other root", "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\A]\n", 3},
        {"a repeated value name", header + "\"a\"=dword:00000001\n\"A\"=hex:\n", 5},
        {"a repeated default", header + "@=\"x\"\n\"\"=\"y\"\n", 5},
        {"a repeated key", header + "\n[HKEY_CURRENT_USER\\a]\n", 5},
        {"an empty key name", "REGEDIT4\n[HKEY_CURRENT_USER\\A\\\\B]\n", 2},
        {"a key line without ]", "REGEDIT4\n[HKEY_CURRENT_USER\\A\n", 2},
        {"text after the value", header + "\"a\"=\"x\" \"y\"\n", 4},
        {"control character in text", header + "\"a\"=\"x\ty\"\n", 4},
        {"not UTF-8", header + "\"a\"=\"\xff\"\n", 4},
        {"an unknown form", header + "\"a\"=qword:1\n", 4},
        {"a stray line", header + "junk\n", 4},
        {"no = after the name", header + "\"a\" dword:00000001\n", 4},
    };
    for (const Case& c : cases) {
        // Made anew for each case, so that a null root and a filled-in fault can only come from
        // this call.
        std::unique_ptr<HiveKey> root;
        HiveFault fault;
        EXPECT_FALSE(HiveRead(c.text, L"HKEY_CURRENT_USER", root, fault)) << c.what;
        EXPECT_EQ(fault.line, c.line) << c.what << ": " << fault.message;
        EXPECT_FALSE(fault.message.empty()) << c.what;
        EXPECT_FALSE(root) << c.what;
    }
    std::unique_ptr<HiveKey> root;
    HiveFault fault;
    EXPECT_FALSE(HiveRead(std::string(kHiveMaxBytes + 1, ';'), L"HKEY_CURRENT_USER", root, fault));
    EXPECT_EQ(fault.line, 0);
}

TEST(HiveFile, KeysNestedBeyondTheLimitAreRefused)
{
    std::string path = "HKEY_CURRENT_USER";
    // The root itself does not count towards the depth. With a limit of 3, the root followed by
    // \k\k\k would be read and a fourth \k refused.
    for (std::size_t k = 0; k < kHiveMaxDepth; ++k) path += "\\k";
    std::unique_ptr<HiveKey> root;
    HiveFault fault;
    EXPECT_TRUE(HiveRead("REGEDIT4\n[" + path + "]\n", L"HKEY_CURRENT_USER", root, fault));
    EXPECT_FALSE(HiveRead("REGEDIT4\n[" + path + "\\k]\n", L"HKEY_CURRENT_USER", root, fault));
    EXPECT_EQ(fault.line, 2);
}

TEST(HiveFile, EveryCallOnAMalformedHiveFailsAndTheFileStaysAsItWas)
{
    struct Case {
        const char* what;
        std::string text;
        int line; // 0: the whole file
    };
    const std::string header = "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\A]\n";
    // In the last case the x characters alone fill the limit, so the header and quotes push the
    // text over it.
    const Case cases[] = {
        {"no header", "[HKEY_LOCAL_MACHINE\\A]\n", 1},
        {"value before a key", "REGEDIT4\n\"a\"=dword:00000001\n", 2},
        {"bad escape", header + "\"a\"=\"\\q\"\n", 4},
        {"open quote", header + "\"a\"=\"abc\n", 4},
        {"7-digit dword", header + "\"a\"=dword:0000001\n", 4},
        {"odd hex", header + "\"a\"=hex:1\n", 4},
        {"the other root", "REGEDIT4\n\n[HKEY_CURRENT_USER\\A]\n", 3},
        {"a repeated name", header + "\"a\"=hex:\n\"a\"=hex:\n", 5},
        {"over 1 MiB", header + "\"a\"=\"" + std::string(kHiveMaxBytes, 'x') + "\"\n", 0},
    };
    for (const Case& c : cases) {
        RegistryFolder folder;
        const std::string path = folder.Hive("HKEY_LOCAL_MACHINE");
        WriteFileBytes(path, c.text);
        // Capture has to start before the first call that touches the hive, because that is when
        // the fault may be reported.
        testing::internal::CaptureStderr();
        HKEY key = nullptr;
        WCHAR name[8];
        DWORD value = 1;
        // The calls run in the order listed. Those that create, set or delete must fail like the
        // reads; starting over from an empty hive would overwrite the user's damaged file.
        const LONG results[] = {
            RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"A", 0, KEY_READ, &key),
            RegEnumKeyW(HKEY_LOCAL_MACHINE, 0, name, 8),
            RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"B", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key,
                            nullptr),
            RegSetValueExW(HKEY_LOCAL_MACHINE, L"v", 0, REG_DWORD, reinterpret_cast<BYTE*>(&value), 4),
            RegDeleteKeyW(HKEY_LOCAL_MACHINE, L"A"),
            RegDeleteValueA(HKEY_LOCAL_MACHINE, "a"),
        };
        const std::string said = testing::internal::GetCapturedStderr();
        for (LONG result : results) EXPECT_EQ(result, ERROR_BADDB) << c.what;
        // Compared inside EXPECT_TRUE so that a failure does not print both texts, one of which is
        // over 1 MiB.
        EXPECT_TRUE(ReadFileBytes(path) == c.text) << c.what << ": the file was rewritten";
        const std::string where = c.line > 0 ? path + ":" + std::to_string(c.line) + ": " : path + ": ";
        // Searching backwards from position 0 can match only at the start, so this tests for a
        // prefix.
        EXPECT_EQ(said.rfind(where, 0), 0u) << c.what << ": " << said;
        // The first newline must be the last character, which means six failing calls gave a
        // single line. Empty output would also satisfy this, as npos equals 0 - 1, but the prefix
        // check above excludes it.
        EXPECT_EQ(said.find('\n'), said.size() - 1) << c.what << ": reported once";
        // The other hive is not affected.
        EXPECT_EQ(RegSetValueExW(HKEY_CURRENT_USER, L"v", 0, REG_DWORD, reinterpret_cast<BYTE*>(&value), 4),
                  ERROR_SUCCESS)
            << c.what;
        // Mended, the hive works again.
        WriteFileBytes(path, "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\A]\n");
        // Nothing asks for a reload in between, so this call must itself notice that the file has
        // changed.
        EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"A", 0, KEY_READ, &key), ERROR_SUCCESS) << c.what;
        RegCloseKey(key);
    }
}
