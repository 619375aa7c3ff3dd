// The tree-control class (tree_view.h).

#include "platform/win32/tree_view.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <map>

#include "platform/win32/controls_internal.h"
#include "platform/win32/dialog.h"
#include "platform/win32/system_metrics.h"
#include "platform/win32/wide_text.h"

namespace win32_internal {

namespace {

// A node of the tree. Nodes refer to each other by handle and not by pointer, so a link to a node
// that is gone shows up as a failed TreeState::Find and not as a dangling pointer.
struct Item {
    HTREEITEM parent = nullptr; // null for a top-level item
    // In display order. Insert picks the place and DeleteItem takes the handle out again, so this
    // list and the item map have to change together.
    std::vector<HTREEITEM> children;
    std::wstring text;
    int image = 0, selectedImage = 0;
    // TVIS_ bits. The bits under TVIS_STATEIMAGEMASK hold the index of the state image: 0x2000
    // there means image 2, and 0 means none.
    UINT state = 0;
    LPARAM data = 0;
    int declaredChildren = 0; // TVIF_CHILDREN as set: 1 counts as having children before any come
    int textWidth = -1;       // the text's width in the control's font, -1 until measured
};

// What ButtonDown recorded about a button held on an item. ButtonUp turns it into a click and
// MouseMove into a drag; both clear it, as does DeleteItem when the item goes.
struct Press {
    HTREEITEM item = nullptr;
    POINT point{0, 0};
    bool right = false;
    bool active = false;
    bool onCaretLabel = false; // on the label of the item that was the caret already: a click edits it
};

// The timer that starts the label editing a click on the caret's label asks for.
constexpr UINT_PTR clickEditTimer = 0x7E01;

// Everything one control remembers. Functions that notify the parent and carry on afterwards take
// it as a shared_ptr of their own, because the parent may send messages back or close windows
// while it answers, and the state must outlive that.
struct TreeState {
    // A map keeps an Item at the same address while others come and go, so a reference to one
    // survives inserting others. It does not survive its own item's deletion, which is why items
    // are looked up again after each notification that could delete them.
    std::map<HTREEITEM, Item> items;
    std::vector<HTREEITEM> roots;
    // The number the next handle is made from: 0x100, then 0x104, and so on. A handle is not an
    // address, and a deleted item's number is not handed out again, so an old handle fails in Find
    // instead of naming a new item.
    uintptr_t next = 0x100;
    HTREEITEM caret = nullptr;
    HTREEITEM dropHighlight = nullptr;
    int indent = TREE_INDENT;
    HIMAGELIST normal = nullptr, stateImages = nullptr;
    // Off between the two WM_SETREDRAW messages: changes still mark the scrolling stale but no
    // longer ask for a repaint.
    bool redraw = true;
    Press press;
    HTREEITEM clickEdit = nullptr; // the caret whose label a click asked to edit once the double-click time passes
    HWND edit = nullptr;
    HTREEITEM editItem = nullptr;
    // Its top counts rows and its left counts pixels; Layout subtracts both.
    RowScroll scroll;

    // Null for a null or unknown handle. The loops that climb through parents depend on that to
    // stop above a top-level item.
    Item* Find(HTREEITEM item)
    {
        auto it = items.find(item);
        return it != items.end() ? &it->second : nullptr;
    }
    // `parent` must be null or a live handle: indexing the map with an unknown one would add an
    // empty item under it.
    std::vector<HTREEITEM>& SiblingsOf(HTREEITEM parent) { return parent == nullptr ? roots : items[parent].children; }
};

// Declared children count so that the item gets a button and Expand reaches TVN_ITEMEXPANDING,
// where the parent can insert the real ones. A declared value other than 1 counts for nothing by
// itself.
bool HasChildren(const Item& item) { return !item.children.empty() || item.declaredChildren == 1; }

// The number of ancestors: 0 for a top-level item, 2 for a child of its child.
int Level(TreeState& state, HTREEITEM item)
{
    int level = 0;
    for (Item* i = state.Find(item); i != nullptr && i->parent != nullptr; i = state.Find(i->parent)) ++level;
    return level;
}

// Whether all ancestors are expanded, so that the item has a row. It may still be scrolled out of
// the window.
bool Shown(TreeState& state, HTREEITEM item)
{
    Item* i = state.Find(item);
    if (i == nullptr) return false;
    for (Item* p = state.Find(i->parent); p != nullptr; p = state.Find(p->parent))
        if (!(p->state & TVIS_EXPANDED)) return false;
    return true;
}

// Walks depth first, a parent ahead of its children. A collapsed item hides its whole branch, even
// the items below that are expanded themselves. With A expanded over B and C, and D after A, the
// order is A, B, C, D.
void AddVisible(TreeState& state, const std::vector<HTREEITEM>& level, std::vector<HTREEITEM>* out)
{
    for (HTREEITEM h : level) {
        out->push_back(h);
        Item& item = state.items[h];
        if (item.state & TVIS_EXPANDED) AddVisible(state, item.children, out);
    }
}

// An item's position in this list is its row number, the one RowOf, Layout and scroll.top use. The
// list is a snapshot: after an insertion, deletion or expansion it has to be built again.
std::vector<HTREEITEM> VisibleItems(TreeState& state)
{
    std::vector<HTREEITEM> out;
    AddVisible(state, state.roots, &out);
    return out;
}

// The item's row, or -1 when it is unknown or lies under a collapsed ancestor.
int RowOf(TreeState& state, HTREEITEM item)
{
    const std::vector<HTREEITEM> visible = VisibleItems(state);
    auto it = std::find(visible.begin(), visible.end(), item);
    return it == visible.end() ? -1 : static_cast<int>(it - visible.begin());
}

// Call this after a change to rows, labels, images or selection. The scrolling is marked stale
// even with redrawing off, so the next Refresh sees the change.
void Invalidate(HWND tree, TreeState& state)
{
    state.scroll.stale = true;
    if (state.redraw) InvalidateRect(tree, nullptr, TRUE);
}

// A label edit a click asked for and has not started yet is not wanted any more: another press, a double click, a
// key, the focus leaving or another caret came first.
void CancelClickEdit(HWND tree, TreeState& state)
{
    if (state.clickEdit == nullptr) return;
    state.clickEdit = nullptr;
    KillTimer(tree, clickEditTimer);
}

// The control's font selected into `dc`; the one it replaced.
HGDIOBJ UseFont(HWND tree, HDC dc)
{
    // WM_GETFONT answers null while no font has been set. The caller must select the returned
    // object back before it gives up the DC.
    HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageW(tree, WM_GETFONT, 0, 0));
    return SelectObject(dc, font != nullptr ? font : GetStockObject(DEFAULT_GUI_FONT));
}

// Width in pixels in the control's current font; 0 when there is no DC to measure with.
int TextWidth(HWND tree, const std::wstring& text)
{
    HDC dc = GetDC(tree);
    if (dc == nullptr) return 0;
    HGDIOBJ old = UseFont(tree, dc);
    SIZE size{0, 0};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(tree, dc);
    return size.cx;
}

// Measures once and keeps the result. Whatever changes the text or the font must put textWidth
// back to -1, as Apply, EndEdit and WM_SETFONT do; otherwise the label keeps its old width.
int LabelTextWidth(HWND tree, Item& item)
{
    if (item.textWidth < 0) item.textWidth = TextWidth(tree, item.text);
    return item.textWidth;
}

// 0 without a list or when its size can't be read, which leaves the icon's rectangle empty.
int ListWidth(HIMAGELIST list)
{
    int cx = 0, cy = 0;
    return list != nullptr && ImageList_GetIconSize(list, &cx, &cy) ? cx : 0;
}

// Where the parts of a visible item's row lie.
struct RowLayout {
    // All in client coordinates. A part the item lacks stays a zero rectangle, which Inside
    // rejects for every point and Paint skips.
    RECT row{};
    RECT button{}; // empty when the item shows none
    RECT stateIcon{};
    RECT icon{};
    RECT label{};
};

// `handle` must be live and `rowIndex` its row in VisibleItems; neither is checked. Painting, hit
// testing, scrolling and label editing all take their positions from here, so a change moves them
// together.
RowLayout Layout(HWND tree, TreeState& state, HTREEITEM handle, int rowIndex)
{
    RowLayout layout;
    Item& item = state.items[handle];
    RECT client{};
    GetClientRect(tree, &client);
    // With scroll.top at 3, row 5 starts two row heights down. Rows scrolled off above get
    // negative positions.
    const LONG top = (rowIndex - state.scroll.top) * TREE_ITEM_HEIGHT, bottom = top + TREE_ITEM_HEIGHT;
    layout.row = RECT{0, top, std::max<LONG>(client.right, 0), bottom};
    const DWORD style = StyleOf(tree);
    const int level = Level(state, handle);
    // Where the item's content begins, after the indents. At level 2 with an indent of 20 and 5
    // pixels scrolled off, that is 2 * 20 - 5 = 35, or 55 with TVS_LINESATROOT, which adds a
    // column in front of the top level.
    const LONG start = (level + ((style & TVS_LINESATROOT) ? 1 : 0)) * state.indent - state.scroll.left;
    // The button sits in the column before `start`. A top-level item without TVS_LINESATROOT has
    // no such column: its start is 0 or less, so it gets no button.
    if ((style & TVS_HASBUTTONS) && HasChildren(item) && start > 0) {
        // Centred in that column. For a start of 40, an indent of 20 and a button 9 wide: 20 + 11
        // / 2 = 25, so it spans 25 to 34.
        const LONG left = start - state.indent + (state.indent - TREE_BUTTON_SIZE) / 2;
        const LONG y = top + (TREE_ITEM_HEIGHT - TREE_BUTTON_SIZE) / 2;
        layout.button = RECT{left, y, left + TREE_BUTTON_SIZE, y + TREE_BUTTON_SIZE};
    }
    LONG x = start;
    // Index 0 stands for no state image, and then no room is kept for one either.
    const UINT stateIndex = (item.state & TVIS_STATEIMAGEMASK) >> 12;
    if (state.stateImages != nullptr && stateIndex > 0) {
        layout.stateIcon = RECT{x, top, x + ListWidth(state.stateImages), bottom};
        x = layout.stateIcon.right;
    }
    if (state.normal != nullptr) {
        layout.icon = RECT{x, top, x + ListWidth(state.normal), bottom};
        x = layout.icon.right;
    }
    // `x` has moved past the icons that are present, so the label closes up to the left when there
    // are none. The padding counts on both sides, as Paint insets the text by it.
    layout.label = RECT{x, top, x + LabelTextWidth(tree, item) + 2 * TREE_LABEL_PAD, bottom};
    return layout;
}

// ---- Scrolling ----

void ShowItem(TreeState& state, HTREEITEM handle);
int RowOf(TreeState& state, HTREEITEM item);

// Whole rows the client area shows (at least one).
int PageRows(HWND tree)
{
    RECT client{};
    GetClientRect(tree, &client);
    // A last row cut off by the lower edge does not count: 100 pixels with rows 16 high give 6.
    // The minimum of 1 keeps the paging sums meaningful in a window lower than one row.
    return std::max<int>(1, client.bottom / TREE_ITEM_HEIGHT);
}

// Brings the scroll bars up to date with the rows and the client size.
void Refresh(HWND tree, TreeState& state)
{
    RefreshRowScroll(tree, state.scroll, [&] {
        const std::vector<HTREEITEM> visible = VisibleItems(state);
        RowExtent extent{static_cast<int>(visible.size()), PageRows(tree), 0};
        // Every row is measured, on screen or not, so the horizontal range does not change while
        // scrolling vertically. Layout took scroll.left off, so it is added back: a label ending
        // at 130 with 20 pixels scrolled off needs a width of 150.
        for (int row = 0; row < extent.rows; ++row)
            extent.width = std::max<int>(extent.width, Layout(tree, state, visible[static_cast<size_t>(row)], row)
                                                               .label.right + state.scroll.left);
        return extent;
    });
}

// Scrolls to make `top` the first row shown and `left` the pixels scrolled off, both kept in range.
void ScrollTo(HWND tree, TreeState& state, int top, int left)
{
    // Brings the current offsets up to date first, so that the comparison below is made against
    // valid ones.
    Refresh(tree, state);
    if (top == state.scroll.top && left == state.scroll.left) return;
    state.scroll.top = top;
    state.scroll.left = left;
    Invalidate(tree, state);
    // The targets are stored as given, and the wheel may pass a row below 0 or past the end.
    // Invalidate has just marked the scrolling stale, so this refresh works on the new offsets.
    Refresh(tree, state);
}

// Scrolls as little as makes the item's row wholly shown; its collapsed ancestors expand first.
void EnsureVisible(HWND tree, TreeState& state, HTREEITEM handle)
{
    // Has to come first: RowOf finds no row under a collapsed ancestor. The refresh that follows
    // then counts the rows this has opened.
    ShowItem(state, handle);
    Invalidate(tree, state);
    Refresh(tree, state);
    const int row = RowOf(state, handle);
    if (row < 0) return;
    // A row above the window becomes the first row, one below becomes the last. With a page of 10
    // and top at 0, row 12 gives a top of 12 - 10 + 1 = 3, which shows rows 3 to 12.
    const int page = PageRows(tree);
    if (row < state.scroll.top)
        ScrollTo(tree, state, row, state.scroll.left);
    else if (row >= state.scroll.top + page)
        ScrollTo(tree, state, row - page + 1, state.scroll.left);
}

// The right and bottom edges are outside, so a point on the border of two adjoining parts belongs
// to one of them only, and an empty rectangle holds no point.
bool Inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// Returns the item whose row the point is on, even when the point is in the indent or right of the
// label. Callers that care about the part must look at `flags`, which is set on every path.
HTREEITEM HitTest(HWND tree, TreeState& state, POINT point, UINT* flags)
{
    RECT client{};
    GetClientRect(tree, &client);
    // Outside flags combine: a point beyond the upper right corner gives both TVHT_ABOVE and
    // TVHT_TORIGHT.
    UINT outside = 0;
    if (point.y < 0) outside |= TVHT_ABOVE;
    if (point.y >= client.bottom) outside |= TVHT_BELOW;
    if (point.x < 0) outside |= TVHT_TOLEFT;
    if (point.x >= client.right) outside |= TVHT_TORIGHT;
    if (outside != 0) {
        *flags = outside;
        return nullptr;
    }
    const std::vector<HTREEITEM> visible = VisibleItems(state);
    // With scroll.top at 3 and rows 16 high, y = 45 falls in row 3 + 2 = 5. The division is safe
    // from negative values because the points above the window have returned already.
    const int row = state.scroll.top + point.y / TREE_ITEM_HEIGHT;
    if (row >= static_cast<int>(visible.size())) {
        *flags = TVHT_NOWHERE;
        return nullptr;
    }
    const HTREEITEM item = visible[static_cast<size_t>(row)];
    const RowLayout layout = Layout(tree, state, item, row);
    // The parts don't overlap, so what remains after these tests is either past the label or, to
    // the left of it, the indent.
    if (Inside(layout.button, point))
        *flags = TVHT_ONITEMBUTTON;
    else if (Inside(layout.stateIcon, point))
        *flags = TVHT_ONITEMSTATEICON;
    else if (Inside(layout.icon, point))
        *flags = TVHT_ONITEMICON;
    else if (Inside(layout.label, point))
        *flags = TVHT_ONITEMLABEL;
    else if (point.x >= layout.label.right)
        *flags = TVHT_ONITEMRIGHT;
    else
        *flags = TVHT_ONITEMINDENT;
    return item;
}

// An item as notifications describe it: handle, full state and data.
TVITEMW Describe(TreeState& state, HTREEITEM handle)
{
    TVITEMW info{};
    Item* item = state.Find(handle);
    // A null or deleted handle gives an all-zero structure, so a selection change from or to
    // nothing reports a null hItem.
    if (item == nullptr) return info;
    info.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
    info.hItem = handle;
    info.state = item->state;
    info.stateMask = 0xFFFF;
    info.lParam = item->data;
    return info;
}

// Returns the parent's answer, which SelectCaret and Expand take as a refusal when it is not zero.
// The parent may delete items before it answers, so an Item pointer from before the call has to be
// looked up again after it.
LRESULT NotifyTree(HWND tree, UINT code, UINT action, const TVITEMW& oldItem, const TVITEMW& newItem, POINT point)
{
    NMTREEVIEWW nm{};
    nm.action = action;
    nm.itemOld = oldItem;
    nm.itemNew = newItem;
    nm.ptDrag = point;
    return NotifyParent(tree, code, &nm.hdr);
}

// Opens the ancestors but not the item itself, and sends no expand notifications. It only sets
// flags; the callers invalidate afterwards.
void ShowItem(TreeState& state, HTREEITEM handle)
{
    Item* item = state.Find(handle);
    for (Item* p = item != nullptr ? state.Find(item->parent) : nullptr; p != nullptr; p = state.Find(p->parent))
        p->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
}

// Moves the selection; a null `item` clears it. The parent is asked first, then the old item loses
// its selected bit, the new one gains it and scrolls into view, and the parent is told. Selecting
// the current caret again succeeds without any notification.
BOOL SelectCaret(HWND tree, std::shared_ptr<TreeState> state, HTREEITEM item, UINT action)
{
    if (item != nullptr && state->Find(item) == nullptr) return FALSE;
    if (item == state->caret) return TRUE;
    if (NotifyTree(tree, TVN_SELCHANGINGW, action, Describe(*state, state->caret), Describe(*state, item),
                   POINT{0, 0}) != 0)
        return FALSE;
    // The parent may have deleted the item while it was being asked.
    if (item != nullptr && state->Find(item) == nullptr) return FALSE;
    // Read only now, as the parent may also have moved or removed the caret while answering.
    const HTREEITEM old = state->caret;
    CancelClickEdit(tree, *state);
    if (Item* o = state->Find(old)) o->state &= ~TVIS_SELECTED;
    // Taken after the bit is cleared, so TVN_SELCHANGED describes the old item as no longer
    // selected.
    const TVITEMW oldInfo = Describe(*state, old);
    state->caret = item;
    if (Item* n = state->Find(item)) {
        n->state |= TVIS_SELECTED;
        EnsureVisible(tree, *state, item);
    }
    Invalidate(tree, *state);
    NotifyTree(tree, TVN_SELCHANGEDW, action, oldInfo, Describe(*state, item), POINT{0, 0});
    return TRUE;
}

// Strict: an item is not its own descendant. A null `ancestor` matches nothing, since the loop
// ends at a null parent.
bool IsDescendant(TreeState& state, HTREEITEM item, HTREEITEM ancestor)
{
    for (Item* i = state.Find(item); i != nullptr && i->parent != nullptr; i = state.Find(i->parent))
        if (i->parent == ancestor) return true;
    return false;
}

// Returns TRUE only when the item's state changed: expanding an open item, expanding one without
// children and collapsing a closed one all return FALSE before the parent hears of it.
BOOL Expand(HWND tree, std::shared_ptr<TreeState> state, HTREEITEM handle, UINT code)
{
    Item* item = state->Find(handle);
    if (item == nullptr) return FALSE;
    // Keeps the two low bits, where TVE_COLLAPSE is 1, TVE_EXPAND is 2 and TVE_TOGGLE is both. The
    // toggle is then settled to one of the two, so the notifications name the action really taken.
    code &= TVE_TOGGLE;
    if (code == TVE_TOGGLE) code = (item->state & TVIS_EXPANDED) ? TVE_COLLAPSE : TVE_EXPAND;
    const bool expanded = (item->state & TVIS_EXPANDED) != 0;
    if (code == TVE_EXPAND && (expanded || !HasChildren(*item))) return FALSE;
    if (code == TVE_COLLAPSE && !expanded) return FALSE;
    if (code != TVE_EXPAND && code != TVE_COLLAPSE) return FALSE;
    if (NotifyTree(tree, TVN_ITEMEXPANDINGW, code, TVITEMW{}, Describe(*state, handle), POINT{0, 0}) != 0)
        return FALSE;
    // TVN_ITEMEXPANDING is where a parent fills in children on demand, and it may delete the item
    // as well, so the pointer from before is not used again.
    item = state->Find(handle);
    if (item == nullptr) return FALSE;
    if (code == TVE_EXPAND) {
        item->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
    } else {
        item->state &= ~TVIS_EXPANDED;
        // A caret inside the branch would have no row now, so the selection moves up to the
        // collapsed item. Bringing that item into view opens only the ancestors above it, so the
        // collapse stands.
        if (state->caret != nullptr && IsDescendant(*state, state->caret, handle))
            SelectCaret(tree, state, handle, TVC_UNKNOWN);
    }
    Invalidate(tree, *state);
    NotifyTree(tree, TVN_ITEMEXPANDEDW, code, TVITEMW{}, Describe(*state, handle), POINT{0, 0});
    return TRUE;
}

// Lists the branch with a parent ahead of its children, an order DeleteItem's second loop has to
// deal with. `handle` must be live.
void CollectBranch(TreeState& state, HTREEITEM handle, std::vector<HTREEITEM>* out)
{
    out->push_back(handle);
    for (HTREEITEM child : state.items[handle].children) CollectBranch(state, child, out);
}

void EndEdit(HWND tree, std::shared_ptr<TreeState> state, bool save);

// Null or TVI_ROOT empties the whole tree. The work goes in passes over a list of handles
// collected up front: end a label edit in the branch, announce the items, then erase them. The
// tree's own lists may change in between without upsetting the loops.
BOOL DeleteItem(HWND tree, std::shared_ptr<TreeState> state, HTREEITEM handle)
{
    std::vector<HTREEITEM> doomed;
    if (handle == nullptr || handle == TVI_ROOT) {
        const std::vector<HTREEITEM> roots = state->roots;
        for (HTREEITEM root : roots) CollectBranch(*state, root, &doomed);
    } else {
        if (state->Find(handle) == nullptr) return FALSE;
        CollectBranch(*state, handle, &doomed);
    }
    // Before anything is erased, so TVN_ENDLABELEDIT can still describe the item. The typed text
    // is dropped.
    if (state->edit != nullptr && std::find(doomed.begin(), doomed.end(), state->editItem) != doomed.end())
        EndEdit(tree, state, false);
    // All items are announced while the whole branch still exists, so a parent that releases its
    // data here can still query the others. The lookup skips those a handler has deleted itself.
    for (HTREEITEM h : doomed)
        if (state->Find(h) != nullptr)
            NotifyTree(tree, TVN_DELETEITEMW, 0, Describe(*state, h), TVITEMW{}, POINT{0, 0});
    for (HTREEITEM h : doomed) {
        Item* item = state->Find(h);
        if (item == nullptr) continue;
        // Parents are erased ahead of their children, so a child's parent is often gone already,
        // and the sibling list with it. SiblingsOf would bring that parent back as an empty item,
        // hence the check.
        if (state->Find(item->parent) != nullptr || item->parent == nullptr) {
            std::vector<HTREEITEM>& siblings = state->SiblingsOf(item->parent);
            siblings.erase(std::remove(siblings.begin(), siblings.end(), h), siblings.end());
        }
        // Ends the life of `item`; only the handle may be used from here on.
        state->items.erase(h);
        // References to the erased handle are dropped. No other item is selected in its place, and
        // no selection notification is sent.
        if (state->caret == h) state->caret = nullptr;
        if (state->dropHighlight == h) state->dropHighlight = nullptr;
        if (state->press.item == h) state->press = Press{};
    }
    Invalidate(tree, *state);
    return TRUE;
}

// Copies only the fields the mask names, for Insert and TVM_SETITEM alike. A null or callback text
// pointer leaves the text as it was.
void Apply(Item& item, const TVITEMW& info)
{
    if ((info.mask & TVIF_TEXT) && info.pszText != nullptr && info.pszText != LPSTR_TEXTCALLBACKW) {
        item.text = info.pszText;
        item.textWidth = -1;
    }
    if (info.mask & TVIF_IMAGE) item.image = info.iImage;
    if (info.mask & TVIF_SELECTEDIMAGE) item.selectedImage = info.iSelectedImage;
    if (info.mask & TVIF_PARAM) item.data = info.lParam;
    if (info.mask & TVIF_CHILDREN) item.declaredChildren = info.cChildren;
    // Bits outside stateMask keep their value. With state 0x2002, a mask of 0xF000 and a new value
    // of 0x1000, the result is 0x1002: another state image, still selected.
    if (info.mask & TVIF_STATE) item.state = (item.state & ~info.stateMask) | (info.state & info.stateMask);
}

// Returns the new handle, or null when the parent is unknown. An insert position that is null or
// not among the siblings puts the item last.
HTREEITEM Insert(HWND tree, TreeState& state, const TVINSERTSTRUCTW& insert)
{
    // TVI_ROOT and null both mean the top level. Storing null for both lets the rest of the code
    // test for one value.
    const HTREEITEM parent = insert.hParent == TVI_ROOT ? nullptr : insert.hParent;
    if (parent != nullptr && state.Find(parent) == nullptr) return nullptr;
    const HTREEITEM handle = reinterpret_cast<HTREEITEM>(state.next);
    state.next += 4;
    Item item;
    item.parent = parent;
    Apply(item, insert.item);
    std::vector<HTREEITEM>& siblings = state.SiblingsOf(parent);
    auto at = siblings.end();
    if (insert.hInsertAfter == TVI_FIRST) {
        at = siblings.begin();
    } else if (insert.hInsertAfter == TVI_SORT) {
        // Goes before the first sibling that sorts after it, so an equal text lands behind the
        // ones already there: "c" goes between "b" and "d". This relies on the siblings being in
        // order already; nothing is sorted again.
        at = std::find_if(siblings.begin(), siblings.end(), [&](HTREEITEM h) {
            const std::wstring& other = state.items[h].text;
            return WideCompareNoCase(item.text, other) < 0;
        });
    } else if (insert.hInsertAfter != TVI_LAST && insert.hInsertAfter != nullptr) {
        auto after = std::find(siblings.begin(), siblings.end(), insert.hInsertAfter);
        if (after != siblings.end()) at = after + 1;
    }
    siblings.insert(at, handle);
    state.items[handle] = item;
    Invalidate(tree, state);
    return handle;
}

BOOL GetItem(TreeState& state, TVITEMW* info)
{
    Item* item = info != nullptr ? state.Find(info->hItem) : nullptr;
    if (item == nullptr) return FALSE;
    if ((info->mask & TVIF_TEXT) && info->pszText != nullptr && info->cchTextMax > 0) {
        // One place of the buffer is kept for the terminator: "Hello" into a buffer of 4 becomes
        // "Hel".
        const size_t length = std::min(item->text.size(), static_cast<size_t>(info->cchTextMax - 1));
        std::wmemcpy(info->pszText, item->text.c_str(), length);
        info->pszText[length] = L'\0';
    }
    if (info->mask & TVIF_IMAGE) info->iImage = item->image;
    if (info->mask & TVIF_SELECTEDIMAGE) info->iSelectedImage = item->selectedImage;
    if (info->mask & TVIF_PARAM) info->lParam = item->data;
    // Also 1 for an item whose children are only declared, which matches the button it shows.
    if (info->mask & TVIF_CHILDREN) info->cChildren = HasChildren(*item) ? 1 : 0;
    // A stateMask of 0 asks for the whole state.
    if (info->mask & TVIF_STATE) info->state = item->state & (info->stateMask != 0 ? info->stateMask : ~0u);
    return TRUE;
}

// Codes that concern the whole tree are answered first and ignore `handle`; the relative ones
// further down need a live item and return null without one.
HTREEITEM NextItem(TreeState& state, UINT code, HTREEITEM handle)
{
    switch (code) {
    case TVGN_ROOT: return state.roots.empty() ? nullptr : state.roots.front();
    case TVGN_FIRSTVISIBLE: {
        const std::vector<HTREEITEM> visible = VisibleItems(state);
        // scroll.top may not have been refreshed since rows went away, so it is limited to the
        // rows there are: a top of 12 with 8 rows left gives index 7.
        return visible.empty() ? nullptr : visible[static_cast<size_t>(std::clamp<int>(state.scroll.top, 0, static_cast<int>(visible.size()) - 1))];
    }
    case TVGN_CARET: return state.caret;
    case TVGN_DROPHILITE: return state.dropHighlight;
    // The last row of the expanded tree, whether or not it is scrolled into the window.
    case TVGN_LASTVISIBLE: {
        const std::vector<HTREEITEM> visible = VisibleItems(state);
        return visible.empty() ? nullptr : visible.back();
    }
    default: break;
    }
    // Must come before the lookup: neither null nor TVI_ROOT is in the map, and the first child of
    // the root is the first top-level item.
    if (code == TVGN_CHILD && (handle == nullptr || handle == TVI_ROOT))
        return state.roots.empty() ? nullptr : state.roots.front();
    Item* item = state.Find(handle);
    if (item == nullptr) return nullptr;
    switch (code) {
    case TVGN_PARENT: return item->parent;
    case TVGN_CHILD: return item->children.empty() ? nullptr : item->children.front();
    case TVGN_NEXT:
    case TVGN_PREVIOUS: {
        const std::vector<HTREEITEM>& siblings = state.SiblingsOf(item->parent);
        auto it = std::find(siblings.begin(), siblings.end(), handle);
        if (code == TVGN_NEXT) return (it + 1) < siblings.end() ? *(it + 1) : nullptr;
        return it != siblings.begin() ? *(it - 1) : nullptr;
    }
    // Neighbours by row, across levels: the next one may be a child or an ancestor's sibling.
    // Scrolling plays no part, which lets the arrow keys leave the window. An item under a
    // collapsed ancestor has no row and so no neighbours.
    case TVGN_NEXTVISIBLE:
    case TVGN_PREVIOUSVISIBLE: {
        const std::vector<HTREEITEM> visible = VisibleItems(state);
        auto it = std::find(visible.begin(), visible.end(), handle);
        if (it == visible.end()) return nullptr;
        if (code == TVGN_NEXTVISIBLE) return (it + 1) < visible.end() ? *(it + 1) : nullptr;
        return it != visible.begin() ? *(it - 1) : nullptr;
    }
    default: return nullptr;
    }
}

void Paint(HWND tree, TreeState& state)
{
    // Before BeginPaint, so that the rows are laid out with current offsets, after any change of
    // the scroll bars.
    Refresh(tree, state);
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(tree, &paint);
    if (dc == nullptr) return;
    RECT client{};
    GetClientRect(tree, &client);
    // WM_ERASEBKGND leaves the background alone, so the whole client area is filled here. A system
    // colour plus 1 is how Windows takes a colour index in place of a brush.
    FillRect(dc, &client, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    HGDIOBJ oldFont = UseFont(tree, dc);
    SetBkMode(dc, TRANSPARENT);
    // Without the focus the selection is not highlighted unless TVS_SHOWSELALWAYS is set. A drop
    // highlight shows either way.
    const bool focused = GetFocus() == tree || (StyleOf(tree) & TVS_SHOWSELALWAYS);
    HPEN black = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    const std::vector<HTREEITEM> visible = VisibleItems(state);
    for (size_t row = static_cast<size_t>(state.scroll.top); row < visible.size(); ++row) {
        const HTREEITEM handle = visible[row];
        const Item& item = state.items[handle];
        const RowLayout layout = Layout(tree, state, handle, static_cast<int>(row));
        // Rows run downwards, so the first one below the client area ends the painting.
        if (layout.row.top >= client.bottom) break;
        if (layout.button.right > layout.button.left) {
            const RECT& b = layout.button;
            HGDIOBJ oldPen = SelectObject(dc, shadow);
            HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
            Rectangle(dc, b.left, b.top, b.right, b.bottom);
            // The pen to restore was saved with the first selection, so this one's result can be
            // ignored.
            SelectObject(dc, black);
            // The horizontal stroke alone is the minus of an expanded item; the vertical one added
            // below makes it a plus.
            const int midX = (b.left + b.right) / 2, midY = (b.top + b.bottom) / 2;
            MoveToEx(dc, b.left + 2, midY, nullptr);
            LineTo(dc, b.right - 2, midY);
            if (!(item.state & TVIS_EXPANDED)) {
                MoveToEx(dc, midX, b.top + 2, nullptr);
                LineTo(dc, midX, b.bottom - 2);
            }
            SelectObject(dc, oldBrush);
            SelectObject(dc, oldPen);
        }
        const UINT stateIndex = (item.state & TVIS_STATEIMAGEMASK) >> 12;
        if (layout.stateIcon.right > layout.stateIcon.left)
            ImageList_Draw(state.stateImages, static_cast<int>(stateIndex), dc, layout.stateIcon.left,
                           layout.stateIcon.top, ILD_TRANSPARENT);
        // The rectangle has a width only when there is an image list, so `normal` is not null
        // here. The selected image follows the selection even without the focus.
        if (layout.icon.right > layout.icon.left)
            ImageList_Draw(state.normal, (item.state & TVIS_SELECTED) ? item.selectedImage : item.image, dc,
                           layout.icon.left, layout.icon.top, ILD_TRANSPARENT);
        const bool highlighted =
            ((item.state & TVIS_SELECTED) && focused) || (item.state & TVIS_DROPHILITED) != 0;
        if (highlighted) FillRect(dc, &layout.label, reinterpret_cast<HBRUSH>(COLOR_HIGHLIGHT + 1));
        SetTextColor(dc, GetSysColor(highlighted ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        RECT text = layout.label;
        text.left += TREE_LABEL_PAD;
        DrawTextW(dc, item.text.c_str(), static_cast<int>(item.text.size()), &text,
                  DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_NOCLIP);
    }
    // The font goes back before EndPaint releases the DC. The pens were selected out at the end of
    // each button, so they can be deleted.
    SelectObject(dc, oldFont);
    DeleteObject(black);
    DeleteObject(shadow);
    EndPaint(tree, &paint);
}

// Draws the label, without its icons, into an image list of one image. The list passes to the
// caller, who destroys it. Null for an item without a row or when a step fails.
HIMAGELIST CreateDragImage(HWND tree, TreeState& state, HTREEITEM handle)
{
    const int row = RowOf(state, handle);
    if (row < 0) return nullptr;
    const RowLayout layout = Layout(tree, state, handle, row);
    const int width = layout.label.right - layout.label.left, height = layout.label.bottom - layout.label.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    // Made from the screen's DC: a new memory DC holds a monochrome bitmap, and one compatible
    // with it would be monochrome too.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(nullptr, screen);
    HIMAGELIST list = nullptr;
    if (memory != nullptr && bitmap != nullptr) {
        HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
        HGDIOBJ oldFont = UseFont(tree, memory);
        RECT whole{0, 0, width, height};
        FillRect(memory, &whole, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
        SetBkMode(memory, TRANSPARENT);
        SetTextColor(memory, GetSysColor(COLOR_WINDOWTEXT));
        RECT text{TREE_LABEL_PAD, 0, width, height};
        const std::wstring& label = state.items[handle].text;
        DrawTextW(memory, label.c_str(), static_cast<int>(label.size()), &text,
                  DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        SelectObject(memory, oldFont);
        // The bitmap must be out of the DC before ImageList_Add reads it. The list keeps a copy,
        // so the bitmap can be deleted below.
        SelectObject(memory, oldBitmap);
        list = ImageList_Create(width, height, ILC_COLOR24, 1, 0);
        if (list != nullptr && ImageList_Add(list, bitmap, nullptr) < 0) {
            ImageList_Destroy(list);
            list = nullptr;
        }
    }
    if (bitmap != nullptr) DeleteObject(bitmap);
    if (memory != nullptr) DeleteDC(memory);
    return list;
}

// ---- Label editing ----

std::map<HWND, WNDPROC>& EditProcedures()
{
    // Window procedures run on the thread that created the window, so a map per thread needs no
    // lock. EditLabel adds an entry and WM_NCDESTROY removes it.
    thread_local std::map<HWND, WNDPROC> procedures;
    return procedures;
}

// Stands in front of the edit control's own procedure while a label is edited and passes on what
// it does not handle itself.
LRESULT LabelEditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam)
{
    const WNDPROC original = EditProcedures()[edit];
    // Return and Escape end the editing; the rest is an edit's, which edits text (the menus' editing keys
    // among them).
    if (message == WM_GETDLGCODE) return CallWindowProcW(original, edit, message, wParam, lParam) | DLGC_WANTALLKEYS;
    if (message == WM_KEYDOWN && (wParam == VK_RETURN || wParam == VK_ESCAPE)) {
        // The tree destroys this window during the call, so nothing may touch `edit` afterwards.
        // TRUE cancels, FALSE saves.
        SendMessageW(GetAncestor(edit, GA_PARENT), TVM_ENDEDITLABELNOW, wParam == VK_ESCAPE ? TRUE : FALSE, 0);
        return 0;
    }
    // The entry goes with the window's last message; `original` was copied before, so that message
    // can still be passed on.
    if (message == WM_NCDESTROY) EditProcedures().erase(edit);
    return CallWindowProcW(original, edit, message, wParam, lParam);
}

// Ends a running label edit and does nothing when there is none, so callers need not check. With
// `save` false the parent is still told, but the item keeps its text.
void EndEdit(HWND tree, std::shared_ptr<TreeState> state, bool save)
{
    HWND edit = state->edit;
    const HTREEITEM handle = state->editItem;
    if (edit == nullptr) return;
    // Cleared before anything else: destroying an edit that has the focus sends EN_KILLFOCUS to
    // the tree, which would otherwise end the same edit a second time.
    state->edit = nullptr;
    state->editItem = nullptr;
    std::wstring text;
    const int length = GetWindowTextLengthW(edit);
    // One more than the length, since GetWindowTextW writes a terminator; the second resize drops
    // it again.
    text.resize(static_cast<size_t>(length) + 1);
    GetWindowTextW(edit, text.data(), length + 1);
    text.resize(static_cast<size_t>(length));
    if (state->Find(handle) != nullptr) {
        NMTVDISPINFOW info{};
        info.item = Describe(*state, handle);
        info.item.mask |= TVIF_TEXT;
        // A null text tells the parent that the editing was cancelled.
        info.item.pszText = save ? text.data() : nullptr;
        info.item.cchTextMax = static_cast<int>(text.size()) + 1;
        const LRESULT keep = NotifyParent(tree, TVN_ENDLABELEDITW, &info.hdr);
        // New text is taken only when the parent answers with a non-zero value. The item is looked
        // up once more because the parent may have deleted it.
        if (save && keep != 0)
            if (Item* item = state->Find(handle)) {
                item->text = text;
                item->textWidth = -1;
            }
    }
    DestroyWindow(edit);
    Invalidate(tree, *state);
}

// Ends a running edit with its text saved, makes the item the caret and lays an edit control over
// its label. Returns null when the item is gone or the parent refuses.
HWND EditLabel(HWND tree, std::shared_ptr<TreeState> state, HTREEITEM handle)
{
    CancelClickEdit(tree, *state);
    if (state->Find(handle) == nullptr) return nullptr;
    EndEdit(tree, state, true);
    SelectCaret(tree, state, handle, TVC_UNKNOWN);
    // Both calls above notify the parent, which may have deleted the item. Selecting it also
    // opened its ancestors and scrolled to it, so the row and layout below are the final ones.
    if (state->Find(handle) == nullptr) return nullptr;
    const int row = RowOf(*state, handle);
    if (row < 0) return nullptr;
    const RowLayout layout = Layout(tree, *state, handle, row);
    // The edit exists, hidden, while the parent is asked, so that it can limit or preset it (TVM_GETEDITCONTROL).
    HWND edit = CreateWindowExW(0, WC_EDIT, state->items[handle].text.c_str(), WS_CHILD | WS_BORDER | ES_AUTOHSCROLL,
                                layout.label.left, layout.label.top, layout.label.right - layout.label.left + 20,
                                TREE_ITEM_HEIGHT, tree, nullptr, nullptr, nullptr);
    if (edit == nullptr) return nullptr;
    SendMessageW(edit, WM_SETFONT, static_cast<WPARAM>(SendMessageW(tree, WM_GETFONT, 0, 0)), 0);
    // The old procedure is kept under the window's handle, where LabelEditProc finds it for every
    // later message.
    EditProcedures()[edit] =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrW(edit, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(LabelEditProc)));
    state->edit = edit;
    state->editItem = handle;
    NMTVDISPINFOW info{};
    info.item = Describe(*state, handle);
    info.item.mask |= TVIF_TEXT;
    // A copy, so the pointer the parent gets stays valid even if it changes or deletes the item.
    std::wstring text = state->items[handle].text;
    info.item.pszText = text.data();
    info.item.cchTextMax = static_cast<int>(text.size()) + 1;
    // Besides refusing, the parent may have deleted the item or ended this edit while answering.
    // The fields are reset only if they still belong to this edit, so that another one begun
    // meanwhile is left alone.
    if (NotifyParent(tree, TVN_BEGINLABELEDITW, &info.hdr) != 0 || state->Find(handle) == nullptr ||
        state->edit != edit) {
        if (state->edit == edit) {
            state->edit = nullptr;
            state->editItem = nullptr;
        }
        DestroyWindow(edit);
        return nullptr;
    }
    ShowWindow(edit, SW_SHOW);
    // Everything is selected, so typing replaces the old text.
    SendMessageW(edit, EM_SETSEL, 0, -1);
    SetFocus(edit);
    return edit;
}

// ---- Mouse and keys ----

void ButtonDown(HWND tree, std::shared_ptr<TreeState> state, POINT point, bool right)
{
    // A press anywhere in the tree keeps what was typed. It comes before the hit test because a
    // new text changes the label's width.
    EndEdit(tree, state, true);
    CancelClickEdit(tree, *state);
    UINT flags = 0;
    const HTREEITEM item = HitTest(tree, *state, point, &flags);
    state->press = Press{};
    // The left button on an expand button only toggles: the caret and the focus stay where they
    // are, and no press is recorded, so no click or drag follows.
    if (item != nullptr && (flags & TVHT_ONITEMBUTTON) && !right) {
        Expand(tree, state, item, TVE_TOGGLE);
        return;
    }
    SetFocus(tree);
    // TVHT_ONITEM covers the icon, the label and the state image. A press in the indent or right
    // of the label takes the focus and nothing more.
    if (item == nullptr || !(flags & TVHT_ONITEM)) return;
    // Must be worked out before SelectCaret runs; afterwards the pressed item would pass for the
    // old caret and a first click would start editing.
    const bool onCaretLabel =
        !right && (flags & TVHT_ONITEMLABEL) && item == state->caret && (StyleOf(tree) & TVS_EDITLABELS) != 0;
    // Recorded before the selection notifies the parent, so that DeleteItem can clear it if the
    // parent deletes the item.
    state->press = Press{item, point, right, true, onCaretLabel};
    if (!right) SelectCaret(tree, state, item, TVC_BYMOUSE);
}

void MouseMove(HWND tree, std::shared_ptr<TreeState> state, WPARAM buttons, POINT point)
{
    Press& press = state->press;
    if (!press.active || press.item == nullptr) return;
    // The button is no longer held, so this move is not a drag.
    if (!(buttons & (press.right ? MK_RBUTTON : MK_LBUTTON))) return;
    // A move as far as the threshold is still a click: with a threshold of 4, dragging starts at 5
    // pixels in either direction.
    if (std::abs(point.x - press.point.x) <= GetSystemMetrics(SM_CXDRAG) &&
        std::abs(point.y - press.point.y) <= GetSystemMetrics(SM_CYDRAG))
        return;
    // `press` refers to the field cleared on the next line, hence the copy. Clearing it before the
    // parent is told keeps further moves from reporting the same drag again.
    const Press started = press;
    state->press = Press{};
    if (StyleOf(tree) & TVS_DISABLEDRAGDROP) return;
    NotifyTree(tree, started.right ? TVN_BEGINRDRAGW : TVN_BEGINDRAGW, 0, TVITEMW{}, Describe(*state, started.item),
               started.point);
}

void ButtonUp(HWND tree, std::shared_ptr<TreeState> state, bool right)
{
    // Copied and cleared before the parent hears of the click, since its handler may run other
    // messages. A release without a matching press, such as after a drag began, reports no click.
    const Press press = state->press;
    state->press = Press{};
    if (!press.active || press.right != right) return;
    // A non-zero answer keeps the control from its own processing of the click.
    const LRESULT handled = NotifyParent(tree, right ? NM_RCLICK : NM_CLICK);
    // A second click within the double-click time is a double click, which does not edit: the editing waits
    // until that time has passed (a move past the drag threshold cleared the press and dragged instead).
    if (press.onCaretLabel && handled == 0 && state->caret == press.item &&
        SetTimer(tree, clickEditTimer, GetDoubleClickTime(), nullptr) != 0)
        state->clickEdit = press.item;
}

// The double-click time has passed since a click on the caret's label with nothing else in between: its label is
// edited, while it is the caret still and the control has the keyboard.
void ClickEditDue(HWND tree, std::shared_ptr<TreeState> state)
{
    // Read before the cancel clears it. The cancel also stops the timer, which would otherwise
    // keep firing. The item may have been deleted or lost the selection in the meantime, so it is
    // checked against the present state.
    const HTREEITEM item = state->clickEdit;
    CancelClickEdit(tree, *state);
    if (item != nullptr && item == state->caret && state->Find(item) != nullptr && GetFocus() == tree)
        EditLabel(tree, state, item);
}

void KeyDown(HWND tree, std::shared_ptr<TreeState> state, WPARAM key)
{
    // A key after a click acts on the item: the click's label edit is not wanted.
    CancelClickEdit(tree, *state);
    NMTVKEYDOWN nm{};
    nm.wVKey = static_cast<WORD>(key);
    nm.flags = 0;
    // The parent hears of the key first and may change the tree, so the rows are listed only after
    // it returns.
    NotifyParent(tree, TVN_KEYDOWN, &nm.hdr);
    const std::vector<HTREEITEM> visible = VisibleItems(*state);
    if (visible.empty()) return;
    const HTREEITEM caret = state->caret;
    HTREEITEM next = nullptr;
    switch (key) {
    // Without a caret, both arrows start at the first row. At either end there is no neighbour, so
    // the caret stays.
    case VK_UP: next = caret == nullptr ? visible.front() : NextItem(*state, TVGN_PREVIOUSVISIBLE, caret); break;
    case VK_DOWN: next = caret == nullptr ? visible.front() : NextItem(*state, TVGN_NEXTVISIBLE, caret); break;
    case VK_HOME: next = visible.front(); break;
    case VK_END: next = visible.back(); break;
    case VK_PRIOR:
    case VK_NEXT: {
        // A page less one row, so that the row left stays in sight.
        const int step = std::max(1, PageRows(tree) - 1);
        const int row = caret == nullptr ? 0 : RowOf(*state, caret);
        const int count = static_cast<int>(visible.size());
        // Kept within the rows: from row 12 of 30 with a step of 9, Page Down goes to 21 and Page
        // Up to 3; from row 25, Page Down stops at 29.
        next = visible[static_cast<size_t>(std::clamp(row + (key == VK_NEXT ? step : -step), 0, count - 1))];
        break;
    }
    // Collapses an open item first; on a closed one it moves to the parent. A top-level item has
    // none, so nothing happens.
    case VK_LEFT:
        if (Item* item = state->Find(caret)) {
            if (item->state & TVIS_EXPANDED)
                Expand(tree, state, caret, TVE_COLLAPSE);
            else
                next = item->parent;
        }
        break;
    // The reverse: expands first, and the next press moves to the first child.
    case VK_RIGHT:
        if (Item* item = state->Find(caret)) {
            if (!(item->state & TVIS_EXPANDED) && HasChildren(*item))
                Expand(tree, state, caret, TVE_EXPAND);
            else if (!item->children.empty())
                next = item->children.front();
        }
        break;
    default: break;
    }
    if (next != nullptr) SelectCaret(tree, state, next, TVC_BYKEYBOARD);
}

} // namespace

// The control's window procedure. It holds a reference to the state for the length of each
// message, and passes a message on to the default procedure when the window has no state.
LRESULT TreeViewProc(HWND tree, UINT message, WPARAM wParam, LPARAM lParam)
{
    std::shared_ptr<TreeState> state = ControlState<TreeState>(tree);
    if (!state) return DefWindowProcW(tree, message, wParam, lParam);
    // `item` and `point` are two readings of the same lParam; only the cases whose message carries
    // one of them may use it.
    const auto item = reinterpret_cast<HTREEITEM>(lParam);
    const POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    switch (message) {
    case TVM_INSERTITEMW:
        return lParam == 0 ? 0
                           : reinterpret_cast<LRESULT>(
                                 Insert(tree, *state, *reinterpret_cast<const TVINSERTSTRUCTW*>(lParam)));
    case TVM_DELETEITEM: return DeleteItem(tree, state, item);
    case TVM_EXPAND: return Expand(tree, state, item, static_cast<UINT>(wParam));
    case TVM_GETITEMRECT: {
        auto* rect = reinterpret_cast<RECT*>(lParam);
        if (rect == nullptr) return FALSE;
        HTREEITEM handle = nullptr; // the caller put the item in the rectangle it asks to fill
        // Copied bytewise, as a RECT need not be aligned for a pointer.
        std::memcpy(&handle, rect, sizeof handle);
        const int row = RowOf(*state, handle);
        if (row < 0) return FALSE;
        const RowLayout layout = Layout(tree, *state, handle, row);
        *rect = wParam ? layout.label : layout.row;
        return TRUE;
    }
    case TVM_GETCOUNT: return static_cast<LRESULT>(state->items.size());
    case TVM_GETINDENT: return state->indent;
    case TVM_SETINDENT:
        // The lower limit keeps the indent column wider than the button that Layout centres in it.
        state->indent = std::max(static_cast<int>(wParam), TREE_BUTTON_SIZE + 2);
        Invalidate(tree, *state);
        return 0;
    case TVM_GETIMAGELIST:
        return reinterpret_cast<LRESULT>(wParam == TVSIL_STATE ? state->stateImages : state->normal);
    case TVM_SETIMAGELIST: {
        // The previous list goes back to the caller; the control destroys neither of them.
        HIMAGELIST& slot = wParam == TVSIL_STATE ? state->stateImages : state->normal;
        const HIMAGELIST old = slot;
        slot = reinterpret_cast<HIMAGELIST>(lParam);
        Invalidate(tree, *state);
        return reinterpret_cast<LRESULT>(old);
    }
    case TVM_GETNEXTITEM: return reinterpret_cast<LRESULT>(NextItem(*state, static_cast<UINT>(wParam), item));
    case TVM_SELECTITEM:
        switch (wParam) {
        case TVGN_CARET: return SelectCaret(tree, state, item, TVC_UNKNOWN);
        case TVGN_DROPHILITE:
            // A null item is allowed and just removes the highlight.
            if (item != nullptr && state->Find(item) == nullptr) return FALSE;
            if (Item* old = state->Find(state->dropHighlight)) old->state &= ~TVIS_DROPHILITED;
            state->dropHighlight = item;
            if (Item* now = state->Find(item)) now->state |= TVIS_DROPHILITED;
            Invalidate(tree, *state);
            return TRUE;
        case TVGN_FIRSTVISIBLE: {
            if (state->Find(item) == nullptr) return FALSE;
            // Opens the ancestors first, so that the item has a row to scroll to.
            ShowItem(*state, item);
            Invalidate(tree, *state);
            ScrollTo(tree, *state, RowOf(*state, item), state->scroll.left);
            return TRUE;
        }
        default: return FALSE;
        }
    case TVM_ENSUREVISIBLE:
        if (state->Find(item) == nullptr) return FALSE;
        EnsureVisible(tree, *state, item);
        return TRUE;
    case TVM_GETEDITCONTROL: return reinterpret_cast<LRESULT>(state->edit);
    case TVM_GETVISIBLECOUNT: {
        Refresh(tree, *state);
        RECT client{};
        GetClientRect(tree, &client);
        // Whole rows only and, unlike PageRows, possibly 0.
        return client.bottom / TREE_ITEM_HEIGHT;
    }
    case TVM_HITTEST: {
        auto* info = reinterpret_cast<TVHITTESTINFO*>(lParam);
        if (info == nullptr) return 0;
        info->hItem = HitTest(tree, *state, info->pt, &info->flags);
        return reinterpret_cast<LRESULT>(info->hItem);
    }
    case TVM_CREATEDRAGIMAGE: return reinterpret_cast<LRESULT>(CreateDragImage(tree, *state, item));
    case TVM_ENDEDITLABELNOW:
        if (state->edit == nullptr) return FALSE;
        EndEdit(tree, state, wParam == FALSE);
        return TRUE;
    case TVM_GETITEMHEIGHT: return TREE_ITEM_HEIGHT;
    case TVM_GETITEMSTATE: {
        Item* found = state->Find(reinterpret_cast<HTREEITEM>(wParam));
        return found != nullptr ? static_cast<LRESULT>(found->state & static_cast<UINT>(lParam)) : 0;
    }
    case TVM_GETITEMW: return GetItem(*state, reinterpret_cast<TVITEMW*>(lParam));
    case TVM_SETITEMW: {
        const auto* info = reinterpret_cast<const TVITEMW*>(lParam);
        Item* found = info != nullptr ? state->Find(info->hItem) : nullptr;
        if (found == nullptr) return FALSE;
        Apply(*found, *info);
        Invalidate(tree, *state);
        return TRUE;
    }
    case TVM_EDITLABELW: return reinterpret_cast<LRESULT>(EditLabel(tree, state, item));
    case WM_COMMAND:
        // EndEdit clears the field before it destroys the window, so the focus loss it causes
        // itself does not match here.
        if (HIWORD(wParam) == EN_KILLFOCUS && reinterpret_cast<HWND>(lParam) == state->edit && state->edit != nullptr)
            EndEdit(tree, state, true);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: ButtonDown(tree, state, point, message == WM_RBUTTONDOWN); return 0;
    case WM_LBUTTONDBLCLK: {
        // The second press of a double click arrives as this message and not as a button down, so
        // the edit asked for by the first click is cancelled here.
        CancelClickEdit(tree, *state);
        UINT flags = 0;
        const HTREEITEM hit = HitTest(tree, *state, point, &flags);
        if (hit != nullptr && (flags & (TVHT_ONITEM | TVHT_ONITEMBUTTON))) Expand(tree, state, hit, TVE_TOGGLE);
        NotifyParent(tree, NM_DBLCLK);
        return 0;
    }
    case WM_RBUTTONDBLCLK:
        CancelClickEdit(tree, *state);
        NotifyParent(tree, NM_RDBLCLK);
        return 0;
    case WM_MOUSEMOVE: MouseMove(tree, state, wParam, point); return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: ButtonUp(tree, state, message == WM_RBUTTONUP); return 0;
    case WM_KEYDOWN: KeyDown(tree, state, wParam); return 0;
    case WM_TIMER:
        if (wParam != clickEditTimer) return DefWindowProcW(tree, message, wParam, lParam);
        ClickEditDue(tree, state);
        return 0;
    case WM_SETFOCUS:
        Invalidate(tree, *state);
        NotifyParent(tree, NM_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        CancelClickEdit(tree, *state);
        Invalidate(tree, *state);
        NotifyParent(tree, NM_KILLFOCUS);
        return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETREDRAW:
        state->redraw = wParam != FALSE;
        // Changes made while redrawing was off asked for no repaint, so everything is repainted
        // now.
        if (state->redraw) InvalidateRect(tree, nullptr, TRUE);
        return 0;
    case WM_PAINT: Paint(tree, *state); return 0;
    // Paint fills the background itself; erasing it first would only flicker.
    case WM_ERASEBKGND: return 1;
    case WM_SIZE:
        // The size decides how many rows make a page, even though the rows themselves are
        // unchanged.
        state->scroll.stale = true;
        Refresh(tree, *state);
        return 0;
    case WM_SETFONT:
        // The widths belong to the old font. They are measured again at the next Refresh, after
        // the new font has been handed on below.
        for (auto& [handle, entry] : state->items) entry.textWidth = -1;
        Invalidate(tree, *state);
        return DefWindowProcW(tree, message, wParam, lParam);
    case WM_VSCROLL:
    case WM_HSCROLL: {
        const bool vertical = message == WM_VSCROLL;
        // The target is worked out from the current offsets, so they must be up to date. An arrow
        // step is one row vertically and TREE_INDENT pixels horizontally.
        Refresh(tree, *state);
        const WORD code = LOWORD(static_cast<DWORD_PTR>(wParam));
        if (vertical)
            ScrollTo(tree, *state, RowScrollTarget(tree, true, code, state->scroll.top, 1), state->scroll.left);
        else
            ScrollTo(tree, *state, state->scroll.top,
                     RowScrollTarget(tree, false, code, state->scroll.left, TREE_INDENT));
        return 0;
    }
    case WM_MOUSEWHEEL: {
        // Three rows a notch, as the system's wheel setting has it.
        const int notches = static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(wParam))) / WHEEL_DELTA;
        if (notches == 0) return 0;
        ScrollTo(tree, *state, state->scroll.top - 3 * notches, state->scroll.left);
        return 0;
    }
    case WM_USERACTION: {
        // UA_QUERY only asks whether the action applies, so it is taken off to find the action
        // itself. The same test answers the query and guards the action, so both agree.
        const WPARAM action = wParam & ~UA_QUERY;
        Item* target = state->Find(item);
        const bool takes = (action == UA_EXPAND || action == UA_COLLAPSE) && target != nullptr &&
                           Shown(*state, item) && HasChildren(*target);
        if (wParam & UA_QUERY) return takes ? 1 : 0;
        if (takes) Expand(tree, state, item, action == UA_EXPAND ? TVE_EXPAND : TVE_COLLAPSE);
        return 0;
    }
    default: return DefWindowProcW(tree, message, wParam, lParam);
    }
}

} // namespace win32_internal
