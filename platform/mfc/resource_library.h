#pragma once
// LoadLibraryW and FreeLibrary of a language library: a resource module read
// from a language file (resources/language_library.h), never code. The
// returned handle is a module for the resource look-ups: made the current
// resource handle (AfxSetResourceHandle), its strings, menus, dialog
// templates, tool bars and bitmaps are found first, the plug-in's own after.
// They live here, with the module states, because the file's reader lives
// with the resources, above the Win32 layer.

#include "platform/win32/resource_strings.h"

// The language library in the file `path`, or null. A missing file is no fault and prints nothing; a file that
// cannot be read or is no language library is refused with "<path>:<line>: <fault>" on standard error. Loading a
// file that is loaded already hands out the same module and counts the load, as Win32 does.
HMODULE LoadLibraryW(LPCWSTR path);
// Gives up one load of a module LoadLibraryW handed out; the last frees it. A module state whose resource
// handle is the freed module gets its own module's resources back, so no look-up reaches a freed library.
// FALSE for a handle LoadLibraryW did not hand out (or freed already).
BOOL FreeLibrary(HMODULE module);
