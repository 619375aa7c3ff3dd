#include "register/KestrovaRegister.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "platform/win32/hive_store.h"
#include "platform/win32/module_file.h"
#include "platform/win32/sleep.h"

namespace {

constexpr int kAttempts = 5;
constexpr DWORD kPauseMilliseconds = 500;
constexpr std::size_t kMostRecentBytes = 1024;

// Runs a registry step until it succeeds, at most five times with a pause after each failure; *last the status of
// the last attempt.
bool retried(const std::function<LONG()>& step, LONG* last = nullptr)
{
    for (int attempt = 1;; ++attempt) {
        const LONG status = step();
        if (last) *last = status;
        if (status == ERROR_SUCCESS) return true;
        if (attempt == kAttempts) return false;
        Sleep(kPauseMilliseconds);
    }
}

// The user is told on standard error what the tool did or why it could not: one line.
void say(const std::string& line) { std::fprintf(stderr, "KestrovaRegister: %s\n", line.c_str()); }

// What a registry status means to the user.
std::string registryWords(LONG status)
{
    switch (status) {
    case ERROR_FILE_NOT_FOUND: return "not found";
    case ERROR_ACCESS_DENIED: return "access denied";
    case ERROR_OUTOFMEMORY: return "out of memory";
    case ERROR_REGISTRY_QUOTA_LIMIT: return "the registry file would pass its size limit";
    case ERROR_BADDB: return "a registry file is damaged";
    case ERROR_REGISTRY_IO_FAILED: return "the registry file could not be written";
    default: return "registry status " + std::to_string(status);
    }
}

// Where the registry is, for the lines that name it.
std::string registryPlace() { return "the registry in " + HiveFolder(); }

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
    const bool install = argc == 2 && std::strcmp(argv[1], "/i") == 0;
    if (!install && (argc != 2 || std::strcmp(argv[1], "/u") != 0)) {
        say("usage: KestrovaRegister /i (register the plug-in with the host) or /u (unregister it); nothing done");
        return 0;
    }

    std::string folder;
    if (!programFolder(folder)) {
        say("the folder this program lies in cannot be found; nothing done");
        return 1;
    }
    if (install && writableByEveryone(folder)) {
        say(folder + " may be written by every user, who could replace the plug-in the host loads; not registered");
        return 1;
    }

    LONG status = ERROR_SUCCESS;
    HKEY root = nullptr;
    if (!retried([&] { return RegConnectRegistryA(nullptr, HKEY_LOCAL_MACHINE, &root); }, &status)) {
        say(registryPlace() + " cannot be opened (" + registryWords(status) + ")");
        return 1;
    }
    HKEY hostKey = nullptr;
    if (!retried(
            [&] { return RegOpenKeyExA(root, kHostKey, 0, KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE, &hostKey); },
            &status)) {
        if (status == ERROR_FILE_NOT_FOUND)
            say(std::string("the host's key HKEY_LOCAL_MACHINE\\") + kHostKey + " is missing from " + registryPlace() +
                ": run the host once, then again KestrovaRegister " + argv[1]);
        else
            say(std::string("the host's key HKEY_LOCAL_MACHINE\\") + kHostKey + " cannot be opened in " +
                registryPlace() + " (" + registryWords(status) + ")");
        return 1;
    }
    // One byte stays free for the terminator the stored text may lack.
    char mostRecent[kMostRecentBytes] = {};
    DWORD size = 0;
    DWORD type = REG_NONE;
    if (!retried(
            [&] {
                size = kMostRecentBytes - 1;
                return RegQueryValueExA(hostKey, "MostRecent", nullptr, &type, reinterpret_cast<LPBYTE>(mostRecent),
                                        &size);
            },
            &status)) {
        RegCloseKey(hostKey);
        say(std::string("the host's key has no readable \"MostRecent\" (") + registryWords(status) +
            "): run the host once, then again KestrovaRegister " + argv[1]);
        return 1;
    }
    RegCloseKey(hostKey);
    std::string installation;
    if (!installationName(mostRecent, size, type, installation)) {
        say("the host's \"MostRecent\" does not name one installation (text without a backslash); nothing done");
        return 1;
    }
    const std::string keyPath = std::string(kHostKey) + "\\" + installation + "\\Plug-ins\\" + kPlugInId;

    if (!install) {
        // Done when the key is gone, whether this run removed it or it was never there.
        HKEY left = nullptr;
        const bool wasThere = RegOpenKeyExA(root, keyPath.c_str(), 0, KEY_READ, &left) == ERROR_SUCCESS;
        if (wasThere) RegCloseKey(left);
        status = ERROR_FILE_NOT_FOUND;
        if (!DeleteRegistryTree(keyPath.c_str(), nullptr, root)) {
            status = RegOpenKeyExA(root, keyPath.c_str(), 0, KEY_READ, &left);
            if (status == ERROR_SUCCESS) RegCloseKey(left);
        }
        RegCloseKey(root);
        if (status != ERROR_FILE_NOT_FOUND) {
            say("the plug-in's key of the host installation \"" + installation + "\" cannot be removed from " +
                registryPlace() + " (its file cannot be written?)");
            return 1;
        }
        say(wasThere ? "unregistered the plug-in from the host installation \"" + installation + "\""
                     : "the plug-in was not registered with the host installation \"" + installation +
                           "\"; nothing to remove");
        return 0;
    }

    HKEY plugInKey = nullptr;
    if (!retried(
            [&] {
                return RegCreateKeyExA(root, keyPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                                       &plugInKey, nullptr);
            },
            &status)) {
        RegCloseKey(root);
        say("the plug-in's key cannot be written in " + registryPlace() + " (" + registryWords(status) + ")");
        return 1;
    }
    const std::string fileName = folder + "/" + kPlugInFile;
    if (!retried(
            [&] {
                return RegSetValueExA(plugInKey, "FileName", 0, REG_SZ, reinterpret_cast<const BYTE*>(fileName.data()),
                                      static_cast<DWORD>(fileName.size()));
            },
            &status)) {
        RegCloseKey(plugInKey);
        RegCloseKey(root);
        say("the plug-in's file name cannot be written in " + registryPlace() + " (" + registryWords(status) + ")");
        return 1;
    }
    RegCloseKey(plugInKey);
    RegCloseKey(root);
    say("registered " + fileName + " with the host installation \"" + installation + "\" in " + registryPlace());
    return 0;
}
