#pragma once
// Windows as objects that handle messages, and SendMessageW to them.

#include "platform/win32/win_types.h"

constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_USER = 0x0400; // first message id free for private use

// A window: anything that answers messages. Subclasses hold the window's state.
class WindowObject {
public:
    virtual ~WindowObject() = default;
    // Answers one message; the result is what SendMessageW returns.
    virtual LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) = 0;
};

// Sends a message to a window and returns its answer; 0 for a null window.
LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
