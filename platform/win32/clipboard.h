#pragma once
// The clipboard's text: what the edit controls copy and cut, and what they
// paste. One clipboard serves every window and thread of the process; it
// holds text only, and nothing until something is copied.

#include <string>

// Puts the text on the clipboard, in place of what it held.
void SetClipboardText(const std::wstring& text);
// The clipboard's text; false when nothing was put there.
bool GetClipboardText(std::wstring* text);
