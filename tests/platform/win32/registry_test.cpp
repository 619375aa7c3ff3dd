/*
 * Drives the registry calls in their wide and narrow forms and checks statuses, sizes, exact
 * bytes, listing order and the hive files left on disk. Small helpers wrap the two-step size and
 * data query and the enumeration loops, so that the tests can compare whole values and name lists.
 * The fixture's folder holds the hives of a test; building another RegistryFolder or changing
 * KESTROVA_REGISTRY sends later calls elsewhere, so the order of those steps matters. Several
 * tests go behind the calls and read, edit, link or replace the hive file itself.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "child_cost.h"
#include "platform/win32/hive_store.h"
#include "platform/win32/registry.h"
#include "platform/win32/registry_observer.h"
#include "registry_folder.h"

using kestrova_test::ReadFileBytes;
using kestrova_test::RegistryFolder;
using kestrova_test::WriteFileBytes;

namespace {

typedef std::vector<BYTE> Bytes;

// UTF-16LE of text made of BMP characters, written out independently of the layer under test.
Bytes U16(const std::wstring& text)
{
    // Each character gives its low byte first: U+00E9 becomes E9 00. A value above 0xFFFF would
    // lose its upper bits here, which is why such text is given as raw bytes in the tests.
    Bytes bytes;
    for (wchar_t c : text) {
        bytes.push_back(static_cast<BYTE>(c & 0xFF));
        bytes.push_back(static_cast<BYTE>((c >> 8) & 0xFF));
    }
    return bytes;
}

Bytes B(const std::string& text) { return Bytes(text.begin(), text.end()); }

// The outcome of one query. The status starts at -1 so that a result nobody filled in does not
// look like ERROR_SUCCESS, which is 0.
struct Read {
    LONG status = -1;
    DWORD type = 0;
    Bytes data;
};

Read QueryW(HKEY key, LPCWSTR name)
{
    Read r;
    DWORD size = 0;
    // A null buffer asks for the type and size alone. A missing value or a refused handle ends
    // here, with the status kept for the caller and the data empty.
    r.status = RegQueryValueExW(key, name, nullptr, &r.type, nullptr, &size);
    if (r.status != ERROR_SUCCESS) return r;
    r.data.resize(size + 1); // one more than needed: the size must come back exact
    size = static_cast<DWORD>(r.data.size());
    r.status = RegQueryValueExW(key, name, nullptr, &r.type, r.data.data(), &size);
    // Cutting to the reported size lets a test compare whole vectors: a size that came back as the
    // buffer's length instead of the value's would leave an extra byte and fail the comparison.
    r.data.resize(size);
    return r;
}

Read QueryA(HKEY key, LPCSTR name)
{
    Read r;
    DWORD size = 0;
    r.status = RegQueryValueExA(key, name, nullptr, &r.type, nullptr, &size);
    if (r.status != ERROR_SUCCESS) return r;
    // Unlike QueryW, this gives the second call exactly the size the first one named, so a
    // size-only answer that is too small for the converted text shows up as ERROR_MORE_DATA.
    r.data.resize(size);
    r.status = RegQueryValueExA(key, name, nullptr, &r.type, r.data.data(), &size);
    r.data.resize(size);
    return r;
}

// The data goes in exactly as given, with no NUL added, so tests can store text without a
// terminator, odd lengths or nothing at all.
LONG SetW(HKEY key, LPCWSTR name, DWORD type, const Bytes& data)
{
    return RegSetValueExW(key, name, 0, type, data.data(), static_cast<DWORD>(data.size()));
}

// The caller owns the returned handle and closes it. A failure is recorded with EXPECT because
// ASSERT cannot be used in a function that returns a value; the test then goes on with whatever
// handle came back.
HKEY Create(HKEY parent, LPCWSTR path, REGSAM rights = KEY_ALL_ACCESS, DWORD* disposition = nullptr)
{
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExW(parent, path, 0, nullptr, REG_OPTION_NON_VOLATILE, rights, nullptr, &key, disposition),
              ERROR_SUCCESS)
        << path;
    return key;
}

std::vector<std::wstring> SubKeyNames(HKEY key)
{
    std::vector<std::wstring> names;
    // Room for 255 characters and the NUL; a key name of 256 characters is refused on creation, as
    // the argument test shows. The loop stops at the first status other than success, so an error
    // also shows as a shorter list.
    WCHAR name[256];
    for (DWORD index = 0; RegEnumKeyW(key, index, name, 256) == ERROR_SUCCESS; ++index) names.push_back(name);
    return names;
}

std::vector<std::wstring> ValueNames(HKEY key)
{
    std::vector<std::wstring> names;
    WCHAR name[256];
    for (DWORD index = 0;; ++index) {
        // The length is both input and output: it gives the room including the NUL and comes back
        // as the name's length without it. It must be reset each round, or a short name would
        // shrink the room for the next one.
        DWORD length = 256;
        if (RegEnumValueW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        names.emplace_back(name, length);
    }
    return names;
}

// The folder is a member, so it is built before each test body and destroyed after it, and tests
// do not share hives.
class RegistryTest : public ::testing::Test {
protected:
    RegistryFolder folder;
};

} // namespace

TEST_F(RegistryTest, NestedKeysAreMadeAtOnceAndOpenAtEveryLevel)
{
    DWORD disposition = 0;
    HKEY deep = Create(HKEY_CURRENT_USER, L"Software\\Vendor\\Product\\Settings", KEY_ALL_ACCESS, &disposition);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    // The single call above made four levels; the three parents must be keys in their own right,
    // not just parts of a longer path.
    for (LPCWSTR path : {L"Software", L"Software\\Vendor", L"Software\\Vendor\\Product"}) {
        HKEY key = nullptr;
        EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &key), ERROR_SUCCESS) << path;
        RegCloseKey(key);
    }
    // The same call on an existing path opens it and changes the disposition. It gives a second
    // handle to the same key, and each of the two is closed by itself at the end.
    HKEY again = Create(HKEY_CURRENT_USER, L"Software\\Vendor\\Product\\Settings", KEY_ALL_ACCESS, &disposition);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    // Relative to an open key, and through the narrow form.
    HKEY product = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Vendor\\Product", 0, KEY_ALL_ACCESS, &product),
              ERROR_SUCCESS);
    HKEY below = nullptr;
    EXPECT_EQ(RegCreateKeyExA(product, "More\\Levels", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ, nullptr, &below,
                              &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    // More was made after Settings but lists first, since sub-keys come in name order, not
    // creation order.
    EXPECT_EQ(SubKeyNames(product), (std::vector<std::wstring>{L"More", L"Settings"}));
    for (HKEY key : {deep, again, product, below}) EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
}

TEST_F(RegistryTest, NamesMatchWithoutCaseAndKeepTheirFirstSpelling)
{
    HKEY vendor = Create(HKEY_CURRENT_USER, L"Software\\Vendor");
    // The differently cased path must go down into the existing Software and Vendor keys, so Sub
    // is the one new key. Had case mattered, a second root entry would appear in the list below.
    HKEY same = Create(HKEY_CURRENT_USER, L"SOFTWARE\\vendor\\Sub");
    RegCloseKey(same);
    EXPECT_EQ(SubKeyNames(HKEY_CURRENT_USER), std::vector<std::wstring>{L"Software"});
    EXPECT_EQ(SubKeyNames(vendor), std::vector<std::wstring>{L"Sub"});

    ASSERT_EQ(SetW(vendor, L"Name", REG_DWORD, {1, 0, 0, 0}), ERROR_SUCCESS);
    ASSERT_EQ(SetW(vendor, L"Other", REG_DWORD, {2, 0, 0, 0}), ERROR_SUCCESS);
    // Writing NAME replaces the type and data of the existing Name, while its first spelling and
    // its place before Other stay.
    ASSERT_EQ(SetW(vendor, L"NAME", REG_BINARY, {9}), ERROR_SUCCESS);
    EXPECT_EQ(ValueNames(vendor), (std::vector<std::wstring>{L"Name", L"Other"}));
    const Read read = QueryW(vendor, L"nAmE");
    EXPECT_EQ(read.type, REG_BINARY);
    EXPECT_EQ(read.data, Bytes{9});
    // Non-ASCII letters match without case too.
    ASSERT_EQ(SetW(vendor, L"\u00c9t\u00e9", REG_DWORD, {3, 0, 0, 0}), ERROR_SUCCESS);
    // The query differs from the stored name in both its ASCII letter and its last accented one,
    // so folding ASCII alone would not find it.
    EXPECT_EQ(QueryW(vendor, L"\u00c9T\u00c9").data, (Bytes{3, 0, 0, 0}));
    RegCloseKey(vendor);
}

TEST_F(RegistryTest, EachTypeKeepsItsExactBytesThroughTheFile)
{
    struct Case {
        LPCWSTR name;
        DWORD type;
        Bytes data;
    };
    // The list mixes plain values with ones a text file could easily damage: text of three bytes,
    // which is no whole number of UTF-16 units, a surrogate without its partner, a tab, a one-byte
    // REG_DWORD and a type number with no name. None may be repaired, padded or given a NUL on the
    // way.
    const std::vector<Case> cases = {
        {L"text without NUL", REG_SZ, U16(L"C:\\path \"quoted\"")},
        {L"text with NUL", REG_SZ, U16(std::wstring(L"abc") + L'\0')},
        {L"empty text", REG_SZ, {}},
        {L"odd text", REG_SZ, {0x41, 0x00, 0x42}},
        {L"lone surrogate", REG_SZ, {0x00, 0xD8, 0x41, 0x00}},
        {L"control character", REG_SZ, U16(L"a\tb")},
        {L"expand", REG_EXPAND_SZ, U16(L"%TEMP%")},
        {L"binary", REG_BINARY, {0x00, 0xFF, 0x10, 0x80}},
        {L"empty binary", REG_BINARY, {}},
        {L"long binary", REG_BINARY, Bytes(100, 0xAB)},
        {L"dword", REG_DWORD, {0x2A, 0x00, 0x00, 0x80}},
        {L"short dword", REG_DWORD, {0x2A}},
        {L"big endian", REG_DWORD_BIG_ENDIAN, {0x00, 0x00, 0x00, 0x2A}},
        {L"multi", REG_MULTI_SZ, U16(std::wstring(L"a\0bc\0\0", 6))},
        {L"qword", REG_QWORD, {1, 2, 3, 4, 5, 6, 7, 8}},
        {L"none", REG_NONE, {}},
        {L"odd type", 0x12345678u, {7}},
        {L"", REG_SZ, U16(L"the default value")},
    };
    HKEY key = Create(HKEY_CURRENT_USER, L"Types");
    for (const Case& c : cases) ASSERT_EQ(SetW(key, c.name, c.type, c.data), ERROR_SUCCESS) << c.name;
    RegCloseKey(key);

    // A second folder holding a copy of the file: everything there is read from the file.
    const std::string written = ReadFileBytes(folder.Hive("HKEY_CURRENT_USER"));
    // Building this folder makes it the one the calls use, so the copied file has to be in place
    // before the key is opened again.
    RegistryFolder copy;
    WriteFileBytes(copy.Hive("HKEY_CURRENT_USER"), written);
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Types", 0, KEY_READ, &key), ERROR_SUCCESS);
    for (const Case& c : cases) {
        const Read read = QueryW(key, c.name);
        EXPECT_EQ(read.status, ERROR_SUCCESS) << c.name;
        EXPECT_EQ(read.type, c.type) << c.name;
        EXPECT_EQ(read.data, c.data) << c.name;
    }
    // A null name and the empty name used when storing mean the same default value.
    EXPECT_EQ(QueryW(key, nullptr).data, U16(L"the default value"));
    RegCloseKey(key);
}

TEST_F(RegistryTest, NarrowCallsConvertNamesAndStringsBetweenUtf8AndUtf16)
{
    HKEY key = nullptr;
    // The literal is split before the e because a hex escape takes every hex digit that follows:
    // \x9fe would be read as one character.
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER,
                              "Gr\xc3\xbc\xc3\x9f"
                              "e",
                              0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    struct Case {
        const char* name;
        DWORD type;
        std::string given; // bytes to the narrow call
        Bytes stored;      // what the wide call reads
    };
    // Text types are converted, and the binary one passes through although FF FE is not valid
    // UTF-8. For the character beyond the BMP, the four UTF-8 bytes stand for U+1F600, whose
    // surrogate pair D83D DE00 is stored low byte first as 3D D8 00 DE.
    const Case cases[] = {
        {"caf\xc3\xa9", REG_SZ, "d\xc3\xa9j\xc3\xa0", U16(L"d\u00e9j\u00e0")},
        {"with NUL", REG_SZ, std::string("ab\0", 3), U16(std::wstring(L"ab\0", 3))},
        {"expand", REG_EXPAND_SZ, "%X%", U16(L"%X%")},
        {"multi", REG_MULTI_SZ, std::string("a\0b\0\0", 5), U16(std::wstring(L"a\0b\0\0", 5))},
        {"beyond the BMP", REG_SZ, "\xf0\x9f\x98\x80", {0x3D, 0xD8, 0x00, 0xDE}},
        {"binary untouched", REG_BINARY, "\xff\xfe", {0xFF, 0xFE}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(RegSetValueExA(key, c.name, 0, c.type, reinterpret_cast<const BYTE*>(c.given.data()),
                                 static_cast<DWORD>(c.given.size())),
                  ERROR_SUCCESS)
            << c.name;
        // The round trip must give back the very bytes that went in, so a missing NUL stays
        // missing and embedded ones survive.
        const Read narrow = QueryA(key, c.name);
        EXPECT_EQ(narrow.type, c.type) << c.name;
        EXPECT_EQ(narrow.data, B(c.given)) << c.name;
    }
    EXPECT_EQ(QueryW(key, L"caf\u00e9").data, cases[0].stored);
    EXPECT_EQ(QueryW(key, L"with NUL").data, cases[1].stored);
    EXPECT_EQ(QueryW(key, L"multi").data, cases[3].stored);
    EXPECT_EQ(QueryW(key, L"beyond the BMP").data, cases[4].stored);
    EXPECT_EQ(QueryW(key, L"binary untouched").data, cases[5].stored);
    // Names come back as UTF-8, measured in bytes.
    char name[16];
    EXPECT_EQ(RegEnumKeyA(HKEY_CURRENT_USER, 0, name, sizeof name), ERROR_SUCCESS);
    EXPECT_STREQ(name, "Gr\xc3\xbc\xc3\x9f"
                       "e");
    EXPECT_EQ(RegEnumKeyA(HKEY_CURRENT_USER, 0, name, 7), ERROR_MORE_DATA); // 7 bytes with the NUL: one short
    DWORD longestName = 0, largest = 0, largestWide = 0;
    EXPECT_EQ(RegQueryInfoKeyA(HKEY_CURRENT_USER, nullptr, nullptr, nullptr, nullptr, &longestName, nullptr, nullptr,
                               nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    // The name has five letters, but two of them take two bytes in UTF-8; the NUL is not counted.
    EXPECT_EQ(longestName, 7u);
    EXPECT_EQ(RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &largest,
                               nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(largest, 6u); // "déjà" as UTF-8; the largest stored is "a\0b\0\0" in UTF-16
    EXPECT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               &largestWide, nullptr, nullptr),
              ERROR_SUCCESS);
    // The wide form measures stored bytes: the five units of the multi-string take 10, ahead of
    // the four units, or 8 bytes, of the accented word. Converted to UTF-8 the two come to 5 and 6
    // bytes, so the largest value depends on the form that asks.
    EXPECT_EQ(largestWide, 10u);
    // Bytes that are not UTF-8 cannot become UTF-16.
    const char bad[] = "\xc3\x28";
    // C3 opens a two-byte sequence, but 28 cannot continue one.
    EXPECT_EQ(RegSetValueExA(key, "bad", 0, REG_SZ, reinterpret_cast<const BYTE*>(bad), 2), ERROR_INVALID_PARAMETER);
    // The name is converted whatever the type, so a bad name is refused even for a binary value
    // without data.
    EXPECT_EQ(RegSetValueExA(key, "\xff", 0, REG_BINARY, nullptr, 0), ERROR_INVALID_PARAMETER);
    RegCloseKey(key);
}

TEST_F(RegistryTest, ShortBuffersGetMoreDataAndTheSizeNeeded)
{
    HKEY key = Create(HKEY_CURRENT_USER, L"Sizes");
    ASSERT_EQ(SetW(key, L"value", REG_BINARY, {1, 2, 3, 4, 5, 6}), ERROR_SUCCESS);
    Create(HKEY_CURRENT_USER, L"Sizes\\LongerName");

    BYTE data[8] = {};
    DWORD type = 0;
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExW(key, L"value", nullptr, &type, nullptr, &size), ERROR_SUCCESS); // size only
    EXPECT_EQ(size, 6u);
    // One byte short is enough to fail, and the call must still report the type and the full size
    // so that a caller can allocate and ask again.
    size = 5;
    EXPECT_EQ(RegQueryValueExW(key, L"value", nullptr, &type, data, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 6u);
    EXPECT_EQ(type, REG_BINARY);
    EXPECT_EQ(data[0], 0); // nothing copied
    size = 6;
    EXPECT_EQ(RegQueryValueExW(key, L"value", nullptr, &type, data, &size), ERROR_SUCCESS);
    EXPECT_EQ(data[5], 6);
    // A data buffer without a size pointer gives the call no way to know the room, so it is
    // refused instead of assumed large enough.
    EXPECT_EQ(RegQueryValueExW(key, L"value", nullptr, &type, data, nullptr), ERROR_INVALID_PARAMETER);

    WCHAR name[16];
    EXPECT_EQ(RegEnumKeyW(key, 0, name, 10), ERROR_MORE_DATA); // "LongerName" needs 11 with its NUL
    EXPECT_EQ(RegEnumKeyW(key, 0, name, 11), ERROR_SUCCESS);
    // The name "value" has five characters and needs six places, so this first call fails on the
    // name.
    DWORD nameLength = 5;
    size = 2;
    EXPECT_EQ(RegEnumValueW(key, 0, name, &nameLength, nullptr, &type, data, &size), ERROR_MORE_DATA);
    // Now the name fits and the two bytes for the data are what falls short. This also requires
    // the first failure to have left size at 2: had it been raised to 6 already, this call would
    // succeed.
    nameLength = 6;
    EXPECT_EQ(RegEnumValueW(key, 0, name, &nameLength, nullptr, &type, data, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 6u);
    EXPECT_EQ(nameLength, 5u);
    RegCloseKey(key);
}

TEST_F(RegistryTest, SubKeysListInCaseInsensitiveOrderAndValuesInCreationOrder)
{
    HKEY key = Create(HKEY_CURRENT_USER, L"Order");
    for (LPCWSTR name : {L"b", L"C", L"a", L"_x", L"B2", L"\u00e4"}) RegCloseKey(Create(key, name));
    // The order is that of the upper-case forms. The underscore (5F) comes after C (43) but would
    // come before a lower-case a (61), so folding to lower case would put _x first. B2 follows b
    // because the shorter name is its prefix.
    EXPECT_EQ(SubKeyNames(key), (std::vector<std::wstring>{L"a", L"b", L"B2", L"C", L"_x", L"\u00e4"}));
    for (LPCWSTR name : {L"z", L"a", L"M"}) ASSERT_EQ(SetW(key, name, REG_NONE, {}), ERROR_SUCCESS);
    EXPECT_EQ(ValueNames(key), (std::vector<std::wstring>{L"z", L"a", L"M"}));
    // Deleting matches without case, and a value set again afterwards is new: it goes to the end
    // instead of taking back its old place.
    ASSERT_EQ(RegDeleteValueW(key, L"A"), ERROR_SUCCESS);
    ASSERT_EQ(SetW(key, L"a", REG_NONE, {}), ERROR_SUCCESS);
    EXPECT_EQ(ValueNames(key), (std::vector<std::wstring>{L"z", L"M", L"a"}));
    WCHAR name[8];
    DWORD length = 8;
    // Six sub-keys have the indexes 0 to 5 and three values 0 to 2, so these are the first indexes
    // past the end.
    EXPECT_EQ(RegEnumKeyW(key, 6, name, 8), ERROR_NO_MORE_ITEMS);
    EXPECT_EQ(RegEnumValueW(key, 3, name, &length, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);

    // The largest size starts at 9 because the expected answer is 0: a call that left it unwritten
    // would otherwise pass unnoticed.
    DWORD subKeys = 0, longestSubKey = 0, values = 0, longestValue = 0, largest = 9;
    ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subKeys, &longestSubKey, nullptr, &values,
                               &longestValue, &largest, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(subKeys, 6u);
    EXPECT_EQ(longestSubKey, 2u);
    EXPECT_EQ(values, 3u);
    EXPECT_EQ(longestValue, 1u);
    EXPECT_EQ(largest, 0u);
    RegCloseKey(key);
}

TEST_F(RegistryTest, KeysAndValuesAreDeletedOnlyWhenThatIsAllowed)
{
    HKEY key = Create(HKEY_CURRENT_USER, L"Tree\\Branch\\Leaf");
    RegCloseKey(key);
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, L"Tree"), ERROR_ACCESS_DENIED); // a key with sub-keys stays
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, L"Tree\\Missing"), ERROR_FILE_NOT_FOUND);
    // The tree has to be taken down from the leaf upward, as each parent can go only once it has
    // no sub-keys. The changed case in the next two paths shows that deletion finds names as
    // opening does.
    EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, "Tree\\Branch\\Leaf"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, L"tree\\branch"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, L"TREE"), ERROR_SUCCESS);
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Tree", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, L""), ERROR_ACCESS_DENIED); // a root stays
    key = Create(HKEY_CURRENT_USER, L"Values");
    EXPECT_EQ(RegDeleteValueW(key, L"missing"), ERROR_FILE_NOT_FOUND);
    // Stored under a null name and deleted under an empty one through the narrow form; both must
    // reach the same default value.
    ASSERT_EQ(SetW(key, nullptr, REG_SZ, U16(L"x")), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueA(key, ""), ERROR_SUCCESS); // the default value
    EXPECT_EQ(QueryW(key, nullptr).status, ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
}

TEST_F(RegistryTest, AKeyDeletedThroughOneHandleIsGoneForEveryOther)
{
    HKEY first = Create(HKEY_CURRENT_USER, L"Shared\\Key");
    HKEY second = Create(HKEY_CURRENT_USER, L"shared\\key");
    ASSERT_EQ(SetW(second, L"v", REG_DWORD, {1, 0, 0, 0}), ERROR_SUCCESS);
    // An empty path deletes the key the handle itself names. The second handle was opened with
    // another spelling but refers to the same key.
    ASSERT_EQ(RegDeleteKeyW(first, L""), ERROR_SUCCESS);

    WCHAR name[8];
    DWORD length = 8;
    HKEY other = nullptr;
    // The initialisers run from top to bottom, and each call goes through the handle that did not
    // do the deleting. Reading, writing, listing, opening, creating a child and deleting again
    // must all give the same status, not a plain not-found.
    const LONG results[] = {
        QueryW(second, L"v").status,
        SetW(second, L"v", REG_DWORD, {2, 0, 0, 0}),
        RegDeleteValueW(second, L"v"),
        RegEnumKeyW(second, 0, name, 8),
        RegEnumValueW(second, 0, name, &length, nullptr, nullptr, nullptr, nullptr),
        RegQueryInfoKeyW(second, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr),
        RegOpenKeyExW(second, nullptr, 0, KEY_READ, &other),
        RegCreateKeyExW(second, L"Child", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ, nullptr, &other, nullptr),
        RegDeleteKeyW(second, L""),
    };
    for (LONG result : results) EXPECT_EQ(result, ERROR_KEY_DELETED);
    // Handles to a deleted key still have to be closed, and closing them succeeds, the one used
    // for the deletion included.
    EXPECT_EQ(RegCloseKey(first), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(second), ERROR_SUCCESS);
}

TEST_F(RegistryTest, EachCallNeedsItsRightOnTheHandle)
{
    RegCloseKey(Create(HKEY_CURRENT_USER, L"Rights\\Existing"));
    HKEY reader = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Rights", 0, KEY_READ, &reader), ERROR_SUCCESS);
    HKEY writer = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Rights", 0, KEY_WRITE, &writer), ERROR_SUCCESS);
    HKEY opened = nullptr;
    WCHAR name[16];
    EXPECT_EQ(SetW(reader, L"v", REG_DWORD, {1, 0, 0, 0}), ERROR_ACCESS_DENIED);
    // The value does not exist yet, so ERROR_ACCESS_DENIED instead of ERROR_FILE_NOT_FOUND shows
    // that the right is checked before the value is looked for.
    EXPECT_EQ(RegDeleteValueW(reader, L"v"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegCreateKeyExW(reader, L"New", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ, nullptr, &opened, nullptr),
              ERROR_ACCESS_DENIED);
    // Opening what exists needs no right on the parent.
    EXPECT_EQ(
        RegCreateKeyExW(reader, L"Existing", 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ, nullptr, &opened, nullptr),
        ERROR_SUCCESS);
    RegCloseKey(opened);
    EXPECT_EQ(SetW(writer, L"v", REG_DWORD, {1, 0, 0, 0}), ERROR_SUCCESS);
    // KEY_WRITE does not include reading: the handle that has just stored the value may not query
    // it, while the reader can.
    EXPECT_EQ(QueryW(writer, L"v").status, ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegEnumKeyW(writer, 0, name, 16), ERROR_ACCESS_DENIED);
    EXPECT_EQ(QueryW(reader, L"v").status, ERROR_SUCCESS);
    RegCloseKey(reader);
    RegCloseKey(writer);
}

TEST_F(RegistryTest, BadHandlesAndArgumentsAreRefused)
{
    HKEY key = Create(HKEY_CURRENT_USER, L"Args");
    // Closed on purpose: the variable keeps the old handle value, which the first two cases use as
    // a stale handle.
    ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    HKEY out = nullptr;
    WCHAR name[4];
    // One character more than the longest name a key may have.
    const std::wstring tooLong(256, L'k');
    struct Case {
        const char* what;
        LONG result;
        LONG expected;
    };
    // The calls run in order while the table is built, and the loop afterwards only compares, so
    // every mismatch is reported with its label. Cases that expect ERROR_FILE_NOT_FOUND are well
    // formed; they mark the line between a bad argument and a name that is simply absent.
    const Case cases[] = {
        {"closed handle", RegOpenKeyExW(key, L"x", 0, KEY_READ, &out), ERROR_INVALID_HANDLE},
        {"closed twice", RegCloseKey(key), ERROR_INVALID_HANDLE},
        {"other root", RegOpenKeyExW(reinterpret_cast<HKEY>(uintptr_t{0x80000003u}), L"x", 0, KEY_READ, &out),
         ERROR_INVALID_HANDLE},
        {"null handle", RegEnumKeyW(nullptr, 0, name, 4), ERROR_INVALID_HANDLE},
        {"empty name in a path", RegOpenKeyExW(HKEY_CURRENT_USER, L"Args\\\\x", 0, KEY_READ, &out),
         ERROR_INVALID_PARAMETER},
        {"leading backslash", RegOpenKeyExW(HKEY_CURRENT_USER, L"\\Args", 0, KEY_READ, &out), ERROR_INVALID_PARAMETER},
        {"control character",
         RegCreateKeyExW(HKEY_CURRENT_USER, L"a\nb", 0, nullptr, 0, KEY_READ, nullptr, &out, nullptr),
         ERROR_INVALID_PARAMETER},
        {"name of 256",
         RegCreateKeyExW(HKEY_CURRENT_USER, tooLong.c_str(), 0, nullptr, 0, KEY_READ, nullptr, &out, nullptr),
         ERROR_INVALID_PARAMETER},
        {"null path to create",
         RegCreateKeyExW(HKEY_CURRENT_USER, nullptr, 0, nullptr, 0, KEY_READ, nullptr, &out, nullptr),
         ERROR_INVALID_PARAMETER},
        {"volatile key", RegCreateKeyExW(HKEY_CURRENT_USER, L"v", 0, nullptr, 1, KEY_READ, nullptr, &out, nullptr),
         ERROR_INVALID_PARAMETER},
        {"no result", RegOpenKeyExW(HKEY_CURRENT_USER, L"Args", 0, KEY_READ, nullptr), ERROR_INVALID_PARAMETER},
        {"data missing", RegSetValueExW(HKEY_CURRENT_USER, L"v", 0, REG_BINARY, nullptr, 4), ERROR_INVALID_PARAMETER},
        {"missing key", RegOpenKeyExW(HKEY_CURRENT_USER, L"Nowhere", 0, KEY_READ, &out), ERROR_FILE_NOT_FOUND},
        {"missing value", QueryW(HKEY_CURRENT_USER, L"nothing").status, ERROR_FILE_NOT_FOUND},
        {"remote machine", RegConnectRegistryW(L"\\\\elsewhere", HKEY_LOCAL_MACHINE, &out), ERROR_BAD_NETPATH},
        {"remote machine, narrow", RegConnectRegistryA("elsewhere", HKEY_CURRENT_USER, &out), ERROR_BAD_NETPATH},
    };
    for (const Case& c : cases) EXPECT_EQ(c.result, c.expected) << c.what;
    // A trailing backslash leaves an empty last name, which is refused like the doubled one even
    // though the key Args exists.
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Args\\", 0, KEY_READ, &out), ERROR_INVALID_PARAMETER);
}

TEST_F(RegistryTest, AConnectedRootWorksLikeTheRootUntilClosed)
{
    HKEY root = nullptr;
    // A null machine name means the local one, and the result is a handle of its own that must be
    // closed, unlike the predefined root.
    ASSERT_EQ(RegConnectRegistryW(nullptr, HKEY_LOCAL_MACHINE, &root), ERROR_SUCCESS);
    RegCloseKey(Create(root, L"Through\\Connection"));
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Through\\Connection", 0, KEY_READ, &key), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(RegCloseKey(root), ERROR_SUCCESS);
    // The variable still holds the old value, so this checks that closing ended the connection;
    // the predefined root itself stays usable.
    EXPECT_EQ(RegOpenKeyExW(root, L"Through", 0, KEY_READ, &key), ERROR_INVALID_HANDLE);
    // The two hives are two files: HKEY_CURRENT_USER saw nothing.
    EXPECT_EQ(folder.Files(), (std::vector<std::string>{"HKEY_LOCAL_MACHINE.reg", "HKEY_LOCAL_MACHINE.reg.lock"}));
}

TEST_F(RegistryTest, AMissingFileIsAnEmptyHiveAndReadingMakesNoFile)
{
    HKEY key = nullptr;
    WCHAR name[8];
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software", 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    // The root of a missing hive can still be listed and is just empty, whereas opening a named
    // key below it fails as not found.
    EXPECT_EQ(RegEnumKeyW(HKEY_LOCAL_MACHINE, 0, name, 8), ERROR_NO_MORE_ITEMS);
    EXPECT_TRUE(folder.Files().empty());
}

TEST_F(RegistryTest, FolderAndFilesAreMadePrivate)
{
    RegistryFolder outer;
    const std::string nested = outer.Path() + "/a/b/registry";
    // This must come after outer is built, since building a RegistryFolder points the calls at
    // that folder. None of the three nested levels exists yet, so the first write has to make
    // them.
    setenv("KESTROVA_REGISTRY", nested.c_str(), 1);
    ASSERT_EQ(SetW(HKEY_CURRENT_USER, L"v", REG_DWORD, {1, 0, 0, 0}), ERROR_SUCCESS);
    struct stat status;
    ASSERT_EQ(stat(nested.c_str(), &status), 0);
    // The mask drops the file type bits and leaves the permissions: the owner alone may enter the
    // folder, and below, read and write the file.
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    ASSERT_EQ(stat((nested + "/HKEY_CURRENT_USER.reg").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(HivePath(HiveRoot::CurrentUser), nested + "/HKEY_CURRENT_USER.reg");
}

TEST_F(RegistryTest, WithoutAFolderNamedTheHivesLiveInTheUserConfiguration)
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // Copied into a string because the setenv calls below may invalidate the pointer from getenv;
    // afterwards that pointer is used only to tell whether the variable was set.
    const std::string saved = config ? config : "";
    // A folder named here takes precedence over the user configuration, so it has to be unset for
    // the fallback to show.
    unsetenv("KESTROVA_REGISTRY");
    setenv("XDG_CONFIG_HOME", "/config/home", 1);
    EXPECT_EQ(HiveFolder(), "/config/home/kestrova/registry");
    setenv("XDG_CONFIG_HOME", "relative", 1); // not absolute: ignored
    // The last fallback is .config under HOME, so this line needs HOME to be set.
    EXPECT_EQ(HiveFolder(), std::string(std::getenv("HOME")) + "/.config/kestrova/registry");
    // An unset variable is removed again instead of being set to empty text, so later tests see
    // the environment they would have had.
    if (config)
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        unsetenv("XDG_CONFIG_HOME");
    setenv("KESTROVA_REGISTRY", folder.Path().c_str(), 1);
    EXPECT_EQ(HiveFolder(), folder.Path());
}

TEST_F(RegistryTest, AHiveThatWouldPassItsSizeLimitIsNotChanged)
{
    HKEY key = Create(HKEY_CURRENT_USER, L"Big");
    ASSERT_EQ(SetW(key, L"half", REG_BINARY, Bytes(150000, 1)), ERROR_SUCCESS); // 450 KB of text
    const std::string before = ReadFileBytes(folder.Hive("HKEY_CURRENT_USER"));
    // The stored text takes about three characters a byte, so these 250000 bytes would add some
    // 750 KB to the 450 KB already there. The write is refused as a whole: neither the file nor a
    // later query shows part of it.
    EXPECT_EQ(SetW(key, L"more", REG_BINARY, Bytes(250000, 2)), ERROR_REGISTRY_QUOTA_LIMIT);
    EXPECT_EQ(ReadFileBytes(folder.Hive("HKEY_CURRENT_USER")), before);
    EXPECT_EQ(QueryW(key, L"more").status, ERROR_FILE_NOT_FOUND);
    // A refused write does not block the hive; one that still fits goes through.
    EXPECT_EQ(SetW(key, L"small", REG_DWORD, {1, 0, 0, 0}), ERROR_SUCCESS);
    RegCloseKey(key);
}

TEST_F(RegistryTest, ReadsSeeWhatAnotherWriterPutInTheFile)
{
    ASSERT_EQ(SetW(HKEY_CURRENT_USER, L"v", REG_DWORD, {1, 0, 0, 0}), ERROR_SUCCESS);
    // This read comes before the edit on purpose: if the process keeps a parsed copy, that copy is
    // now out of date and the next query has to notice.
    EXPECT_EQ(QueryW(HKEY_CURRENT_USER, L"v").data, (Bytes{1, 0, 0, 0}));
    // Same size, written in place as an editor might: the change time still tells.
    std::string text = ReadFileBytes(folder.Hive("HKEY_CURRENT_USER"));
    const std::size_t at = text.find("dword:00000001");
    ASSERT_NE(at, std::string::npos);
    // The match is 14 characters long, six for "dword:" and eight digits, so offset 13 is the last
    // digit. Changing 1 to 7 keeps the file's size the same.
    text[at + 13] = '7';
    WriteFileBytes(folder.Hive("HKEY_CURRENT_USER"), text);
    EXPECT_EQ(QueryW(HKEY_CURRENT_USER, L"v").data, (Bytes{7, 0, 0, 0}));
    // Replaced by another file.
    RegistryFolder elsewhere;
    // This write lands in the second folder, which became current when it was built. Its hive is
    // then moved over the first one, and the variable has to be set back before the query.
    ASSERT_EQ(SetW(HKEY_CURRENT_USER, L"v", REG_DWORD, {9, 0, 0, 0}), ERROR_SUCCESS);
    std::filesystem::rename(elsewhere.Hive("HKEY_CURRENT_USER"), folder.Hive("HKEY_CURRENT_USER"));
    setenv("KESTROVA_REGISTRY", folder.Path().c_str(), 1);
    EXPECT_EQ(QueryW(HKEY_CURRENT_USER, L"v").data, (Bytes{9, 0, 0, 0}));
    std::filesystem::remove(folder.Hive("HKEY_CURRENT_USER"));
    // With the file gone the hive counts as empty, and the value read a moment ago must not be
    // answered from memory.
    EXPECT_EQ(QueryW(HKEY_CURRENT_USER, L"v").status, ERROR_FILE_NOT_FOUND);
}

TEST_F(RegistryTest, SomethingInAHivesPlaceThatIsNoFileFailsEveryCallAndIsLeftAsItIs)
{
    struct Case {
        const char* what;
        // Lambdas without captures convert to plain function pointers, so each case can carry its
        // own way of making the obstacle.
        int (*make)(const char* path);
        mode_t kind;
    };
    const Case cases[] = {
        {"a FIFO with no writer", [](const char* path) { return mkfifo(path, 0600); }, S_IFIFO},
        {"a folder", [](const char* path) { return mkdir(path, 0700); }, S_IFDIR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RegistryFolder own;
        const std::string hive = own.Hive("HKEY_CURRENT_USER");
        ASSERT_EQ(c.make(hive.c_str()), 0);
        // Taken after the obstacle is made and before the child runs, so that the final comparison
        // covers only what the registry calls did.
        const auto before = kestrova_test::FolderSnapshot(own.Path());
        // In a child: a registry that waited on the FIFO would hang the test instead of failing it.
        const kestrova_test::ChildCost cost = kestrova_test::RunInChild([] {
            HKEY key = nullptr;
            const LONG set = SetW(HKEY_CURRENT_USER, L"v", REG_DWORD, {1, 0, 0, 0});
            const LONG query = QueryW(HKEY_CURRENT_USER, L"v").status;
            const LONG open = RegOpenKeyExW(HKEY_CURRENT_USER, L"Software", 0, KEY_READ, &key);
            // A failed expectation in the child would not reach this process, so the three
            // statuses travel back as one line of text, in the order write, query, open.
            return std::to_string(set) + " " + std::to_string(query) + " " + std::to_string(open);
        });
        ASSERT_TRUE(cost.finished) << "still running after the guard: it hangs";
        const std::string badDb = std::to_string(ERROR_BADDB);
        EXPECT_EQ(cost.answer, badDb + " " + badDb + " " + badDb);
        EXPECT_NE(cost.printed.find(hive + ": not a regular file"), std::string::npos) << cost.printed;
        // Besides hanging, the calls could also spin or keep reading into memory; the limits on
        // processor time and memory growth catch those.
        EXPECT_LT(cost.cpuSeconds, 1.0);
        EXPECT_LT(cost.peakGrowthKb, 100 * 1024);
        // Left as it was, and nothing made beside it (no lock file, no temporary file).
        struct stat status;
        // lstat describes what stands at the path itself, and the type bits must still be those of
        // the FIFO or folder.
        ASSERT_EQ(lstat(hive.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & S_IFMT, c.kind);
        EXPECT_EQ(kestrova_test::FolderSnapshot(own.Path()), before);
    }
}

TEST_F(RegistryTest, AHiveFileThatIsALinkStaysALinkToTheFileThatChanges)
{
    std::string elsewhere = (std::filesystem::temp_directory_path() / "kestrova-kept-XXXXXX").string();
    // mkdtemp writes the final name over the X characters, which is why the string is not const
    // and its own buffer is passed.
    ASSERT_NE(mkdtemp(elsewhere.data()), nullptr);
    const std::string real = elsewhere + "/kept.reg";
    // The link points at a file that does not exist yet. The first write has to create it through
    // the link and the second has to change it there, so both cases are covered.
    ASSERT_EQ(symlink(real.c_str(), folder.Hive("HKEY_CURRENT_USER").c_str()), 0);
    ASSERT_EQ(SetW(HKEY_CURRENT_USER, L"first", REG_DWORD, {1, 0, 0, 0}), ERROR_SUCCESS);
    ASSERT_EQ(SetW(HKEY_CURRENT_USER, L"second", REG_DWORD, {2, 0, 0, 0}), ERROR_SUCCESS);
    struct stat status;
    // lstat looks at the link, while the stat further down follows it to check the permissions of
    // the real file.
    ASSERT_EQ(lstat(folder.Hive("HKEY_CURRENT_USER").c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
    const std::string text = ReadFileBytes(real);
    EXPECT_NE(text.find("\"first\"=dword:00000001"), std::string::npos) << text;
    EXPECT_NE(text.find("\"second\"=dword:00000002"), std::string::npos) << text;
    ASSERT_EQ(stat(real.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    // The temporary files went beside the file the link names, and none is left.
    std::vector<std::string> kept;
    for (const auto& entry : std::filesystem::directory_iterator(elsewhere))
        kept.push_back(entry.path().filename().string());
    EXPECT_EQ(kept, std::vector<std::string>{"kept.reg"});
    // The lock file stays beside the link, in the registry folder, even though the hive's contents
    // live elsewhere.
    EXPECT_EQ(folder.Files(), (std::vector<std::string>{"HKEY_CURRENT_USER.reg", "HKEY_CURRENT_USER.reg.lock"}));
    EXPECT_EQ(QueryW(HKEY_CURRENT_USER, L"second").data, (Bytes{2, 0, 0, 0}));
    std::filesystem::remove_all(elsewhere);
}

// The write observer hears every stored write, an unchanged one included, with its root, path and name; a refused
// write is not heard, and nothing is heard once the observer is removed.
TEST_F(RegistryTest, TheWriteObserverHearsEachStoredWriteInOrder)
{
    std::vector<std::wstring> heard;
    // Installing an observer returns the one before it, which is kept so that it can be put back.
    // The context pointer comes back in each call and carries the list, as a lambda used as a
    // function pointer cannot capture it.
    const RegistryWriteObserverFn previous = SetRegistryWriteObserver(
        [](HKEY root, const wchar_t* path, const wchar_t* name, void* context) {
            static_cast<std::vector<std::wstring>*>(context)->push_back(
                std::wstring(root == HKEY_CURRENT_USER ? L"HKCU" : L"HKLM") + L"|" + path + L"|" + name);
        },
        &heard);
    // Creating the keys is not a value write, so the expected list has no entry for it.
    HKEY settings = Create(HKEY_CURRENT_USER, L"Software\\Vendor\\Settings", KEY_ALL_ACCESS, nullptr);
    HKEY readOnly = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Vendor", 0, KEY_READ, &readOnly), ERROR_SUCCESS);
    const DWORD one = 1;
    const BYTE* data = reinterpret_cast<const BYTE*>(&one);
    EXPECT_EQ(RegSetValueExW(settings, L"First", 0, REG_DWORD, data, sizeof one), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(settings, L"First", 0, REG_DWORD, data, sizeof one), ERROR_SUCCESS);
    // A write straight on a root is heard with an empty path, as HKLM||Top, and the narrow call's
    // name arrives as wide text. The null name in the next call is heard as empty, which leaves
    // the entry ending in a bar.
    EXPECT_EQ(RegSetValueExA(HKEY_LOCAL_MACHINE, "Top", 0, REG_DWORD, data, sizeof one), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(settings, nullptr, 0, REG_DWORD, data, sizeof one), ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(readOnly, L"Refused", 0, REG_DWORD, data, sizeof one), ERROR_ACCESS_DENIED);
    // The result is the observer installed above, so it must not be null. Putting the previous one
    // back before the test ends also matters because the context points at the local list.
    EXPECT_NE(SetRegistryWriteObserver(previous, nullptr), nullptr);
    EXPECT_EQ(RegSetValueExW(settings, L"Unheard", 0, REG_DWORD, data, sizeof one), ERROR_SUCCESS);
    EXPECT_EQ(heard, (std::vector<std::wstring>{L"HKCU|Software\\Vendor\\Settings|First",
                                                L"HKCU|Software\\Vendor\\Settings|First", L"HKLM||Top",
                                                L"HKCU|Software\\Vendor\\Settings|"}));
    RegCloseKey(readOnly);
    RegCloseKey(settings);
}
