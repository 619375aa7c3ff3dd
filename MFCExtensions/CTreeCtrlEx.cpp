/*
 * Gives a tree control multiple selection by mouse and keyboard, and leaves dragging to its
 * parent. Presses on unselected items go straight to ClickSelect, while those on selected items
 * wait for OnLButtonUp, so that a drag can carry the whole selection. A move past the threshold
 * cancels the waiting click and sends TVN_BEGINDRAGW, for which this class has no handler of its
 * own.
 */
#include "MFCExtensions/CTreeCtrlEx.h"

#include <cstdlib>

namespace {

// An item's icon, label or indent.
constexpr UINT onItem = TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMINDENT;

} // namespace

IMPLEMENT_DYNAMIC(CTreeCtrlEx, CTreeCtrl)

BEGIN_MESSAGE_MAP(CTreeCtrlEx, CTreeCtrl)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_KEYDOWN()
ON_WM_RBUTTONDOWN()
ON_NOTIFY_REFLECT_EX(TVN_ITEMEXPANDINGW, OnItemExpanding)
ON_NOTIFY_REFLECT_EX(NM_SETFOCUS, OnFocusChange)
ON_NOTIFY_REFLECT_EX(NM_KILLFOCUS, OnFocusChange)
END_MESSAGE_MAP()

CTreeCtrlEx::CTreeCtrlEx() = default;

CTreeCtrlEx::~CTreeCtrlEx() = default;

BOOL CTreeCtrlEx::MoveCaret(HTREEITEM item, BOOL keep)
{
    // Compared before the move changes the caret; only a different item becomes the anchor.
    const bool again = item == GetSelectedItem();
    if (!tree_selection::MoveCaret(*this, item, keep != FALSE)) return FALSE;
    if (!again) m_hAnchor = item;
    return TRUE;
}

void CTreeCtrlEx::ClickSelect(HTREEITEM item, UINT keyFlags)
{
    if (item == nullptr) return;
    const HTREEITEM caret = GetSelectedItem();
    const TVITEMW oldItem = tree_selection::Describe(*this, caret);
    if (keyFlags & MK_SHIFT) {
        // The first Shift click without an anchor measures from the caret, and later ones keep
        // that start.
        if (m_hAnchor == nullptr) m_hAnchor = caret;
        SelectRange(m_hAnchor, item);
    } else if (keyFlags & MK_CONTROL) {
        // Read before SelectItem, which sets the item's bit and would make every toggle look like
        // a removal.
        const bool itemSelected = tree_selection::IsSelected(*this, item);
        const bool caretSelected = caret != nullptr && tree_selection::IsSelected(*this, caret);
        SelectItem(item);
        // Making the item the caret took the old caret's selected bit.
        if (caretSelected && caret != item) tree_selection::SetSelected(*this, caret, true);
        // The caret has moved to the item even when it is switched off: a Ctrl click on a selected
        // item leaves it as an unselected caret.
        tree_selection::SetSelected(*this, item, !itemSelected);
        if (m_hAnchor == nullptr) m_hAnchor = item;
    } else {
        ClearSelected(FALSE);
        SelectItem(item);
        tree_selection::SetSelected(*this, item, true);
        m_hAnchor = item;
    }
    tree_selection::Notify(*this, TVN_SELCHANGEDW, 0, oldItem, tree_selection::Describe(*this, item), POINT{0, 0});
}

BOOL CTreeCtrlEx::CreateTree(DWORD style, DWORD exStyle, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEx(exStyle, style, rect, parent, id);
}

// ---- Messages ----

void CTreeCtrlEx::OnLButtonDown(UINT flags, CPoint point)
{
    UINT hit = 0;
    const HTREEITEM item = HitTest(point, &hit);
    if (item != nullptr && (hit & TVHT_ONITEMLABEL) && item == GetSelectedItem()) {
        // Returns before the press is recorded, so this press starts no drag.
        EditLabel(item);
        return;
    }
    if (item != nullptr && (hit & onItem)) {
        SetFocus();
        m_hPressed = item;
        // The drag threshold counts from this press, whatever was pressed before.
        m_ptPress = point;
        if (tree_selection::IsSelected(*this, item)) {
            // Left to the release, since applying it now would drop the other selected items
            // before a drag could take them.
            m_bPendingSelect = TRUE;
        } else {
            ClickSelect(item, flags);
            m_bPendingSelect = FALSE;
        }
        return;
    }
    Default();
}

void CTreeCtrlEx::OnLButtonUp(UINT flags, CPoint)
{
    if (m_bPendingSelect) {
        // Uses the keys held at the release.
        ClickSelect(m_hPressed, flags);
        m_bPendingSelect = FALSE;
    }
    m_hPressed = nullptr;
    Default();
}

void CTreeCtrlEx::OnMouseMove(UINT, CPoint point)
{
    if (m_hPressed != nullptr && (std::abs(point.x - m_ptPress.x) > GetSystemMetrics(SM_CXDRAG) ||
                                  std::abs(point.y - m_ptPress.y) > GetSystemMetrics(SM_CYDRAG))) {
        // A press that became a drag must not also act as a click when the button comes up.
        m_bPendingSelect = FALSE;
        const HTREEITEM pressed = m_hPressed;
        // Cleared before the notification, so further moves of the same press send no second one.
        m_hPressed = nullptr;
        tree_selection::Notify(*this, TVN_BEGINDRAGW, 0, TVITEMW{}, tree_selection::Describe(*this, pressed), point);
    }
    Default();
}

void CTreeCtrlEx::OnKeyDown(UINT key, UINT, UINT)
{
    if (key != VK_UP && key != VK_DOWN) {
        Default();
        return;
    }
    if (GetKeyState(VK_SHIFT) >= 0) {
        // Clears the extra items first and keeps the caret, from which Default then takes its
        // step.
        ClearSelected(TRUE);
        Default();
        return;
    }
    const HTREEITEM caret = GetSelectedItem();
    // Null at either end of the visible items; the selection then stays, but the key is still
    // reported below.
    const HTREEITEM next =
        caret == nullptr ? nullptr : (key == VK_UP ? GetPrevVisibleItem(caret) : GetNextVisibleItem(caret));
    if (next != nullptr) {
        // Onto an unselected item the selection grows by it; back onto a selected one the old caret drops out.
        const bool wasUnselected = !tree_selection::IsSelected(*this, next);
        SelectItem(next);
        if (wasUnselected) tree_selection::SetSelected(*this, caret, true);
    }
    tree_selection::NotifyKeyDown(*this, key);
}

void CTreeCtrlEx::OnRButtonDown(UINT, CPoint point)
{
    // The selection is settled before Default handles the press. With none or one item selected,
    // the item under the pointer becomes the caret.
    UINT hit = 0;
    const HTREEITEM item = HitTest(point, &hit);
    // A right click keeps a selection of several items for the menu it opens.
    if (item != nullptr && (hit & onItem) && CountSelectedItems() < 2) SelectItem(item);
    Default();
}

BOOL CTreeCtrlEx::OnItemExpanding(NMHDR* header, LRESULT* result)
{
    tree_selection::ClearOnCollapse(*this, header);
    *result = 0;
    // FALSE lets the parent receive the notification too, and the zero result does not block the
    // expansion.
    return FALSE;
}

BOOL CTreeCtrlEx::OnFocusChange(NMHDR*, LRESULT* result)
{
    // Repaints every row, since the look of selected items depends on the focus.
    Invalidate(TRUE);
    *result = 0;
    return FALSE;
}

// A form for callers holding a pointer: a null tree gives null, the same answer as a search
// without a match.
HTREEITEM FindItemByData(const CTreeCtrl* tree, DWORD_PTR data, HTREEITEM start)
{
    return tree != nullptr ? tree_selection::FindItemByData(*tree, data, start) : nullptr;
}
