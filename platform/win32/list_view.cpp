// The list-control class (list_view.h).

#include "platform/win32/list_view.h"

#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/win32/controls_internal.h"
#include "platform/win32/dialog.h"
#include "platform/win32/gdi.h"

namespace win32_internal {

namespace {

struct Column {
    std::wstring title;
    int width = 0;
    int format = LVCFMT_LEFT;
};

// An item's texts may be fewer or more than the columns. State and data belong to the whole item,
// not to one cell.
struct Row {
    std::vector<std::wstring> texts; // by column; missing ones read ""
    UINT state = 0;
    LPARAM data = 0;
};

// Everything one control keeps between messages. The window procedure holds it through a
// shared_ptr, while the helpers above and below it get a plain reference. Positions in `rows` are
// the item numbers callers use, so an insert or erase renumbers what follows.
struct ListState {
    std::vector<Column> columns;
    std::vector<Row> rows;
    DWORD extended = 0;
    bool redraw = true;
    RowScroll scroll;

    bool Has(int item) const { return item >= 0 && item < static_cast<int>(rows.size()); }
};

// Marks the scroll figures stale even while redrawing is off, so the next Refresh still takes in
// the change; only the repaint request is held back. Each change to rows, columns or widths has to
// end here.
void Invalidate(HWND list, ListState& state)
{
    state.scroll.stale = true;
    if (state.redraw) InvalidateRect(list, nullptr, TRUE);
}

int HeaderHeight(HWND list) { return (StyleOf(list) & LVS_NOCOLUMNHEADER) ? 0 : LIST_HEADER_HEIGHT; }

int RowsWidth(const ListState& state)
{
    int width = 0;
    for (const Column& column : state.columns) width += column.width;
    return width;
}

// Client coordinates of an item, whether or not it is in view. With a header, the first shown row
// 3 and item 5, top is 20 + 2 * 17 = 54 and bottom 71. Items scrolled off get a top above the
// header's lower edge.
RECT RowRect(HWND list, const ListState& state, int item)
{
    const int top = HeaderHeight(list) + (item - state.scroll.top) * LIST_ITEM_HEIGHT;
    return RECT{-state.scroll.left, top, RowsWidth(state) - state.scroll.left, top + LIST_ITEM_HEIGHT};
}

// The item under a client point; -1 for none.
int HitRow(HWND list, const ListState& state, POINT point)
{
    // The header test comes before the division, which rounds toward zero and would otherwise
    // count a point just above the rows as the first one. With header 20 and first row 3, y = 60
    // gives 3 + 40 / 17 = item 5.
    const int header = HeaderHeight(list);
    const int x = point.x + state.scroll.left;
    if (point.y < header || x < 0 || x >= std::max(RowsWidth(state), 1)) return -1;
    const int item = state.scroll.top + (point.y - header) / LIST_ITEM_HEIGHT;
    return state.Has(item) ? item : -1;
}

// ---- Scrolling ----

// Whole rows the client area shows below the header (at least one).
int PageRows(HWND list)
{
    RECT client{};
    GetClientRect(list, &client);
    // A row cut off at the bottom does not count: a client 200 pixels high with a header gives 180
    // / 17 = 10. The floor of one also covers a client lower than its header.
    return std::max(1, static_cast<int>(client.bottom - HeaderHeight(list)) / LIST_ITEM_HEIGHT);
}

// Brings the scroll bars up to date with the rows, the columns and the client size.
void Refresh(HWND list, ListState& state)
{
    RefreshRowScroll(list, state.scroll, [&] {
        return RowExtent{static_cast<int>(state.rows.size()), PageRows(list), RowsWidth(state)};
    });
}

// Scrolls to make `top` the first row shown and `left` the pixels scrolled off, both kept in range.
void ScrollTo(HWND list, ListState& state, int top, int left)
{
    // Brings the current position up to date before comparing, since rows may have gone since the
    // last call. The new values are stored as given; Invalidate then marks them stale so that the
    // second Refresh works from them.
    Refresh(list, state);
    if (top == state.scroll.top && left == state.scroll.left) return;
    state.scroll.top = top;
    state.scroll.left = left;
    Invalidate(list, state);
    Refresh(list, state);
}

// Scrolls as little as shows the item's whole row; false for no such item.
bool EnsureVisible(HWND list, ListState& state, int item)
{
    if (!state.Has(item)) return false;
    Refresh(list, state);
    const int page = PageRows(list);
    // An item above the view becomes the first row, one below it the last whole row. With 10 rows
    // a page, first row 0 and item 12, the new first row is 12 - 10 + 1 = 3. An item already in
    // view moves nothing.
    if (item < state.scroll.top)
        ScrollTo(list, state, item, state.scroll.left);
    else if (item >= state.scroll.top + page)
        ScrollTo(list, state, item - page + 1, state.scroll.left);
    return true;
}

// Returns a reference, so the fallback must be a static string that outlives the call. The
// reference into a row holds only until that row's texts or the row list change.
const std::wstring& TextOf(const Row& row, int column)
{
    static const std::wstring empty;
    return column >= 0 && column < static_cast<int>(row.texts.size()) ? row.texts[static_cast<std::size_t>(column)]
                                                                        : empty;
}

// Sends one list notification and returns the parent's answer, which DeleteAll acts on. `hdr` is
// the first member of NMLISTVIEW, so the parent can cast the header pointer back to the whole
// structure. The parent may call back into the list before this returns.
LRESULT Notify(HWND list, UINT code, int item, UINT oldState = 0, UINT newState = 0, UINT changed = 0,
               LPARAM data = 0)
{
    NMLISTVIEW info{};
    info.iItem = item;
    info.uOldState = oldState;
    info.uNewState = newState;
    info.uChanged = changed;
    info.lParam = data;
    return NotifyParent(list, code, &info.hdr);
}

// Sets the bits of `mask` in the item's state to those of `bits`; LVN_ITEMCHANGED when that changed them.
void ChangeState(HWND list, ListState& state, int item, UINT bits, UINT mask)
{
    if (!state.Has(item)) return;
    Row& row = state.rows[static_cast<std::size_t>(item)];
    const UINT old = row.state;
    // Bits outside the mask survive: old 1 (focused), bits 2 and mask 3 give 2, while mask 2 would
    // give 3.
    row.state = (old & ~mask) | (bits & mask);
    if (row.state == old) return;
    Invalidate(list, state);
    // Comes last because the parent may insert or delete rows while handling it, after which `row`
    // could dangle. The values are copied into the call beforehand.
    Notify(list, LVN_ITEMCHANGED, item, old, row.state, LVIF_STATE, row.data);
}

LRESULT InsertColumn(HWND list, ListState& state, int index, const LVCOLUMNW* info)
{
    if (info == nullptr || index < 0) return -1;
    Column column;
    if (info->mask & LVCF_TEXT) column.title = info->pszText != nullptr ? info->pszText : L"";
    if (info->mask & LVCF_WIDTH) column.width = std::max(0, info->cx);
    // Keeps just the two alignment bits. Left is zero, so it is what remains when neither is set,
    // and DrawCell can compare the format for equality.
    if (info->mask & LVCF_FMT) column.format = info->fmt & (LVCFMT_RIGHT | LVCFMT_CENTER);
    // An index past the end appends, and the caller learns the real position from the return
    // value. Only a negative index is refused.
    index = std::min(index, static_cast<int>(state.columns.size()));
    state.columns.insert(state.columns.begin() + index, column);
    // The texts of later columns move with their columns.
    for (Row& row : state.rows)
        if (index < static_cast<int>(row.texts.size())) row.texts.insert(row.texts.begin() + index, std::wstring());
    Invalidate(list, state);
    return index;
}

// Adds an item and returns the position it got, or -1 when refused. Fields whose mask bit is
// missing keep the defaults of Row. The initial state is stored directly, so no LVN_ITEMCHANGED
// goes out and other items keep their selection.
LRESULT InsertItem(HWND list, ListState& state, const LVITEMW* info)
{
    if (info == nullptr || info->iSubItem != 0 || info->iItem < 0) return -1;
    Row row;
    if (info->mask & LVIF_TEXT) row.texts.push_back(info->pszText != nullptr ? info->pszText : L"");
    if (info->mask & LVIF_PARAM) row.data = info->lParam;
    if (info->mask & LVIF_STATE) row.state = info->state & info->stateMask;
    const int index = std::min(info->iItem, static_cast<int>(state.rows.size()));
    state.rows.insert(state.rows.begin() + index, row);
    Invalidate(list, state);
    return index;
}

// The item comes as a parameter because LVM_SETITEMTEXTW carries it in wParam and LVM_SETITEMW in
// the structure; `info->iItem` is not read here.
BOOL SetItemText(HWND list, ListState& state, int item, const LVITEMW* info)
{
    if (info == nullptr || !state.Has(item) || info->iSubItem < 0) return FALSE;
    std::vector<std::wstring>& texts = state.rows[static_cast<std::size_t>(item)].texts;
    // Grows the list only as far as needed: a row with one text given sub-item 3 ends up with
    // four, the two between them blank.
    if (static_cast<int>(texts.size()) <= info->iSubItem) texts.resize(static_cast<std::size_t>(info->iSubItem) + 1);
    texts[static_cast<std::size_t>(info->iSubItem)] = info->pszText != nullptr ? info->pszText : L"";
    Invalidate(list, state);
    return TRUE;
}

// Copies as much of the text as fits, always terminated; the number of characters copied.
LRESULT CopyText(const std::wstring& text, LPWSTR out, int room)
{
    if (out == nullptr || room <= 0) return 0;
    // `room` includes the terminator, the returned count does not: "Total" with room for 4 is
    // stored as "Tot" and returns 3.
    const std::size_t count = std::min(text.size(), static_cast<std::size_t>(room - 1));
    std::wmemcpy(out, text.data(), count);
    out[count] = L'\0';
    return static_cast<LRESULT>(count);
}

// Fills only the fields the caller's mask asks for. The text goes into the caller's own buffer,
// cut to cchTextMax, and the state comes back limited to stateMask, so a zero stateMask reads as
// state 0.
BOOL GetItem(const ListState& state, LVITEMW* info)
{
    if (info == nullptr || !state.Has(info->iItem)) return FALSE;
    const Row& row = state.rows[static_cast<std::size_t>(info->iItem)];
    if (info->mask & LVIF_TEXT) CopyText(TextOf(row, info->iSubItem), info->pszText, info->cchTextMax);
    if (info->mask & LVIF_PARAM) info->lParam = row.data;
    if (info->mask & LVIF_STATE) info->state = row.state & info->stateMask;
    return TRUE;
}

BOOL DeleteItem(HWND list, ListState& state, int item)
{
    if (!state.Has(item)) return FALSE;
    // Sent while the item is still in the list, so the parent can look it up and release whatever
    // its lParam refers to.
    Notify(list, LVN_DELETEITEM, item, 0, 0, 0, state.rows[static_cast<std::size_t>(item)].data);
    // The parent may have changed the list meanwhile: the item is found again by position.
    if (!state.Has(item)) return FALSE;
    state.rows.erase(state.rows.begin() + item);
    Invalidate(list, state);
    return TRUE;
}

BOOL DeleteAll(HWND list, ListState& state)
{
    // A non-zero answer spares the parent one notification per item. Otherwise the rows all stay
    // in place until the loop below has ended, so the numbers it sends match the list, and the
    // count is read again on each turn in case the parent changes it.
    const bool quiet = Notify(list, LVN_DELETEALLITEMS, -1) != 0;
    if (!quiet)
        for (int item = 0; item < static_cast<int>(state.rows.size()); ++item)
            Notify(list, LVN_DELETEITEM, item, 0, 0, 0, state.rows[static_cast<std::size_t>(item)].data);
    state.rows.clear();
    Invalidate(list, state);
    return TRUE;
}

// Searches after `start`, not at it: -1 begins with item 0, 4 with item 5. With both flags an item
// must be selected and focused; with neither, the next item is the answer. Returns -1 at the end.
int NextItem(const ListState& state, int start, UINT flags)
{
    for (int item = std::max(start + 1, 0); item < static_cast<int>(state.rows.size()); ++item) {
        const UINT s = state.rows[static_cast<std::size_t>(item)].state;
        if ((flags & LVNI_SELECTED) && !(s & LVIS_SELECTED)) continue;
        if ((flags & LVNI_FOCUSED) && !(s & LVIS_FOCUSED)) continue;
        return item;
    }
    return -1;
}

// Makes `chosen` (-1: none) the one selected and focused item.
void SelectOnly(HWND list, ListState& state, int chosen)
{
    // The other items lose their bits before the chosen one gains them, so the parent hears of the
    // old selection going first. With -1 every item is cleared. The size is read again on each
    // turn because ChangeState notifies the parent, which may delete rows.
    for (int item = 0; item < static_cast<int>(state.rows.size()); ++item)
        if (item != chosen) ChangeState(list, state, item, 0, LVIS_SELECTED | LVIS_FOCUSED);
    if (chosen >= 0) ChangeState(list, state, chosen, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

void ButtonDown(HWND list, ListState& state, POINT point)
{
    // Focus goes first because Paint may show the selection only with it. NM_CLICK goes last, so a
    // parent that asks for the selection in its click handler finds the new one.
    SetFocus(list);
    SelectOnly(list, state, HitRow(list, state, point));
    NotifyParent(list, NM_CLICK);
}

// Up, Down, Page Up, Page Down, Home and End move the selection from the focused item and bring it into view.
void KeyDown(HWND list, ListState& state, WPARAM key)
{
    const int count = static_cast<int>(state.rows.size());
    if (count == 0) return;
    const int focused = NextItem(state, -1, LVNI_FOCUSED);
    // A page step is one row short, so one row of the old page stays in view: 10 rows a page move
    // by 9. The minimum of one keeps the keys working when a single row fits.
    const int step = std::max(1, PageRows(list) - 1);
    int next = focused;
    switch (key) {
    // With nothing focused, `focused` is -1: Up and Down both land on item 0, and Page Down with a
    // step of 9 on item 8.
    case VK_UP: next = focused < 0 ? 0 : focused - 1; break;
    case VK_DOWN: next = focused + 1; break;
    case VK_PRIOR: next = focused - step; break;
    case VK_NEXT: next = focused + step; break;
    case VK_HOME: next = 0; break;
    case VK_END: next = count - 1; break;
    default: return;
    }
    // The early return for an empty list matters here, as std::clamp needs its lower bound no
    // greater than its upper. With 12 items, 7 + 9 = 16 becomes 11.
    next = std::clamp(next, 0, count - 1);
    SelectOnly(list, state, next);
    // The parent may have removed rows during SelectOnly; EnsureVisible checks the item again and
    // does nothing if it is gone.
    EnsureVisible(list, state, next);
}

// Selects the control's font, or the stock GUI font if it has none, and returns the font that was
// in `dc`. The caller must select that one back before it ends painting.
HGDIOBJ UseFont(HWND list, HDC dc)
{
    HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageW(list, WM_GETFONT, 0, 0));
    return SelectObject(dc, font != nullptr ? font : GetStockObject(DEFAULT_GUI_FONT));
}

void DrawCell(HDC dc, const std::wstring& text, RECT cell, int format)
{
    RECT inner = cell;
    inner.left += LIST_TEXT_PAD;
    inner.right -= LIST_TEXT_PAD;
    // Padding takes 12 pixels, so a column that wide or narrower shows no text.
    if (inner.right <= inner.left) return;
    const UINT align = format == LVCFMT_RIGHT ? DT_RIGHT : format == LVCFMT_CENTER ? DT_CENTER : DT_LEFT;
    // DT_VCENTER works only together with DT_SINGLELINE. DT_NOPREFIX draws an ampersand as itself
    // instead of underlining the next letter.
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &inner, align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

// Draws with the pen now selected in `dc`. LineTo leaves out the end point itself, so a line to
// client.right ends on the last visible pixel.
void Line(HDC dc, int x0, int y0, int x1, int y1)
{
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
}

void Paint(HWND list, ListState& state)
{
    // Comes before anything is measured, since the drawing below depends on the scroll position
    // and the client size.
    Refresh(list, state);
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(list, &paint);
    if (dc == nullptr) return;
    RECT client{};
    GetClientRect(list, &client);
    // Covers the whole client, because WM_ERASEBKGND is answered without drawing. A system colour
    // index plus one stands for a brush here, and such a brush is not to be deleted.
    FillRect(dc, &client, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    HGDIOBJ oldFont = UseFont(list, dc);
    SetBkMode(dc, TRANSPARENT);
    HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    HPEN grid = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNFACE));
    // The first pen selection yields the pen to restore at the end; the later switch to `shadow`
    // must not overwrite it.
    HGDIOBJ oldPen = SelectObject(dc, grid);
    const int header = HeaderHeight(list);
    const int width = RowsWidth(state);

    // Rows first, so that grid lines and the header stay on top of a highlight.
    const bool showSelection = GetFocus() == list || (StyleOf(list) & LVS_SHOWSELALWAYS);
    const bool fullRow = (state.extended & LVS_EX_FULLROWSELECT) != 0;
    // Starts at the first row shown and stops at the first one wholly below the client, so long
    // lists cost no more than the visible part. A row cut off at the bottom is still drawn.
    for (int item = state.scroll.top; item < static_cast<int>(state.rows.size()); ++item) {
        const Row& row = state.rows[static_cast<std::size_t>(item)];
        const RECT bounds = RowRect(list, state, item);
        if (bounds.top >= client.bottom) break;
        const bool highlighted = showSelection && (row.state & LVIS_SELECTED);
        // Scrolled 30 pixels, columns of 100 and 50 give cells from -30 to 70 and from 70 to 120.
        int left = -state.scroll.left;
        for (int c = 0; c < static_cast<int>(state.columns.size()); ++c) {
            const Column& column = state.columns[static_cast<std::size_t>(c)];
            const RECT cell{left, bounds.top, left + column.width, bounds.bottom};
            const bool lit = highlighted && (fullRow || c == 0);
            if (lit) FillRect(dc, &cell, reinterpret_cast<HBRUSH>(COLOR_HIGHLIGHT + 1));
            SetTextColor(dc, GetSysColor(lit ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
            DrawCell(dc, TextOf(row, c), cell, column.format);
            left += column.width;
        }
    }
    if (state.extended & LVS_EX_GRIDLINES) {
        // Runs along the last pixel row of each slot, at y = 36, 53, 70 and so on with a header,
        // and goes on below the last item.
        for (int y = header + LIST_ITEM_HEIGHT - 1; y < client.bottom; y += LIST_ITEM_HEIGHT)
            Line(dc, -state.scroll.left, y, width - state.scroll.left, y);
        for (int c = 0, x = -state.scroll.left; c < static_cast<int>(state.columns.size()); ++c) {
            x += state.columns[static_cast<std::size_t>(c)].width;
            Line(dc, x - 1, header, x - 1, client.bottom);
        }
    }
    // Painted after rows and grid so that it covers them. Titles use the same left offset as the
    // cells, which keeps them above their columns when scrolled sideways.
    if (header > 0) {
        const RECT band{0, 0, client.right, header};
        FillRect(dc, &band, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
        SelectObject(dc, shadow);
        Line(dc, 0, header - 1, client.right, header - 1);
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        int left = -state.scroll.left;
        for (const Column& column : state.columns) {
            DrawCell(dc, column.title, RECT{left, 0, left + column.width, header - 1}, column.format);
            left += column.width;
            Line(dc, left - 1, 0, left - 1, header - 1);
        }
    }
    // The old objects go back before the pens are deleted, as a GDI object must not be deleted
    // while selected into a device context.
    SelectObject(dc, oldPen);
    SelectObject(dc, oldFont);
    DeleteObject(shadow);
    DeleteObject(grid);
    EndPaint(list, &paint);
}

} // namespace

LRESULT ListViewProc(HWND list, UINT message, WPARAM wParam, LPARAM lParam)
{
    // This local shared_ptr keeps the state alive until the message is done, even if a notified
    // parent destroys the control meanwhile. Messages that arrive while there is no state get
    // default handling.
    std::shared_ptr<ListState> state = ControlState<ListState>(list);
    if (!state) return DefWindowProcW(list, message, wParam, lParam);
    // Read up front for the messages that carry an item or column number in wParam; the cast
    // through a signed type keeps -1 as -1. For other messages it has no meaning.
    const int item = static_cast<int>(static_cast<intptr_t>(wParam));
    switch (message) {
    case LVM_GETEXTENDEDLISTVIEWSTYLE: return static_cast<LRESULT>(state->extended);
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
        const DWORD old = state->extended;
        // A zero wParam means all bits are replaced. With LVS_EX_FULLROWSELECT as mask and lParam
        // 0, that one bit is cleared and the rest stay.
        const DWORD mask = wParam != 0 ? static_cast<DWORD>(wParam) : ~DWORD{0};
        state->extended = (old & ~mask) | (static_cast<DWORD>(lParam) & mask);
        Invalidate(list, *state);
        return static_cast<LRESULT>(old);
    }
    case LVM_INSERTCOLUMNW: return InsertColumn(list, *state, item, reinterpret_cast<const LVCOLUMNW*>(lParam));
    case LVM_DELETECOLUMN:
        if (item < 0 || item >= static_cast<int>(state->columns.size())) return FALSE;
        // Each row drops its text at the same position, or the later texts would appear under the
        // wrong titles.
        state->columns.erase(state->columns.begin() + item);
        for (Row& row : state->rows)
            if (item < static_cast<int>(row.texts.size())) row.texts.erase(row.texts.begin() + item);
        Invalidate(list, *state);
        return TRUE;
    case LVM_KES_GETCOLUMNCOUNT: return static_cast<LRESULT>(state->columns.size());
    case LVM_GETCOLUMNWIDTH:
        return item >= 0 && item < static_cast<int>(state->columns.size())
                   ? state->columns[static_cast<std::size_t>(item)].width
                   : 0;
    case LVM_SETCOLUMNWIDTH:
        if (item < 0 || item >= static_cast<int>(state->columns.size())) return FALSE;
        state->columns[static_cast<std::size_t>(item)].width = std::max(0, static_cast<int>(lParam));
        Invalidate(list, *state);
        return TRUE;
    case LVM_GETCOLUMNW: {
        auto* info = reinterpret_cast<LVCOLUMNW*>(lParam);
        if (info == nullptr || item < 0 || item >= static_cast<int>(state->columns.size())) return FALSE;
        const Column& column = state->columns[static_cast<std::size_t>(item)];
        if (info->mask & LVCF_TEXT) CopyText(column.title, info->pszText, info->cchTextMax);
        if (info->mask & LVCF_WIDTH) info->cx = column.width;
        if (info->mask & LVCF_FMT) info->fmt = column.format;
        if (info->mask & LVCF_SUBITEM) info->iSubItem = item;
        return TRUE;
    }
    case LVM_INSERTITEMW: return InsertItem(list, *state, reinterpret_cast<const LVITEMW*>(lParam));
    case LVM_SETITEMTEXTW: return SetItemText(list, *state, item, reinterpret_cast<const LVITEMW*>(lParam));
    case LVM_GETITEMTEXTW: {
        auto* info = reinterpret_cast<LVITEMW*>(lParam);
        if (info == nullptr || !state->Has(item)) return 0;
        return CopyText(TextOf(state->rows[static_cast<std::size_t>(item)], info->iSubItem), info->pszText,
                        info->cchTextMax);
    }
    case LVM_GETITEMW: return GetItem(*state, reinterpret_cast<LVITEMW*>(lParam));
    case LVM_SETITEMW: {
        const auto* info = reinterpret_cast<const LVITEMW*>(lParam);
        if (info == nullptr || !state->Has(info->iItem)) return FALSE;
        // Text goes first because it alone can fail, on a negative sub-item, and then nothing has
        // changed. State goes last because it may notify the parent, which then finds the new text
        // and value in place.
        if ((info->mask & LVIF_TEXT) && !SetItemText(list, *state, info->iItem, info)) return FALSE;
        if (info->mask & LVIF_PARAM) state->rows[static_cast<std::size_t>(info->iItem)].data = info->lParam;
        if (info->mask & LVIF_STATE) ChangeState(list, *state, info->iItem, info->state, info->stateMask);
        return TRUE;
    }
    case LVM_GETITEMCOUNT: return static_cast<LRESULT>(state->rows.size());
    case LVM_DELETEITEM: return DeleteItem(list, *state, item);
    case LVM_DELETEALLITEMS: return DeleteAll(list, *state);
    case LVM_SETITEMSTATE: {
        const auto* info = reinterpret_cast<const LVITEMW*>(lParam);
        if (info == nullptr) return FALSE;
        // Tested before Has, which would refuse -1.
        if (item == -1) {
            for (int k = 0; k < static_cast<int>(state->rows.size()); ++k)
                ChangeState(list, *state, k, info->state, info->stateMask);
            return TRUE;
        }
        if (!state->Has(item)) return FALSE;
        ChangeState(list, *state, item, info->state, info->stateMask);
        return TRUE;
    }
    case LVM_GETITEMSTATE:
        return state->Has(item) ? static_cast<LRESULT>(state->rows[static_cast<std::size_t>(item)].state &
                                                       static_cast<UINT>(lParam))
                                : 0;
    case LVM_GETSELECTEDCOUNT:
        return std::count_if(state->rows.begin(), state->rows.end(),
                             [](const Row& row) { return (row.state & LVIS_SELECTED) != 0; });
    case LVM_GETNEXTITEM: return NextItem(*state, item, static_cast<UINT>(LOWORD(static_cast<DWORD>(lParam))));
    case LVM_GETITEMRECT: {
        // The rectangle is input as well as output: its `left` holds the LVIR_ code and must be
        // read before the result overwrites it. Any code but LVIR_LABEL gives the whole row.
        auto* rect = reinterpret_cast<RECT*>(lParam);
        if (rect == nullptr || !state->Has(item)) return FALSE;
        RECT bounds = RowRect(list, *state, item);
        // The label is the first column.
        if (rect->left == LVIR_LABEL && !state->columns.empty())
            bounds.right = bounds.left + state->columns.front().width;
        *rect = bounds;
        return TRUE;
    }
    case WM_LBUTTONDOWN: ButtonDown(list, *state, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}); return 0;
    case WM_LBUTTONDBLCLK:
        // The second press selects as the first did, then the parent hears of the double click.
        ButtonDown(list, *state, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        NotifyParent(list, NM_DBLCLK);
        return 0;
    case WM_KEYDOWN: KeyDown(list, *state, wParam); return 0;
    // Asks a dialog to leave the arrow keys to this control instead of moving the focus with them.
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case LVM_ENSUREVISIBLE: return EnsureVisible(list, *state, item) ? TRUE : FALSE;
    case LVM_GETTOPINDEX: Refresh(list, *state); return state->scroll.top;
    case LVM_GETCOUNTPERPAGE: Refresh(list, *state); return PageRows(list);
    case LVM_SCROLL:
        // wParam: pixels across; lParam: pixels down, taken in whole rows.
        ScrollTo(list, *state, state->scroll.top + static_cast<int>(lParam) / LIST_ITEM_HEIGHT,
                 state->scroll.left + static_cast<int>(wParam));
        return TRUE;
    case WM_SIZE:
        // A new client size changes the page size though no row changed, so the figures are marked
        // stale by hand before the refresh.
        state->scroll.stale = true;
        Refresh(list, *state);
        return 0;
    case WM_VSCROLL:
    case WM_HSCROLL: {
        Refresh(list, *state);
        const WORD code = LOWORD(static_cast<DWORD_PTR>(wParam));
        if (message == WM_VSCROLL)
            ScrollTo(list, *state, RowScrollTarget(list, true, code, state->scroll.top, 1), state->scroll.left);
        else
            ScrollTo(list, *state, state->scroll.top,
                     RowScrollTarget(list, false, code, state->scroll.left, LIST_ITEM_HEIGHT));
        return 0;
    }
    case WM_MOUSEWHEEL: {
        // Three rows a notch, as the system's wheel setting has it.
        const int notches = static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(wParam))) / WHEEL_DELTA;
        // A positive turn scrolls toward the start: two notches with first row 10 give 4.
        if (notches != 0) ScrollTo(list, *state, state->scroll.top - 3 * notches, state->scroll.left);
        return 0;
    }
    case WM_SETFOCUS:
    // Whether the selection is highlighted can depend on the focus, so both changes need a
    // repaint.
    case WM_KILLFOCUS: Invalidate(list, *state); return 0;
    case WM_SETREDRAW:
        // Repaint requests made while this was off were dropped, so turning it on invalidates the
        // whole client.
        state->redraw = wParam != FALSE;
        if (state->redraw) InvalidateRect(list, nullptr, TRUE);
        return 0;
    case WM_PAINT: Paint(list, *state); return 0;
    // Reports the background as erased; Paint fills it in the same pass as the rows, which avoids
    // flicker.
    case WM_ERASEBKGND: return 1;
    default: return DefWindowProcW(list, message, wParam, lParam);
    }
}

} // namespace win32_internal
