#pragma once
// The hive files on disk and the process's copy of them.
//
// Each hive is one file, <root name>.reg, in the registry folder: the folder
// named by KESTROVA_REGISTRY, else $XDG_CONFIG_HOME/kestrova/registry (with
// ~/.config for an unset XDG_CONFIG_HOME). The folder is made 0700 and the
// files 0600 when first written; a missing file is an empty hive.
//
// A change takes an exclusive flock on <root name>.reg.lock, brings the copy
// up to date with the file, applies itself, writes the whole hive to a
// temporary file beside the hive, syncs it and renames it over the hive. So no
// process loses another's change, and a crash at any point leaves either the
// old or the new file. Temporary files left by a crashed writer are removed by
// the next change. A read checks the file's identity (device, inode, size,
// modification and change time) and reads it again when it differs; the copy
// keeps its file open so that the inode cannot be reused under it.
//
// A malformed file fails every read and change with ERROR_BADDB and is never
// written; standard error gets "file:line: fault" once per version of the file.
// So does anything in a hive's place that is not a regular file (a FIFO, a
// folder, a device): it is looked at, opened without waiting on it, and left
// as it is. A hive file that is a symbolic link stays one: a change replaces
// the file it names, beside which the temporary file is made.

#include <functional>
#include <string>

#include "platform/win32/hive_file.h"

// The two hives there are.
enum class HiveRoot { LocalMachine, CurrentUser };

// "HKEY_LOCAL_MACHINE" or "HKEY_CURRENT_USER".
const wchar_t* HiveRootName(HiveRoot root);
// The folder the hive files live in, as the environment names it now.
std::string HiveFolder();
// The file of a hive.
std::string HivePath(HiveRoot root);

// Runs `read` on the current hive and returns its status; ERROR_BADDB for a malformed file
// (`read` not run), ERROR_ACCESS_DENIED or ERROR_REGISTRY_IO_FAILED when the file cannot be read.
LONG HiveStoreRead(HiveRoot root, const std::function<LONG(const HiveKey&)>& read);

// Runs `change` on the current hive under the file lock. `change` returns a status and sets
// `changed` when it altered the tree; on a failing status it must have altered nothing. An
// altered tree is written to the file; when that fails the change is undone and the result is
// ERROR_REGISTRY_QUOTA_LIMIT (the file would exceed kHiveMaxBytes), ERROR_ACCESS_DENIED or
// ERROR_REGISTRY_IO_FAILED, the file unchanged.
LONG HiveStoreChange(HiveRoot root, const std::function<LONG(HiveKey&, bool& changed)>& change);
