#pragma once
// The file a module was loaded from.

#include "platform/win32/win_types.h"

// The full path of a module's file: with a null module the process's executable, else the
// shared library that holds the module's resources. Copies at most `size` - 1 characters and a
// terminating NUL into `buffer` and returns the characters copied; a path that does not fit is
// cut and `size` returned, so a caller grows its buffer until the result is below `size`.
// 0 when the path cannot be found (or, for the wide form, is not UTF-8).
DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size);
// The same in UTF-8 (the path's bytes as the file system has them).
DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size);
