#pragma once
// A registry hive in memory and its text file.
//
// A hive is a tree of keys under one root key. A key has a name, values in the
// order they were created and sub-keys in case-insensitive order; names match
// without case and keep the spelling they were created with. A value is a name
// (empty: the key's default value), a type and its bytes exactly as given.
//
// The file is UTF-8 text in REGEDIT4 syntax, under these rules:
//
//   REGEDIT4                                  first line
//                                             blank lines and lines starting with ';' are ignored
//   [HKEY_CURRENT_USER\Software\Vendor]       a key: the root's name, then the path, '\' between names
//   "Name"="text"                             REG_SZ whose bytes are the UTF-16LE of the text (no NUL,
//                                             no control character); \\ and \" are the only escapes
//   @=dword:0000002a                          the default value; REG_DWORD of exactly four bytes
//   "Data"=hex:01,02,ff                       REG_BINARY
//   "List"=hex(7):61,00,00,00,00,00           any other type N (hexadecimal), or a value the forms
//                                             above cannot hold exactly
//
// A hex list may go on over further lines: a line ending in '\' continues on
// the next, whose leading blanks are ignored. Lines may end in CR LF and carry
// leading or trailing blanks. Every key is written, empty ones too, depth
// first with sub-keys in case-insensitive order, each followed by a blank
// line; the root's own section comes first. A key met only inside a longer
// path is made when the path is read.
//
// The reader takes exactly this and nothing else: a file with any other line,
// a key or value name twice, a key outside the root, a name out of bounds or
// more than kHiveMaxBytes bytes is malformed, and the reader says on which line.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/win32/win_types.h"

constexpr std::size_t kHiveMaxBytes = 1 << 20;   // the largest hive file read or written
constexpr std::size_t kHiveMaxKeyName = 255;     // characters in one key name
constexpr std::size_t kHiveMaxValueName = 16383; // characters in one value name
constexpr std::size_t kHiveMaxDepth = 512;       // key names in one path below the root

// ---- Records ----

// One value of a key.
struct HiveValue {
    std::wstring name;      // spelled as created; empty for the default value
    DWORD type = 0;         // REG_* type
    std::vector<BYTE> data; // the bytes as the caller gave them
};

// One key: its values and sub-keys. Owns its sub-keys.
class HiveKey {
public:
    explicit HiveKey(std::wstring name) : m_name(std::move(name)) {}
    HiveKey(const HiveKey&) = delete;
    HiveKey& operator=(const HiveKey&) = delete;

    const std::wstring& Name() const { return m_name; }

    // Sub-keys by their upper-case names, that is in case-insensitive order.
    const std::map<std::wstring, std::unique_ptr<HiveKey>>& SubKeys() const { return m_subKeys; }
    // The sub-key of that name in any case, or null.
    HiveKey* FindSubKey(std::wstring_view name) const;
    // The sub-key of that name, made when missing (then spelled as given).
    HiveKey& AddSubKey(std::wstring_view name);
    // Removes the sub-key of that name with everything below it; false when there is none.
    bool RemoveSubKey(std::wstring_view name);

    // Values in creation order.
    const std::vector<HiveValue>& Values() const { return m_values; }
    // The value of that name in any case, or null.
    const HiveValue* FindValue(std::wstring_view name) const;
    // Sets a value: an existing one keeps its spelling and place, a new one goes last.
    void SetValue(std::wstring_view name, DWORD type, std::vector<BYTE> data);
    // Adds a value that the key does not have yet; false, nothing changed, when it has one of that name.
    bool AddValue(std::wstring name, DWORD type, std::vector<BYTE> data);
    // Removes the value of that name; false when there is none.
    bool RemoveValue(std::wstring_view name);

private:
    std::wstring m_name;
    std::vector<HiveValue> m_values;
    std::unordered_map<std::wstring, std::size_t> m_valueIndex; // upper-case name -> place in m_values
    std::map<std::wstring, std::unique_ptr<HiveKey>> m_subKeys; // upper-case name -> key
};

// Where and why a file is malformed.
struct HiveFault {
    int line = 0;        // 1-based line, 0 when the fault is the whole file
    std::string message; // what is wrong, in a few words
};

// ---- The file ----

// Reads the text of a hive whose root is `rootName` (e.g. L"HKEY_CURRENT_USER"). On success
// sets `root` and returns true; on a malformed file sets `fault`, leaves `root` alone and
// returns false.
bool HiveRead(std::string_view text, std::wstring_view rootName, std::unique_ptr<HiveKey>& root, HiveFault& fault);
// The text of a hive, rooted at the root key's name.
std::string HiveWrite(const HiveKey& root);
// True when two trees hold the same names (spelling included), values, types, bytes and order.
bool HiveEqual(const HiveKey& a, const HiveKey& b);

// ---- Names ----

// True for a name a key may have: 1..kHiveMaxKeyName scalar characters, no '\' and no control character.
bool HiveKeyNameValid(std::wstring_view name);
// True for a name a value may have: up to kHiveMaxValueName scalar characters, no control character.
bool HiveValueNameValid(std::wstring_view name);
