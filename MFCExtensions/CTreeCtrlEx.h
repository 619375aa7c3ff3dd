#pragma once
// CTreeCtrlEx: a tree control in which several items can be selected at once
// (Ctrl and Shift clicks, Shift with Up and Down), with no drag and drop of
// its own: a drag past the threshold only tells the parent (TVN_BEGINDRAGW).
// The selection rules and walks are those of tree_selection.h, shared with
// CTreeCtrlDragDrop.
//
// Unlike CTreeCtrlDragDrop, a click on the caret's label starts editing it
// whatever the keys and the style, and the parent hears every selection
// change the control raises as well as the one TVN_SELCHANGEDW of each click.

#include "MFCExtensions/tree_selection.h"
#include "platform/mfc/CTreeCtrl.h"

class CTreeCtrlEx : public CTreeCtrl {
    DECLARE_DYNAMIC(CTreeCtrlEx)
public:
    CTreeCtrlEx();
    ~CTreeCtrlEx() override;

    // ---- Selection (visible items only) ----
    int CountSelectedItems() const { return tree_selection::CountSelected(*this); }
    HTREEITEM GetFirstSelectedItem() const { return tree_selection::FirstSelected(*this); }
    HTREEITEM GetNextSelected(HTREEITEM item) const { return tree_selection::NextSelected(*this, item); }
    HTREEITEM GetPrevSelected(HTREEITEM item) const { return tree_selection::PrevSelected(*this, item); }
    void ClearSelected(BOOL keepCaret) { tree_selection::ClearSelected(*this, keepCaret != FALSE); }
    BOOL SelectRange(HTREEITEM first, HTREEITEM second)
    {
        return tree_selection::SelectRange(*this, first, second) ? TRUE : FALSE;
    }
    // The caret again: FALSE with `keep`, else no caret (TRUE). Another item: it becomes the caret and the
    // anchor, the old caret staying selected (TRUE).
    BOOL MoveCaret(HTREEITEM item, BOOL keep);
    // Applies a click's selection (MK_SHIFT: a range from the anchor; MK_CONTROL: toggles the item, which
    // becomes the caret either way; else the item alone), then sends TVN_SELCHANGEDW to the parent.
    void ClickSelect(HTREEITEM item, UINT keyFlags);
    HTREEITEM FindItemByData(DWORD_PTR data, HTREEITEM start) const
    {
        return tree_selection::FindItemByData(*this, data, start);
    }
    // Creates the control as a child of `parent`.
    BOOL CreateTree(DWORD style, DWORD exStyle, const RECT& rect, CWnd* parent, UINT id);
    HTREEITEM GetAnchor() const { return m_hAnchor; }

    void OnLButtonDown(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnMouseMove(UINT flags, CPoint point);
    void OnKeyDown(UINT key, UINT repeat, UINT flags);
    void OnRButtonDown(UINT flags, CPoint point);
    BOOL OnItemExpanding(NMHDR* header, LRESULT* result);
    BOOL OnFocusChange(NMHDR* header, LRESULT* result);

protected:
    BOOL m_bPendingSelect = FALSE;  // a press on a selected item: the click selects at the release
    CPoint m_ptPress;               // where the last press on an item was, for the drag threshold
    HTREEITEM m_hPressed = nullptr; // the item pressed, until the release or a drag
    HTREEITEM m_hAnchor = nullptr;  // where Shift ranges start

    DECLARE_MESSAGE_MAP()
};

// The first item in pre-order from `start` (null: from the first top-level item) whose data is `data`; null
// when none or without a tree.
HTREEITEM FindItemByData(const CTreeCtrl* tree, DWORD_PTR data, HTREEITEM start);
