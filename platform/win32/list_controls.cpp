// The combo box and list box classes: lists of texts with a selection.

#include <algorithm>
#include <cwchar>

#include "platform/win32/controls_internal.h"
#include "platform/win32/dialog.h"

namespace win32_internal {

namespace {

struct ComboState {
    ListItems list;
    int current = -1;
    bool dropped = false;
    std::size_t limit = 0x7FFFFFFE;
};

struct ListState {
    ListItems list;
    int current = -1;              // the selection of a single-selection list; the caret of a multiple one
    int fixedHeight = 16;          // every item's height in a list that is not LBS_OWNERDRAWVARIABLE
    std::vector<int> heights;      // each item's height in an LBS_OWNERDRAWVARIABLE list
    bool focused = false;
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

// Item `index`'s rectangle: the items stand one below the other from the top of the client area.
RECT ItemRect(HWND box, const ListState& state, int index)
{
    RECT client{};
    GetClientRect(box, &client);
    int top = 0;
    for (int i = 0; i < index; ++i) top += ItemHeight(state, i);
    return RECT{0, top, client.right, top + ItemHeight(state, index)};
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
    for (int i = 0; i < state.list.Count(); ++i) DrawListItem(box, state, i, ODA_DRAWENTIRE, dc);
    EndPaint(box, &paint);
}

// A new selection shows: an owner-drawn list redraws the item left and the item chosen, others repaint.
void ShowSelectionChange(HWND box, const ListState& state, int before)
{
    if (!OwnerDrawn(box) || MultipleSelection(box)) {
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
        if ((wParam != 0) != state->dropped) {
            state->dropped = wParam != 0;
            NotifyCommand(combo, state->dropped ? CBN_DROPDOWN : CBN_CLOSEUP);
        }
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
    case WM_KEYDOWN: {
        int next = state->current;
        if (wParam == VK_DOWN) next = std::min(state->current + 1, list.Count() - 1);
        if (wParam == VK_UP) next = std::max(state->current - 1, 0);
        if (next != state->current && list.Has(next)) {
            state->current = next;
            ShowEntry(combo, *state);
            NotifyCommand(combo, CBN_SELCHANGE);
        }
        return 0;
    }
    case WM_SETFOCUS: NotifyCommand(combo, CBN_SETFOCUS); return 0;
    case WM_KILLFOCUS: NotifyCommand(combo, CBN_KILLFOCUS); return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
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
        if (OwnerDrawn(box)) InvalidateRect(box, nullptr, TRUE);
        return index;
    }
    case LB_INSERTSTRING: {
        const int index = list.Insert(static_cast<int>(wParam), reinterpret_cast<LPCWSTR>(lParam));
        if (index >= 0 && index <= state->current) ++state->current;
        NoteAdded(box, *state, index);
        if (OwnerDrawn(box)) InvalidateRect(box, nullptr, TRUE);
        return index >= 0 ? index : LB_ERR;
    }
    case LB_DELETESTRING: {
        const int index = static_cast<int>(wParam);
        if (!list.Has(index)) return LB_ERR;
        list.items.erase(list.items.begin() + index);
        if (index < static_cast<int>(state->heights.size())) state->heights.erase(state->heights.begin() + index);
        state->current = AfterRemoval(state->current, index);
        if (OwnerDrawn(box)) InvalidateRect(box, nullptr, TRUE);
        return list.Count();
    }
    case LB_RESETCONTENT:
        list.items.clear();
        state->heights.clear();
        state->current = -1;
        if (OwnerDrawn(box)) InvalidateRect(box, nullptr, TRUE);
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
        return 0;
    case WM_PAINT:
        if (!OwnerDrawn(box)) return DefWindowProcW(box, message, wParam, lParam);
        PaintOwnerDrawn(box, *state);
        return 0;
    case WM_ENABLE:
        if (OwnerDrawn(box)) InvalidateRect(box, nullptr, TRUE);
        return 0;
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
        state->current = index;
        return index;
    }
    case LB_SETITEMDATA:
        if (!list.Has(static_cast<int>(wParam))) return LB_ERR;
        list.items[wParam].data = lParam;
        return TRUE;
    case LB_GETITEMDATA: return list.Has(static_cast<int>(wParam)) ? list.items[wParam].data : LB_ERR;
    case WM_SETFOCUS:
        state->focused = true;
        NotifyList(box, LBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        state->focused = false;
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
