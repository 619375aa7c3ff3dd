#pragma once
// Cursors: the system's shapes and a module's cursor resources as handles,
// the current cursor of the process, and the hit-test codes WM_SETCURSOR
// carries. A mouse move through DispatchMessageW sends WM_SETCURSOR (wParam
// the window, lParam the hit-test code and WM_MOUSEMOVE) to the window under
// the mouse unless a window holds the capture; DefWindowProcW offers it to
// the parent first, then shows the class cursor in the client area.

#include "platform/win32/win_types.h"

#define MAKEINTRESOURCEW(i) (reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
#define MAKEINTRESOURCE(i) MAKEINTRESOURCEW(i)
#define IS_INTRESOURCE(r) ((reinterpret_cast<ULONG_PTR>(r) >> 16) == 0)

// The system cursors (LoadCursorW with a null module).
#define IDC_ARROW MAKEINTRESOURCEW(32512)
#define IDC_IBEAM MAKEINTRESOURCEW(32513)
#define IDC_WAIT MAKEINTRESOURCEW(32514)
#define IDC_CROSS MAKEINTRESOURCEW(32515)
#define IDC_SIZEALL MAKEINTRESOURCEW(32646)
#define IDC_NO MAKEINTRESOURCEW(32648)
#define IDC_HAND MAKEINTRESOURCEW(32649)

constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_NCHITTEST = 0x0084;

// Hit-test codes.
constexpr int HTERROR = -2;
constexpr int HTTRANSPARENT = -1;
constexpr int HTNOWHERE = 0;
constexpr int HTCLIENT = 1;
constexpr int HTCAPTION = 2;
constexpr int HTHSCROLL = 6;
constexpr int HTVSCROLL = 7;
constexpr int HTBORDER = 18;

// A system cursor (null module) or the cursor resource `name` (an integer id) of the module; the same handle
// for the same cursor every time, never destroyed. Null when there is no such cursor or `name` is a string.
HCURSOR LoadCursorW(HINSTANCE module, LPCWSTR name);
// Makes `cursor` the current cursor (null: none shown); the one before.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
// The resource id or system id a cursor was loaded from; 0 for null or an unknown handle.
UINT CursorId(HCURSOR cursor);
// Width, height and hot spot of a cursor and its pixels from the top, as a resource row gives them ('#', '.',
// ' '); false for a handle that is no cursor. System cursors are the 32 x 32 arrow shape for every id.
bool CursorPicture(HCURSOR cursor, int* width, int* height, POINT* hotSpot, const char* const** rows);
