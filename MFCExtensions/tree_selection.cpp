/*
 * Keeps several items of a tree control selected at once, reports to the control's parent, and
 * finds items or judges drops by their place in the tree. The selection lives in the control
 * itself, as its caret and the TVIS_SELECTED bits, so nothing is cached here between calls.
 * Counting, searching, clearing and range selection walk the visible items, which is why
 * ClearOnCollapse has to clear a branch as it closes: bits left inside it would be out of those
 * walks' reach. Moving the caret also makes the control change selected bits, so such moves come
 * before the bits are set.
 */
#include "MFCExtensions/tree_selection.h"

#include <algorithm>

namespace tree_selection {

int ItemLevel(const CTreeCtrl& tree, HTREEITEM item)
{
    int level = 0;
    for (HTREEITEM parent = tree.GetParentItem(item); parent != nullptr; parent = tree.GetParentItem(parent))
        ++level;
    return level;
}

bool IsSelected(const CTreeCtrl& tree, HTREEITEM item) { return (tree.GetItemState(item, TVIS_SELECTED) & TVIS_SELECTED) != 0; }

void SetSelected(CTreeCtrl& tree, HTREEITEM item, bool selected)
{
    // The mask limits the write to the selected bit; expansion and the item's other states stay as
    // they are.
    tree.SetItemState(item, selected ? TVIS_SELECTED : 0, TVIS_SELECTED);
}

std::vector<HTREEITEM> VisibleItems(const CTreeCtrl& tree)
{
    std::vector<HTREEITEM> items;
    for (HTREEITEM item = tree.GetRootItem(); item != nullptr; item = tree.GetNextVisibleItem(item))
        items.push_back(item);
    return items;
}

int CountSelected(const CTreeCtrl& tree)
{
    const std::vector<HTREEITEM> items = VisibleItems(tree);
    return static_cast<int>(std::count_if(items.begin(), items.end(), [&](HTREEITEM i) { return IsSelected(tree, i); }));
}

HTREEITEM FirstSelected(const CTreeCtrl& tree)
{
    for (HTREEITEM item = tree.GetRootItem(); item != nullptr; item = tree.GetNextVisibleItem(item))
        if (IsSelected(tree, item)) return item;
    return nullptr;
}

HTREEITEM NextSelected(const CTreeCtrl& tree, HTREEITEM item)
{
    // Starts past `item` itself, so passing each result back in steps through the selection and
    // ends at null.
    for (HTREEITEM next = tree.GetNextVisibleItem(item); next != nullptr; next = tree.GetNextVisibleItem(next))
        if (IsSelected(tree, next)) return next;
    return nullptr;
}

HTREEITEM PrevSelected(const CTreeCtrl& tree, HTREEITEM item)
{
    for (HTREEITEM prev = tree.GetPrevVisibleItem(item); prev != nullptr; prev = tree.GetPrevVisibleItem(prev))
        if (IsSelected(tree, prev)) return prev;
    return nullptr;
}

HTREEITEM LastSelected(const CTreeCtrl& tree)
{
    const std::vector<HTREEITEM> items = VisibleItems(tree);
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        if (IsSelected(tree, *it)) return *it;
    return nullptr;
}

void ClearSelected(CTreeCtrl& tree, bool keepCaret)
{
    // Dropping the caret comes first, so the sweep sees the bits as the control leaves them.
    if (!keepCaret) tree.SelectItem(nullptr);
    for (HTREEITEM item : VisibleItems(tree))
        if (IsSelected(tree, item)) SetSelected(tree, item, false);
}

bool SelectRange(CTreeCtrl& tree, HTREEITEM first, HTREEITEM second)
{
    // Taken before anything changes, so that a call with neither end visible can return with the
    // tree untouched.
    const std::vector<HTREEITEM> before = VisibleItems(tree);
    auto shown = [&](HTREEITEM i) { return i != nullptr && std::find(before.begin(), before.end(), i) != before.end(); };
    if (!shown(first) && !shown(second)) return false;
    // An end that is missing or hidden would leave the range open to the last item: the range is the other end.
    if (!shown(first)) first = second;
    if (!shown(second)) second = first;
    // The caret moves before the sweep because the control alters selected bits as it moves; the
    // sweep, over a freshly read list, then has the last word.
    tree.SelectItem(second);
    bool inside = false;
    for (HTREEITEM item : VisibleItems(tree)) {
        const bool edge = item == first || item == second;
        // With items A to E and the ends D and B, B opens the range, C is inside, D closes it, and
        // A and E are cleared. The order of the ends does not matter.
        const bool wanted = inside || edge;
        // The range closes at the second of the two met; one item alone is a range of one.
        if (edge) inside = !inside && first != second;
        if (IsSelected(tree, item) != wanted) SetSelected(tree, item, wanted);
    }
    return true;
}

void ClearDescendants(CTreeCtrl& tree, HTREEITEM item)
{
    // `item` keeps its own bit; the recursion goes as deep as the branch.
    for (HTREEITEM child = tree.GetChildItem(item); child != nullptr; child = tree.GetNextSiblingItem(child)) {
        if (IsSelected(tree, child)) SetSelected(tree, child, false);
        ClearDescendants(tree, child);
    }
}

bool MoveCaret(CTreeCtrl& tree, HTREEITEM item, bool keep)
{
    const HTREEITEM caret = tree.GetSelectedItem();
    if (item == caret) {
        if (keep) return false;
        tree.SelectItem(nullptr);
        return true;
    }
    // Read before the caret moves, since the control takes the bit from the old caret item when
    // another is selected. It is put back afterwards only if it was set here, so an unselected
    // caret item stays unselected.
    const bool caretSelected = caret != nullptr && IsSelected(tree, caret);
    tree.SelectItem(item);
    if (caretSelected) SetSelected(tree, caret, true);
    return true;
}

TVITEMW Describe(const CTreeCtrl& tree, HTREEITEM item)
{
    TVITEMW info{};
    if (item == nullptr) return info;
    info.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
    info.hItem = item;
    info.stateMask = 0xFFFF;
    // A failed query gives the same zeroed item as null, not a half-filled one.
    if (!tree.GetItem(&info)) return TVITEMW{};
    return info;
}

void Notify(CTreeCtrl& tree, UINT code, UINT action, const TVITEMW& itemOld, const TVITEMW& itemNew, POINT point)
{
    CWnd* parent = tree.GetParent();
    if (parent == nullptr) return;
    NMTREEVIEWW nm{};
    nm.hdr.hwndFrom = tree.GetSafeHwnd();
    nm.hdr.idFrom = static_cast<UINT_PTR>(tree.GetDlgCtrlID());
    nm.hdr.code = code;
    nm.action = action;
    nm.itemOld = itemOld;
    nm.itemNew = itemNew;
    nm.ptDrag = point;
    // SendMessage returns after the parent has handled the message, so the structure can live on
    // the stack. The parent's answer is dropped.
    parent->SendMessage(WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
}

void NotifyKeyDown(CTreeCtrl& tree, UINT key)
{
    CWnd* parent = tree.GetParent();
    if (parent == nullptr) return;
    NMTVKEYDOWN nm{};
    nm.hdr.hwndFrom = tree.GetSafeHwnd();
    nm.hdr.idFrom = static_cast<UINT_PTR>(tree.GetDlgCtrlID());
    nm.hdr.code = TVN_KEYDOWN;
    nm.wVKey = static_cast<WORD>(key);
    nm.flags = 0;
    parent->SendMessage(WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm));
}

void ClearOnCollapse(CTreeCtrl& tree, const NMHDR* header)
{
    const auto* nm = reinterpret_cast<const NMTREEVIEWW*>(header);
    // TVE_TOGGLE (3) covers both the collapse (1) and expand (2) bits, so masking with it also
    // recognises a collapse that carries TVE_COLLAPSERESET: 0x8001 gives 1.
    if ((nm->action & TVE_TOGGLE) == TVE_COLLAPSE) ClearDescendants(tree, nm->itemNew.hItem);
}

HTREEITEM FindItemByData(const CTreeCtrl& tree, DWORD_PTR data, HTREEITEM start)
{
    HTREEITEM item = start != nullptr ? start : tree.GetRootItem();
    while (item != nullptr) {
        if (tree.GetItemData(item) == data) return item;
        if (HTREEITEM child = tree.GetChildItem(item)) {
            item = child;
            continue;
        }
        // The next sibling of the item or of its nearest ancestor that has one.
        HTREEITEM next = nullptr;
        // The climb does not stop at `start`: once its branch is exhausted, the search goes on
        // with the items that follow it, up to the end of the tree. Items before `start` are not
        // visited.
        for (HTREEITEM up = item; up != nullptr && next == nullptr; up = tree.GetParentItem(up))
            next = tree.GetNextSiblingItem(up);
        item = next;
    }
    return nullptr;
}

bool InBranch(const CTreeCtrl& tree, HTREEITEM target, HTREEITEM item)
{
    for (HTREEITEM up = target; up != nullptr; up = tree.GetParentItem(up))
        if (up == item) return true;
    return false;
}

bool CanDropAmongSiblings(const CTreeCtrl& tree, HTREEITEM dragged, HTREEITEM target)
{
    // InBranch counts the item itself, so this also refuses a drop onto the dragged item.
    if (dragged == nullptr || target == nullptr || InBranch(tree, target, dragged)) return false;
    const HTREEITEM parent = tree.GetParentItem(dragged);
    const int level = ItemLevel(tree, dragged), targetLevel = ItemLevel(tree, target);
    // For a top-level item `parent` is null, so the first case accepts other top-level items and
    // the second cannot match a non-null target.
    return (tree.GetParentItem(target) == parent && targetLevel == level) ||
           (target == parent && targetLevel == level - 1);
}

} // namespace tree_selection
