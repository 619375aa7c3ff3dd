// A window's frame as DefWindowProcW paints and hit-tests it: a child's
// border in the classic look, and the scroll bars of any window.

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

// Draws `width` rings of a colour inside `rect`, moving it in past them.
void Rings(HDC dc, RECT* rect, int width, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    for (int i = 0; i < width; ++i) {
        const RECT sides[] = {{rect->left, rect->top, rect->right, rect->top + 1},
                              {rect->left, rect->bottom - 1, rect->right, rect->bottom},
                              {rect->left, rect->top, rect->left + 1, rect->bottom},
                              {rect->right - 1, rect->top, rect->right, rect->bottom}};
        for (const RECT& side : sides) FillRect(dc, &side, brush);
        *rect = RECT{rect->left + 1, rect->top + 1, rect->right - 1, rect->bottom - 1};
    }
    DeleteObject(brush);
}

// The border from the outside in: the style's frame, then the extended edges.
void PaintBorder(HWND window, HDC dc, const SIZE& size)
{
    const DWORD style = StyleOf(window);
    const DWORD exStyle = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE));
    RECT rect{0, 0, size.cx, size.cy};
    if ((style & WS_THICKFRAME) || (style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME)) {
        const int border = (style & WS_THICKFRAME) ? GetSystemMetrics(SM_CXFRAME) : GetSystemMetrics(SM_CXDLGFRAME);
        DrawEdge(dc, &rect, EDGE_RAISED, BF_RECT | BF_ADJUST);
        Rings(dc, &rect, border - 2, GetSysColor(COLOR_BTNFACE));
    } else if (style & WS_BORDER) {
        Rings(dc, &rect, GetSystemMetrics(SM_CXBORDER), GetSysColor(COLOR_WINDOWFRAME));
    }
    // A child's caption band shows as the dialog face: child windows draw no title.
    if ((style & WS_CAPTION) == WS_CAPTION) {
        const RECT band{rect.left, rect.top, rect.right, rect.top + GetSystemMetrics(SM_CYCAPTION)};
        FillRect(dc, &band, GetSysColorBrush(COLOR_BTNFACE));
        rect.top = band.bottom;
    }
    if (exStyle & WS_EX_CLIENTEDGE) DrawEdge(dc, &rect, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    if (exStyle & WS_EX_STATICEDGE) DrawEdge(dc, &rect, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
}

} // namespace

void PaintFrame(HWND window)
{
    RECT client{};
    SIZE size{};
    ClientPlace(window, &client, &size);
    if (size.cx <= 0 || size.cy <= 0) return;
    HDC dc = GetWindowDC(window);
    if (dc == nullptr) return;
    if (StyleOf(window) & WS_CHILD) PaintBorder(window, dc, size);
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
