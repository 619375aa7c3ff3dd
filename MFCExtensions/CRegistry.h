#pragma once
// CRegistry: typed access to registry values below a root key.
//
// Two layers. The section layer reads and writes strings and integers at
// base key + "\" + section, for settings kept under one key. The full-path
// layer works on any value at a path below the root, and adds deleting whole
// trees, key counts and a depth-first walk that calls OnValue and OnSubKey,
// which a subclass overrides (here both answer FALSE, which stops a walk).
//
// No key stays open between calls, and nothing fails loudly: every failure is
// a FALSE result, a default or an empty string. The root is never closed by a
// value operation. A root obtained with Connect belongs to this object and the
// copies made of it; it is closed when the last of them lets it go (destroyed,
// or given another root).

#include <memory>

#include "MFCExtensions/CRegValue.h"
#include "platform/mfc/CString.h"
#include "platform/mfc/CStringArray.h"
#include "platform/win32/registry.h"

class CRegistry {
public:
    // Walk flags of Enumerate.
    static constexpr int EnumValues = 1;  // report every value to OnValue
    static constexpr int EnumSubKeys = 2; // report every sub-key to OnSubKey

    // A registry on `root` with an empty base key.
    explicit CRegistry(HKEY root);
    // The same root (a connected one shared), an empty base key.
    CRegistry(const CRegistry& other);
    CRegistry& operator=(const CRegistry&) = delete;
    virtual ~CRegistry();

    // ---- Walk callbacks: return FALSE to end the walk ----
    // A value of the key at `keyPath` (relative to the root), `depth` levels below the walk's start.
    virtual BOOL OnValue(LPCWSTR keyPath, LPCWSTR valueName, CRegValue& value, WORD depth);
    // A sub-key about to be walked.
    virtual BOOL OnSubKey(LPCWSTR subKeyName, WORD depth);

    // ---- Section layer: values at base key + "\" + section ----
    // The string value; `defaultValue` (empty for null) when it cannot be read; empty when it
    // has another type.
    CString ReadString(LPCWSTR section, LPCWSTR valueName, LPCWSTR defaultValue);
    // The DWORD value; `defaultValue` when it cannot be read; 0 when it has another type.
    int ReadInt(LPCWSTR section, LPCWSTR valueName, int defaultValue);
    // Writes a REG_DWORD, making missing keys.
    BOOL WriteInt(LPCWSTR section, LPCWSTR valueName, int value);
    // Writes a REG_SZ without NUL, making missing keys.
    BOOL WriteString(LPCWSTR section, LPCWSTR valueName, LPCWSTR value);

    // ---- Full-path layer: `subKey` relative to the root ----
    // Reads any value; the buffer gets its bytes and two zero bytes more, counted in its size.
    BOOL QueryValue(LPCWSTR subKey, LPCWSTR valueName, CRegValue& value);
    BOOL GetDWordValue(LPCWSTR subKey, LPCWSTR valueName, DWORD* value);
    BOOL GetStringValue(LPCWSTR subKey, LPCWSTR valueName, CString* value);
    BOOL GetMultiStringValue(LPCWSTR subKey, LPCWSTR valueName, CStringArray* value);
    // Copies the value into the caller's block `*block` when `size` equals the size read
    // (the stored length plus 2).
    BOOL GetBinaryValue(LPCWSTR subKey, LPCWSTR valueName, void** block, DWORD size);
    // Writes the buffer's type and bytes, making missing keys.
    BOOL SetValue(LPCWSTR subKey, LPCWSTR valueName, CRegValue& value);
    BOOL SetDWordValue(LPCWSTR subKey, LPCWSTR valueName, const DWORD& value);
    BOOL SetStringValue(LPCWSTR subKey, LPCWSTR valueName, LPCWSTR value);
    BOOL SetMultiStringValue(LPCWSTR subKey, LPCWSTR valueName, const CStringArray* value);
    BOOL SetBinaryValue(LPCWSTR subKey, LPCWSTR valueName, const void* data, DWORD size);
    // Deletes the value, or with a null name the key and everything below it, deepest first.
    // The root itself is never deleted.
    BOOL Delete(LPCWSTR subKey, LPCWSTR valueName);
    // Sets the counts (each may be null; 0 first); TRUE when the key has a sub-key or a value.
    BOOL GetKeyInfo(LPCWSTR subKey, int* subKeys, int* values);
    // Walks the key (null: the root) depth first with the EnumValues and EnumSubKeys flags;
    // TRUE when the walk ran to its end.
    BOOL Enumerate(LPCWSTR subKey, int flags);

    // ---- Root and base key ----
    // Makes the root `predefinedKey` of machine `machine` (null: this one); FALSE, root kept,
    // when it cannot be reached (another machine never can).
    BOOL Connect(LPCWSTR machine, HKEY predefinedKey);
    // Replaces the root; returns the previous one.
    HKEY SetRootKey(HKEY root);
    HKEY GetRootKey() const { return m_root; }
    // Replaces the base key; returns the previous one.
    CString SetBaseKey(const CString& baseKey);
    CString GetBaseKey() const { return m_baseKey; }

protected:
    // Walks an open key (closed on return) whose path is `keyPath`.
    BOOL EnumerateKey(HKEY key, const CString& keyPath, WORD depth, int flags);

private:
    CString SectionPath(LPCWSTR section) const;
    BOOL RegistryReadValue(LPCWSTR subKey, LPCWSTR valueName, CRegValue& value);
    BOOL RegistryWriteValue(LPCWSTR subKey, LPCWSTR valueName, const CRegValue& value);
    static BOOL RegistryDelete(HKEY parent, LPCWSTR subKey, LPCWSTR valueName);
    BOOL RegistryKeyCounts(LPCWSTR subKey, DWORD& subKeys, DWORD& values);

    HKEY m_root;                         // the root key
    CString m_baseKey;                   // below the root, no leading or trailing '\'
    std::shared_ptr<HKEY__> m_connected; // this object's share of a connected root, if any
};
