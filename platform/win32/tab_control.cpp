// The tab control class: a row of tabs, one of them selected.

#include <algorithm>
#include <cwchar>
#include <utility>

#include "platform/win32/controls_internal.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"
#include "platform/win32/image_list.h"

namespace win32_internal {

namespace {

struct TabItem {
    std::wstring text;
    LPARAM param = 0;
    int image = -1;
    DWORD state = 0;
};

struct TabState {
    std::vector<TabItem> items;
    int current = -1;
    int focus = -1;
    bool focused = false;        // the control has the keyboard: its current tab shows a focus rectangle
    HIMAGELIST images = nullptr; // the tabs' pictures; the caller's
};

bool Has(const TabState& state, int index) { return index >= 0 && index < static_cast<int>(state.items.size()); }

void Store(TabItem& item, const TCITEMW& given)
{
    if (given.mask & TCIF_TEXT) item.text = given.pszText != nullptr ? given.pszText : L"";
    if (given.mask & TCIF_PARAM) item.param = given.lParam;
    if (given.mask & TCIF_IMAGE) item.image = given.iImage;
    if (given.mask & TCIF_STATE) item.state = (item.state & ~given.dwStateMask) | (given.dwState & given.dwStateMask);
}

// The width of a tab's picture with the gap after it; 0 when it shows none.
int PictureWidth(const TabState& state, const TabItem& item)
{
    int cx = 0, cy = 0;
    if (state.images == nullptr || item.image < 0 || item.image >= ImageList_GetImageCount(state.images) ||
        !ImageList_GetIconSize(state.images, &cx, &cy))
        return 0;
    return cx + 3;
}

// The font the tabs are drawn with: the control's own, else the stock GUI font.
HGDIOBJ TabFont(HWND tabs)
{
    HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageW(tabs, WM_GETFONT, 0, 0));
    return font != nullptr ? font : GetStockObject(DEFAULT_GUI_FONT);
}

// A caption's width in pixels, measured with the font it is drawn with, so that no caption is clipped.
int CaptionWidth(HWND tabs, const std::wstring& text)
{
    if (text.empty()) return 0;
    HDC dc = GetDC(tabs);
    if (dc == nullptr) return 6 * static_cast<int>(text.size());
    HGDIOBJ old = SelectObject(dc, TabFont(tabs));
    SIZE size{};
    const BOOL measured = GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    if (old != nullptr) SelectObject(dc, old);
    ReleaseDC(tabs, dc);
    return measured ? static_cast<int>(size.cx) : 6 * static_cast<int>(text.size());
}

int TabWidth(HWND tabs, const TabState& state, const TabItem& item)
{
    return 12 + PictureWidth(state, item) + CaptionWidth(tabs, item.text);
}

// The tabs stand in one row from the left, each as wide as its caption plus 12, and its picture.
RECT ItemRect(HWND tabs, const TabState& state, int index)
{
    int left = 2;
    for (int i = 0; i < index; ++i) left += TabWidth(tabs, state, state.items[static_cast<std::size_t>(i)]);
    return RECT{left, 2, left + TabWidth(tabs, state, state.items[static_cast<std::size_t>(index)]), TAB_ROW_HEIGHT};
}

void Line(HDC dc, int x0, int y0, int x1, int y1, int colour)
{
    RECT line{x0, y0, x1, y1};
    FillRect(dc, &line, reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(colour + 1)));
}

// The face; the display area's frame (highlight top and left, dark shadow right and bottom) below the row;
// each tab framed the same way above it, the selected one 2 pixels higher and open towards the display
// area; in each its picture, then its caption.
void Paint(HWND tabs, const TabState& state)
{
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(tabs, &paint);
    if (dc == nullptr) return;
    RECT client{};
    GetClientRect(tabs, &client);
    FillRect(dc, &client, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    const int w = client.right, h = client.bottom, top = TAB_ROW_HEIGHT;
    if (h > top) {
        Line(dc, 0, top, w, top + 1, COLOR_BTNHIGHLIGHT);
        Line(dc, 0, top, 1, h, COLOR_BTNHIGHLIGHT);
        Line(dc, w - 1, top, w, h, COLOR_3DDKSHADOW);
        Line(dc, 0, h - 1, w, h, COLOR_3DDKSHADOW);
    }
    HGDIOBJ oldFont = SelectObject(dc, TabFont(tabs));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    for (int i = 0; i < static_cast<int>(state.items.size()); ++i) {
        const TabItem& item = state.items[static_cast<std::size_t>(i)];
        RECT tab = ItemRect(tabs, state, i);
        const bool selected = i == state.current;
        if (selected) {
            tab.top -= 2;
            tab.bottom += 1;
            Line(dc, tab.left + 1, top, tab.right - 1, top + 1, COLOR_BTNFACE); // open towards the display
        }
        Line(dc, tab.left, tab.top, tab.right, tab.top + 1, COLOR_BTNHIGHLIGHT);
        Line(dc, tab.left, tab.top, tab.left + 1, tab.bottom, COLOR_BTNHIGHLIGHT);
        Line(dc, tab.right - 1, tab.top, tab.right, tab.bottom, COLOR_3DDKSHADOW);
        int x = tab.left + 6;
        if (const int picture = PictureWidth(state, item); picture > 0) {
            int cx = 0, cy = 0;
            ImageList_GetIconSize(state.images, &cx, &cy);
            ImageList_Draw(state.images, item.image, dc, x, tab.top + (tab.bottom - tab.top - cy) / 2, ILD_TRANSPARENT);
            x += picture;
        }
        RECT text{x, tab.top, tab.right - 3, tab.bottom};
        DrawTextW(dc, item.text.c_str(), static_cast<int>(item.text.size()), &text,
                  DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        if (selected && state.focused) {
            const RECT focus{tab.left + 3, tab.top + 3, tab.right - 3, tab.bottom - 2};
            DrawFocusRect(dc, &focus);
        }
    }
    if (oldFont != nullptr) SelectObject(dc, oldFont);
    EndPaint(tabs, &paint);
}

// The tab under a point of the client area, or -1.
int TabAt(HWND tabs, const TabState& state, POINT at)
{
    for (int i = 0; i < static_cast<int>(state.items.size()); ++i) {
        const RECT tab = ItemRect(tabs, state, i);
        if (at.x >= tab.left && at.x < tab.right && at.y >= 0 && at.y < tab.bottom) return i;
    }
    return -1;
}

// The user picks a tab: the parent may keep the current one by answering TCN_SELCHANGING with non-zero, else the
// tab becomes current and the parent hears TCN_SELCHANGE.
// The keyboard stays on the tabs when it was there: a page made for the new tab takes it for its first control.
void Choose(HWND tabs, TabState& state, int index)
{
    if (!Has(state, index) || index == state.current) return;
    if (NotifyParent(tabs, TCN_SELCHANGING) != 0) return;
    state.current = index;
    state.focus = index;
    InvalidateRect(tabs, nullptr, TRUE);
    const bool hadKeyboard = GetFocus() == tabs;
    NotifyParent(tabs, TCN_SELCHANGE);
    if (hadKeyboard && IsWindow(tabs) && GetFocus() != tabs && IsWindowVisible(tabs) && IsWindowEnabled(tabs))
        SetFocus(tabs);
}

// The keys of a focused tab control: the arrows step to the neighbouring tab, Home and End to the first and
// last; Ctrl+Tab steps to the next tab and Ctrl+Shift+Tab to the one before, round the row.
void KeyDown(HWND tabs, TabState& state, WPARAM key)
{
    const int count = static_cast<int>(state.items.size());
    if (count == 0) return;
    const int current = std::max(state.current, 0);
    int target = current;
    switch (key) {
    case VK_LEFT:
    case VK_UP: target = std::max(current - 1, 0); break;
    case VK_RIGHT:
    case VK_DOWN: target = std::min(current + 1, count - 1); break;
    case VK_HOME: target = 0; break;
    case VK_END: target = count - 1; break;
    case VK_TAB:
        if (GetKeyState(VK_CONTROL) >= 0) return;
        target = (current + (GetKeyState(VK_SHIFT) < 0 ? count - 1 : 1)) % count;
        break;
    default: return;
    }
    Choose(tabs, state, target);
}

} // namespace

LRESULT TabControlProc(HWND tabs, UINT message, WPARAM wParam, LPARAM lParam)
{
    std::shared_ptr<TabState> state = ControlState<TabState>(tabs);
    if (!state) return DefWindowProcW(tabs, message, wParam, lParam);
    switch (message) {
    case TCM_INSERTITEMW: {
        if (lParam == 0) return -1;
        const int index = std::clamp(static_cast<int>(wParam), 0, static_cast<int>(state->items.size()));
        TabItem item;
        Store(item, *reinterpret_cast<const TCITEMW*>(lParam));
        state->items.insert(state->items.begin() + index, item);
        if (state->current < 0)
            state->current = 0;
        else if (index <= state->current)
            ++state->current;
        InvalidateRect(tabs, nullptr, TRUE);
        return index;
    }
    case TCM_DELETEITEM: {
        const int index = static_cast<int>(wParam);
        if (!Has(*state, index)) return FALSE;
        state->items.erase(state->items.begin() + index);
        if (state->current == index)
            state->current = -1;
        else if (state->current > index)
            --state->current;
        InvalidateRect(tabs, nullptr, TRUE);
        return TRUE;
    }
    case TCM_DELETEALLITEMS:
        state->items.clear();
        state->current = state->focus = -1;
        return TRUE;
    case TCM_GETITEMCOUNT: return static_cast<LRESULT>(state->items.size());
    case TCM_GETCURSEL: return state->current;
    case TCM_SETCURSEL: {
        const int index = static_cast<int>(wParam);
        if (!Has(*state, index)) return -1;
        InvalidateRect(tabs, nullptr, TRUE);
        return std::exchange(state->current, index);
    }
    case TCM_GETCURFOCUS: return state->focus >= 0 ? state->focus : state->current;
    case TCM_SETCURFOCUS:
        if (Has(*state, static_cast<int>(wParam))) state->focus = static_cast<int>(wParam);
        return 0;
    case TCM_GETITEMW: {
        const int index = static_cast<int>(wParam);
        auto* out = reinterpret_cast<TCITEMW*>(lParam);
        if (!Has(*state, index) || out == nullptr) return FALSE;
        const TabItem& item = state->items[static_cast<std::size_t>(index)];
        if ((out->mask & TCIF_TEXT) && out->pszText != nullptr && out->cchTextMax > 0) {
            const int count = std::min(static_cast<int>(item.text.size()), out->cchTextMax - 1);
            std::wmemcpy(out->pszText, item.text.c_str(), static_cast<std::size_t>(count));
            out->pszText[count] = L'\0';
        }
        if (out->mask & TCIF_PARAM) out->lParam = item.param;
        if (out->mask & TCIF_IMAGE) out->iImage = item.image;
        if (out->mask & TCIF_STATE) out->dwState = item.state & out->dwStateMask;
        return TRUE;
    }
    case TCM_SETITEMW: {
        const int index = static_cast<int>(wParam);
        if (!Has(*state, index) || lParam == 0) return FALSE;
        Store(state->items[static_cast<std::size_t>(index)], *reinterpret_cast<const TCITEMW*>(lParam));
        InvalidateRect(tabs, nullptr, TRUE);
        return TRUE;
    }
    case TCM_GETITEMRECT: {
        const int index = static_cast<int>(wParam);
        if (!Has(*state, index) || lParam == 0) return FALSE;
        *reinterpret_cast<RECT*>(lParam) = ItemRect(tabs, *state, index);
        return TRUE;
    }
    case TCM_ADJUSTRECT: {
        auto* rect = reinterpret_cast<RECT*>(lParam);
        if (rect == nullptr) return 0;
        const int sign = wParam ? -1 : 1; // TRUE: from a display area to the window
        rect->left += sign * TAB_DISPLAY_INSET;
        rect->right -= sign * TAB_DISPLAY_INSET;
        rect->top += sign * (TAB_ROW_HEIGHT + TAB_DISPLAY_INSET);
        rect->bottom -= sign * TAB_DISPLAY_INSET;
        return 0;
    }
    case TCM_GETROWCOUNT: return 1;
    case TCM_GETIMAGELIST: return reinterpret_cast<LRESULT>(state->images);
    case TCM_SETIMAGELIST: {
        InvalidateRect(tabs, nullptr, TRUE);
        return reinterpret_cast<LRESULT>(std::exchange(state->images, reinterpret_cast<HIMAGELIST>(lParam)));
    }
    case WM_PAINT: Paint(tabs, *state); return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        const int index = TabAt(tabs, *state, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        if (index < 0) return 0;
        if (!(StyleOf(tabs) & TCS_FOCUSNEVER) && GetFocus() != tabs) SetFocus(tabs);
        Choose(tabs, *state, index);
        return 0;
    }
    case WM_KEYDOWN: KeyDown(tabs, *state, wParam); return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        state->focused = message == WM_SETFOCUS;
        InvalidateRect(tabs, nullptr, TRUE);
        return 0;
    case WM_GETDLGCODE: {
        // Ctrl+Tab steps through the tabs rather than to the next control.
        const auto* msg = reinterpret_cast<const MSG*>(lParam);
        const bool controlTab =
            msg != nullptr && msg->message == WM_KEYDOWN && msg->wParam == VK_TAB && GetKeyState(VK_CONTROL) < 0;
        return DLGC_WANTARROWS | (controlTab ? DLGC_WANTTAB : 0);
    }
    case TCM_HITTEST: {
        auto* test = reinterpret_cast<TCHITTESTINFO*>(lParam);
        if (test == nullptr) return -1;
        const int index = TabAt(tabs, *state, test->pt);
        test->flags = index < 0 ? TCHT_NOWHERE : TCHT_ONITEM;
        return index;
    }
    case WM_USERACTION: {
        const bool takes = (wParam & ~UA_QUERY) == UA_SELECT_TAB && Has(*state, static_cast<int>(lParam));
        if (wParam & UA_QUERY) return takes ? 1 : 0;
        if (takes) Choose(tabs, *state, static_cast<int>(lParam));
        return 0;
    }
    default: return DefWindowProcW(tabs, message, wParam, lParam);
    }
}

} // namespace win32_internal
