#pragma once
// Win32 error codes, as the calls of this layer return them.

#include "platform/win32/win_types.h"

constexpr LONG ERROR_SUCCESS = 0;
constexpr LONG ERROR_FILE_NOT_FOUND = 2;
constexpr LONG ERROR_ACCESS_DENIED = 5;
constexpr LONG ERROR_INVALID_HANDLE = 6;
constexpr LONG ERROR_OUTOFMEMORY = 14;
constexpr LONG ERROR_BAD_NETPATH = 53; // the network path was not found
constexpr LONG ERROR_INVALID_PARAMETER = 87;
constexpr LONG ERROR_MORE_DATA = 234; // the buffer is too small; the size needed is returned
constexpr LONG ERROR_NO_MORE_ITEMS = 259;
constexpr LONG ERROR_REGISTRY_QUOTA_LIMIT = 613; // the hive would grow past its size limit
constexpr LONG ERROR_BADDB = 1009;               // the hive file is malformed
constexpr LONG ERROR_REGISTRY_IO_FAILED = 1016;  // the hive file could not be written
constexpr LONG ERROR_KEY_DELETED = 1018;         // the handle's key has been deleted
