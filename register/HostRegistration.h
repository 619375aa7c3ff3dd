#pragma once
// The host's registration of the plug-in, one rule for the registration tool
// and the plug-in's Unload item: where the key lies, which "MostRecent" names
// an installation, how each registry step is retried, and how the key's tree
// is removed.
//
// The key is HKEY_LOCAL_MACHINE\<host key>\<installation>\Plug-ins\<plug-in id>,
// its value "FileName" the plug-in file's path; <installation> is the text of
// the host key's value "MostRecent".

#include <functional>
#include <string>

#include "platform/win32/registry.h"

// The host's own key below HKEY_LOCAL_MACHINE.
constexpr char kHostKey[] = "Software\\McNeel\\Rhinoceros\\4.0";
// The plug-in's id, upper case, no braces.
constexpr char kPlugInId[] = "900B004D-582D-44B7-A17E-E9DC3504DCF0";

// ---- Retries ----
// Runs a registry step until it succeeds, at most five times with a pause of 500 ms after each failure but the
// last; true when it succeeded. `last` (may be null) gets the status of the last attempt.
bool RetryRegistryStep(const std::function<LONG()>& step, LONG* last = nullptr);

// ---- The installation ----
// "MostRecent" as one query read it.
struct MostRecentValue {
    char text[1024] = {}; // its bytes, always followed by a NUL inside the buffer
    DWORD size = 0;       // the bytes read
    DWORD type = REG_NONE;
};
// Reads "MostRecent" of the open host key, which needs only KEY_QUERY_VALUE. One byte of the buffer stays free
// for the NUL the stored text may lack, so a text that fills it is not read (ERROR_MORE_DATA). The status.
LONG QueryMostRecent(HKEY hostKey, MostRecentValue& value);
// The installation the value names: only a REG_SZ whose text (up to its first NUL) is not empty and holds no
// '\', so that it names one key below the host key and never a path elsewhere; false for anything else.
bool InstallationName(const MostRecentValue& value, std::string& name);
// The plug-in's key below HKEY_LOCAL_MACHINE for the installation.
std::string PlugInRegistrationKey(const std::string& installation);

// ---- Removal ----
enum class TreeDeletion {
    deleted,    // the key (or the value) is gone
    notOpened,  // the key, or one below it, could not be opened
    notListed,  // the sub-keys of a key could not be counted or named
    notDeleted, // a key or the value could not be deleted
};
// Deletes the value `valueName` of the key `subKey` below `parent`, or with a null name that key with all its
// sub-keys, deepest first (a key with sub-keys cannot be deleted). Only that key is opened for deletion and only
// what lies below it is touched; a null or empty `subKey` (the parent itself) is refused as not opened. `parent`
// stays open.
TreeDeletion DeleteRegistryKeyTree(LPCSTR subKey, LPCSTR valueName, HKEY parent);
