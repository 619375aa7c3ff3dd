#pragma once
// The clipboard's text: what the edit controls copy and cut, and what they
// paste. One clipboard serves every window and thread of the process; it
// holds text only, and nothing until something is copied. While the desktop
// shows it is the X display's CLIPBOARD too (x_clipboard.h): what is copied
// here other programs can paste, and what another program copied since is
// what a paste here gets.

#include <string>

// Puts the text on the clipboard, in place of what it held.
void SetClipboardText(const std::wstring& text);
// The clipboard's text; false when nothing was put there.
bool GetClipboardText(std::wstring* text);
