#pragma once
// Splitting a path into drive, directory, file name and extension, into
// buffers of given sizes. Both '/' and '\' separate folders; a drive is a
// letter and a colon at the start ("C:"), which paths of this system never
// have. The directory keeps its trailing separator, the extension its dot
// (from the last dot of the file name).

#include "platform/win32/win_types.h"

typedef int errno_t;

// Splits `path`; each part goes to its buffer (of that many characters, terminator included), and a null buffer
// with a size of 0 leaves that part out. 0 on success; EINVAL for a null path or a null buffer with a size,
// ERANGE when a part does not fit its buffer. On failure every buffer given holds the empty text.
errno_t _wsplitpath_s(LPCWSTR path, LPWSTR drive, size_t driveSize, LPWSTR directory, size_t directorySize, LPWSTR name,
                      size_t nameSize, LPWSTR extension, size_t extensionSize);
