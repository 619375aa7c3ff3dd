#pragma once
// The registry: the Win32 calls on the file-backed hives of hive_store.h.
//
// HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER are the two roots; no remote
// machine is reached. A handle names its key by path: once the key is deleted,
// every call through the handle gives ERROR_KEY_DELETED. A handle carries the
// rights it was opened with: reading values and key information needs
// KEY_QUERY_VALUE, listing sub-keys KEY_ENUMERATE_SUB_KEYS, setting and
// deleting values KEY_SET_VALUE, creating a key below it KEY_CREATE_SUB_KEY;
// without the right a call gives ERROR_ACCESS_DENIED. The roots and connected
// roots carry every right.
//
// Paths are names joined with '\' (no empty name, none longer than 255
// characters, no control character). Names match without case and keep their
// first spelling. Sub-keys are listed in case-insensitive order, values in the
// order they were made. A key with sub-keys is not deleted (ERROR_ACCESS_DENIED).
//
// Value bytes are stored exactly as the wide calls get them: string types
// (REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ) hold UTF-16LE, with or without a
// terminating NUL as the caller gave it, and come back the same; nothing is
// added on reading. The narrow calls take and give UTF-8: names, and the data
// of string types, which they convert to UTF-16LE and back.
//
// Status codes: ERROR_SUCCESS, ERROR_FILE_NOT_FOUND (no such key or value),
// ERROR_ACCESS_DENIED, ERROR_INVALID_HANDLE, ERROR_INVALID_PARAMETER,
// ERROR_MORE_DATA (the buffer is short; the size needed is returned),
// ERROR_NO_MORE_ITEMS (enumeration past the end), ERROR_BADDB (malformed hive
// file), ERROR_KEY_DELETED, ERROR_BAD_NETPATH (a remote machine), and for a
// change that cannot be stored ERROR_REGISTRY_QUOTA_LIMIT (the file would pass
// 1 MiB) or ERROR_REGISTRY_IO_FAILED (the file could not be written).

#include "platform/win32/error_codes.h"
#include "platform/win32/win_types.h"

struct HKEY__;
// A key handle: a root, or a key opened below one.
typedef HKEY__* HKEY;
typedef HKEY* PHKEY;
typedef DWORD REGSAM;
typedef LONG LSTATUS;

// The two roots, as Win32 numbers them.
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000001u)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000002u)))

// ---- Rights ----
constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_NOTIFY = 0x0010;
constexpr REGSAM KEY_CREATE_LINK = 0x0020;
constexpr REGSAM READ_CONTROL = 0x00020000;
constexpr REGSAM KEY_READ = READ_CONTROL | KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS | KEY_NOTIFY;
constexpr REGSAM KEY_WRITE = READ_CONTROL | KEY_SET_VALUE | KEY_CREATE_SUB_KEY;
constexpr REGSAM KEY_EXECUTE = KEY_READ;
constexpr REGSAM KEY_ALL_ACCESS = 0x000F003F; // every key right and the standard ones

// ---- Value types ----
constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_DWORD_LITTLE_ENDIAN = 4;
constexpr DWORD REG_DWORD_BIG_ENDIAN = 5;
constexpr DWORD REG_LINK = 6;
constexpr DWORD REG_MULTI_SZ = 7;
constexpr DWORD REG_RESOURCE_LIST = 8;
constexpr DWORD REG_FULL_RESOURCE_DESCRIPTOR = 9;
constexpr DWORD REG_RESOURCE_REQUIREMENTS_LIST = 10;
constexpr DWORD REG_QWORD = 11;

// ---- Key creation ----
constexpr DWORD REG_OPTION_NON_VOLATILE = 0x0000; // the only kind of key there is
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Security of a new key: taken and ignored (keys carry no security of their own).
struct SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};
typedef SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;

// A point in time in 100 ns steps; keys keep none, their write time reads as zero.
struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};
typedef FILETIME* PFILETIME;

// ---- Handles ----
// A handle on a root of the local machine (a null or empty machine name; anything else gives
// ERROR_BAD_NETPATH). Close it with RegCloseKey.
LSTATUS RegConnectRegistryW(LPCWSTR machineName, HKEY rootKey, PHKEY result);
LSTATUS RegConnectRegistryA(LPCSTR machineName, HKEY rootKey, PHKEY result);
// Opens an existing key below `key` (a null or empty path: the key itself) with the rights asked.
LSTATUS RegOpenKeyExW(HKEY key, LPCWSTR subKey, DWORD options, REGSAM desired, PHKEY result);
LSTATUS RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM desired, PHKEY result);
// Opens the key below `key`, making it and every missing key on its path first (that needs
// KEY_CREATE_SUB_KEY on `key`); `disposition` (may be null) says which happened. The class
// and security are ignored; only non-volatile keys exist.
LSTATUS RegCreateKeyExW(HKEY key, LPCWSTR subKey, DWORD reserved, LPWSTR keyClass, DWORD options, REGSAM desired,
                        const SECURITY_ATTRIBUTES* security, PHKEY result, LPDWORD disposition);
LSTATUS RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options, REGSAM desired,
                        const SECURITY_ATTRIBUTES* security, PHKEY result, LPDWORD disposition);
// Closes a handle; closing a root does nothing.
LSTATUS RegCloseKey(HKEY key);

// ---- Values ----
// Sets a value (a null name: the default value) to `size` bytes of `type`.
LSTATUS RegSetValueExW(HKEY key, LPCWSTR valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
LSTATUS RegSetValueExA(HKEY key, LPCSTR valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
// Reads a value: its type into `type`, its bytes into `data` (null: only the size), and the size
// into `*size`, which gives the buffer's size on entry; ERROR_MORE_DATA with the size needed when
// the buffer is short.
LSTATUS RegQueryValueExW(HKEY key, LPCWSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size);
LSTATUS RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size);
// Deletes a value.
LSTATUS RegDeleteValueW(HKEY key, LPCWSTR valueName);
LSTATUS RegDeleteValueA(HKEY key, LPCSTR valueName);

// ---- Keys ----
// Deletes the key at `subKey` below `key` (an empty path: the key itself); it must have no sub-keys.
LSTATUS RegDeleteKeyW(HKEY key, LPCWSTR subKey);
LSTATUS RegDeleteKeyA(HKEY key, LPCSTR subKey);
// The name of sub-key `index` in a buffer of `capacity` characters with its NUL.
LSTATUS RegEnumKeyW(HKEY key, DWORD index, LPWSTR name, DWORD capacity);
LSTATUS RegEnumKeyA(HKEY key, DWORD index, LPSTR name, DWORD capacity);
// Value `index`: its name into a buffer of `*nameLength` characters (on return the name's length
// without NUL) and its type and bytes as RegQueryValueEx gives them (each may be null).
LSTATUS RegEnumValueW(HKEY key, DWORD index, LPWSTR name, LPDWORD nameLength, LPDWORD reserved, LPDWORD type,
                      LPBYTE data, LPDWORD size);
LSTATUS RegEnumValueA(HKEY key, DWORD index, LPSTR name, LPDWORD nameLength, LPDWORD reserved, LPDWORD type,
                      LPBYTE data, LPDWORD size);
// Counts and largest sizes of a key (each output may be null): sub-keys, the longest sub-key
// name, values, the longest value name (in characters, no NUL) and the largest value (bytes).
// Keys have no class, security descriptor or write time: those read as empty and zero.
LSTATUS RegQueryInfoKeyW(HKEY key, LPWSTR keyClass, LPDWORD classLength, LPDWORD reserved, LPDWORD subKeys,
                         LPDWORD maxSubKeyLength, LPDWORD maxClassLength, LPDWORD values, LPDWORD maxValueNameLength,
                         LPDWORD maxValueLength, LPDWORD securityDescriptorSize, PFILETIME lastWriteTime);
LSTATUS RegQueryInfoKeyA(HKEY key, LPSTR keyClass, LPDWORD classLength, LPDWORD reserved, LPDWORD subKeys,
                         LPDWORD maxSubKeyLength, LPDWORD maxClassLength, LPDWORD values, LPDWORD maxValueNameLength,
                         LPDWORD maxValueLength, LPDWORD securityDescriptorSize, PFILETIME lastWriteTime);
