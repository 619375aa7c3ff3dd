/*
 * Registers the plug-in with the host or removes that registration, in one run from the command
 * line to the exit code. Both commands share the first half: the program's folder is found,
 * HKEY_LOCAL_MACHINE is connected, and the host key's "MostRecent" gives the installation and with
 * it the path of the plug-in's key. Then "/u" deletes that key with its sub-keys, while "/i"
 * creates it and stores the file path. The variable status carries the registry result from a step
 * to the message that reports it.
 */
#include "register/KestrovaRegister.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "platform/win32/hive_store.h"
#include "platform/win32/module_file.h"

namespace {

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
    // ERROR_MORE_DATA, which QueryMostRecent returns for a text too long for its buffer, lands
    // here and reads "registry status 234".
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
        // A path that does not fit is cut and the returned length equals the buffer size, so only
        // a smaller length means a whole path. The buffer grows from 256 to 512, 1024 and so on.
        if (length < path.size()) break;
        path.resize(path.size() * 2);
    }
    folder = path.data();
    const std::size_t slash = folder.rfind('/');
    // A program directly below the root, such as "/tool", gives an empty folder. The file name
    // then becomes "/" plus the plug-in file, and writableByEveryone checks "/" for it.
    if (slash != std::string::npos) folder.resize(slash);
    return true;
}

// A folder that anyone may write to and whose entries anyone may replace.
bool writableByEveryone(const std::string& folder)
{
    struct stat status;
    // A folder that cannot be examined counts as writable, so "/i" refuses it.
    if (stat(folder.empty() ? "/" : folder.c_str(), &status) != 0) return true;
    // The sticky bit lets only the owner of an entry, the folder's owner or root rename or delete
    // it: mode 0777 gives true, 1777 gives false.
    return (status.st_mode & S_IWOTH) != 0 && (status.st_mode & S_ISVTX) == 0;
}

} // namespace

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
    // Only "/i" makes this test; "/u" can still remove the key when every user may write to the
    // folder.
    if (install && writableByEveryone(folder)) {
        say(folder + " may be written by every user, who could replace the plug-in the host loads; not registered");
        return 1;
    }

    LONG status = ERROR_SUCCESS;
    HKEY root = nullptr;
    if (!RetryRegistryStep([&] { return RegConnectRegistryA(nullptr, HKEY_LOCAL_MACHINE, &root); }, &status)) {
        say(registryPlace() + " cannot be opened (" + registryWords(status) + ")");
        return 1;
    }
    HKEY hostKey = nullptr;
    if (!RetryRegistryStep(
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
    MostRecentValue mostRecent;
    if (!RetryRegistryStep([&] { return QueryMostRecent(hostKey, mostRecent); }, &status)) {
        RegCloseKey(hostKey);
        say(std::string("the host's key has no readable \"MostRecent\" (") + registryWords(status) +
            "): run the host once, then again KestrovaRegister " + argv[1]);
        return 1;
    }
    // The host key served only to read the name; the paths used from here on start at root.
    RegCloseKey(hostKey);
    std::string installation;
    if (!InstallationName(mostRecent, installation)) {
        say("the host's \"MostRecent\" does not name one installation (text without a backslash); nothing done");
        return 1;
    }
    const std::string keyPath = PlugInRegistrationKey(installation);

    if (!install) {
        // Done when the key is gone, whether this run removed it or it was never there.
        HKEY left = nullptr;
        // Affects only the wording of the last message, not whether the key is deleted.
        const bool wasThere = RegOpenKeyExA(root, keyPath.c_str(), 0, KEY_READ, &left) == ERROR_SUCCESS;
        if (wasThere) RegCloseKey(left);
        // Starts as the result for a key that is gone. If the deletion reports anything but
        // deleted, opening the key again decides: not found means it was absent, which ends with
        // 0, and any other result, success included, ends with 1.
        status = ERROR_FILE_NOT_FOUND;
        if (DeleteRegistryKeyTree(keyPath.c_str(), nullptr, root) != TreeDeletion::deleted) {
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
    // Creating a key that exists opens it, so a second "/i" just writes "FileName" again.
    if (!RetryRegistryStep(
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
    if (!RetryRegistryStep(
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
