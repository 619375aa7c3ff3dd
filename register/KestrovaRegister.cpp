#include "register/KestrovaRegister.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "platform/win32/module_file.h"
#include "platform/win32/sleep.h"

namespace {

constexpr int kAttempts = 5;
constexpr DWORD kPauseMilliseconds = 500;
constexpr std::size_t kMostRecentBytes = 1024;

// Runs a registry step until it succeeds, at most five times with a pause after each failure.
bool retried(const std::function<LONG()>& step)
{
    for (int attempt = 1;; ++attempt) {
        if (step() == ERROR_SUCCESS) return true;
        if (attempt == kAttempts) return false;
        Sleep(kPauseMilliseconds);
    }
}

// The folder this program's file lies in; false when its path cannot be found.
bool programFolder(std::string& folder)
{
    std::vector<char> path(256);
    for (;;) {
        const DWORD length = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return false;
        if (length < path.size()) break;
        path.resize(path.size() * 2);
    }
    folder = path.data();
    const std::size_t slash = folder.rfind('/');
    if (slash != std::string::npos) folder.resize(slash);
    return true;
}

// A folder that anyone may write to and whose entries anyone may replace.
bool writableByEveryone(const std::string& folder)
{
    struct stat status;
    if (stat(folder.empty() ? "/" : folder.c_str(), &status) != 0) return true;
    return (status.st_mode & S_IWOTH) != 0 && (status.st_mode & S_ISVTX) == 0;
}

// The installation name: a non-empty REG_SZ naming one key.
bool installationName(const char* data, DWORD size, DWORD type, std::string& name)
{
    if (type != REG_SZ) return false;
    name.assign(data, strnlen(data, size));
    return !name.empty() && name.find('\\') == std::string::npos;
}

} // namespace

BOOL DeleteRegistryTree(LPCSTR subKey, LPCSTR valueName, HKEY parent)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(parent, subKey, 0, KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return FALSE;
    if (valueName != nullptr) {
        const BOOL deleted = RegDeleteValueA(key, valueName) == ERROR_SUCCESS;
        RegCloseKey(key);
        return deleted;
    }
    // Sub-key 0 each time: the one before it is gone.
    for (;;) {
        DWORD subKeys = 0;
        DWORD longest = 0;
        if (RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subKeys, &longest, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr) != ERROR_SUCCESS) {
            RegCloseKey(key);
            return FALSE;
        }
        if (subKeys == 0) break;
        std::vector<char> name(longest + 1);
        if (RegEnumKeyA(key, 0, name.data(), longest + 1) != ERROR_SUCCESS ||
            !DeleteRegistryTree(name.data(), nullptr, key)) {
            RegCloseKey(key);
            return FALSE;
        }
    }
    RegCloseKey(key);
    return RegDeleteKeyA(parent, subKey) == ERROR_SUCCESS;
}

int KestrovaRegisterMain(int argc, char** argv)
{
    if (argc != 2) return 0;
    const bool install = std::strcmp(argv[1], "/i") == 0;
    if (!install && std::strcmp(argv[1], "/u") != 0) return 0;

    std::string folder;
    if (!programFolder(folder)) return 1;
    if (install && writableByEveryone(folder)) return 1;

    HKEY root = nullptr;
    if (!retried([&] { return RegConnectRegistryA(nullptr, HKEY_LOCAL_MACHINE, &root); })) return 1;
    HKEY hostKey = nullptr;
    if (!retried(
            [&] { return RegOpenKeyExA(root, kHostKey, 0, KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE, &hostKey); }))
        return 1;
    // One byte stays free for the terminator the stored text may lack.
    char mostRecent[kMostRecentBytes] = {};
    DWORD size = 0;
    DWORD type = REG_NONE;
    if (!retried([&] {
            size = kMostRecentBytes - 1;
            return RegQueryValueExA(hostKey, "MostRecent", nullptr, &type, reinterpret_cast<LPBYTE>(mostRecent), &size);
        }))
        return 1;
    RegCloseKey(hostKey);
    std::string installation;
    if (!installationName(mostRecent, size, type, installation)) return 1;
    const std::string keyPath = std::string(kHostKey) + "\\" + installation + "\\Plug-ins\\" + kPlugInId;

    if (!install) {
        // Done when the key is gone, whether this run removed it or it was never there.
        LONG status = ERROR_FILE_NOT_FOUND;
        if (!DeleteRegistryTree(keyPath.c_str(), nullptr, root)) {
            HKEY left = nullptr;
            status = RegOpenKeyExA(root, keyPath.c_str(), 0, KEY_READ, &left);
            if (status == ERROR_SUCCESS) RegCloseKey(left);
        }
        RegCloseKey(root);
        return status == ERROR_FILE_NOT_FOUND ? 0 : 1;
    }

    HKEY plugInKey = nullptr;
    if (!retried([&] {
            return RegCreateKeyExA(root, keyPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                                   &plugInKey, nullptr);
        }))
        return 1;
    const std::string fileName = folder + "/" + kPlugInFile;
    if (!retried([&] {
            return RegSetValueExA(plugInKey, "FileName", 0, REG_SZ, reinterpret_cast<const BYTE*>(fileName.data()),
                                  static_cast<DWORD>(fileName.size()));
        }))
        return 1;
    RegCloseKey(plugInKey);
    RegCloseKey(root);
    return 0;
}
