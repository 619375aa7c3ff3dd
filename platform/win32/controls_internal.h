#pragma once
// Inside the Win32 substitute: the standard control procedures and what
// they share.

#include <memory>
#include <string>
#include <vector>

#include "platform/win32/controls.h"
#include "platform/win32/list_view.h"
#include "platform/win32/tree_view.h"
#include "platform/win32/message_queue.h"
#include "platform/win32/window_internal.h"

namespace win32_internal {

LRESULT ButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT StaticProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ComboBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ListBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT TrackbarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT UpDownProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ProgressProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT TabControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ToolTipProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT TreeViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ListViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Sends WM_COMMAND with the notification code to the control's parent.
void NotifyCommand(HWND control, WORD code);
// Asks the control's parent to draw a part of it (WM_DRAWITEM): with `dc`, or the control's own device context
// when null.
void SendDrawItem(HWND control, HDC dc, UINT type, UINT item, UINT action, UINT state, const RECT& rect,
                  ULONG_PTR data);
// Asks the control's parent for the height of list item `item` (-1: every item) with WM_MEASUREITEM; 16 when the
// parent leaves it.
UINT MeasureItemHeight(HWND control, UINT item, ULONG_PTR data);
// Sends WM_NOTIFY to the control's parent with `header` (a bare one when null), whose sender fields it fills;
// the parent's answer.
LRESULT NotifyParent(HWND control, UINT code, NMHDR* header = nullptr);
// Sends a scroll message (WM_VSCROLL when `vertical`) with the code and position to the control's parent.
void NotifyScroll(HWND control, bool vertical, WORD code, int position);
// The text a posted UA_SETTEXT carries; taken once.
std::wstring TakeActionText(LPARAM key);
// Frees what a posted message carries when it is dropped.
void ReleaseMessagePayload(const MSG& msg);
// Compares two texts without regard to case; `prefix`: whether `text` only has to start with `pattern`.
bool MatchesText(const std::wstring& text, LPCWSTR pattern, bool prefix);
// The controls of the group a control belongs to: its siblings from the nearest one at or before it with
// WS_GROUP to the last one before the next WS_GROUP, in z order, whatever their state.
std::vector<HWND> GroupOf(HWND control);
// The style bits of a window.
DWORD StyleOf(HWND window);

// ---- Painting in the classic look ----
// The window's text as its class keeps it (DefWindowProc's, whatever the class answers to WM_GETTEXT).
std::wstring StoredText(HWND window);
// The font a control draws with: the one WM_SETFONT gave it, else the stock GUI font.
HGDIOBJ ControlFont(HWND control);
// Asks the control's parent for the control's colours with `message` (a WM_CTLCOLOR*), the parent's colours
// left set in `dc` (the defaults when it leaves them): the brush of the control's background.
HBRUSH ControlBrush(HWND control, HDC dc, UINT message);
// Draws text as a control shows it, with DrawTextW's format, transparently: in the context's text colour, or,
// for a disabled control, embossed (COLOR_BTNHIGHLIGHT one pixel right and down, COLOR_BTNSHADOW over it).
void DrawControlText(HDC dc, const std::wstring& text, RECT rect, UINT format, bool enabled);
// The size of an icon (IMAGE_ICON) or bitmap (IMAGE_BITMAP) handle; false for a dead one.
bool ImageSize(LPARAM image, UINT type, SIZE* size);
// Draws an icon or bitmap with its top-left corner at (x, y).
void DrawImage(HDC dc, LPARAM image, UINT type, int x, int y);
// The control's device context with its font selected, released when the painter goes: for WM_PAINT.
class ControlPainter {
public:
    explicit ControlPainter(HWND control);
    ~ControlPainter();
    ControlPainter(const ControlPainter&) = delete;
    ControlPainter& operator=(const ControlPainter&) = delete;
    HDC dc() const { return m_paint.hdc; }
    const RECT& client() const { return m_client; }

private:
    HWND m_control;
    PAINTSTRUCT m_paint{};
    RECT m_client{};
    HGDIOBJ m_oldFont = nullptr;
};

// ---- Scrolling by rows ----
// What a control that scrolls rows down and pixels across (the tree, the list control) keeps of its scrolling.
struct RowScroll {
    int top = 0;             // the first row shown
    int left = 0;            // pixels scrolled off to the left
    bool stale = true;       // the bars wait to be brought up to date
    bool refreshing = false; // the bars are being brought up to date (showing one resizes the control)
};
// What a control shows: its rows, the whole rows its client area holds, and how wide its content is.
struct RowExtent {
    int rows = 0;
    int page = 1;
    int width = 0;
};
// Keeps `top` and `left` in range and sets the bars: the vertical one counts rows, the horizontal one pixels of
// a client area `clientWidth` wide; each shows while it has something to scroll.
void SetRowScrollBars(HWND control, RowScroll& scroll, const RowExtent& extent, int clientWidth);
// The first row (vertical) or the pixels scrolled off (horizontal) a WM_VSCROLL or WM_HSCROLL code asks for, by
// `line` rows or pixels a line, the bar's page a page.
int RowScrollTarget(HWND control, bool vertical, WORD code, int current, int line);
// Brings a stale control's bars up to date with what `measure()` (a RowExtent) finds, again while showing or
// hiding a bar changes the client area.
template <typename Measure>
void RefreshRowScroll(HWND control, RowScroll& scroll, Measure measure)
{
    if (!scroll.stale || scroll.refreshing) return;
    scroll.refreshing = true;
    for (int pass = 0; pass < 3 && scroll.stale; ++pass) {
        scroll.stale = false;
        const RowExtent extent = measure();
        RECT client{};
        GetClientRect(control, &client);
        SetRowScrollBars(control, scroll, extent, client.right);
    }
    scroll.refreshing = false;
}

// The entries of a combo or list box.
struct ListItems {
    struct Item {
        std::wstring text;
        LPARAM data = 0;
        bool selected = false; // multiple-selection list boxes
    };
    std::vector<Item> items;

    // Adds at the end, or in case-insensitive order when `sorted`; the index.
    int Add(LPCWSTR text, bool sorted);
    // Inserts before `index` (-1: at the end); the index, or -1 when out of range.
    int Insert(int index, LPCWSTR text);
    // The first entry after `start` (-1: from the first), wrapping, that matches; -1 when none.
    int Find(int start, LPCWSTR pattern, bool prefix) const;
    bool Has(int index) const { return index >= 0 && index < static_cast<int>(items.size()); }
    int Count() const { return static_cast<int>(items.size()); }
};

// The state of a control, made on first use.
template <typename T>
std::shared_ptr<T> ControlState(HWND window)
{
    std::shared_ptr<T> state = StateOf<T>(window);
    if (!state && IsWindow(window)) {
        state = std::make_shared<T>();
        SetWindowState(window, state);
    }
    return state;
}

} // namespace win32_internal
