#pragma once
// Compiled HTML help. There is no help viewer: on a desktop (a session that
// names its desktop in XDG_CURRENT_DESKTOP) the help file goes to xdg-open,
// started without a shell (desktop_open.h); elsewhere the request is printed
// on standard output as one line:
//   help: <file> context <n>        HH_HELP_CONTEXT
//   help: <file> topic <name>       HH_DISPLAY_TOPIC ("help: <file> topic" for the file's default topic)
// Only a help file that exists is opened; nothing else runs.

#include "platform/win32/win_types.h"

// Commands.
constexpr UINT HH_DISPLAY_TOPIC = 0x0000; // `data` names the topic (LPCWSTR), or is 0 for the default topic
constexpr UINT HH_HELP_CONTEXT = 0x000F;  // `data` is the context id of the topic

// Opens the help file for `caller` at the topic `data` names. The caller, or null when the file does not exist
// (or is a folder), its path or topic holds a control character, the command is neither of the above or the
// viewer cannot be started.
HWND HtmlHelpW(HWND caller, LPCWSTR file, UINT command, DWORD_PTR data);
