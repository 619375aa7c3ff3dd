// A window's frame as DefWindowProcW paints and hit-tests it: its scroll
// bars (a child's border rings are laid round its picture as it is shown).

#include <algorithm>

#include "platform/win32/controls_internal.h"
#include "platform/win32/cursor.h"
#include "platform/win32/system_metrics.h"
#include "platform/win32/window_internal.h"

namespace win32_internal {

namespace {

bool Inside(const RECT& rect, POINT point)
{
    return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

// Where the client area lies in window coordinates, and the window's size.
void ClientPlace(HWND window, RECT* client, SIZE* size)
{
    RECT outer{};
    GetWindowRect(window, &outer);
    RECT inner{};
    GetClientRect(window, &inner);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    const LONG left = origin.x - outer.left, top = origin.y - outer.top;
    *client = RECT{left, top, left + inner.right, top + inner.bottom};
    *size = SIZE{outer.right - outer.left, outer.bottom - outer.top};
}

} // namespace

void PaintFrame(HWND window)
{
    RECT client{};
    SIZE size{};
    ClientPlace(window, &client, &size);
    if (size.cx <= 0 || size.cy <= 0) return;
    // The picture holds only what this paint draws: the border rings are drawn with the picture itself.
    ForgetFramePicture(window);
    HDC dc = GetWindowDC(window);
    if (dc == nullptr) return;
    PaintScrollBars(window, dc);
    ReleaseDC(window, dc);
}

void ScrollBarRects(HWND window, RECT* vertical, RECT* horizontal, RECT* corner)
{
    *vertical = *horizontal = *corner = RECT{0, 0, 0, 0};
    RECT client{};
    SIZE size{};
    ClientPlace(window, &client, &size);
    const DWORD style = StyleOf(window);
    const LONG across = GetSystemMetrics(SM_CXVSCROLL), down = GetSystemMetrics(SM_CYHSCROLL);
    if (style & WS_VSCROLL) *vertical = RECT{client.right, client.top, client.right + across, client.bottom};
    if (style & WS_HSCROLL) *horizontal = RECT{client.left, client.bottom, client.right, client.bottom + down};
    if ((style & WS_VSCROLL) && (style & WS_HSCROLL))
        *corner = RECT{client.right, client.bottom, client.right + across, client.bottom + down};
}

LRESULT HitTestFrame(HWND window, POINT screen)
{
    RECT outer{};
    if (!GetWindowRect(window, &outer)) return HTNOWHERE;
    const POINT at{screen.x - outer.left, screen.y - outer.top};
    RECT client{};
    SIZE size{};
    ClientPlace(window, &client, &size);
    if (!Inside(RECT{0, 0, size.cx, size.cy}, at)) return HTNOWHERE;
    if (Inside(client, at)) return HTCLIENT;
    RECT vertical{}, horizontal{}, corner{};
    ScrollBarRects(window, &vertical, &horizontal, &corner);
    if (Inside(vertical, at)) return HTVSCROLL;
    if (Inside(horizontal, at)) return HTHSCROLL;
    return HTBORDER;
}

} // namespace win32_internal
