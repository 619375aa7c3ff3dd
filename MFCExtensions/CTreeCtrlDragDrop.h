#pragma once
// CTreeCtrlDragDrop: a tree control in which several items can be selected
// at once (Ctrl and Shift clicks, Shift with Up and Down), an item dragged to
// another place among its siblings or to the first place under its parent,
// or dragged outside the control and, once the user agrees, deleted.
//
// The class knows nothing of what its items stand for: CanDragItem,
// CanDropItem, OnItemMoved, OnItemCopied and OnDeleteItem decide. Its parent
// must be an MFC window: the tree notifications the control handles itself
// come back to it by reflection. The parent sees one TVN_SELCHANGEDW per
// click selection and none of those the control raises while applying it.
// The selection rules and walks are those of tree_selection.h.
//
// With TVS_EDITLABELS a press on the label of the caret selected alone is
// the control's own, as on a desktop: a move past the drag threshold drags
// the caret, and a click edits its label once the double-click time has
// passed (tree_view.h), unless a second click or a key comes first.

#include "MFCExtensions/tree_selection.h"
#include "platform/mfc/CImageList.h"
#include "platform/mfc/CTreeCtrl.h"

class CTreeCtrlDragDrop : public CTreeCtrl {
public:
    // The command that moves the dragged item to the drop target.
    static constexpr UINT moveCommand = 106;

    CTreeCtrlDragDrop();
    ~CTreeCtrlDragDrop() override;

    // ---- Hooks ----
    // May the item be dragged: here exactly one visible item selected and the item at level 1.
    virtual BOOL CanDragItem(HTREEITEM item);
    // May the dragged item move next to or under the target (tree_selection::CanDropAmongSiblings).
    virtual BOOL CanDropItem(HTREEITEM dragged, HTREEITEM target);
    // The copy of the dragged branch stands at its new place (after `after`, or first under its parent when
    // null); the dragged item is deleted next. Nothing here.
    virtual void OnItemMoved(HTREEITEM dragged, HTREEITEM after);
    // Never called by this class. Nothing here.
    virtual void OnItemCopied(HTREEITEM item, HTREEITEM after, HTREEITEM copy);
    // The question asked before an item dropped outside is deleted (Yes deletes it): "Okay to Delete ?" here.
    virtual CString DeleteQuestion(HTREEITEM item);
    // The dragged item was dropped outside and the user agreed: TRUE lets the control delete it. TRUE here.
    virtual BOOL OnDeleteItem(HTREEITEM item);

    // ---- Selection (visible items only) ----
    int CountSelectedItems() const { return tree_selection::CountSelected(*this); }
    HTREEITEM GetFirstSelectedItem() const { return tree_selection::FirstSelected(*this); }
    HTREEITEM GetNextSelected(HTREEITEM item) const { return tree_selection::NextSelected(*this, item); }
    HTREEITEM GetPrevSelected(HTREEITEM item) const { return tree_selection::PrevSelected(*this, item); }
    HTREEITEM GetLastSelected() const { return tree_selection::LastSelected(*this); }
    void ClearSelected(BOOL keepCaret);
    BOOL SelectRange(HTREEITEM first, HTREEITEM second);
    // Applies a click's selection (MK_SHIFT: a range from the anchor; MK_CONTROL: toggles the item; else the
    // item alone), then sends TVN_SELCHANGEDW to the parent.
    void ClickSelect(HTREEITEM item, UINT keyFlags, CPoint point);
    // The caret again: FALSE with `keep`, else no caret (TRUE). Another item: it becomes the caret and the
    // anchor, the old caret staying selected (TRUE).
    BOOL MoveCaret(HTREEITEM item, BOOL keep);
    HTREEITEM FindItemByData(DWORD_PTR data, HTREEITEM start) const
    {
        return tree_selection::FindItemByData(*this, data, start);
    }
    int GetItemLevel(HTREEITEM item) const { return tree_selection::ItemLevel(*this, item); }

    // ---- Copies and moves ----
    // Copies text, images, data, TVIS_EXPANDED and the state-image bits; the new item.
    HTREEITEM CopyItem(HTREEITEM item, HTREEITEM parent, HTREEITEM after);
    // The item and, recursively, its children in order; the new item.
    HTREEITEM CopyBranch(HTREEITEM item, HTREEITEM parent, HTREEITEM after);
    void MoveDraggedItem();
    void DeleteDraggedItem();
    // The union of the selected visible labels: each label's own drag picture at its place on RGB(0, 255, 0),
    // which is the list's mask colour; null when no picture can be made. The caller owns it.
    CImageList* CreateSelectionDragImage();
    // Creates the control as a child of `parent` (the control's parent is the window it is given).
    BOOL CreateTree(DWORD style, DWORD exStyle, const RECT& rect, CWnd* parent, UINT id);

    // ---- State, for the classes built on it ----
    HTREEITEM GetAnchor() const { return m_hAnchor; }
    HTREEITEM GetDragItem() const { return m_hDragItem; }
    HTREEITEM GetDropTarget() const { return m_hDropTarget; }
    BOOL IsDragging() const { return m_bDragging; }

    void OnLButtonDown(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnKeyDown(UINT key, UINT repeat, UINT flags);
    void OnBeginDrag(NMHDR* header, LRESULT* result);
    void OnBeginRDrag(NMHDR* header, LRESULT* result);
    BOOL OnSelChanged(NMHDR* header, LRESULT* result);
    BOOL OnItemExpanding(NMHDR* header, LRESULT* result);
    BOOL OnFocusChange(NMHDR* header, LRESULT* result);
    void OnMoveCommand() { MoveDraggedItem(); }

protected:
    BOOL m_bPendingSelect = FALSE;
    CPoint m_ptPress;
    HTREEITEM m_hPressed = nullptr;
    HTREEITEM m_hAnchor = nullptr;
    BOOL m_bNotifySelection = TRUE;
    CImageList* m_pDragImage = nullptr;
    BOOL m_bDragging = FALSE;
    BOOL m_bTracking = FALSE;
    HTREEITEM m_hDragItem = nullptr;
    HTREEITEM m_hDropTarget = nullptr;

    DECLARE_MESSAGE_MAP()

private:
    void SendSelChanged(const TVITEMW& oldItem, HTREEITEM item, CPoint point);
    TVITEMW Describe(HTREEITEM item) const;
};
