#pragma once
// Compiled HTML help. There is no help viewer: on a desktop (a session that
// names its desktop in XDG_CURRENT_DESKTOP) the help file goes to xdg-open,
// started without a shell; elsewhere the request is printed on standard
// output as "help: <file> context <n>". Only a help file that exists is
// opened.

#include "platform/win32/win_types.h"

// Commands.
constexpr UINT HH_HELP_CONTEXT = 0x000F; // `data` is the context id of the topic

// Opens the help file at the context id `data` for `caller`. The caller, or null when the file does not exist,
// the command is not HH_HELP_CONTEXT or the viewer cannot be started.
HWND HtmlHelpW(HWND caller, LPCWSTR file, UINT command, DWORD_PTR data);
