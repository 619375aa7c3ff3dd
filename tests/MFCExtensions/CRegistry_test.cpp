/*
 * These tests drive the registry wrapper from both sides: values are written through CRegistry and
 * then checked through its own readers or through the plain Win32 calls in Stored and KeyExists,
 * so an error shared by a writer and its reader still shows. The fixture tests each hold a
 * RegistryFolder for as long as they run, while CRegValue is also tested alone, without a key.
 * Tree walks are observed by RecordingRegistry, which overrides the two callbacks and notes the
 * order, paths and depths it is given. The last test follows a connected root handle from Connect
 * through copies to its closing.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MFCExtensions/CRegistry.h"
#include "registry_folder.h"

using kestrova_test::RegistryFolder;

namespace {

typedef std::vector<BYTE> Bytes;

// The stored bytes of a value, read without the wrapper.
Bytes Stored(HKEY root, LPCWSTR path, LPCWSTR name, DWORD* type = nullptr)
{
    // The marker {0xEE} stands for a key that cannot be opened or a value that cannot be read. A
    // value that exists with no bytes gives an empty vector instead, so a test can tell the two
    // apart.
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return {0xEE};
    DWORD size = 0;
    Bytes data;
    // The first query passes no buffer and gets only the size and type; the second fills the
    // vector made to that size.
    if (RegQueryValueExW(key, name, nullptr, type, nullptr, &size) == ERROR_SUCCESS) {
        data.resize(size);
        RegQueryValueExW(key, name, nullptr, type, data.data(), &size);
    } else {
        data = {0xEE};
    }
    RegCloseKey(key);
    return data;
}

// It opens the key rather than creating it, so asking never makes the key it asks about.
bool KeyExists(HKEY root, LPCWSTR path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

class CRegistryTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so the folder is constructed before
    // the test body and destroyed after it.
    RegistryFolder folder;
};

// A walk that writes down what it is shown, and can stop at a given event.
class RecordingRegistry : public CRegistry {
public:
    // stopAt counts events from 1. The default of -1 can never equal the number of events, so such
    // a walk is not cut short.
    explicit RecordingRegistry(HKEY root, int stopAt = -1) : CRegistry(root), m_stopAt(stopAt) {}
    BOOL OnValue(LPCWSTR keyPath, LPCWSTR valueName, CRegValue& value, WORD depth) override
    {
        // Both getters are tried on each value and the one that does not suit its type adds
        // nothing: a string holding 1 ends in " = 1", a DWORD of 4 in " = 4", and a value neither
        // can read has no ending.
        CString text;
        DWORD number = 0;
        std::wstring shown = std::wstring(L"value ") + keyPath + L" : " + valueName + L" @" + std::to_wstring(depth);
        if (value.GetString(text)) shown += std::wstring(L" = ") + static_cast<LPCWSTR>(text);
        if (value.GetDWord(number)) shown += L" = " + std::to_wstring(number);
        return Record(shown);
    }
    BOOL OnSubKey(LPCWSTR subKeyName, WORD depth) override
    {
        return Record(std::wstring(L"key ") + subKeyName + L" @" + std::to_wstring(depth));
    }
    std::vector<std::wstring> events;

private:
    BOOL Record(const std::wstring& event)
    {
        events.push_back(event);
        // The event is noted before the answer is given, so with a stopAt of 3 the third event is
        // in the list when the walk is told to stop.
        return static_cast<int>(events.size()) != m_stopAt;
    }
    int m_stopAt;
};

} // namespace

TEST_F(CRegistryTest, SectionValuesRoundTripUnderTheBaseKey)
{
    CRegistry registry(HKEY_CURRENT_USER);
    EXPECT_EQ(registry.SetBaseKey(L"Software\\Kestrova"), L"");
    EXPECT_EQ(registry.GetBaseKey(), L"Software\\Kestrova");
    EXPECT_TRUE(registry.WriteInt(L"Settings", L"Count", -5)); // the section key is made
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, L"Software\\Kestrova\\Settings"));
    // The number is negative to show that the sign survives storage in an unsigned DWORD: -5 is
    // kept as 0xFFFFFFFB and read back as -5.
    EXPECT_EQ(registry.ReadInt(L"Settings", L"Count", 0), -5);
    EXPECT_TRUE(registry.WriteString(L"Settings", L"Name", L"abc"));
    DWORD type = 0;
    // The text is stored as two-byte UTF-16 units with the low byte first, whatever the width of
    // wchar_t in the program.
    EXPECT_EQ(Stored(HKEY_CURRENT_USER, L"Software\\Kestrova\\Settings", L"Name", &type),
              (Bytes{'a', 0, 'b', 0, 'c', 0})); // six bytes, no NUL
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(registry.ReadString(L"Settings", L"Name", L"x"), L"abc");
    EXPECT_TRUE(registry.WriteString(L"Settings", L"Empty", L""));
    // An empty vector, not the 0xEE marker, means the value is there with zero bytes. That is why
    // the next read gives an empty text and not its default.
    EXPECT_TRUE(Stored(HKEY_CURRENT_USER, L"Software\\Kestrova\\Settings", L"Empty").empty());
    EXPECT_EQ(registry.ReadString(L"Settings", L"Empty", L"default"), L"");
    // Beyond the BMP a character is two UTF-16 units.
    EXPECT_TRUE(registry.WriteString(L"Settings", L"Wide", L"\U0001F600"));
    // With a null default a failed read would give an empty text, so this match can only come from
    // the stored value.
    EXPECT_EQ(registry.ReadString(L"Settings", L"Wide", nullptr), L"\U0001F600");
}

// Two kinds of failure are kept apart: a missing value or section gives the caller's default,
// while a value of the wrong type gives an empty text or 0 and the default is ignored.
TEST_F(CRegistryTest, MissingAndMistypedValuesGiveTheirDefaults)
{
    CRegistry registry(HKEY_CURRENT_USER);
    registry.SetBaseKey(L"Base");
    struct Case {
        const char* what;
        CString read;
        LPCWSTR expected;
    };
    ASSERT_TRUE(registry.WriteString(L"S", L"text", L"12"));
    ASSERT_TRUE(registry.WriteInt(L"S", L"number", 7));
    // The reads happen while the array is being built; the loop below only compares what they
    // returned.
    const Case strings[] = {
        {"missing value, null default", registry.ReadString(L"S", L"none", nullptr), L""},
        {"missing value, default", registry.ReadString(L"S", L"none", L"dflt"), L"dflt"},
        {"missing section", registry.ReadString(L"Nowhere", L"text", L"dflt"), L"dflt"},
        {"a DWORD read as text", registry.ReadString(L"S", L"number", L"dflt"), L""},
    };
    for (const Case& c : strings) EXPECT_EQ(c.read, c.expected) << c.what;
    EXPECT_EQ(registry.ReadInt(L"S", L"none", 99), 99);
    EXPECT_EQ(registry.ReadInt(L"Nowhere", L"number", 99), 99);
    EXPECT_EQ(registry.ReadInt(L"S", L"text", 99), 0); // a REG_SZ read as a number gives 0
    // Without a base key the section path starts with '\': nothing is read or written.
    CRegistry bare(HKEY_CURRENT_USER);
    EXPECT_FALSE(bare.WriteInt(L"S", L"number", 1));
    EXPECT_EQ(bare.ReadInt(L"S", L"number", 42), 42);
}

TEST_F(CRegistryTest, ValueBuffersKeepTypesSizesAndTheirTwoZeroBytes)
{
    CRegistry registry(HKEY_CURRENT_USER);
    CStringArray empty;
    ASSERT_TRUE(registry.SetMultiStringValue(L"K", L"none", &empty));
    // An empty list is stored as two UTF-16 NULs, hence four zero bytes.
    EXPECT_EQ(Stored(HKEY_CURRENT_USER, L"K", L"none"), (Bytes{0, 0, 0, 0}));
    CStringArray read;
    // The entry put in beforehand shows that a successful read replaces the array's contents and
    // does not append to them.
    read.Add(L"stale");
    EXPECT_TRUE(registry.GetMultiStringValue(L"K", L"none", &read));
    EXPECT_TRUE(read.IsEmpty());

    CStringArray list;
    list.Add(L"one");
    list.Add(L"two");
    ASSERT_TRUE(registry.SetMultiStringValue(L"K", L"list", &list));
    EXPECT_TRUE(registry.GetMultiStringValue(L"K", L"list", &read));
    ASSERT_EQ(read.GetSize(), 2);
    EXPECT_EQ(read[1], L"two");

    const BYTE bytes[] = {1, 2, 3};
    ASSERT_TRUE(registry.SetBinaryValue(L"K", L"bin", bytes, 3));
    // Every byte starts as 9, so a byte the call did not write can be told from a zero it did
    // write.
    BYTE out[5] = {9, 9, 9, 9, 9};
    // The method takes the address of a pointer to the buffer. The caller still supplies the
    // memory, which is why the results are looked up in out.
    void* block = out;
    EXPECT_FALSE(registry.GetBinaryValue(L"K", L"bin", &block, 3)); // the read size is n + 2
    EXPECT_EQ(out[0], 9);
    // Three stored bytes and the two added zero bytes make five, the size that must be asked for.
    EXPECT_TRUE(registry.GetBinaryValue(L"K", L"bin", &block, 5));
    EXPECT_EQ(Bytes(out, out + 5), (Bytes{1, 2, 3, 0, 0}));

    DWORD number = 0;
    ASSERT_TRUE(registry.SetDWordValue(L"K", L"dw", 0x01020304u));
    EXPECT_TRUE(registry.GetDWordValue(L"K", L"dw", &number));
    EXPECT_EQ(number, 0x01020304u);
    CString text(L"kept");
    EXPECT_FALSE(registry.GetStringValue(L"K", L"dw", &text)); // wrong type: target unchanged
    EXPECT_EQ(text, L"kept");
    EXPECT_FALSE(registry.GetDWordValue(L"K", L"missing", &number));
    EXPECT_FALSE(registry.GetDWordValue(L"Missing", L"dw", &number));

    CRegValue value;
    ASSERT_TRUE(registry.QueryValue(L"K", L"dw", value));
    EXPECT_EQ(value.GetType(), REG_DWORD);
    // Four bytes of DWORD and the two added zero bytes. The getters rely on the size, so code that
    // passes a value on must reckon with it.
    EXPECT_EQ(value.GetSize(), 6u);
    // Written back as it was read, the value carries the two bytes more.
    ASSERT_TRUE(registry.SetValue(L"K", L"copy", value));
    // 0x01020304 lies in memory as 4, 3, 2, 1, and the two zeros that were added on reading are
    // now part of the stored data.
    EXPECT_EQ(Stored(HKEY_CURRENT_USER, L"K", L"copy"), (Bytes{4, 3, 2, 1, 0, 0}));
}

// No fixture is needed, as a CRegValue is filled and read here without touching a key.
TEST(CRegValue, GettersCheckTheTypeAndStayInsideTheData)
{
    CRegValue value;
    EXPECT_EQ(value.GetType(), REG_NONE);
    EXPECT_EQ(value.GetSize(), 0u);
    DWORD number = 77;
    CString text(L"untouched");
    CStringArray list;
    const char16_t* pointer = nullptr;
    BYTE block[4] = {};
    EXPECT_FALSE(value.GetDWord(number));
    EXPECT_FALSE(value.GetString(text));

    ASSERT_TRUE(value.SetString(L"abc"));
    EXPECT_EQ(value.GetSize(), 6u);
    EXPECT_EQ(value.GetType(), REG_SZ);
    EXPECT_TRUE(value.GetString(text)); // no NUL in the size: the text ends with the data
    EXPECT_EQ(text, L"abc");
    EXPECT_TRUE(value.GetStringPointer(pointer));
    // The pointer reads the text in its stored two-byte form, hence char16_t, while GetString
    // converts to the program's wide text.
    EXPECT_EQ(pointer[2], u'c');
    EXPECT_FALSE(value.GetDWord(number));
    // The 77 set at the start has outlived two refused reads, one on an empty value and one on a
    // string.
    EXPECT_EQ(number, 77u);
    EXPECT_FALSE(value.GetMultiString(list));
    // The size asked for equals the value's six bytes, so the type alone must cause the refusal.
    // It has to come before any copying, since block holds only four bytes.
    EXPECT_FALSE(value.GetBinary(block, 6));

    // The second argument only selects the type REG_EXPAND_SZ; the text is kept as given.
    ASSERT_TRUE(value.SetString(L"%PATH%", TRUE));
    EXPECT_EQ(value.GetType(), REG_EXPAND_SZ);
    EXPECT_TRUE(value.GetString(text));
    EXPECT_EQ(text, L"%PATH%"); // not expanded

    ASSERT_TRUE(value.SetDWord(0x11223344u));
    EXPECT_TRUE(value.GetDWord(number));
    EXPECT_EQ(number, 0x11223344u);
    EXPECT_FALSE(value.GetStringPointer(pointer));

    // The zero in the middle shows that the length comes from the argument and not from a
    // terminator.
    ASSERT_TRUE(value.SetBinary("\x01\x02\x00\x41", 4));
    // A request smaller than the data is refused outright; the data is not cut to fit.
    EXPECT_FALSE(value.GetBinary(block, 3));
    EXPECT_TRUE(value.GetBinary(block, 4));
    EXPECT_EQ(block[3], 0x41);
    EXPECT_FALSE(value.GetBinary(nullptr, 4));

    const LPCWSTR strings[] = {L"x", L"", L"never"}; // the empty string ends the list when read
    ASSERT_TRUE(value.SetMultiString(strings, 3));
    // In two-byte units with their NULs, "x" takes 2, the empty string 1 and "never" 6, and the
    // closing NUL takes 1: 10 units, 20 bytes. All three strings are stored even though reading
    // stops at the second.
    EXPECT_EQ(value.GetSize(), 2u * (2 + 1 + 6 + 1));
    EXPECT_TRUE(value.GetMultiString(list));
    ASSERT_EQ(list.GetSize(), 1);
    EXPECT_EQ(list[0], L"x");
    EXPECT_TRUE(value.GetStringPointer(pointer));
}

// The values are made with the plain Win32 calls, which allow any type with any number of bytes,
// including a DWORD that is too short.
TEST_F(CRegistryTest, OtherTypesReadThroughTheBufferAsTheirGettersAllow)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Base\\T", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const BYTE bigEndian[] = {0x00, 0x00, 0x01, 0x02};
    const BYTE link[] = {'l', 0, 'n', 0, 0, 0, 'x', 0};
    const BYTE resources[] = {5, 6};
    const BYTE shortDword[] = {1};
    RegSetValueExW(key, L"be", 0, REG_DWORD_BIG_ENDIAN, bigEndian, 4);
    RegSetValueExW(key, L"link", 0, REG_LINK, link, 8);
    RegSetValueExW(key, L"res", 0, REG_RESOURCE_LIST, resources, 2);
    RegSetValueExW(key, L"full", 0, REG_FULL_RESOURCE_DESCRIPTOR, resources, 2);
    RegSetValueExW(key, L"short", 0, REG_DWORD, shortDword, 1);
    RegCloseKey(key);

    CRegistry registry(HKEY_CURRENT_USER);
    registry.SetBaseKey(L"Base");
    DWORD number = 0;
    // The value methods take a path from the root and ignore the base key, so Base is spelled out.
    // ReadInt at the end of this test puts the base key in front and needs only T.
    EXPECT_TRUE(registry.GetDWordValue(L"Base\\T", L"be", &number));
    EXPECT_EQ(number, 0x02010000u); // the bytes as stored, not swapped
    CString text;
    EXPECT_TRUE(registry.GetStringValue(L"Base\\T", L"link", &text));
    EXPECT_EQ(text, L"ln"); // up to the first NUL
    BYTE block[4] = {};
    void* target = block;
    // Two stored bytes and the two added ones fill the four asked for.
    EXPECT_TRUE(registry.GetBinaryValue(L"Base\\T", L"res", &target, 4));
    EXPECT_TRUE(registry.GetBinaryValue(L"Base\\T", L"full", &target, 4));
    EXPECT_EQ(block[1], 6);
    // One stored byte and the two zero bytes are still not four: no DWORD.
    number = 5;
    EXPECT_FALSE(registry.GetDWordValue(L"Base\\T", L"short", &number));
    EXPECT_EQ(number, 5u);
    // The short value exists, so ReadInt gives 0 as for a wrong type and not the default 9.
    EXPECT_EQ(registry.ReadInt(L"T", L"short", 9), 0);
}

TEST_F(CRegistryTest, DeletingATreeRemovesEveryLevelAndLeavesItsParent)
{
    CRegistry registry(HKEY_CURRENT_USER);
    // The tree has several children at one level and branches of different depth, so a deletion
    // that skips a sibling or stops a level early leaves something behind. Writing a value makes
    // all the keys on its path.
    for (LPCWSTR path : {L"Top\\A\\B\\C", L"Top\\A\\B2", L"Top\\A\\b3\\x\\y", L"Top\\Sibling"})
        ASSERT_TRUE(registry.SetDWordValue(path, L"v", 1));
    // A null value name asks for the key with everything below it; a name asks for that one value.
    EXPECT_TRUE(registry.Delete(L"Top\\A", nullptr));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, L"Top\\A"));
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, L"Top\\Sibling"));
    // Deleting a value, then what does not exist.
    EXPECT_TRUE(registry.Delete(L"Top\\Sibling", L"v"));
    EXPECT_FALSE(registry.Delete(L"Top\\Sibling", L"v"));
    EXPECT_FALSE(registry.Delete(L"Top\\Missing", nullptr));
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, L"Top\\Sibling"));
    // The root itself is never emptied.
    EXPECT_FALSE(registry.Delete(nullptr, nullptr));
    EXPECT_FALSE(registry.Delete(L"", nullptr));
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, L"Top\\Sibling"));
}

TEST_F(CRegistryTest, KeyInfoCountsWhatAKeyHolds)
{
    CRegistry registry(HKEY_CURRENT_USER);
    ASSERT_TRUE(registry.SetDWordValue(L"Info\\Sub1", L"v", 1));
    ASSERT_TRUE(registry.SetDWordValue(L"Info\\Sub2", L"v", 1));
    ASSERT_TRUE(registry.SetDWordValue(L"Info", L"a", 1));
    ASSERT_TRUE(registry.SetDWordValue(L"Info", L"b", 1));
    ASSERT_TRUE(registry.SetDWordValue(L"Info", L"c", 1));
    // Sub1 loses its only value but stays as a key, so it still counts among the subkeys of Info
    // and serves below as the empty key.
    ASSERT_TRUE(registry.Delete(L"Info\\Sub1", L"v"));
    // Starting from -1 shows that a count of 0 was really written.
    int subKeys = -1, values = -1;
    EXPECT_TRUE(registry.GetKeyInfo(L"Info", &subKeys, &values));
    EXPECT_EQ(subKeys, 2);
    EXPECT_EQ(values, 3);
    subKeys = values = -1;
    EXPECT_FALSE(registry.GetKeyInfo(L"Info\\Sub1", &subKeys, &values)); // an empty key
    EXPECT_EQ(subKeys, 0);
    EXPECT_EQ(values, 0);
    subKeys = values = -1;
    // A missing key and an empty one give the same answer, FALSE with both counts 0, so a caller
    // cannot tell them apart by this call.
    EXPECT_FALSE(registry.GetKeyInfo(L"Info\\Missing", &subKeys, &values));
    EXPECT_EQ(subKeys, 0);
    EXPECT_EQ(values, 0);
    // Either count may be of no interest; here the first pointer is null.
    EXPECT_TRUE(registry.GetKeyInfo(L"Info", nullptr, &values));
}

TEST_F(CRegistryTest, AWalkGoesDepthFirstWithPathsAndDepths)
{
    CRegistry registry(HKEY_CURRENT_USER);
    ASSERT_TRUE(registry.SetStringValue(L"Walk", L"first", L"1"));
    ASSERT_TRUE(registry.SetDWordValue(L"Walk\\b", L"deep", 2));
    ASSERT_TRUE(registry.SetDWordValue(L"Walk\\A\\Inner", L"deeper", 3));
    ASSERT_TRUE(registry.SetDWordValue(L"Walk", L"second", 4));

    RecordingRegistry both(HKEY_CURRENT_USER);
    EXPECT_TRUE(both.Enumerate(L"Walk", CRegistry::EnumValues | CRegistry::EnumSubKeys));
    // A key's own values come before its subkeys, and each subkey is finished before the next. A
    // subkey is reported with the depth of the key that holds it, its values one deeper: Inner is
    // seen at 1 and its value at 2. Key A comes before b although b was made first.
    EXPECT_EQ(both.events, (std::vector<std::wstring>{
                               L"value Walk : first @0 = 1",
                               L"value Walk : second @0 = 4",
                               L"key A @0",
                               L"key Inner @1",
                               L"value Walk\\A\\Inner : deeper @2 = 3",
                               L"key b @0",
                               L"value Walk\\b : deep @1 = 2",
                           }));
    RecordingRegistry keysOnly(HKEY_CURRENT_USER);
    EXPECT_TRUE(keysOnly.Enumerate(L"Walk", CRegistry::EnumSubKeys));
    EXPECT_EQ(keysOnly.events, (std::vector<std::wstring>{L"key A @0", L"key Inner @1", L"key b @0"}));
    RecordingRegistry valuesOnly(HKEY_CURRENT_USER);
    EXPECT_TRUE(valuesOnly.Enumerate(L"Walk\\A", CRegistry::EnumValues));
    // The path is still counted from the root but the depth from the starting key, so Inner is at
    // 1 here and at 2 in the walk from Walk. Subkeys are entered even when only values are
    // reported.
    EXPECT_EQ(valuesOnly.events, std::vector<std::wstring>{L"value Walk\\A\\Inner : deeper @1 = 3"});

    // From the root, paths are relative to it.
    RecordingRegistry fromRoot(HKEY_CURRENT_USER);
    EXPECT_TRUE(fromRoot.Enumerate(nullptr, CRegistry::EnumValues));
    EXPECT_EQ(fromRoot.events.front(), L"value Walk : first @1 = 1");
    EXPECT_EQ(fromRoot.events.back(), L"value Walk\\b : deep @2 = 2");

    // A callback answering FALSE ends the walk at once.
    RecordingRegistry stopping(HKEY_CURRENT_USER, 3);
    EXPECT_FALSE(stopping.Enumerate(L"Walk", CRegistry::EnumValues | CRegistry::EnumSubKeys));
    EXPECT_EQ(stopping.events.size(), 3u);
    // The class's own callbacks answer FALSE: a walk with it stops at the first report.
    CRegistry plain(HKEY_CURRENT_USER);
    EXPECT_FALSE(plain.Enumerate(L"Walk", CRegistry::EnumValues));
    // No callback is called, so nothing can stop the walk and it answers TRUE. FALSE therefore
    // means either a stopped walk or, as in the next line, a key that is not there.
    EXPECT_TRUE(plain.Enumerate(L"Walk\\A\\Inner", CRegistry::EnumSubKeys)); // nothing to report
    EXPECT_FALSE(plain.Enumerate(L"Missing", CRegistry::EnumValues));
}

TEST_F(CRegistryTest, ConnectedRootsStayOpenForValueWorkAndCloseWithTheirLastHolder)
{
    // The handle is kept outside the block so that it can be tested after the object that held it
    // is destroyed.
    HKEY connected = nullptr;
    {
        CRegistry registry(HKEY_LOCAL_MACHINE);
        EXPECT_FALSE(registry.Connect(L"\\\\elsewhere", HKEY_CURRENT_USER)); // another machine: root kept
        EXPECT_EQ(registry.GetRootKey(), HKEY_LOCAL_MACHINE);
        ASSERT_TRUE(registry.Connect(nullptr, HKEY_CURRENT_USER));
        connected = registry.GetRootKey();
        // Connect gives a handle of its own and not the predefined one, so closing it has an
        // effect that can be observed.
        EXPECT_NE(connected, HKEY_CURRENT_USER);
        // Value work never closes the root.
        EXPECT_TRUE(registry.SetDWordValue(L"C", L"v", 1));
        DWORD number = 0;
        EXPECT_TRUE(registry.GetDWordValue(L"C", L"v", &number));
        EXPECT_TRUE(registry.Delete(L"C", L"v"));
        EXPECT_TRUE(registry.Delete(L"C", nullptr));
        EXPECT_TRUE(registry.WriteInt(L"S", L"v", 1) == FALSE); // no base key
        // The query asks for nothing and only shows that the handle is still open after the work
        // above, including the write that failed.
        EXPECT_EQ(RegQueryInfoKeyW(connected, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                   nullptr, nullptr, nullptr),
                  ERROR_SUCCESS);
        {
            // A copy shares the root, not the base key.
            registry.SetBaseKey(L"Base");
            CRegistry copy(registry);
            EXPECT_EQ(copy.GetRootKey(), connected);
            EXPECT_EQ(copy.GetBaseKey(), L"");
        }
        // The copy is gone; the root is still open for the original.
        EXPECT_TRUE(registry.SetDWordValue(L"C", L"v", 2));
    }
    // Its holder is gone: the root is closed.
    EXPECT_EQ(RegCloseKey(connected), ERROR_INVALID_HANDLE);

    CRegistry registry(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(registry.Connect(nullptr, HKEY_LOCAL_MACHINE));
    connected = registry.GetRootKey();
    // SetRootKey returns the former root, but the handle has been closed by then and is good only
    // for comparison.
    EXPECT_EQ(registry.SetRootKey(HKEY_CURRENT_USER), connected); // given another root, it lets go
    EXPECT_EQ(RegCloseKey(connected), ERROR_INVALID_HANDLE);
    EXPECT_EQ(registry.GetRootKey(), HKEY_CURRENT_USER);
}
