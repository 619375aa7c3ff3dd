#pragma once
// CRopsTreeCtrlEx: the tree of the browser's Projects and Vectors pages. One
// root item carries no operation; every other item's data is its operation
// (Rop*), the projects (workspace operations) at level 1 with their
// operations below them, or the raster-to-vector operations at level 1.
//
// The drag and drop of CTreeCtrlDragDrop is bound to the operations
// manager's list, which must follow the tree exactly or projects are computed
// wrongly: an operation moved in the tree moves in the list, a project moves
// with its whole run (its workspace and every operation up to the next
// workspace), and an operation dropped outside the tree leaves the list for
// the cut-operation slot its parent window offers (CRopCutSlots). Tool tips
// over an item's label show the operation's display text; the parent turns
// them on with EnableToolTips.

#include "MFCExtensions/CTreeCtrlDragDrop.h"
#include "MFCExtensions/RopCutSlots.h"

class CRopsTreeCtrlEx : public CTreeCtrlDragDrop {
    DECLARE_DYNAMIC(CRopsTreeCtrlEx)
public:
    CRopsTreeCtrlEx();
    ~CRopsTreeCtrlEx() override;

    void PreSubclassWindow() override;
    // The tool of the item label under the point: the item's handle, the label's rectangle, text asked back
    // (LPSTR_TEXTCALLBACK); -1 off every label.
    INT_PTR OnToolHitTest(CPoint point, TOOLINFO* info) const override;

    // ---- Hooks ----
    // Exactly one visible item selected, and the item is not the root.
    BOOL CanDragItem(HTREEITEM item) override;
    // The base rule: among its siblings, or first under its own parent.
    BOOL CanDropItem(HTREEITEM dragged, HTREEITEM target) override;
    // Moves the dragged item's operation in the list (RelinkMoved), unless the parent moves it itself
    // (CRopCutSlots::MoveDraggedItem).
    void OnItemMoved(HTREEITEM dragged, HTREEITEM after) override;
    // Moves the operation of `tree`'s item `dragged` in the command handler's list: after the operation of
    // `after`, or right after its project's workspace when `after` is null. A project moves with its whole run:
    // after the whole run of the project `after` stands for, or at the head of the list. An `after` without
    // operation links at the end.
    static void RelinkMoved(const CTreeCtrl& tree, HTREEITEM dragged, HTREEITEM after);
    // Nothing: nothing calls it.
    void OnItemCopied(HTREEITEM item, HTREEITEM after, HTREEITEM copy) override;
    // The parent's question naming the item's operation (CRopCutSlots::DragOutQuestion), else the base's.
    CString DeleteQuestion(HTREEITEM item) override;
    // A parent that cuts the item's operation itself takes it (CRopCutSlots::CutDraggedItem). Otherwise takes the
    // item's operation out of the list into the parent's cut-operation slot (a project's operations under it are
    // freed), deletes the item with a neighbour as the new caret and redraws every view. Refuses, changing
    // nothing, without an operation or a slot. FALSE always: the item is gone, or must stay.
    BOOL OnDeleteItem(HTREEITEM item) override;

    // ---- Selection ----
    // The selection a right click on the item leaves for its menu: an item outside the selection becomes the one
    // item selected, as a click selects it; an item inside it becomes the caret with the selection kept. The
    // parent hears one TVN_SELCHANGEDW when the caret moves, once the selection is whole. Nothing for null.
    void SelectForMenu(HTREEITEM item, CPoint point);

    // TTN_NEEDTEXTW and TTN_NEEDTEXTA: the display text of the operation whose label is under the cursor, empty
    // elsewhere on its item; FALSE off every item or when a frame routes the notification.
    BOOL OnToolTipText(UINT id, NMHDR* header, LRESULT* result);

    DECLARE_MESSAGE_MAP()
};
