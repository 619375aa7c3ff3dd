/*
 * Reads, builds and removes the plug-in's registry key for the host. A caller reads the host key's
 * value with QueryMostRecent, turns it into a name with InstallationName and builds the key's path
 * with PlugInRegistrationKey, in that order. DeleteRegistryKeyTree clears such a path, and
 * RetryRegistryStep can wrap a single registry call that may fail for a moment.
 */
#include "register/HostRegistration.h"

#include <cstring>
#include <vector>

#include "platform/win32/sleep.h"

namespace {

constexpr int kAttempts = 5;
constexpr DWORD kPauseMilliseconds = 500;

} // namespace

bool RetryRegistryStep(const std::function<LONG()>& step, LONG* last)
{
    for (int attempt = 1;; ++attempt) {
        const LONG status = step();
        if (last) *last = status;
        if (status == ERROR_SUCCESS) return true;
        // Tested before the pause, so a step that keeps failing runs five times but sleeps only
        // four times, 2000 ms in all.
        if (attempt == kAttempts) return false;
        Sleep(kPauseMilliseconds);
    }
}

LONG QueryMostRecent(HKEY hostKey, MostRecentValue& value)
{
    std::memset(value.text, 0, sizeof value.text);
    // On entry the room offered, 1023 bytes; on return the bytes read. It is set again on each
    // call because the query overwrites it, and a retry needs the full room.
    value.size = sizeof value.text - 1;
    value.type = REG_NONE;
    const LONG status =
        RegQueryValueExA(hostKey, "MostRecent", nullptr, &value.type, reinterpret_cast<LPBYTE>(value.text), &value.size);
    if (status != ERROR_SUCCESS) {
        std::memset(value.text, 0, sizeof value.text);
        value.size = 0;
    }
    return status;
}

bool InstallationName(const MostRecentValue& value, std::string& name)
{
    if (value.type != REG_SZ || value.size >= sizeof value.text) return false;
    // A stored "5.0" with its NUL has size 4 and gives three characters; without the NUL, size 3
    // gives the same.
    name.assign(value.text, strnlen(value.text, value.size));
    return !name.empty() && name.find('\\') == std::string::npos;
}

std::string PlugInRegistrationKey(const std::string& installation)
{
    return std::string(kHostKey) + "\\" + installation + "\\Plug-ins\\" + kPlugInId;
}

TreeDeletion DeleteRegistryKeyTree(LPCSTR subKey, LPCSTR valueName, HKEY parent)
{
    // An empty path would open the parent itself and take all of it.
    if (subKey == nullptr || *subKey == '\0') return TreeDeletion::notOpened;
    HKEY key = nullptr;
    if (RegOpenKeyExA(parent, subKey, 0, KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return TreeDeletion::notOpened;
    if (valueName != nullptr) {
        const bool deleted = RegDeleteValueA(key, valueName) == ERROR_SUCCESS;
        RegCloseKey(key);
        return deleted ? TreeDeletion::deleted : TreeDeletion::notDeleted;
    }
    // Sub-key 0 each time: the one before it is gone.
    for (;;) {
        DWORD subKeys = 0;
        DWORD longest = 0;
        if (RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subKeys, &longest, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr) != ERROR_SUCCESS) {
            RegCloseKey(key);
            return TreeDeletion::notListed;
        }
        if (subKeys == 0) break;
        // The reported length leaves out the NUL, hence the extra byte.
        std::vector<char> name(longest + 1);
        if (RegEnumKeyA(key, 0, name.data(), longest + 1) != ERROR_SUCCESS) {
            RegCloseKey(key);
            return TreeDeletion::notListed;
        }
        const TreeDeletion below = DeleteRegistryKeyTree(name.data(), nullptr, key);
        if (below != TreeDeletion::deleted) {
            RegCloseKey(key);
            return below;
        }
    }
    RegCloseKey(key);
    return RegDeleteKeyA(parent, subKey) == ERROR_SUCCESS ? TreeDeletion::deleted : TreeDeletion::notDeleted;
}
