/*
 * Reads, writes, deletes and walks registry values below one root handle. A typed read goes
 * through RegistryReadValue, which opens the key and fills a CRegValue that then does the
 * conversion; a typed write fills a CRegValue first and hands it to RegistryWriteValue. The
 * section methods put the base key in front of the path, so SetBaseKey belongs before them.
 * Enumerate and Delete recurse through sub-keys, with one open handle per level that OpenedKey
 * closes. m_root is a bare handle, while m_connected decides when a connected root is closed.
 */
#include "MFCExtensions/CRegistry.h"

#include <vector>

namespace {

// Closes a key when the scope ends.
class OpenedKey {
public:
    OpenedKey() = default;
    ~OpenedKey()
    {
        if (m_key != nullptr) RegCloseKey(m_key);
    }
    // A copy would close the same handle a second time.
    OpenedKey(const OpenedKey&) = delete;
    OpenedKey& operator=(const OpenedKey&) = delete;
    // For an empty object only: a handle already held would be overwritten and never closed.
    HKEY* Out() { return &m_key; }
    HKEY Get() const { return m_key; }

private:
    HKEY m_key = nullptr;
};

} // namespace

CRegistry::CRegistry(HKEY root) : m_root(root) {}

// The share travels with the bare handle; without it the copy's root would be closed as soon as
// the original went away.
CRegistry::CRegistry(const CRegistry& other) : m_root(other.m_root), m_connected(other.m_connected) {}

// Dropping m_connected closes a connected root if this was its last share. A root given to the
// constructor has no share and stays open.
CRegistry::~CRegistry() = default;

BOOL CRegistry::OnValue(LPCWSTR, LPCWSTR, CRegValue&, WORD) { return FALSE; }

BOOL CRegistry::OnSubKey(LPCWSTR, WORD) { return FALSE; }

// ---- Section layer ----

CString CRegistry::SectionPath(LPCWSTR section) const { return m_baseKey + L"\\" + section; }

CString CRegistry::ReadString(LPCWSTR section, LPCWSTR valueName, LPCWSTR defaultValue)
{
    CRegValue value;
    if (!RegistryReadValue(SectionPath(section), valueName, value)) return CString(defaultValue);
    CString text;
    return value.GetString(text) ? text : CString();
}

int CRegistry::ReadInt(LPCWSTR section, LPCWSTR valueName, int defaultValue)
{
    CRegValue value;
    if (!RegistryReadValue(SectionPath(section), valueName, value)) return defaultValue;
    DWORD number = 0;
    // The cast keeps the bits, so a -1 stored by WriteInt as 0xFFFFFFFF comes back as -1.
    return value.GetDWord(number) ? static_cast<int>(number) : 0;
}

BOOL CRegistry::WriteInt(LPCWSTR section, LPCWSTR valueName, int value)
{
    CRegValue buffer;
    // The buffer is filled before any key is touched, so running out of memory creates no key.
    return buffer.SetDWord(static_cast<DWORD>(value)) && RegistryWriteValue(SectionPath(section), valueName, buffer);
}

BOOL CRegistry::WriteString(LPCWSTR section, LPCWSTR valueName, LPCWSTR value)
{
    CRegValue buffer;
    return buffer.SetString(value) && RegistryWriteValue(SectionPath(section), valueName, buffer);
}

// ---- Full-path layer ----

BOOL CRegistry::QueryValue(LPCWSTR subKey, LPCWSTR valueName, CRegValue& value)
{
    return RegistryReadValue(subKey, valueName, value);
}

BOOL CRegistry::GetDWordValue(LPCWSTR subKey, LPCWSTR valueName, DWORD* value)
{
    CRegValue buffer;
    return value != nullptr && RegistryReadValue(subKey, valueName, buffer) && buffer.GetDWord(*value);
}

BOOL CRegistry::GetStringValue(LPCWSTR subKey, LPCWSTR valueName, CString* value)
{
    CRegValue buffer;
    return value != nullptr && RegistryReadValue(subKey, valueName, buffer) && buffer.GetString(*value);
}

BOOL CRegistry::GetMultiStringValue(LPCWSTR subKey, LPCWSTR valueName, CStringArray* value)
{
    CRegValue buffer;
    return value != nullptr && RegistryReadValue(subKey, valueName, buffer) && buffer.GetMultiString(*value);
}

// The caller owns the block and only its contents change. The read adds two zero bytes to the
// size: for 8 stored bytes, `size` must be 10 and the block must hold 10.
BOOL CRegistry::GetBinaryValue(LPCWSTR subKey, LPCWSTR valueName, void** block, DWORD size)
{
    CRegValue buffer;
    return block != nullptr && *block != nullptr && RegistryReadValue(subKey, valueName, buffer) &&
           buffer.GetBinary(*block, size);
}

BOOL CRegistry::SetValue(LPCWSTR subKey, LPCWSTR valueName, CRegValue& value)
{
    return RegistryWriteValue(subKey, valueName, value);
}

BOOL CRegistry::SetDWordValue(LPCWSTR subKey, LPCWSTR valueName, const DWORD& value)
{
    CRegValue buffer;
    return buffer.SetDWord(value) && RegistryWriteValue(subKey, valueName, buffer);
}

BOOL CRegistry::SetStringValue(LPCWSTR subKey, LPCWSTR valueName, LPCWSTR value)
{
    CRegValue buffer;
    return buffer.SetString(value) && RegistryWriteValue(subKey, valueName, buffer);
}

BOOL CRegistry::SetMultiStringValue(LPCWSTR subKey, LPCWSTR valueName, const CStringArray* value)
{
    CRegValue buffer;
    return value != nullptr && buffer.SetMultiString(*value) && RegistryWriteValue(subKey, valueName, buffer);
}

BOOL CRegistry::SetBinaryValue(LPCWSTR subKey, LPCWSTR valueName, const void* data, DWORD size)
{
    CRegValue buffer;
    return buffer.SetBinary(data, size) && RegistryWriteValue(subKey, valueName, buffer);
}

BOOL CRegistry::Delete(LPCWSTR subKey, LPCWSTR valueName)
{
    // Deleting the tree of an empty path would empty the whole root.
    if (valueName == nullptr && (subKey == nullptr || subKey[0] == L'\0')) return FALSE;
    // With a value name, an empty path is let through and means a value of the root itself.
    return RegistryDelete(m_root, subKey, valueName);
}

BOOL CRegistry::GetKeyInfo(LPCWSTR subKey, int* subKeys, int* values)
{
    if (subKeys != nullptr) *subKeys = 0;
    if (values != nullptr) *values = 0;
    DWORD keyCount = 0;
    DWORD valueCount = 0;
    if (!RegistryKeyCounts(subKey, keyCount, valueCount)) return FALSE;
    if (subKeys != nullptr) *subKeys = static_cast<int>(keyCount);
    if (values != nullptr) *values = static_cast<int>(valueCount);
    // FALSE with both counts 0 means either an empty key or one that could not be opened or
    // queried.
    return keyCount > 0 || valueCount > 0;
}

BOOL CRegistry::Enumerate(LPCWSTR subKey, int flags)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(m_root, subKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return FALSE;
    // EnumerateKey takes over the handle and closes it, so it must not be closed here.
    return EnumerateKey(key, CString(subKey), 0, flags);
}

BOOL CRegistry::EnumerateKey(HKEY key, const CString& keyPath, WORD depth, int flags)
{
    // Takes the handle before anything can fail, so every return below closes it.
    OpenedKey opened;
    *opened.Out() = key;
    DWORD subKeys = 0, longestSubKey = 0, values = 0, longestValueName = 0, largestValue = 0;
    if (RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &subKeys, &longestSubKey, nullptr, &values, &longestValueName,
                         &largestValue, nullptr, nullptr) != ERROR_SUCCESS)
        return FALSE;

    if (flags & EnumValues) {
        CRegValue value;
        // The measured length leaves out the terminating NUL, hence the extra character.
        std::vector<WCHAR> name(longestValueName + 1);
        // One block, sized for the largest value, serves the whole loop, so the bytes OnValue sees
        // last only for that call.
        if (!value.Allocate(largestValue)) return FALSE;
        for (DWORD index = 0;; ++index) {
            DWORD nameLength = static_cast<DWORD>(name.size());
            // The previous call replaced both lengths with those of its value; they must state the
            // full room again. OnValue then gets the stored size: 4 for a REG_DWORD, where
            // QueryValue gives 6.
            value.m_size = largestValue;
            const LONG status = RegEnumValueW(key, index, name.data(), &nameLength, nullptr, &value.m_type,
                                              value.m_data, &value.m_size);
            if (status == ERROR_NO_MORE_ITEMS) break;
            // A value that grew since the key was measured is passed over; any other error
            // (the key deleted meanwhile) would repeat for every index, so it ends the walk.
            if (status == ERROR_MORE_DATA) continue;
            if (status != ERROR_SUCCESS || !OnValue(keyPath, name.data(), value, depth)) return FALSE;
        }
    }

    std::vector<WCHAR> name(longestSubKey + 1);
    for (DWORD index = 0;; ++index) {
        const LONG status = RegEnumKeyW(key, index, name.data(), static_cast<DWORD>(name.size()));
        if (status == ERROR_NO_MORE_ITEMS) return TRUE;
        if (status == ERROR_MORE_DATA) continue;
        if (status != ERROR_SUCCESS) return FALSE;
        // The depth is that of the key holding the sub-key: walking A with sub-key B calls
        // OnSubKey for B with 0, and B's own values arrive with 1. Without EnumSubKeys the walk
        // still descends.
        if ((flags & EnumSubKeys) && !OnSubKey(name.data(), depth)) return FALSE;
        HKEY subKey = nullptr;
        // A sub-key that cannot be opened is passed over, so a walk can return TRUE without having
        // entered every key.
        if (RegOpenKeyExW(key, name.data(), 0, KEY_READ, &subKey) != ERROR_SUCCESS) continue;
        // A walk from the root has an empty path, and the test keeps a leading backslash off: "A",
        // then "A\B".
        const CString subPath = keyPath.IsEmpty() ? CString(name.data()) : keyPath + L"\\" + name.data();
        // A FALSE from any level passes up through all of them and ends the whole walk.
        if (!EnumerateKey(subKey, subPath, static_cast<WORD>(depth + 1), flags)) return FALSE;
    }
}

// ---- Root and base key ----

BOOL CRegistry::Connect(LPCWSTR machine, HKEY predefinedKey)
{
    const CString machineName(machine);
    HKEY connected = nullptr;
    // The null test is on `machine` itself, because a null pointer becomes an empty CString and
    // would no longer mean this machine.
    if (RegConnectRegistryW(machine != nullptr ? static_cast<LPCWSTR>(machineName) : nullptr, predefinedKey,
                            &connected) != ERROR_SUCCESS)
        return FALSE;
    // Reached only after success, so a failed call keeps the old root. The reset closes an earlier
    // connected root if no copy shares it.
    m_connected.reset(connected, [](HKEY key) { RegCloseKey(key); });
    m_root = connected;
    return TRUE;
}

HKEY CRegistry::SetRootKey(HKEY root)
{
    const HKEY previous = m_root;
    // Setting the same root again must keep the share, or the handle still in use could be closed.
    if (root != previous) {
        m_connected.reset();
        m_root = root;
    }
    return previous;
}

CString CRegistry::SetBaseKey(const CString& baseKey)
{
    CString previous = m_baseKey;
    m_baseKey = baseKey;
    return previous;
}

// ---- The registry steps ----

BOOL CRegistry::RegistryReadValue(LPCWSTR subKey, LPCWSTR valueName, CRegValue& value)
{
    OpenedKey key;
    if (RegOpenKeyExW(m_root, subKey, 0, KEY_READ, key.Out()) != ERROR_SUCCESS) return FALSE;
    // Another process may grow the value between measuring and reading it: measure again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        DWORD type = REG_NONE;
        DWORD size = 0;
        if (RegQueryValueExW(key.Get(), valueName, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return FALSE;
        if (!value.Allocate(static_cast<std::size_t>(size) + 2)) return FALSE;
        // Offers only the measured size, not the two extra bytes, so the zeros fit even when the
        // data fills it. If the value shrank, `read` comes back smaller and the zeros follow the
        // real end.
        DWORD read = size;
        const LONG status = RegQueryValueExW(key.Get(), valueName, nullptr, &type, value.m_data, &read);
        if (status == ERROR_MORE_DATA) continue;
        if (status != ERROR_SUCCESS) break;
        // Two zero bytes after the data end string data, stored with its NUL or without.
        value.m_data[read] = 0;
        value.m_data[read + 1] = 0;
        // "ab" stored without NUL is 4 bytes and gets size 6.
        value.m_size = read + 2;
        value.m_type = type;
        return TRUE;
    }
    // Reached after a failed read or three values that outgrew their block; the old contents are
    // already gone, so the value is left empty.
    value.Free();
    return FALSE;
}

BOOL CRegistry::RegistryWriteValue(LPCWSTR subKey, LPCWSTR valueName, const CRegValue& value)
{
    OpenedKey key;
    // Opens the key or creates it with any missing parents; these remain even if setting the value
    // then fails.
    if (RegCreateKeyExW(m_root, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, key.Out(), nullptr) !=
        ERROR_SUCCESS)
        return FALSE;
    return RegSetValueExW(key.Get(), valueName, 0, value.m_type, value.m_data, value.m_size) == ERROR_SUCCESS;
}

BOOL CRegistry::RegistryDelete(HKEY parent, LPCWSTR subKey, LPCWSTR valueName)
{
    {
        // The scope closes this handle before RegDeleteKeyW below, since a key with an open handle
        // is only marked for deletion.
        OpenedKey key;
        if (RegOpenKeyExW(parent, subKey, 0, KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE, key.Out()) != ERROR_SUCCESS)
            return FALSE;
        if (valueName != nullptr) return RegDeleteValueW(key.Get(), valueName) == ERROR_SUCCESS;
        // Sub-key 0 each time: the one before it is gone.
        for (;;) {
            DWORD subKeys = 0;
            DWORD longest = 0;
            if (RegQueryInfoKeyW(key.Get(), nullptr, nullptr, nullptr, &subKeys, &longest, nullptr, nullptr, nullptr,
                                 nullptr, nullptr, nullptr) != ERROR_SUCCESS)
                return FALSE;
            // RegDeleteKeyW refuses a key that still has sub-keys, so the loop ends only when none
            // is left.
            if (subKeys == 0) break;
            std::vector<WCHAR> name(longest + 1);
            // A child that cannot be deleted must end the loop, or it would stay sub-key 0 and be
            // tried forever. What was deleted before it stays deleted.
            if (RegEnumKeyW(key.Get(), 0, name.data(), longest + 1) != ERROR_SUCCESS ||
                !RegistryDelete(key.Get(), name.data(), nullptr))
                return FALSE;
        }
    }
    return RegDeleteKeyW(parent, subKey) == ERROR_SUCCESS;
}

BOOL CRegistry::RegistryKeyCounts(LPCWSTR subKey, DWORD& subKeys, DWORD& values)
{
    OpenedKey key;
    if (RegOpenKeyExW(m_root, subKey, 0, KEY_READ, key.Out()) != ERROR_SUCCESS) return FALSE;
    if (RegQueryInfoKeyW(key.Get(), nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, nullptr, nullptr,
                         nullptr, nullptr) != ERROR_SUCCESS) {
        subKeys = values = 0;
        return FALSE;
    }
    return TRUE;
}
