#pragma once
// The plug-in's resource module: the texts of its message string ids.

#include "platform/win32/resource_strings.h"

// The plug-in's resource module, for LoadStringW and AfxSetResourceHandle.
HINSTANCE KestrovaResources();

// What the host event watcher shows when a host command starts while an operation runs (a parameter sheet is
// open). The text has no string id: a language library does not change it.
constexpr const wchar_t* KESTROVA_WAIT_MESSAGE = L"Please wait for process to finish before running commands!";
