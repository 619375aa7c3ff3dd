// The combo box and list box classes: lists of texts with a selection.

#include <algorithm>
#include <cwchar>
#include <utility>

#include "platform/win32/controls_internal.h"
#include "platform/win32/dialog.h"
#include "platform/win32/system_metrics.h"

namespace win32_internal {

namespace {

struct ComboState {
    ListItems list;
    int current = -1;
    bool dropped = false;
    std::size_t limit = 0x7FFFFFFE;
    HWND dropList = nullptr;     // the list shown while dropped
    int droppedHeight = 0;       // the height the combo was made with: its field and its dropped list
    bool pressedToOpen = false;  // the button that dropped the list is still down
    bool focused = false;
    DWORD listBars = 0;          // the bars the combo was made with, which are its list's
};

struct ListState {
    ListItems list;
    int current = -1;              // the selection of a single-selection list; the caret of a multiple one
    int anchor = -1;               // where a Shift-click range of an extended-selection list starts
    int fixedHeight = 16;          // every item's height in a list that is not LBS_OWNERDRAWVARIABLE
    std::vector<int> heights;      // each item's height in an LBS_OWNERDRAWVARIABLE list
    bool focused = false;
    int top = 0;                   // the first item shown
    bool scrolls = false;          // made with WS_VSCROLL: it shows a bar while it has something to scroll
    bool refreshing = false;       // Refresh is running (its own bar may resize the list)
};

DWORD ComboKind(HWND combo) { return StyleOf(combo) & 0x3; }

void ShowEntry(HWND combo, const ComboState& state)
{
    const LPCWSTR text =
        state.list.Has(state.current) ? state.list.items[static_cast<std::size_t>(state.current)].text.c_str() : L"";
    DefWindowProcW(combo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
    InvalidateRect(combo, nullptr, TRUE);
}

// Copies entry `index` into `buffer`; its length, or `error` when there is no such entry.
LRESULT CopyEntry(const ListItems& list, WPARAM index, LPARAM buffer, LRESULT error)
{
    const int i = static_cast<int>(index);
    if (!list.Has(i) || buffer == 0) return error;
    const std::wstring& text = list.items[static_cast<std::size_t>(i)].text;
    std::wmemcpy(reinterpret_cast<LPWSTR>(buffer), text.c_str(), text.size() + 1);
    return static_cast<LRESULT>(text.size());
}

LRESULT EntryLength(const ListItems& list, WPARAM index, LRESULT error)
{
    const int i = static_cast<int>(index);
    return list.Has(i) ? static_cast<LRESULT>(list.items[static_cast<std::size_t>(i)].text.size()) : error;
}

// Keeps a selection index pointing at the same entry after `index` was removed.
int AfterRemoval(int current, int index) { return current == index ? -1 : (current > index ? current - 1 : current); }

bool MultipleSelection(HWND list) { return (StyleOf(list) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }

void NotifyList(HWND list, WORD code)
{
    if (StyleOf(list) & LBS_NOTIFY) NotifyCommand(list, code);
}

bool OwnerDrawn(HWND box) { return (StyleOf(box) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }
bool VariableHeights(HWND box) { return (StyleOf(box) & LBS_OWNERDRAWVARIABLE) != 0; }

int ItemHeight(const ListState& state, int index)
{
    if (index >= 0 && index < static_cast<int>(state.heights.size())) return state.heights[index];
    return state.fixedHeight;
}

// Item `index`'s rectangle: the items stand one below the other from the first shown at the top of the client
// area.
RECT ItemRect(HWND box, const ListState& state, int index)
{
    RECT client{};
    GetClientRect(box, &client);
    int top = 0;
    for (int i = state.top; i < index; ++i) top += ItemHeight(state, i);
    for (int i = index; i < state.top; ++i) top -= ItemHeight(state, i);
    return RECT{0, top, client.right, top + ItemHeight(state, index)};
}

// The item under a client point; -1 for none.
int ItemAt(HWND box, const ListState& state, POINT point)
{
    RECT client{};
    GetClientRect(box, &client);
    if (point.x < 0 || point.x >= client.right || point.y < 0 || point.y >= client.bottom) return -1;
    int top = 0;
    for (int i = state.top; i < state.list.Count(); ++i) {
        top += ItemHeight(state, i);
        if (point.y < top) return i;
    }
    return -1;
}

// ---- Scrolling ----

// Whole items the client area shows from the first shown (at least one).
int PageItems(HWND box, const ListState& state)
{
    RECT client{};
    GetClientRect(box, &client);
    int used = 0, count = 0;
    for (int i = state.top; i < state.list.Count(); ++i) {
        used += ItemHeight(state, i);
        if (used > client.bottom) break;
        ++count;
    }
    // Past the last item, the page counts what fixed-height items would fill.
    if (used <= client.bottom) count += (client.bottom - used) / std::max(1, state.fixedHeight);
    return std::max(1, count);
}

// The first item shown when the list is scrolled to its end: the last items that fit wholly.
int LastTop(HWND box, const ListState& state)
{
    RECT client{};
    GetClientRect(box, &client);
    int used = 0, top = state.list.Count();
    while (top > 0 && used + ItemHeight(state, top - 1) <= client.bottom) used += ItemHeight(state, --top);
    return std::min(top, std::max(0, state.list.Count() - 1));
}

// Keeps the first item shown in range and brings the bar up to date; showing or hiding the bar resizes the list,
// which calls for another pass.
void Refresh(HWND box, ListState& state)
{
    if (state.refreshing) return;
    state.refreshing = true;
    for (int pass = 0; pass < 3; ++pass) {
        RECT before{};
        GetClientRect(box, &before);
        const int count = state.list.Count();
        state.top = std::clamp(state.top, 0, LastTop(box, state));
        if (state.scrolls) {
            const UINT keep = (StyleOf(box) & LBS_DISABLENOSCROLL) ? SIF_DISABLENOSCROLL : 0;
            const SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS | keep, 0, count - 1,
                                  static_cast<UINT>(PageItems(box, state)), state.top, 0};
            SetScrollInfo(box, SB_VERT, &info, TRUE);
        }
        RECT after{};
        GetClientRect(box, &after);
        if (after.right == before.right && after.bottom == before.bottom) break;
    }
    state.refreshing = false;
}

void ScrollTo(HWND box, ListState& state, int top)
{
    const int before = state.top;
    state.top = top;
    Refresh(box, state);
    if (state.top != before) InvalidateRect(box, nullptr, TRUE);
}

// Scrolls as little as shows the whole item.
void EnsureVisible(HWND box, ListState& state, int index)
{
    if (!state.list.Has(index)) return;
    if (index < state.top) {
        ScrollTo(box, state, index);
        return;
    }
    while (index >= state.top + PageItems(box, state) && state.top < index) ScrollTo(box, state, state.top + 1);
}

// What a WM_VSCROLL code asks: the new first item.
int ScrollTarget(HWND box, const ListState& state, WORD code)
{
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(box, SB_VERT, &info);
    const int page = PageItems(box, state);
    switch (code) {
    case SB_LINEUP: return state.top - 1;
    case SB_LINEDOWN: return state.top + 1;
    case SB_PAGEUP: return state.top - page;
    case SB_PAGEDOWN: return state.top + page;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: return info.nTrackPos;
    case SB_TOP: return 0;
    case SB_BOTTOM: return state.list.Count();
    default: return state.top;
    }
}

// The list's entries changed: what shows follows.
void Changed(HWND box, ListState& state)
{
    Refresh(box, state);
    InvalidateRect(box, nullptr, TRUE);
}

bool ItemSelected(HWND box, const ListState& state, int index)
{
    const bool multiple = MultipleSelection(box);
    return multiple ? state.list.items[static_cast<std::size_t>(index)].selected : index == state.current;
}

UINT ItemDrawState(HWND box, const ListState& state, int index)
{
    UINT bits = IsWindowEnabled(box) ? 0 : ODS_DISABLED;
    if (index >= 0 && ItemSelected(box, state, index)) bits |= ODS_SELECTED;
    if (state.focused && index == state.current) bits |= ODS_FOCUS;
    return bits;
}

// Asks the parent to draw item `index` (-1: the empty list's request).
void DrawListItem(HWND box, const ListState& state, int index, UINT action, HDC dc = nullptr)
{
    const RECT rect = index >= 0 ? ItemRect(box, state, index) : ItemRect(box, state, 0);
    const ULONG_PTR data = index >= 0 ? static_cast<ULONG_PTR>(state.list.items[static_cast<std::size_t>(index)].data) : 0;
    SendDrawItem(box, dc, ODT_LISTBOX, static_cast<UINT>(index), action, ItemDrawState(box, state, index), rect, data);
}

void PaintOwnerDrawn(HWND box, const ListState& state)
{
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(box, &paint);
    if (dc == nullptr) return;
    RECT client{};
    GetClientRect(box, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
    if (state.list.Count() == 0) DrawListItem(box, state, -1, ODA_DRAWENTIRE, dc);
    for (int i = state.top; i < state.list.Count() && ItemRect(box, state, i).top < client.bottom; ++i)
        DrawListItem(box, state, i, ODA_DRAWENTIRE, dc);
    EndPaint(box, &paint);
}

// The entries from the first shown: a selected one on COLOR_HIGHLIGHT in COLOR_HIGHLIGHTTEXT (on COLOR_BTNFACE in
// COLOR_GRAYTEXT when the list is disabled), the others in the colours the parent answers to WM_CTLCOLORLISTBOX;
// the caret in a focus rectangle while the list has the focus.
void PaintEntries(HWND box, const ListState& state)
{
    ControlPainter painter(box);
    HDC dc = painter.dc();
    if (dc == nullptr) return;
    const RECT& client = painter.client();
    const bool enabled = IsWindowEnabled(box) != FALSE;
    FillRect(dc, &client, ControlBrush(box, dc, WM_CTLCOLORLISTBOX));
    const COLORREF text = enabled ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
    SetBkMode(dc, TRANSPARENT);
    for (int i = state.top; i < state.list.Count(); ++i) {
        const RECT rect = ItemRect(box, state, i);
        if (rect.top >= client.bottom) break;
        const bool selected = ItemSelected(box, state, i);
        if (selected) FillRect(dc, &rect, GetSysColorBrush(enabled ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
        SetTextColor(dc, selected && enabled ? GetSysColor(COLOR_HIGHLIGHTTEXT) : text);
        RECT inner{rect.left + 2, rect.top, rect.right - 2, rect.bottom};
        const std::wstring& entry = state.list.items[static_cast<std::size_t>(i)].text;
        DrawTextW(dc, entry.c_str(), static_cast<int>(entry.size()), &inner, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        if (state.focused && i == state.current) DrawFocusRect(dc, &rect);
    }
}

// A new selection shows, scrolled into view: an owner-drawn list redraws the item left and the item chosen,
// others repaint.
void ShowSelectionChange(HWND box, ListState& state, int before)
{
    const int top = state.top;
    EnsureVisible(box, state, state.current);
    if (!OwnerDrawn(box) || MultipleSelection(box) || state.top != top) {
        InvalidateRect(box, nullptr, TRUE);
        return;
    }
    if (state.list.Has(before) && before != state.current) DrawListItem(box, state, before, ODA_SELECT);
    if (state.list.Has(state.current)) DrawListItem(box, state, state.current, ODA_SELECT);
}

// A variable list asks the height of an item added or inserted.
void NoteAdded(HWND box, ListState& state, int index)
{
    if (!VariableHeights(box) || !state.list.Has(index)) return;
    state.heights.resize(static_cast<std::size_t>(state.list.Count()) - 1, state.fixedHeight);
    const int height = static_cast<int>(MeasureItemHeight(box, static_cast<UINT>(index), 0));
    state.heights.insert(state.heights.begin() + index, height);
}

// A click on entry `hit`: a single-selection list selects it; LBS_MULTIPLESEL turns it over; LBS_EXTENDEDSEL selects
// it alone, turns it over with Ctrl, or selects from the anchor to it with Shift. LBN_SELCHANGE when that changed
// something.
void Click(HWND box, ListState& state, int hit, WPARAM keys)
{
    const int before = state.current;
    bool changed = hit != before;
    if (MultipleSelection(box)) {
        std::vector<bool> was;
        for (const auto& item : state.list.items) was.push_back(item.selected);
        auto& items = state.list.items;
        if ((StyleOf(box) & LBS_MULTIPLESEL) || (keys & MK_CONTROL)) {
            items[static_cast<std::size_t>(hit)].selected = !items[static_cast<std::size_t>(hit)].selected;
        } else {
            const int from = (keys & MK_SHIFT) && state.list.Has(state.anchor) ? state.anchor : hit;
            for (int i = 0; i < state.list.Count(); ++i)
                items[static_cast<std::size_t>(i)].selected = i >= std::min(from, hit) && i <= std::max(from, hit);
        }
        if (!(keys & MK_SHIFT)) state.anchor = hit;
        changed = false;
        for (int i = 0; i < state.list.Count(); ++i)
            changed |= items[static_cast<std::size_t>(i)].selected != was[static_cast<std::size_t>(i)];
    }
    state.current = hit;
    ShowSelectionChange(box, state, before);
    if (changed) NotifyList(box, LBN_SELCHANGE);
}

// Up, Down, Page Up, Page Down, Home and End move the caret; a single- or extended-selection list selects the item
// it reaches alone (LBN_SELCHANGE), a multiple-selection one only moves the caret, which Space turns over.
void KeyDown(HWND box, ListState& state, WPARAM key)
{
    const int count = state.list.Count();
    if (count == 0) return;
    if (key == VK_SPACE && (StyleOf(box) & LBS_MULTIPLESEL) && state.list.Has(state.current)) {
        Click(box, state, state.current, MK_CONTROL);
        return;
    }
    const int page = std::max(1, PageItems(box, state) - 1);
    int next = state.current;
    switch (key) {
    case VK_UP: next = state.current - 1; break;
    case VK_DOWN: next = state.current + 1; break;
    case VK_PRIOR: next = state.current - page; break;
    case VK_NEXT: next = state.current + page; break;
    case VK_HOME: next = 0; break;
    case VK_END: next = count - 1; break;
    default: return;
    }
    next = std::clamp(next, 0, count - 1);
    if (next == state.current) return;
    if (StyleOf(box) & LBS_MULTIPLESEL) {
        const int before = state.current;
        state.current = next;
        ShowSelectionChange(box, state, before);
        return;
    }
    Click(box, state, next, 0);
}

// ---- Combo boxes: the field, the button and the dropped list ----

// The height of the field: an entry's (the font's cell and a pixel above and below) and the sunken edge.
int FieldHeight(HWND combo)
{
    HDC dc = GetDC(combo);
    if (dc == nullptr) return 22;
    HGDIOBJ old = SelectObject(dc, ControlFont(combo));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(combo, dc);
    return static_cast<int>(metrics.tmHeight) + 2 + 6;
}

// A drop-down combo stands as high as its field; the height it was made with is its dropped list's.
void FitField(HWND combo)
{
    if (ComboKind(combo) == CBS_SIMPLE) return;
    RECT rect{};
    GetWindowRect(combo, &rect);
    const int height = FieldHeight(combo);
    if (rect.bottom - rect.top != height)
        SetWindowPos(combo, nullptr, 0, 0, rect.right - rect.left, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The combo's rectangle in its parent's client coordinates.
RECT PlaceInParent(HWND combo)
{
    RECT rect{};
    GetWindowRect(combo, &rect);
    POINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
    MapWindowPoints(nullptr, GetAncestor(combo, GA_PARENT), corners, 2);
    return RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

// Opens the list: CBN_DROPDOWN, then a list of the entries below the combo (above it when the parent has no room
// below), on top of the combo's siblings, the selection in it; the combo holds the mouse while it is open.
void OpenList(HWND combo, ComboState& state)
{
    if (state.dropped) return;
    state.dropped = true;
    NotifyCommand(combo, CBN_DROPDOWN);
    const HWND parent = GetAncestor(combo, GA_PARENT);
    if (parent == nullptr || !state.dropped) return;
    const RECT place = PlaceInParent(combo);
    const int field = place.bottom - place.top;
    const int entries = std::max(1, state.list.Count()) * 16 + 2;
    const int height = std::max(16 + 2, std::min(entries, state.droppedHeight - field));
    RECT parentClient{};
    GetClientRect(parent, &parentClient);
    int y = place.bottom;
    if (y + height > parentClient.bottom && place.top - height >= 0) y = place.top - height;
    HWND list = CreateWindowExW(0, L"ComboLBox", nullptr, WS_CHILD | WS_BORDER | state.listBars, place.left, y,
                                place.right - place.left, height, parent, nullptr, nullptr, nullptr);
    if (list == nullptr) return;
    SendMessageW(list, WM_SETFONT, reinterpret_cast<WPARAM>(ControlFont(combo)), FALSE);
    for (const auto& item : state.list.items)
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.text.c_str()));
    SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(state.current), 0);
    state.dropList = list;
    SetWindowPos(list, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE);
    SetCapture(combo);
    InvalidateRect(combo, nullptr, TRUE);
}

// Closes the list: CBN_CLOSEUP, then CBN_SELENDOK when an entry was chosen, else CBN_SELENDCANCEL.
void CloseList(HWND combo, ComboState& state, bool chosen, bool tell = true)
{
    if (!state.dropped) return;
    state.dropped = false;
    state.pressedToOpen = false;
    const HWND list = std::exchange(state.dropList, nullptr);
    if (list != nullptr) DestroyWindow(list);
    if (GetCapture() == combo) ReleaseCapture();
    InvalidateRect(combo, nullptr, TRUE);
    NotifyCommand(combo, CBN_CLOSEUP);
    if (tell) NotifyCommand(combo, chosen ? CBN_SELENDOK : CBN_SELENDCANCEL);
}

// The entry of the open list under a point of the combo's client area; -1 for none.
int DroppedEntryAt(HWND combo, const ComboState& state, POINT point)
{
    if (state.dropList == nullptr) return -1;
    MapWindowPoints(combo, state.dropList, &point, 1);
    const LRESULT hit = SendMessageW(state.dropList, LB_ITEMFROMPOINT, 0, MAKELPARAM(point.x, point.y));
    return HIWORD(static_cast<DWORD_PTR>(hit)) != 0 ? -1 : static_cast<int>(LOWORD(static_cast<DWORD_PTR>(hit)));
}

void Choose(HWND combo, ComboState& state, int index)
{
    if (state.list.Has(index) && index != state.current) {
        state.current = index;
        ShowEntry(combo, state);
        NotifyCommand(combo, CBN_SELCHANGE);
    }
    CloseList(combo, state, state.list.Has(index));
}

// The combo's mouse: a press drops the list (a drop-down combo's only on its button) or, while it is open, closes
// it when outside the list; moving over the list shows the entry under the mouse; a release on an entry chooses
// it (the release of the press that opened the list elsewhere leaves it open).
void ComboMouse(HWND combo, ComboState& state, UINT message, POINT point)
{
    RECT client{};
    GetClientRect(combo, &client);
    const int hit = DroppedEntryAt(combo, state, point);
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        SetFocus(combo);
        if (state.dropped) {
            if (hit < 0) CloseList(combo, state, false);
            return;
        }
        const bool onButton = point.x >= client.right - GetSystemMetrics(SM_CXVSCROLL) - 2;
        if (ComboKind(combo) == CBS_DROPDOWNLIST || (ComboKind(combo) == CBS_DROPDOWN && onButton)) {
            state.pressedToOpen = true;
            OpenList(combo, state);
        }
        return;
    }
    case WM_MOUSEMOVE:
        if (hit >= 0) SendMessageW(state.dropList, LB_SETCURSEL, static_cast<WPARAM>(hit), 0);
        return;
    case WM_LBUTTONUP:
        if (!state.dropped) return;
        if (hit >= 0) {
            Choose(combo, state, hit);
            return;
        }
        state.pressedToOpen = false;
        InvalidateRect(combo, nullptr, TRUE);
        return;
    default: return;
    }
}

// Keys: F4 opens and closes the list; while it is open Up and Down move through it, Enter chooses, Escape closes
// it; while it is closed Up and Down choose the entry before or after at once.
void ComboKey(HWND combo, ComboState& state, WPARAM key)
{
    if (key == VK_F4) {
        if (state.dropped)
            CloseList(combo, state, false);
        else
            OpenList(combo, state);
        return;
    }
    const int count = state.list.Count();
    if (state.dropped) {
        const int shown = static_cast<int>(SendMessageW(state.dropList, LB_GETCURSEL, 0, 0));
        if (key == VK_RETURN) Choose(combo, state, shown);
        if (key == VK_ESCAPE) CloseList(combo, state, false);
        if ((key == VK_DOWN || key == VK_UP) && count > 0) {
            const int next = std::clamp(shown + (key == VK_DOWN ? 1 : -1), 0, count - 1);
            SendMessageW(state.dropList, LB_SETCURSEL, static_cast<WPARAM>(next), 0);
        }
        return;
    }
    int next = state.current;
    if (key == VK_DOWN) next = std::min(state.current + 1, count - 1);
    if (key == VK_UP) next = std::max(state.current - 1, 0);
    if (next != state.current && state.list.Has(next)) {
        state.current = next;
        ShowEntry(combo, state);
        NotifyCommand(combo, CBN_SELCHANGE);
    }
}

// The field in a sunken edge with the drop-down button at its right (pushed while the press that opened the list
// is down): the text in the colours the parent answers (a drop-down list's on COLOR_HIGHLIGHT, in a focus
// rectangle, while it has the focus and is closed), COLOR_GRAYTEXT on COLOR_BTNFACE when disabled.
void PaintCombo(HWND combo, const ComboState& state)
{
    ControlPainter painter(combo);
    HDC dc = painter.dc();
    if (dc == nullptr) return;
    RECT rect = painter.client();
    const DWORD kind = ComboKind(combo);
    if (kind == CBS_SIMPLE) rect.bottom = std::min<LONG>(rect.bottom, FieldHeight(combo));
    DrawEdge(dc, &rect, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    const bool enabled = IsWindowEnabled(combo) != FALSE;
    if (kind != CBS_SIMPLE) {
        RECT button{rect.right - GetSystemMetrics(SM_CXVSCROLL), rect.top, rect.right, rect.bottom};
        DrawFrameControl(dc, &button, DFC_SCROLL,
                         DFCS_SCROLLCOMBOBOX | (state.pressedToOpen ? DFCS_PUSHED : 0) | (enabled ? 0 : DFCS_INACTIVE));
        rect.right = button.left;
    }
    HBRUSH brush = ControlBrush(combo, dc, kind == CBS_DROPDOWNLIST ? WM_CTLCOLORLISTBOX : WM_CTLCOLOREDIT);
    FillRect(dc, &rect, enabled ? brush : GetSysColorBrush(COLOR_BTNFACE));
    if (!enabled) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    RECT field{rect.left + 1, rect.top + 1, rect.right - 1, rect.bottom - 1};
    const bool lit = enabled && kind == CBS_DROPDOWNLIST && state.focused && !state.dropped;
    if (lit) {
        FillRect(dc, &field, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    }
    const std::wstring text = StoredText(combo);
    RECT inner{field.left + 2, field.top, field.right - 1, field.bottom};
    SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &inner, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    if (lit) DrawFocusRect(dc, &field);
}

} // namespace

LRESULT ComboBoxProc(HWND combo, UINT message, WPARAM wParam, LPARAM lParam)
{
    std::shared_ptr<ComboState> state = ControlState<ComboState>(combo);
    if (!state) return DefWindowProcW(combo, message, wParam, lParam);
    ListItems& list = state->list;
    switch (message) {
    case CB_ADDSTRING: {
        const int index = list.Add(reinterpret_cast<LPCWSTR>(lParam), (StyleOf(combo) & CBS_SORT) != 0);
        if (index <= state->current) ++state->current;
        return index;
    }
    case CB_INSERTSTRING: {
        const int index = list.Insert(static_cast<int>(wParam), reinterpret_cast<LPCWSTR>(lParam));
        if (index >= 0 && index <= state->current) ++state->current;
        return index >= 0 ? index : CB_ERR;
    }
    case CB_DELETESTRING: {
        const int index = static_cast<int>(wParam);
        if (!list.Has(index)) return CB_ERR;
        list.items.erase(list.items.begin() + index);
        state->current = AfterRemoval(state->current, index);
        return list.Count();
    }
    case CB_RESETCONTENT:
        list.items.clear();
        state->current = -1;
        ShowEntry(combo, *state);
        return 0;
    case CB_GETCOUNT: return list.Count();
    case CB_GETCURSEL: return state->current;
    case CB_SETCURSEL: {
        const int index = static_cast<int>(wParam);
        state->current = list.Has(index) ? index : -1;
        ShowEntry(combo, *state);
        return list.Has(index) ? index : CB_ERR;
    }
    case CB_GETLBTEXT: return CopyEntry(list, wParam, lParam, CB_ERR);
    case CB_GETLBTEXTLEN: return EntryLength(list, wParam, CB_ERR);
    case CB_FINDSTRING: return list.Find(static_cast<int>(wParam), reinterpret_cast<LPCWSTR>(lParam), true);
    case CB_FINDSTRINGEXACT: return list.Find(static_cast<int>(wParam), reinterpret_cast<LPCWSTR>(lParam), false);
    case CB_SELECTSTRING: {
        const int index = list.Find(static_cast<int>(wParam), reinterpret_cast<LPCWSTR>(lParam), true);
        if (index < 0) return CB_ERR;
        state->current = index;
        ShowEntry(combo, *state);
        return index;
    }
    case CB_SETITEMDATA:
        if (!list.Has(static_cast<int>(wParam))) return CB_ERR;
        list.items[wParam].data = lParam;
        return TRUE;
    case CB_GETITEMDATA: return list.Has(static_cast<int>(wParam)) ? list.items[wParam].data : CB_ERR;
    case CB_LIMITTEXT: state->limit = wParam != 0 ? wParam : 0x7FFFFFFE; return TRUE;
    case CB_SHOWDROPDOWN:
        if (wParam != 0)
            OpenList(combo, *state);
        else
            CloseList(combo, *state, false, false);
        return TRUE;
    case CB_GETDROPPEDSTATE: return state->dropped ? TRUE : FALSE;
    case WM_SETTEXT:
        // A drop-down list shows only its entries: the text selects the entry it names.
        if (ComboKind(combo) == CBS_DROPDOWNLIST) {
            const int index = list.Find(-1, reinterpret_cast<LPCWSTR>(lParam), false);
            if (index < 0) return CB_ERR;
            state->current = index;
            ShowEntry(combo, *state);
            return TRUE;
        }
        return DefWindowProcW(combo, message, wParam, lParam);
    case WM_KEYDOWN: ComboKey(combo, *state, wParam); return 0;
    case WM_SYSKEYDOWN:
        // Alt and Down (or Up) opens or closes the list, as F4 does.
        if (wParam == VK_DOWN || wParam == VK_UP) ComboKey(combo, *state, VK_F4);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP: ComboMouse(combo, *state, message, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); return 0;
    case WM_NCCREATE:
        // The bars a combo is made with are its list's, not its own.
        state->listBars = StyleOf(combo) & (WS_VSCROLL | WS_HSCROLL);
        SetWindowLongPtrW(combo, GWL_STYLE, static_cast<LONG_PTR>(static_cast<LONG>(StyleOf(combo) & ~state->listBars)));
        return DefWindowProcW(combo, message, wParam, lParam);
    case WM_CREATE:
        state->droppedHeight = reinterpret_cast<const CREATESTRUCTW*>(lParam)->cy;
        FitField(combo);
        return 0;
    case WM_SETFONT: {
        const LRESULT result = DefWindowProcW(combo, message, wParam, lParam);
        FitField(combo);
        return result;
    }
    case WM_PAINT: PaintCombo(combo, *state); return 0;
    case WM_ENABLE: InvalidateRect(combo, nullptr, TRUE); return 0;
    case WM_CAPTURECHANGED:
        if (state->dropped && reinterpret_cast<HWND>(lParam) != combo) CloseList(combo, *state, false);
        return 0;
    case WM_NCDESTROY:
        if (state->dropList != nullptr) DestroyWindow(std::exchange(state->dropList, nullptr));
        return DefWindowProcW(combo, message, wParam, lParam);
    case WM_SETFOCUS:
        state->focused = true;
        InvalidateRect(combo, nullptr, TRUE);
        NotifyCommand(combo, CBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        state->focused = false;
        CloseList(combo, *state, false);
        InvalidateRect(combo, nullptr, TRUE);
        NotifyCommand(combo, CBN_KILLFOCUS);
        return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS | (state->dropped ? DLGC_WANTALLKEYS : 0);
    case WM_USERACTION: {
        const WPARAM action = wParam & ~UA_QUERY;
        const bool takes = (action == UA_CHOOSE && list.Has(static_cast<int>(lParam))) ||
                           (action == UA_SETTEXT && ComboKind(combo) != CBS_DROPDOWNLIST);
        if (wParam & UA_QUERY) return takes ? 1 : 0;
        std::wstring typed = action == UA_SETTEXT ? TakeActionText(lParam) : std::wstring();
        if (!takes) return 0;
        SetFocus(combo);
        if (action == UA_CHOOSE) {
            const bool dropDown = ComboKind(combo) != CBS_SIMPLE;
            if (dropDown) SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
            state->current = static_cast<int>(lParam);
            ShowEntry(combo, *state);
            NotifyCommand(combo, CBN_SELCHANGE);
            if (dropDown) SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
            NotifyCommand(combo, CBN_SELENDOK);
        } else {
            // Text typed into the edit selects no entry.
            if (typed.size() > state->limit) typed.resize(state->limit);
            state->current = -1;
            DefWindowProcW(combo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(typed.c_str()));
            NotifyCommand(combo, CBN_EDITUPDATE);
            NotifyCommand(combo, CBN_EDITCHANGE);
            SetFocus(nullptr);
        }
        return 0;
    }
    default: return DefWindowProcW(combo, message, wParam, lParam);
    }
}

LRESULT ListBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam)
{
    std::shared_ptr<ListState> state = ControlState<ListState>(box);
    if (!state) return DefWindowProcW(box, message, wParam, lParam);
    ListItems& list = state->list;
    const bool multiple = MultipleSelection(box);
    switch (message) {
    case LB_ADDSTRING: {
        const int index = list.Add(reinterpret_cast<LPCWSTR>(lParam), (StyleOf(box) & LBS_SORT) != 0);
        if (index <= state->current) ++state->current;
        NoteAdded(box, *state, index);
        Changed(box, *state);
        return index;
    }
    case LB_INSERTSTRING: {
        const int index = list.Insert(static_cast<int>(wParam), reinterpret_cast<LPCWSTR>(lParam));
        if (index >= 0 && index <= state->current) ++state->current;
        NoteAdded(box, *state, index);
        Changed(box, *state);
        return index >= 0 ? index : LB_ERR;
    }
    case LB_DELETESTRING: {
        const int index = static_cast<int>(wParam);
        if (!list.Has(index)) return LB_ERR;
        list.items.erase(list.items.begin() + index);
        if (index < static_cast<int>(state->heights.size())) state->heights.erase(state->heights.begin() + index);
        state->current = AfterRemoval(state->current, index);
        Changed(box, *state);
        return list.Count();
    }
    case LB_RESETCONTENT:
        list.items.clear();
        state->heights.clear();
        state->current = -1;
        state->top = 0;
        Changed(box, *state);
        return 0;
    case LB_SETITEMHEIGHT: {
        const int height = static_cast<int>(LOWORD(static_cast<DWORD_PTR>(lParam)));
        if (height <= 0 || height > 255) return LB_ERR;
        if (!VariableHeights(box)) {
            state->fixedHeight = height;
        } else {
            if (!list.Has(static_cast<int>(wParam))) return LB_ERR;
            state->heights.resize(static_cast<std::size_t>(list.Count()), state->fixedHeight);
            state->heights[wParam] = height;
        }
        InvalidateRect(box, nullptr, TRUE);
        return 0;
    }
    case LB_GETITEMHEIGHT:
        if (VariableHeights(box) && !list.Has(static_cast<int>(wParam))) return LB_ERR;
        return ItemHeight(*state, VariableHeights(box) ? static_cast<int>(wParam) : -1);
    case WM_CREATE:
        if (StyleOf(box) & LBS_OWNERDRAWFIXED) state->fixedHeight = static_cast<int>(MeasureItemHeight(box, UINT(-1), 0));
        state->scrolls = (StyleOf(box) & WS_VSCROLL) != 0;
        Refresh(box, *state);
        return 0;
    case WM_SIZE: Refresh(box, *state); return 0;
    case WM_PAINT:
        if (OwnerDrawn(box))
            PaintOwnerDrawn(box, *state);
        else
            PaintEntries(box, *state);
        return 0;
    case WM_ENABLE: InvalidateRect(box, nullptr, TRUE); return 0;
    case LB_GETTOPINDEX: return state->top;
    case LB_SETTOPINDEX:
        if (!list.Has(static_cast<int>(wParam))) return LB_ERR;
        ScrollTo(box, *state, static_cast<int>(wParam));
        return 0;
    case LB_GETITEMRECT: {
        auto* rect = reinterpret_cast<RECT*>(lParam);
        if (rect == nullptr || !list.Has(static_cast<int>(wParam))) return LB_ERR;
        *rect = ItemRect(box, *state, static_cast<int>(wParam));
        return 1;
    }
    case LB_ITEMFROMPOINT: {
        const int hit = ItemAt(box, *state, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        // The nearest item, and in the high word whether the point lies outside every item.
        return hit >= 0 ? hit : MAKELRESULT(static_cast<WORD>(std::max(0, list.Count() - 1)), 1);
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        SetFocus(box);
        const int hit = ItemAt(box, *state, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        if (hit < 0) return 0;
        Click(box, *state, hit, wParam);
        if (message == WM_LBUTTONDBLCLK) NotifyList(box, LBN_DBLCLK);
        return 0;
    }
    case WM_KEYDOWN: KeyDown(box, *state, wParam); return 0;
    case WM_VSCROLL: ScrollTo(box, *state, ScrollTarget(box, *state, LOWORD(static_cast<DWORD_PTR>(wParam)))); return 0;
    case WM_MOUSEWHEEL: {
        // Three items a notch, as the system's wheel setting has it.
        const int notches = static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(wParam))) / WHEEL_DELTA;
        if (notches != 0) ScrollTo(box, *state, state->top - 3 * notches);
        return 0;
    }
    case LB_GETCOUNT: return list.Count();
    case LB_GETCURSEL: return multiple ? state->current : (list.Has(state->current) ? state->current : LB_ERR);
    case LB_SETCURSEL: {
        if (multiple) return LB_ERR;
        const int index = static_cast<int>(wParam);
        const int before = state->current;
        state->current = list.Has(index) ? index : -1;
        ShowSelectionChange(box, *state, before);
        return list.Has(index) ? index : LB_ERR;
    }
    case LB_GETSEL: {
        const int index = static_cast<int>(wParam);
        if (!list.Has(index)) return LB_ERR;
        return multiple ? (list.items[wParam].selected ? 1 : 0) : (index == state->current ? 1 : 0);
    }
    case LB_SETSEL: {
        if (!multiple) return LB_ERR;
        const int index = static_cast<int>(lParam);
        InvalidateRect(box, nullptr, TRUE);
        if (index == -1) {
            for (auto& item : list.items) item.selected = wParam != 0;
            return 0;
        }
        if (!list.Has(index)) return LB_ERR;
        list.items[static_cast<std::size_t>(index)].selected = wParam != 0;
        state->current = index;
        return 0;
    }
    case LB_GETSELCOUNT:
        if (!multiple) return LB_ERR;
        return std::count_if(list.items.begin(), list.items.end(), [](const auto& item) { return item.selected; });
    case LB_GETSELITEMS: {
        if (!multiple) return LB_ERR;
        int* out = reinterpret_cast<int*>(lParam);
        int written = 0;
        for (int i = 0; i < list.Count() && written < static_cast<int>(wParam); ++i)
            if (list.items[static_cast<std::size_t>(i)].selected) out[written++] = i;
        return written;
    }
    case LB_GETTEXT: return CopyEntry(list, wParam, lParam, LB_ERR);
    case LB_GETTEXTLEN: return EntryLength(list, wParam, LB_ERR);
    case LB_FINDSTRING: return list.Find(static_cast<int>(wParam), reinterpret_cast<LPCWSTR>(lParam), true);
    case LB_FINDSTRINGEXACT: return list.Find(static_cast<int>(wParam), reinterpret_cast<LPCWSTR>(lParam), false);
    case LB_SELECTSTRING: {
        if (multiple) return LB_ERR;
        const int index = list.Find(static_cast<int>(wParam), reinterpret_cast<LPCWSTR>(lParam), true);
        if (index < 0) return LB_ERR;
        const int before = state->current;
        state->current = index;
        ShowSelectionChange(box, *state, before);
        return index;
    }
    case LB_SETITEMDATA:
        if (!list.Has(static_cast<int>(wParam))) return LB_ERR;
        list.items[wParam].data = lParam;
        return TRUE;
    case LB_GETITEMDATA: return list.Has(static_cast<int>(wParam)) ? list.items[wParam].data : LB_ERR;
    case WM_SETFOCUS:
        state->focused = true;
        InvalidateRect(box, nullptr, TRUE);
        NotifyList(box, LBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        state->focused = false;
        InvalidateRect(box, nullptr, TRUE);
        NotifyList(box, LBN_KILLFOCUS);
        return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_USERACTION: {
        const bool takes = (wParam & ~UA_QUERY) == UA_CHOOSE && list.Has(static_cast<int>(lParam));
        if (wParam & UA_QUERY) return takes ? 1 : 0;
        if (!takes) return 0;
        SetFocus(box);
        // Choosing an entry of a multiple-selection list makes it the only one selected, as a plain click does.
        for (auto& item : list.items) item.selected = false;
        list.items[static_cast<std::size_t>(lParam)].selected = true;
        const int before = state->current;
        state->current = static_cast<int>(lParam);
        ShowSelectionChange(box, *state, before);
        NotifyList(box, LBN_SELCHANGE);
        return 0;
    }
    default: return DefWindowProcW(box, message, wParam, lParam);
    }
}

} // namespace win32_internal
