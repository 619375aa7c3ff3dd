#pragma once
// Scroll bars: the standard bars of a window's frame, which a window shows
// with WS_VSCROLL and WS_HSCROLL, and the calls that set and read them.
//
// ---- What a bar holds ----
// A range nMin..nMax, a page (how much of the range one screenful shows) and
// a position, kept in nMin..nMax - max(nPage - 1, 0). A window's bars start
// with the range 0..100, page 0 and position 0. A bar whose range shows all at
// once (nMax <= nMin, or nPage > nMax - nMin) has nothing to scroll.
//
// ---- Showing ----
// WS_VSCROLL and WS_HSCROLL in a window's style are its bars being shown: the
// client area gives up SM_CXVSCROLL at the right and SM_CYHSCROLL at the
// bottom for them (inside the border), and the corner where both meet is left
// in COLOR_BTNFACE. SetScrollInfo, SetScrollRange and SetScrollPos show a bar
// whose range has something to scroll and hide one that has nothing, unless
// SIF_DISABLENOSCROLL asks for it to stay shown, disabled. ShowScrollBar shows
// or hides whatever the range. A change of what shows sends WM_SIZE with the
// new client size before the call returns.
//
// ---- Classic look (fixed; what pictures are checked against) ----
// - A vertical bar is SM_CXVSCROLL wide: an arrow button SM_CXVSCROLL square at
//   each end, the track between them, and the thumb on the track. A
//   horizontal bar is the same turned on its side.
// - Arrow buttons are DrawFrameControl's DFC_SCROLL buttons (DFCS_PUSHED while
//   pressed, DFCS_INACTIVE when disabled); the thumb is raised (DrawEdge
//   EDGE_RAISED, COLOR_BTNFACE inside).
// - The track is COLOR_SCROLLBAR; the part of it that a held button pages
//   through is COLOR_3DDKSHADOW while held.
// - The thumb's length is the track's length times nPage / (nMax - nMin + 1),
//   at least SCROLL_MIN_THUMB pixels; it stands at (nPos - nMin) / (nMax - nMin
//   + 1 - nPage) of the free track. No thumb is drawn while the bar has
//   nothing to scroll, the track is shorter than SCROLL_MIN_THUMB, or the bar
//   or its window is disabled.
//
// ---- Mouse ----
// WM_NCHITTEST answers HTVSCROLL and HTHSCROLL over the bars, HTBORDER over the
// rest of the frame, HTCLIENT over the client area. A left button going down
// on a bar (WM_NCLBUTTONDOWN) sends the window WM_VSCROLL or WM_HSCROLL
// (lParam 0) at once: SB_LINEUP or SB_LINEDOWN on an arrow, SB_PAGEUP or
// SB_PAGEDOWN on the track before or after the thumb; on the thumb it starts a
// drag. The bar then takes the window's mouse messages (the window holds the
// capture): each move of a drag sends SB_THUMBTRACK with the position under
// the mouse (GetScrollInfo's nTrackPos while the drag lasts); the release ends
// a drag with SB_THUMBPOSITION at the track position, and every press with
// SB_ENDSCROLL. A press repeats nothing: each press is one step. A disabled
// bar, arrow or window takes no press.
//
// Scroll-bar controls (SB_CTL) are not made: no dialog template holds one.

#include "platform/win32/gdi.h"
#include "platform/win32/window.h"

constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;
constexpr int SB_CTL = 2;
constexpr int SB_BOTH = 3;

// Scroll codes of WM_HSCROLL and WM_VSCROLL (LOWORD of wParam).
constexpr WORD SB_LINEUP = 0;
constexpr WORD SB_LINELEFT = 0;
constexpr WORD SB_LINEDOWN = 1;
constexpr WORD SB_LINERIGHT = 1;
constexpr WORD SB_PAGEUP = 2;
constexpr WORD SB_PAGELEFT = 2;
constexpr WORD SB_PAGEDOWN = 3;
constexpr WORD SB_PAGERIGHT = 3;
constexpr WORD SB_THUMBPOSITION = 4;
constexpr WORD SB_THUMBTRACK = 5;
constexpr WORD SB_TOP = 6;
constexpr WORD SB_LEFT = 6;
constexpr WORD SB_BOTTOM = 7;
constexpr WORD SB_RIGHT = 7;
constexpr WORD SB_ENDSCROLL = 8;

constexpr UINT SIF_RANGE = 0x0001;
constexpr UINT SIF_PAGE = 0x0002;
constexpr UINT SIF_POS = 0x0004;
constexpr UINT SIF_DISABLENOSCROLL = 0x0008;
constexpr UINT SIF_TRACKPOS = 0x0010;
constexpr UINT SIF_ALL = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_TRACKPOS;

constexpr UINT ESB_ENABLE_BOTH = 0x0000;
constexpr UINT ESB_DISABLE_LTUP = 0x0001; // the left or up arrow
constexpr UINT ESB_DISABLE_RTDN = 0x0002; // the right or down arrow
constexpr UINT ESB_DISABLE_BOTH = 0x0003;
constexpr UINT ESB_DISABLE_LEFT = ESB_DISABLE_LTUP;
constexpr UINT ESB_DISABLE_UP = ESB_DISABLE_LTUP;
constexpr UINT ESB_DISABLE_RIGHT = ESB_DISABLE_RTDN;
constexpr UINT ESB_DISABLE_DOWN = ESB_DISABLE_RTDN;

constexpr int SCROLL_MIN_THUMB = 8;  // the shortest thumb, in pixels

// A bar's values, read and written by the fields fMask names.
struct SCROLLINFO {
    UINT cbSize; // sizeof(SCROLLINFO)
    UINT fMask;  // SIF_*
    int nMin;
    int nMax;
    UINT nPage;
    int nPos;
    int nTrackPos; // where a drag holds the thumb (read only)
};
typedef SCROLLINFO* LPSCROLLINFO;
typedef const SCROLLINFO* LPCSCROLLINFO;

// Sets what fMask names (the page cut to the range, the position kept in it), shows or hides the bar as above
// and repaints it when `redraw`; the bar's position after. 0 for a dead window or another bar than SB_HORZ or
// SB_VERT.
int SetScrollInfo(HWND window, int bar, LPCSCROLLINFO info, BOOL redraw);
// Fills what fMask names; FALSE for a dead window, another bar or a null or unsized record.
BOOL GetScrollInfo(HWND window, int bar, LPSCROLLINFO info);
// Moves the position (kept in the range); the position before, 0 on failure.
int SetScrollPos(HWND window, int bar, int position, BOOL redraw);
int GetScrollPos(HWND window, int bar);
// Sets the range (the position kept in it); FALSE on failure.
BOOL SetScrollRange(HWND window, int bar, int minimum, int maximum, BOOL redraw);
BOOL GetScrollRange(HWND window, int bar, LPINT minimum, LPINT maximum);
// Shows or hides SB_HORZ, SB_VERT or SB_BOTH, whatever their ranges; FALSE on failure.
BOOL ShowScrollBar(HWND window, int bar, BOOL show);
// Enables or disables a bar's arrows (ESB_*; SB_BOTH: both bars); FALSE on failure or when nothing changed.
BOOL EnableScrollBar(HWND window, int bar, UINT arrows);
