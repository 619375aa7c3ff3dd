/*
 * Implements the Win32 registry calls on top of a hive store, for the local machine and current
 * user roots. The W and A functions turn names into optional wide text and share the helpers above
 * them; the A ones also convert string data between UTF-8 and the stored UTF-16. A handle is a
 * number that maps to a root, a path and rights, and the path is walked afresh inside a
 * HiveStoreRead or HiveStoreChange callback, so no key pointer is kept between calls. The handle
 * table and the write observer have separate mutexes, and neither is held while the store or the
 * observer is called.
 */
#include "platform/win32/registry.h"
#include "platform/win32/registry_observer.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/win32/hive_store.h"
#include "platform/win32/wide_text.h"

namespace {

// ---- Handles ----

// What a handle names: a root, a path below it and the rights it was opened with.
struct OpenKey {
    HiveRoot root = HiveRoot::LocalMachine;
    // Key names from the root down, one per element; empty means the root itself. Because names
    // are kept instead of a key pointer, a handle whose key was deleted is noticed when the path
    // no longer resolves, and it works again if the same path is created anew.
    std::vector<std::wstring> path;
    // Recorded as requested at opening; readKey, changeKey and the creating branch of createKey
    // test it later.
    REGSAM rights = KEY_ALL_ACCESS;
};

// Guards openKeys and nextHandle. openKey takes it inside a store callback, through addHandle, so
// code holding it must not enter the store, or the two could wait on each other.
std::mutex handleMutex;
std::unordered_map<uintptr_t, OpenKey> openKeys;
// Handles count up from above the roots' numbers and are never reused.
uintptr_t nextHandle = sizeof(uintptr_t) > 4 ? (static_cast<uintptr_t>(1) << 32) : 0x10000;

// Any other predefined root gives nullopt. lookUp then searches the table for its number, finds
// nothing and the call ends in ERROR_INVALID_HANDLE.
std::optional<HiveRoot> rootOf(HKEY key)
{
    if (key == HKEY_LOCAL_MACHINE) return HiveRoot::LocalMachine;
    if (key == HKEY_CURRENT_USER) return HiveRoot::CurrentUser;
    return std::nullopt;
}

// The key a handle names; false for a handle that is not open.
bool lookUp(HKEY key, OpenKey& out)
{
    if (std::optional<HiveRoot> root = rootOf(key)) {
        // Roots have no table entry, so they work without being opened and carry full rights.
        out = OpenKey{*root, {}, KEY_ALL_ACCESS};
        return true;
    }
    std::lock_guard<std::mutex> guard(handleMutex);
    auto it = openKeys.find(reinterpret_cast<uintptr_t>(key));
    if (it == openKeys.end()) return false;
    // A copy, so the caller can go on after the lock is released even if another thread closes the
    // handle meanwhile.
    out = it->second;
    return true;
}

HKEY addHandle(OpenKey key)
{
    std::lock_guard<std::mutex> guard(handleMutex);
    const uintptr_t handle = nextHandle++;
    openKeys.emplace(handle, std::move(key));
    return reinterpret_cast<HKEY>(handle);
}

// ---- Names and paths ----

// A name given to a call: absent (a null pointer) or text.
typedef std::optional<std::wstring> Name;

// Splits a path into key names below `base`; an absent or empty path adds none.
LONG appendPath(const Name& text, std::vector<std::wstring>& path)
{
    if (!text || text->empty()) return ERROR_SUCCESS;
    std::size_t start = 0;
    for (;;) {
        // For "A\B" the first pass takes "A" and moves start to 2; the second finds no backslash,
        // takes "B" and returns. A leading, doubled or trailing backslash produces an empty name,
        // which goes through HiveKeyNameValid like the others.
        const std::size_t end = text->find(L'\\', start);
        std::wstring name = text->substr(start, end == std::wstring::npos ? end : end - start);
        if (!HiveKeyNameValid(name)) return ERROR_INVALID_PARAMETER;
        path.push_back(std::move(name));
        // The limit covers the whole depth, because path already holds the handle's own names. On
        // failure the names pushed so far stay in path, so callers must give up their copy, as
        // those here do.
        if (path.size() > kHiveMaxDepth) return ERROR_INVALID_PARAMETER;
        if (end == std::wstring::npos) return ERROR_SUCCESS;
        start = end + 1;
    }
}

// Walks the first `count` names down from the root and returns null as soon as one is missing; a
// count of 0 gives the root. The const_cast lets one walker serve both reads and changes, so a
// HiveStoreRead callback must treat the result as read-only.
HiveKey* resolve(const HiveKey& root, const std::vector<std::wstring>& path, std::size_t count)
{
    HiveKey* key = const_cast<HiveKey*>(&root);
    for (std::size_t k = 0; k < count && key != nullptr; ++k) key = key->FindSubKey(path[k]);
    return key;
}

HiveKey* resolve(const HiveKey& root, const std::vector<std::wstring>& path)
{
    return resolve(root, path, path.size());
}

// Keeps null apart from empty text: createKey and deleteKey refuse an absent name, while an empty
// one means the handle's own key.
Name nameOf(LPCWSTR text) { return text ? Name(text) : std::nullopt; }

// A narrow name as wide text; false for bytes that are not UTF-8.
bool nameOf(LPCSTR text, Name& out)
{
    // Cleared first so that a null pointer succeeds with an absent name, and a failed conversion
    // leaves nothing stale behind.
    out.reset();
    if (text == nullptr) return true;
    std::wstring wide;
    if (!WideFromUtf8(text, wide)) return false;
    out = std::move(wide);
    return true;
}

// A size of 0 never touches `data`, which may then be null. Callers reject a null pointer with a
// nonzero size beforehand.
std::vector<BYTE> bytesOf(const BYTE* data, DWORD size)
{
    return size == 0 ? std::vector<BYTE>() : std::vector<BYTE>(data, data + size);
}

// Value types whose data is text, stored as UTF-16 and converted for narrow callers; other types
// pass through byte for byte.
bool isStringType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

// The bytes a narrow caller sees of a stored value.
std::vector<BYTE> narrowData(DWORD type, const std::vector<BYTE>& data)
{
    if (!isStringType(type)) return data;
    // The size changes with the conversion: a stored "A" is 2 bytes and comes out as 1. Sizes
    // reported to narrow callers must therefore be taken from this result, not from the stored
    // data.
    const std::string text = Utf8FromWide(WideFromUtf16(data.data(), data.size()));
    return std::vector<BYTE>(text.begin(), text.end());
}

// ---- Handing results out ----

LONG giveBytes(const std::vector<BYTE>& bytes, LPBYTE data, LPDWORD size)
{
    // Without a size pointer no length can be reported or checked, so this succeeds only if no
    // data is wanted either.
    if (size == nullptr) return data == nullptr ? ERROR_SUCCESS : ERROR_INVALID_PARAMETER;
    const DWORD needed = static_cast<DWORD>(bytes.size());
    // With 10 bytes to give and *size at 4, nothing is copied, *size becomes 10 and the caller can
    // retry. Null data skips this test and simply learns the size.
    if (data != nullptr && *size < needed) {
        *size = needed;
        return ERROR_MORE_DATA;
    }
    if (data != nullptr && needed != 0) std::memcpy(data, bytes.data(), needed);
    *size = needed;
    return ERROR_SUCCESS;
}

// Copies a name with its terminator. Unlike giveBytes it does not report the needed length: on
// ERROR_MORE_DATA the buffer is left untouched.
template <typename Char>
LONG giveName(const std::basic_string<Char>& name, Char* buffer, DWORD capacity)
{
    if (buffer == nullptr) return ERROR_INVALID_PARAMETER;
    // Capacity counts characters of type Char and includes the terminator, so "abc" needs 4.
    if (name.size() + 1 > capacity) return ERROR_MORE_DATA;
    std::memcpy(buffer, name.data(), name.size() * sizeof(Char));
    buffer[name.size()] = Char(0);
    return ERROR_SUCCESS;
}

std::string narrow(const std::wstring& text) { return Utf8FromWide(text); }
// Counterpart of narrow that returns its argument by reference, so the argument must outlive the
// use of the result.
const std::wstring& wide(const std::wstring& text) { return text; }

// ---- The calls, on wide names ----

LONG connect(bool local, HKEY rootKey, PHKEY result)
{
    // Checked before the root and the result pointer, so a remote name gives ERROR_BAD_NETPATH
    // whatever the other arguments are.
    if (!local) return ERROR_BAD_NETPATH;
    const std::optional<HiveRoot> root = rootOf(rootKey);
    if (!root) return ERROR_INVALID_HANDLE;
    if (result == nullptr) return ERROR_INVALID_PARAMETER;
    *result = addHandle(OpenKey{*root, {}, KEY_ALL_ACCESS});
    return ERROR_SUCCESS;
}

// Opens a path relative to an existing handle; an absent or empty subKey opens the same key again
// under a new handle. `desired` is recorded without being compared with the rights of `key`.
LONG openKey(HKEY key, const Name& subKey, REGSAM desired, PHKEY result)
{
    OpenKey open;
    if (!lookUp(key, open)) return ERROR_INVALID_HANDLE;
    if (result == nullptr) return ERROR_INVALID_PARAMETER;
    // Marks where the handle's own path ends and the requested names begin, since appendPath
    // extends the same vector.
    const std::size_t own = open.path.size();
    const LONG status = appendPath(subKey, open.path);
    if (status != ERROR_SUCCESS) return status;
    return HiveStoreRead(open.root, [&](const HiveKey& root) -> LONG {
        // Tested first to tell two failures apart: the handle's own key is gone, or only the
        // requested key below it is missing.
        if (resolve(root, open.path, own) == nullptr) return ERROR_KEY_DELETED;
        if (resolve(root, open.path) == nullptr) return ERROR_FILE_NOT_FOUND;
        *result = addHandle(OpenKey{open.root, open.path, desired});
        return ERROR_SUCCESS;
    });
}

LONG createKey(HKEY key, const Name& subKey, DWORD options, REGSAM desired, PHKEY result, LPDWORD disposition)
{
    OpenKey open;
    if (!lookUp(key, open)) return ERROR_INVALID_HANDLE;
    // Only non-volatile keys can be created, and unlike openKey an absent name is refused.
    if (!subKey || options != REG_OPTION_NON_VOLATILE || result == nullptr) return ERROR_INVALID_PARAMETER;
    const std::size_t own = open.path.size();
    LONG status = appendPath(subKey, open.path);
    if (status != ERROR_SUCCESS) return status;
    // An existing key opens without taking the writers' lock.
    status = openKey(key, subKey, desired, result);
    if (status == ERROR_SUCCESS) {
        if (disposition != nullptr) *disposition = REG_OPENED_EXISTING_KEY;
        return status;
    }
    // Only a missing key leads on to creation; a deleted parent or another failure is returned as
    // it is.
    if (status != ERROR_FILE_NOT_FOUND) return status;
    // Stays at "opened" if another thread creates the whole path between the attempt above and the
    // change below.
    DWORD happened = REG_OPENED_EXISTING_KEY;
    status = HiveStoreChange(open.root, [&](HiveKey& root, bool& changed) -> LONG {
        HiveKey* parent = resolve(root, open.path, own);
        if (parent == nullptr) return ERROR_KEY_DELETED;
        std::size_t k = own;
        // Finds the deepest key that exists. With a handle on "A" and subKey "B\C" where only B
        // exists, own is 1, the loop stops at k = 2 with parent at B, and the loop below adds just
        // C.
        for (; k < open.path.size(); ++k) {
            HiveKey* next = parent->FindSubKey(open.path[k]);
            if (next == nullptr) break;
            parent = next;
        }
        if (k < open.path.size()) {
            // The right is needed only when something is missing, and it is the right of the
            // handle passed in, not `desired`. The test comes before the first AddSubKey, so a
            // refusal leaves the tree unaltered.
            if ((open.rights & KEY_CREATE_SUB_KEY) == 0) return ERROR_ACCESS_DENIED;
            for (; k < open.path.size(); ++k) parent = &parent->AddSubKey(open.path[k]);
            happened = REG_CREATED_NEW_KEY;
            changed = true;
        }
        return ERROR_SUCCESS;
    });
    // The handle is added only after the store reports success, so a failed change leaves neither
    // a handle nor a written *result.
    if (status != ERROR_SUCCESS) return status;
    *result = addHandle(OpenKey{open.root, open.path, desired});
    if (disposition != nullptr) *disposition = happened;
    return ERROR_SUCCESS;
}

// Removes one key without children. An empty subKey names the handle's own key; handles to a
// removed key stay in the table until closed and then give ERROR_KEY_DELETED when used on the
// store.
LONG deleteKey(HKEY key, const Name& subKey)
{
    OpenKey open;
    if (!lookUp(key, open)) return ERROR_INVALID_HANDLE;
    if (!subKey) return ERROR_INVALID_PARAMETER;
    const std::size_t own = open.path.size();
    const LONG status = appendPath(subKey, open.path);
    if (status != ERROR_SUCCESS) return status;
    return HiveStoreChange(open.root, [&](HiveKey& root, bool& changed) -> LONG {
        if (resolve(root, open.path, own) == nullptr) return ERROR_KEY_DELETED;
        if (open.path.empty()) return ERROR_ACCESS_DENIED; // a root stays
        // size() - 1 cannot wrap, because the empty path was refused just before.
        HiveKey* parent = resolve(root, open.path, open.path.size() - 1);
        HiveKey* target = parent != nullptr ? parent->FindSubKey(open.path.back()) : nullptr;
        if (target == nullptr) return ERROR_FILE_NOT_FOUND;
        // A key that still has subkeys is refused, so callers must delete from the leaves upwards.
        if (!target->SubKeys().empty()) return ERROR_ACCESS_DENIED;
        parent->RemoveSubKey(open.path.back());
        changed = true;
        return ERROR_SUCCESS;
    });
}

// Runs `read` on the handle's key after checking the handle, its rights and the key.
LONG readKey(HKEY key, REGSAM right, const std::function<LONG(const HiveKey&)>& read)
{
    OpenKey open;
    if (!lookUp(key, open)) return ERROR_INVALID_HANDLE;
    // All bits in `right` must be present, not just one of them.
    if ((open.rights & right) != right) return ERROR_ACCESS_DENIED;
    return HiveStoreRead(open.root, [&](const HiveKey& root) -> LONG {
        const HiveKey* found = resolve(root, open.path);
        return found == nullptr ? ERROR_KEY_DELETED : read(*found);
    });
}

// Runs `change` on the handle's key, which needs KEY_SET_VALUE.
LONG changeKey(HKEY key, const std::function<LONG(HiveKey&, bool&)>& change)
{
    OpenKey open;
    if (!lookUp(key, open)) return ERROR_INVALID_HANDLE;
    if ((open.rights & KEY_SET_VALUE) == 0) return ERROR_ACCESS_DENIED;
    return HiveStoreChange(open.root, [&](HiveKey& root, bool& changed) -> LONG {
        HiveKey* found = resolve(root, open.path);
        // `change` must set `changed` when it alters the key; it starts from the store's flag and
        // is passed on untouched.
        return found == nullptr ? ERROR_KEY_DELETED : change(*found, changed);
    });
}

// The write observer and its context; the observer is called outside every lock.
std::mutex observerMutex;
// Null while no observer is set. Function and context are read and replaced together under
// observerMutex, so a write never pairs one observer with another's context.
RegistryWriteObserverFn writeObserver = nullptr;
void* writeObserverContext = nullptr;

void tellWritten(HKEY key, const std::wstring& valueName)
{
    RegistryWriteObserverFn observer = nullptr;
    void* context = nullptr;
    {
        std::lock_guard<std::mutex> guard(observerMutex);
        observer = writeObserver;
        context = writeObserverContext;
    }
    OpenKey open;
    // The handle is looked up again after the write, so if another thread has closed it by now the
    // observer is not told.
    if (observer == nullptr || !lookUp(key, open)) return;
    std::wstring path;
    // Joins the names with backslashes and none in front: "A" and "B" give "A\B", and a root gives
    // an empty string.
    for (const std::wstring& part : open.path) path += (path.empty() ? L"" : L"\\") + part;
    // Both strings live only for the duration of this call, so an observer that needs them later
    // must copy them. Since no lock is held it may use the registry calls itself, but a write from
    // inside it notifies it again.
    observer(open.root == HiveRoot::CurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE, path.c_str(),
             valueName.c_str(), context);
}

LONG setValue(HKEY key, const Name& name, DWORD type, std::vector<BYTE> bytes)
{
    // An absent name and an empty one address the same value, here and in deleteValue and
    // queryValue.
    const std::wstring valueName = name.value_or(std::wstring());
    if (!HiveValueNameValid(valueName)) return ERROR_INVALID_PARAMETER;
    const LONG status = changeKey(key, [&](HiveKey& found, bool& changed) -> LONG {
        const HiveValue* old = found.FindValue(valueName);
        // Writing identical type and data leaves `changed` alone but still returns success, so the
        // observer is told of that write too. The comparison has to come before `bytes` is moved
        // from.
        if (old != nullptr && old->type == type && old->data == bytes) return ERROR_SUCCESS;
        found.SetValue(valueName, type, std::move(bytes));
        changed = true;
        return ERROR_SUCCESS;
    });
    if (status == ERROR_SUCCESS) tellWritten(key, valueName);
    return status;
}

LONG deleteValue(HKEY key, const Name& name)
{
    const std::wstring valueName = name.value_or(std::wstring());
    return changeKey(key, [&](HiveKey& found, bool& changed) -> LONG {
        if (!found.RemoveValue(valueName)) return ERROR_FILE_NOT_FOUND;
        changed = true;
        return ERROR_SUCCESS;
    });
}

LONG queryValue(HKEY key, const Name& name, DWORD& type, std::vector<BYTE>& bytes)
{
    const std::wstring valueName = name.value_or(std::wstring());
    return readKey(key, KEY_QUERY_VALUE, [&](const HiveKey& found) -> LONG {
        const HiveValue* value = found.FindValue(valueName);
        if (value == nullptr) return ERROR_FILE_NOT_FOUND;
        type = value->type;
        // Copied out so that conversion and delivery to the caller's buffers happen after the
        // store callback has ended.
        bytes = value->data;
        return ERROR_SUCCESS;
    });
}

LONG enumKey(HKEY key, DWORD index, std::wstring& name)
{
    return readKey(key, KEY_ENUMERATE_SUB_KEYS, [&](const HiveKey& found) -> LONG {
        // Must precede the advance, which would otherwise run past the end. Indexes are positions
        // at the time of the call, so adding or deleting keys between calls can shift them.
        if (index >= found.SubKeys().size()) return ERROR_NO_MORE_ITEMS;
        auto it = found.SubKeys().begin();
        std::advance(it, index);
        name = it->second->Name();
        return ERROR_SUCCESS;
    });
}

LONG enumValue(HKEY key, DWORD index, HiveValue& out)
{
    return readKey(key, KEY_QUERY_VALUE, [&](const HiveKey& found) -> LONG {
        if (index >= found.Values().size()) return ERROR_NO_MORE_ITEMS;
        out = found.Values()[index];
        return ERROR_SUCCESS;
    });
}

// Counts and largest sizes of a key, as wide and as narrow callers measure them.
struct KeyInfo {
    DWORD subKeys = 0, values = 0;
    // Lengths leave out the terminator, so a caller sizing a buffer must add 1. The two forms can
    // differ: "é" counts 1 wide character but 2 UTF-8 bytes.
    DWORD maxSubKey[2] = {0, 0};    // [0] wide characters, [1] UTF-8 bytes
    DWORD maxValueName[2] = {0, 0}; // the same
    DWORD maxValue[2] = {0, 0};     // bytes, stored and as narrow calls convert them
};

LONG keyInfo(HKEY key, KeyInfo& info)
{
    return readKey(key, KEY_QUERY_VALUE, [&](const HiveKey& found) -> LONG {
        // Keeps the larger of the current maximum and v; the zeros in KeyInfo make an empty key
        // report 0.
        auto raise = [](DWORD& to, std::size_t v) { to = std::max(to, static_cast<DWORD>(v)); };
        info.subKeys = static_cast<DWORD>(found.SubKeys().size());
        for (const auto& entry : found.SubKeys()) {
            raise(info.maxSubKey[0], entry.second->Name().size());
            raise(info.maxSubKey[1], Utf8FromWide(entry.second->Name()).size());
        }
        info.values = static_cast<DWORD>(found.Values().size());
        for (const HiveValue& value : found.Values()) {
            raise(info.maxValueName[0], value.name.size());
            raise(info.maxValueName[1], Utf8FromWide(value.name).size());
            raise(info.maxValue[0], value.data.size());
            raise(info.maxValue[1], narrowData(value.type, value.data).size());
        }
        return ERROR_SUCCESS;
    });
}

// Fills whichever outputs are not null. `form` picks the column of KeyInfo and must match Char:
// kWide with wide text, kNarrow with narrow. Class, security descriptor size and write time are
// not taken from the store and are reported as empty or zero.
template <typename Char>
LONG giveKeyInfo(HKEY key, int form, Char* keyClass, LPDWORD classLength, LPDWORD subKeys, LPDWORD maxSubKeyLength,
                 LPDWORD maxClassLength, LPDWORD values, LPDWORD maxValueNameLength, LPDWORD maxValueLength,
                 LPDWORD securityDescriptorSize, PFILETIME lastWriteTime)
{
    KeyInfo info;
    const LONG status = keyInfo(key, info);
    if (status != ERROR_SUCCESS) return status;
    // Has to read the capacity before the next line sets it to 0; a capacity of 0 leaves no room
    // even for the terminator.
    if (keyClass != nullptr && classLength != nullptr && *classLength > 0) keyClass[0] = Char(0);
    if (classLength != nullptr) *classLength = 0;
    if (subKeys != nullptr) *subKeys = info.subKeys;
    if (maxSubKeyLength != nullptr) *maxSubKeyLength = info.maxSubKey[form];
    if (maxClassLength != nullptr) *maxClassLength = 0;
    if (values != nullptr) *values = info.values;
    if (maxValueNameLength != nullptr) *maxValueNameLength = info.maxValueName[form];
    if (maxValueLength != nullptr) *maxValueLength = info.maxValue[form];
    if (securityDescriptorSize != nullptr) *securityDescriptorSize = 0;
    if (lastWriteTime != nullptr) *lastWriteTime = FILETIME{0, 0};
    return ERROR_SUCCESS;
}

// Indexes into the two-element arrays of KeyInfo.
constexpr int kWide = 0;
constexpr int kNarrow = 1;

} // namespace

// ---- Handles ----

LSTATUS RegConnectRegistryW(LPCWSTR machineName, HKEY rootKey, PHKEY result)
{
    // Null or empty means this machine; any other text, even this machine's own name, counts as
    // remote.
    return connect(machineName == nullptr || machineName[0] == L'\0', rootKey, result);
}

LSTATUS RegConnectRegistryA(LPCSTR machineName, HKEY rootKey, PHKEY result)
{
    return connect(machineName == nullptr || machineName[0] == '\0', rootKey, result);
}

LSTATUS RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD, REGSAM desired, PHKEY result)
{
    return openKey(key, nameOf(subKey), desired, result);
}

LSTATUS RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM desired, PHKEY result)
{
    Name name;
    if (!nameOf(subKey, name)) return ERROR_INVALID_PARAMETER;
    return openKey(key, name, desired, result);
}

// The unnamed parameters, among them the class and the security attributes, are ignored.
LSTATUS RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD, LPWSTR, DWORD options, REGSAM desired,
                        const SECURITY_ATTRIBUTES*, PHKEY result, LPDWORD disposition)
{
    return createKey(key, nameOf(subKey), options, desired, result, disposition);
}

LSTATUS RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD, LPSTR, DWORD options, REGSAM desired,
                        const SECURITY_ATTRIBUTES*, PHKEY result, LPDWORD disposition)
{
    Name name;
    if (!nameOf(subKey, name)) return ERROR_INVALID_PARAMETER;
    return createKey(key, name, options, desired, result, disposition);
}

LSTATUS RegCloseKey(HKEY key)
{
    // Closing a root succeeds and does nothing, so it stays usable.
    if (rootOf(key)) return ERROR_SUCCESS;
    std::lock_guard<std::mutex> guard(handleMutex);
    return openKeys.erase(reinterpret_cast<uintptr_t>(key)) != 0 ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

// ---- Values ----

LSTATUS RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD size)
{
    // Data is stored exactly as given, with no terminator added for string types.
    if (data == nullptr && size != 0) return ERROR_INVALID_PARAMETER;
    return setValue(key, nameOf(valueName), type, bytesOf(data, size));
}

LSTATUS RegSetValueExA(HKEY key, LPCSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD size)
{
    Name name;
    if (!nameOf(valueName, name) || (data == nullptr && size != 0)) return ERROR_INVALID_PARAMETER;
    std::vector<BYTE> bytes = bytesOf(data, size);
    if (isStringType(type)) {
        std::wstring text;
        // The view carries an explicit length, so zero bytes inside the data, such as the
        // separators of REG_MULTI_SZ, do not cut it short.
        if (!WideFromUtf8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), text))
            return ERROR_INVALID_PARAMETER;
        // Only now may the bytes go, since the view above pointed into them; AppendUtf16 then adds
        // to the emptied vector.
        bytes.clear();
        AppendUtf16(text, bytes);
    }
    return setValue(key, name, type, std::move(bytes));
}

LSTATUS RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size)
{
    if (data != nullptr && size == nullptr) return ERROR_INVALID_PARAMETER;
    DWORD found = REG_NONE;
    std::vector<BYTE> bytes;
    const LONG status = queryValue(key, nameOf(valueName), found, bytes);
    if (status != ERROR_SUCCESS) return status;
    // Set before the data is delivered, so the type is known even when giveBytes returns
    // ERROR_MORE_DATA.
    if (type != nullptr) *type = found;
    return giveBytes(bytes, data, size);
}

LSTATUS RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size)
{
    Name name;
    if (!nameOf(valueName, name) || (data != nullptr && size == nullptr)) return ERROR_INVALID_PARAMETER;
    DWORD found = REG_NONE;
    std::vector<BYTE> bytes;
    const LONG status = queryValue(key, name, found, bytes);
    if (status != ERROR_SUCCESS) return status;
    if (type != nullptr) *type = found;
    return giveBytes(narrowData(found, bytes), data, size);
}

LSTATUS RegDeleteValueW(HKEY key, LPCWSTR valueName) { return deleteValue(key, nameOf(valueName)); }

LSTATUS RegDeleteValueA(HKEY key, LPCSTR valueName)
{
    Name name;
    if (!nameOf(valueName, name)) return ERROR_INVALID_PARAMETER;
    return deleteValue(key, name);
}

// ---- Keys ----

LSTATUS RegDeleteKeyW(HKEY key, LPCWSTR subKey) { return deleteKey(key, nameOf(subKey)); }

LSTATUS RegDeleteKeyA(HKEY key, LPCSTR subKey)
{
    Name name;
    if (!nameOf(subKey, name)) return ERROR_INVALID_PARAMETER;
    return deleteKey(key, name);
}

LSTATUS RegEnumKeyW(HKEY key, DWORD index, LPWSTR name, DWORD capacity)
{
    std::wstring found;
    const LONG status = enumKey(key, index, found);
    return status != ERROR_SUCCESS ? status : giveName(wide(found), name, capacity);
}

LSTATUS RegEnumKeyA(HKEY key, DWORD index, LPSTR name, DWORD capacity)
{
    std::wstring found;
    const LONG status = enumKey(key, index, found);
    return status != ERROR_SUCCESS ? status : giveName(narrow(found), name, capacity);
}

LSTATUS RegEnumValueW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameLength, LPDWORD, LPDWORD type, LPBYTE data,
                      LPDWORD size)
{
    if (name == nullptr || nameLength == nullptr || (data != nullptr && size == nullptr))
        return ERROR_INVALID_PARAMETER;
    HiveValue value;
    LONG status = enumValue(key, index, value);
    // *nameLength goes in as a capacity with the terminator and comes back as a length without it:
    // "abc" needs 4 and returns 3. If the name does not fit, *nameLength keeps its value.
    if (status == ERROR_SUCCESS) status = giveName(value.name, name, *nameLength);
    if (status != ERROR_SUCCESS) return status;
    *nameLength = static_cast<DWORD>(value.name.size());
    if (type != nullptr) *type = value.type;
    // By now the name, its length and the type are written, so ERROR_MORE_DATA from here concerns
    // only the data.
    return giveBytes(value.data, data, size);
}

LSTATUS RegEnumValueA(HKEY key, DWORD index, LPSTR name, LPDWORD nameLength, LPDWORD, LPDWORD type, LPBYTE data,
                      LPDWORD size)
{
    if (name == nullptr || nameLength == nullptr || (data != nullptr && size == nullptr))
        return ERROR_INVALID_PARAMETER;
    HiveValue value;
    LONG status = enumValue(key, index, value);
    // When enumValue fails the value is still empty, so this converts an empty name and the status
    // is returned below.
    const std::string narrowName = narrow(value.name);
    if (status == ERROR_SUCCESS) status = giveName(narrowName, name, *nameLength);
    if (status != ERROR_SUCCESS) return status;
    *nameLength = static_cast<DWORD>(narrowName.size());
    if (type != nullptr) *type = value.type;
    return giveBytes(narrowData(value.type, value.data), data, size);
}

LSTATUS RegQueryInfoKeyW(HKEY key, LPWSTR keyClass, LPDWORD classLength, LPDWORD, LPDWORD subKeys,
                         LPDWORD maxSubKeyLength, LPDWORD maxClassLength, LPDWORD values, LPDWORD maxValueNameLength,
                         LPDWORD maxValueLength, LPDWORD securityDescriptorSize, PFILETIME lastWriteTime)
{
    return giveKeyInfo(key, kWide, keyClass, classLength, subKeys, maxSubKeyLength, maxClassLength, values,
                       maxValueNameLength, maxValueLength, securityDescriptorSize, lastWriteTime);
}

LSTATUS RegQueryInfoKeyA(HKEY key, LPSTR keyClass, LPDWORD classLength, LPDWORD, LPDWORD subKeys,
                         LPDWORD maxSubKeyLength, LPDWORD maxClassLength, LPDWORD values, LPDWORD maxValueNameLength,
                         LPDWORD maxValueLength, LPDWORD securityDescriptorSize, PFILETIME lastWriteTime)
{
    return giveKeyInfo(key, kNarrow, keyClass, classLength, subKeys, maxSubKeyLength, maxClassLength, values,
                       maxValueNameLength, maxValueLength, securityDescriptorSize, lastWriteTime);
}

// Replaces the observer and returns the previous function, but not its context. A write on another
// thread may already have copied the old pair and still call it after this returns, so the old
// context must stay valid until such writes are done.
RegistryWriteObserverFn SetRegistryWriteObserver(RegistryWriteObserverFn observer, void* context)
{
    std::lock_guard<std::mutex> guard(observerMutex);
    RegistryWriteObserverFn previous = writeObserver;
    writeObserver = observer;
    writeObserverContext = observer != nullptr ? context : nullptr;
    return previous;
}
