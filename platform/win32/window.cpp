#include "platform/win32/window.h"

LRESULT SendMessageW(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (window == nullptr) return 0;
    return window->HandleMessage(message, wParam, lParam);
}
