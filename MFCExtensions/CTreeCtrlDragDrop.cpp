/*
 * Adds multiple selection and drag and drop to a tree control by taking over its mouse and
 * arrow-key handling. A press either selects at once or waits for the release; a move past the
 * threshold raises TVN_BEGINDRAGW, which is reflected to OnBeginDrag, and the release moves the
 * branch or offers to delete it. A move is a copy followed by deletion of the original, so item
 * handles change. While selection steps are applied, m_bNotifySelection holds back the control's
 * own change notifications.
 */
#include "MFCExtensions/CTreeCtrlDragDrop.h"

#include <algorithm>
#include <cstdlib>

#include "platform/mfc/afx_message_box.h"

namespace {

// Serves both as the fill behind the labels and as the mask, so label pixels of exactly this
// colour become transparent too.
constexpr COLORREF transparentColour = RGB(0, 255, 0);
constexpr UINT deleteQuestion = 62047; // "Okay to Delete ?"

} // namespace

// The plain reflected entries end here and do not reach the parent; the _EX handlers decide by
// their result, where FALSE lets the parent see the notification as well.
BEGIN_MESSAGE_MAP(CTreeCtrlDragDrop, CTreeCtrl)
ON_WM_LBUTTONDOWN()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONUP()
ON_WM_KEYDOWN()
ON_NOTIFY_REFLECT(TVN_BEGINDRAGW, OnBeginDrag)
ON_NOTIFY_REFLECT(TVN_BEGINRDRAGW, OnBeginRDrag)
ON_NOTIFY_REFLECT_EX(TVN_SELCHANGEDW, OnSelChanged)
ON_NOTIFY_REFLECT_EX(TVN_ITEMEXPANDINGW, OnItemExpanding)
ON_NOTIFY_REFLECT_EX(NM_SETFOCUS, OnFocusChange)
ON_NOTIFY_REFLECT_EX(NM_KILLFOCUS, OnFocusChange)
ON_COMMAND(CTreeCtrlDragDrop::moveCommand, OnMoveCommand)
END_MESSAGE_MAP()

CTreeCtrlDragDrop::CTreeCtrlDragDrop() = default;

CTreeCtrlDragDrop::~CTreeCtrlDragDrop()
{
    // A control destroyed in the middle of a drag must end it before the image list it shows is
    // deleted.
    if (m_bDragging) CImageList::EndDrag();
    delete m_pDragImage;
}

// ---- Hooks ----

BOOL CTreeCtrlDragDrop::CanDragItem(HTREEITEM item)
{
    return CountSelectedItems() == 1 && GetItemLevel(item) == 1;
}

BOOL CTreeCtrlDragDrop::CanDropItem(HTREEITEM dragged, HTREEITEM target)
{
    return tree_selection::CanDropAmongSiblings(*this, dragged, target) ? TRUE : FALSE;
}

void CTreeCtrlDragDrop::OnItemMoved(HTREEITEM, HTREEITEM) {}

void CTreeCtrlDragDrop::OnItemCopied(HTREEITEM, HTREEITEM, HTREEITEM) {}

CString CTreeCtrlDragDrop::DeleteQuestion(HTREEITEM)
{
    CString question;
    question.LoadString(deleteQuestion);
    return question;
}

BOOL CTreeCtrlDragDrop::OnDeleteItem(HTREEITEM) { return TRUE; }

// ---- Selection ----

void CTreeCtrlDragDrop::ClearSelected(BOOL keepCaret) { tree_selection::ClearSelected(*this, keepCaret != FALSE); }

BOOL CTreeCtrlDragDrop::SelectRange(HTREEITEM first, HTREEITEM second)
{
    return tree_selection::SelectRange(*this, first, second) ? TRUE : FALSE;
}

TVITEMW CTreeCtrlDragDrop::Describe(HTREEITEM item) const { return tree_selection::Describe(*this, item); }

void CTreeCtrlDragDrop::SendSelChanged(const TVITEMW& oldItem, HTREEITEM item, CPoint point)
{
    tree_selection::Notify(*this, TVN_SELCHANGEDW, 0, oldItem, Describe(item), point);
}

void CTreeCtrlDragDrop::ClickSelect(HTREEITEM item, UINT keyFlags, CPoint point)
{
    if (item == nullptr) return;
    const HTREEITEM caret = GetSelectedItem();
    // Taken before the selection changes, so that the notification carries the caret's earlier
    // state.
    TVITEMW oldItem = Describe(caret);
    m_bNotifySelection = FALSE;
    if (keyFlags & MK_SHIFT) {
        // Without an anchor the range starts at the current caret; the anchor then stays put, so
        // further Shift clicks stretch or shrink the range from the same item.
        if (m_hAnchor == nullptr) m_hAnchor = caret;
        SelectRange(m_hAnchor, item);
    } else if (keyFlags & MK_CONTROL) {
        // Both bits are read before any change, because SelectItem below alters them.
        const bool itemSelected = tree_selection::IsSelected(*this, item);
        const bool caretSelected = caret != nullptr && tree_selection::IsSelected(*this, caret);
        TVITEMW changing = Describe(item);
        changing.mask = 0;
        tree_selection::Notify(*this, TVN_SELCHANGINGW, TVC_BYMOUSE, TVITEMW{}, changing, point);
        if (caretSelected) tree_selection::SetSelected(*this, caret, true);
        if (!itemSelected) {
            SelectItem(item);
            tree_selection::SetSelected(*this, item, true);
        } else {
            // Toggling off leaves the caret where it is; only the item's selected bit goes.
            tree_selection::SetSelected(*this, item, false);
        }
        // Making another item the caret took the old caret's selected bit.
        if (caretSelected && caret != item) tree_selection::SetSelected(*this, caret, true);
        if (m_hAnchor == nullptr) m_hAnchor = item;
        // A Ctrl click reports an empty old item, since it does not replace one selection with
        // another.
        oldItem = TVITEMW{};
    } else {
        ClearSelected(FALSE);
        SelectItem(item);
        tree_selection::SetSelected(*this, item, true);
        m_hAnchor = item;
    }
    // Must be set before the notification below: that one is reflected through OnSelChanged too
    // and would otherwise be kept from the parent.
    m_bNotifySelection = TRUE;
    SendSelChanged(oldItem, item, point);
}

BOOL CTreeCtrlDragDrop::MoveCaret(HTREEITEM item, BOOL keep)
{
    // Read before the move, which changes the caret. Asking for the same item again leaves the
    // anchor alone.
    const bool again = item == GetSelectedItem();
    if (!tree_selection::MoveCaret(*this, item, keep != FALSE)) return FALSE;
    if (!again) m_hAnchor = item;
    return TRUE;
}

// ---- Copies and moves ----

HTREEITEM CTreeCtrlDragDrop::CopyItem(HTREEITEM item, HTREEITEM parent, HTREEITEM after)
{
    TVITEMW info{};
    info.mask = TVIF_HANDLE | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN;
    info.hItem = item;
    if (!GetItem(&info)) return nullptr;
    const CString text = GetItemText(item);
    const HTREEITEM copy = InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE, text, info.iImage,
                                      info.iSelectedImage, 0, 0, 0, parent, after);
    if (copy == nullptr) return nullptr;
    // Copy and original hold the same data value until the original is deleted, so code reacting
    // to that deletion must not release what the copy still refers to.
    SetItemData(copy, GetItemData(item));
    // Only these bits are carried over; the selected bit is left out, so a copy does not join the
    // selection.
    constexpr UINT copiedState = TVIS_EXPANDED | TVIS_STATEIMAGEMASK;
    SetItemState(copy, GetItemState(item, copiedState), copiedState);
    return copy;
}

HTREEITEM CTreeCtrlDragDrop::CopyBranch(HTREEITEM item, HTREEITEM parent, HTREEITEM after)
{
    const HTREEITEM copy = CopyItem(item, parent, after);
    if (copy == nullptr) return nullptr;
    // Appending each child last keeps the order: children A, B, C arrive under the copy as A, B,
    // C.
    for (HTREEITEM child = GetChildItem(item); child != nullptr; child = GetNextSiblingItem(child))
        CopyBranch(child, copy, TVI_LAST);
    return copy;
}

void CTreeCtrlDragDrop::MoveDraggedItem()
{
    const HTREEITEM dragged = m_hDragItem, target = m_hDropTarget;
    if (!CanDropItem(dragged, target)) return;
    // The levels choose the place. Dragged 1 and target 1: the item goes right after the target,
    // under the target's parent. Dragged 1 and target 0: it becomes the target's first child.
    const int level = GetItemLevel(dragged), targetLevel = GetItemLevel(target);
    HTREEITEM parent = target;
    HTREEITEM after = TVI_LAST;
    if (level == targetLevel) {
        parent = GetParentItem(target);
        after = target;
    } else if (level == targetLevel + 1) {
        after = TVI_FIRST;
    }
    SetRedraw(FALSE);
    if (parent != nullptr) Expand(parent, TVE_EXPAND);
    const HTREEITEM copy = CopyBranch(dragged, parent != nullptr ? parent : TVI_ROOT, after);
    if (copy == nullptr) {
        // Nothing stands at the new place: the original stays where it was.
        SetRedraw(TRUE);
        // Turning redraw on again does not repaint what changed meanwhile, so the control is
        // invalidated as well.
        Invalidate();
        return;
    }
    // The hook runs while both branches exist, so an override can still read the dragged item; its
    // handle is dead after the next line.
    OnItemMoved(dragged, after == TVI_FIRST ? nullptr : target);
    DeleteItem(dragged);
    // Comes after the deletion, because deleting the item that holds the caret makes the control
    // choose another one.
    SelectItem(copy);
    SetRedraw(TRUE);
    Invalidate();
}

void CTreeCtrlDragDrop::DeleteDraggedItem()
{
    // Asked before anything changes: FALSE keeps the item, and the handle is still valid inside
    // the hook.
    if (!OnDeleteItem(m_hDragItem)) return;
    SetRedraw(FALSE);
    if (HTREEITEM parent = GetParentItem(m_hDragItem)) Expand(parent, TVE_EXPAND);
    DeleteItem(m_hDragItem);
    SetRedraw(TRUE);
    Invalidate();
}

CImageList* CTreeCtrlDragDrop::CreateSelectionDragImage()
{
    // Grows to the union of the label rectangles. Labels (20,0)-(80,16) and (20,32)-(100,48) give
    // (20,0)-(100,48), a picture of 80 by 48 with the second label drawn at (0,32).
    CRect whole;
    bool any = false;
    for (HTREEITEM item = GetFirstSelectedItem(); item != nullptr; item = GetNextSelected(item)) {
        CRect label;
        if (!GetItemRect(item, &label, TRUE)) continue;
        // The first label replaces the empty rectangle; merging with it would pull the union to
        // the origin.
        if (!any) {
            whole = label;
        } else {
            whole.left = std::min(whole.left, label.left);
            whole.top = std::min(whole.top, label.top);
            whole.right = std::max(whole.right, label.right);
            whole.bottom = std::max(whole.bottom, label.bottom);
        }
        any = true;
    }
    if (!any || whole.Width() <= 0 || whole.Height() <= 0) return nullptr;
    HDC client = ::GetDC(m_hWnd);
    HDC memory = client != nullptr ? CreateCompatibleDC(client) : nullptr;
    HBITMAP bitmap = memory != nullptr ? ::CreateCompatibleBitmap(client, whole.Width(), whole.Height()) : nullptr;
    // The window's DC served only to create compatible objects and can go back now, whether or not
    // they were made.
    if (client != nullptr) ::ReleaseDC(m_hWnd, client);
    if (bitmap == nullptr) {
        if (memory != nullptr) DeleteDC(memory);
        return nullptr;
    }
    HGDIOBJ old = SelectObject(memory, bitmap);
    const RECT area{0, 0, whole.Width(), whole.Height()};
    HBRUSH green = CreateSolidBrush(transparentColour);
    FillRect(memory, &area, green);
    DeleteObject(green);
    for (HTREEITEM item = GetFirstSelectedItem(); item != nullptr; item = GetNextSelected(item)) {
        CRect label;
        if (!GetItemRect(item, &label, TRUE)) continue;
        // The control makes a new image list for each item, and the caller has to destroy it.
        HIMAGELIST own =
            reinterpret_cast<HIMAGELIST>(SendMessage(TVM_CREATEDRAGIMAGE, 0, reinterpret_cast<LPARAM>(item)));
        if (own == nullptr) continue;
        ImageList_DrawEx(own, 0, memory, label.left - whole.left, label.top - whole.top, label.Width(),
                         label.Height(), CLR_DEFAULT, CLR_DEFAULT, ILD_NORMAL);
        ImageList_Destroy(own);
    }
    // The bitmap must be out of the DC before ImageList_AddMasked can use it.
    SelectObject(memory, old);
    DeleteDC(memory);
    auto* list = new CImageList;
    if (!list->Create(whole.Width(), whole.Height(), ILC_COLOR24 | ILC_MASK, 0, 1) ||
        ImageList_AddMasked(list->m_hImageList, bitmap, transparentColour) < 0) {
        delete list;
        list = nullptr;
    }
    // The image list keeps its own copy of the pixels, so the bitmap is freed on success and
    // failure alike.
    DeleteObject(bitmap);
    return list;
}

BOOL CTreeCtrlDragDrop::CreateTree(DWORD style, DWORD exStyle, const RECT& rect, CWnd* parent, UINT id)
{
    return CreateEx(exStyle, style, rect, parent, id);
}

// ---- Messages ----

void CTreeCtrlDragDrop::OnLButtonDown(UINT flags, CPoint point)
{
    UINT hit = 0;
    const HTREEITEM item = HitTest(point, &hit);
    if (!(flags & (MK_SHIFT | MK_CONTROL)) && (GetStyle() & TVS_EDITLABELS) && (hit & TVHT_ONITEMLABEL) &&
        item != nullptr && item == GetSelectedItem() && tree_selection::IsSelected(*this, item) &&
        CountSelectedItems() == 1) {
        // The label of the caret, selected alone, pressed again: the control's own press, as a desktop tree takes
        // it. A move past the drag threshold drags the item (its TVN_BEGINDRAGW comes back here); a click without
        // one edits its label once the double-click time has passed with no second click, and a key before then
        // acts on the item.
        m_hPressed = nullptr;
        // The control handles this whole press, so nothing may stay pending for OnLButtonUp to
        // apply.
        m_bPendingSelect = FALSE;
        Default();
        return;
    }
    if (item != nullptr && (hit & (TVHT_ONITEMICON | TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON))) {
        // Default is not called on this path, so the focus the control would have taken is set
        // here.
        SetFocus();
        m_hPressed = item;
        m_ptPress = point;
        if (tree_selection::IsSelected(*this, item)) {
            // Selecting now would reduce a multiple selection to this item before a drag could
            // begin. The release applies the click, and a drag cancels it.
            m_bPendingSelect = TRUE;
        } else {
            ClickSelect(item, flags, point);
            m_bPendingSelect = FALSE;
        }
        return;
    }
    m_hPressed = nullptr;
    m_bPendingSelect = FALSE;
    Default();
}

void CTreeCtrlDragDrop::OnMouseMove(UINT, CPoint point)
{
    if (m_bDragging || m_bTracking) {
        // The drag was entered without a window, so its positions are screen coordinates.
        CPoint screen = point;
        ClientToScreen(&screen);
        CImageList::DragMove(screen);
        UINT hit = 0;
        // Over empty space the last item passed stays the drop target.
        if (const HTREEITEM item = HitTest(point, &hit); item != nullptr) {
            // The picture is hidden while the highlight is redrawn beneath it; otherwise it would
            // leave traces on the rows.
            CImageList::DragShowNolock(FALSE);
            SelectDropTarget(item);
            m_hDropTarget = item;
            CImageList::DragShowNolock(TRUE);
        }
    } else if (m_hPressed != nullptr && (std::abs(point.x - m_ptPress.x) > GetSystemMetrics(SM_CXDRAG) ||
                                         std::abs(point.y - m_ptPress.y) > GetSystemMetrics(SM_CYDRAG))) {
        m_bPendingSelect = FALSE;
        const HTREEITEM pressed = m_hPressed;
        // Cleared first, so one press starts at most one drag. With a threshold of 4, a move of 4
        // pixels does nothing and one of 5 starts the drag.
        m_hPressed = nullptr;
        tree_selection::Notify(*this, TVN_BEGINDRAGW, 0, TVITEMW{}, Describe(pressed), point);
    }
    Default();
}

void CTreeCtrlDragDrop::OnBeginDrag(NMHDR* header, LRESULT* result)
{
    const auto* nm = reinterpret_cast<const NMTREEVIEWW*>(header);
    m_hDragItem = nm->itemNew.hItem;
    if (CanDragItem(m_hDragItem)) {
        // Forgets the target of an earlier drag, which a release without any move would otherwise
        // use.
        m_hDropTarget = nullptr;
        delete m_pDragImage;
        m_pDragImage = CreateSelectionDragImage();
        // Without a picture no drag starts, and the release then has nothing to move.
        if (m_pDragImage != nullptr) {
            m_bDragging = TRUE;
            m_pDragImage->BeginDrag(0, CPoint(0, 0));
            CPoint screen = nm->ptDrag;
            ClientToScreen(&screen);
            CImageList::DragEnter(nullptr, screen);
            // Capture brings the moves and the release here even outside the control, which is how
            // a drop outside is noticed.
            SetCapture();
        }
    }
    *result = 0;
}

void CTreeCtrlDragDrop::OnBeginRDrag(NMHDR* header, LRESULT* result)
{
    // Only remembers the item, with no picture and no capture; MoveDraggedItem, which moveCommand
    // also runs, reads it.
    m_hDragItem = reinterpret_cast<const NMTREEVIEWW*>(header)->itemNew.hItem;
    *result = 0;
}

void CTreeCtrlDragDrop::OnLButtonUp(UINT flags, CPoint point)
{
    if (m_bDragging) {
        // All drag state is taken down before the question is asked, because the message box runs
        // its own message loop and needs the mouse.
        m_bDragging = FALSE;
        CImageList::DragLeave(this);
        CImageList::EndDrag();
        ReleaseCapture();
        delete m_pDragImage;
        m_pDragImage = nullptr;
        // Removes only the highlight; m_hDropTarget keeps the item for MoveDraggedItem.
        SelectDropTarget(nullptr);
        CRect client;
        GetClientRect(&client);
        if (!client.PtInRect(point)) {
            if (AfxMessageBox(DeleteQuestion(m_hDragItem), MB_YESNO | MB_ICONQUESTION) == IDYES) DeleteDraggedItem();
            m_hPressed = nullptr;
            return;
        }
        MoveDraggedItem();
    } else if (m_bPendingSelect) {
        // The keys held at the release, not at the press, decide how the click selects.
        ClickSelect(m_hPressed, flags, point);
        m_bPendingSelect = FALSE;
    }
    m_hPressed = nullptr;
    Default();
}

void CTreeCtrlDragDrop::OnKeyDown(UINT key, UINT, UINT)
{
    if (key != VK_UP && key != VK_DOWN) {
        Default();
        return;
    }
    const HTREEITEM caret = GetSelectedItem();
    const HTREEITEM next =
        caret == nullptr ? nullptr : (key == VK_UP ? GetPrevVisibleItem(caret) : GetNextVisibleItem(caret));
    if (GetKeyState(VK_SHIFT) < 0) {
        if (next != nullptr) {
            // The parent learns of the change from TVN_KEYDOWN, not from the steps taken to make it.
            m_bNotifySelection = FALSE;
            const bool wasSelected = tree_selection::IsSelected(*this, next);
            // Moving the caret takes the old caret's selected bit. With rows A to C selected from
            // anchor A and the caret on C, Up goes to B, C is found unselected, and the range is
            // laid again from A to B.
            SelectItem(next);
            if (!wasSelected || (caret != nullptr && !tree_selection::IsSelected(*this, caret)))
                SelectRange(m_hAnchor, next);
            m_bNotifySelection = TRUE;
        }
        tree_selection::NotifyKeyDown(*this, key);
        return;
    }
    // At the first or last visible item the key does nothing, and the selection stays.
    if (next == nullptr) return;
    ClearSelected(TRUE);
    Default();
    // Read after Default, which is what moves the caret.
    m_hAnchor = GetSelectedItem();
}

BOOL CTreeCtrlDragDrop::OnSelChanged(NMHDR*, LRESULT* result)
{
    *result = 0;
    // TRUE marks the notification as handled, so the parent does not see it.
    return m_bNotifySelection ? FALSE : TRUE;
}

BOOL CTreeCtrlDragDrop::OnItemExpanding(NMHDR* header, LRESULT* result)
{
    tree_selection::ClearOnCollapse(*this, header);
    *result = 0;
    // The zero result allows the expansion, and FALSE passes the notification on to the parent.
    return FALSE;
}

BOOL CTreeCtrlDragDrop::OnFocusChange(NMHDR*, LRESULT* result)
{
    // Selected rows look different with and without focus, so the whole control is repainted and
    // not just the caret's row.
    Invalidate(TRUE);
    *result = 0;
    return FALSE;
}
