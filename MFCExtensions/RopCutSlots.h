#pragma once
// CRopCutSlots: what a window holding an operations tree offers it, the
// places where an operation dropped outside the tree is kept so that it can
// be pasted back. The tree's parent implements it; the tree needs no page
// class of its own to reach them.

#include <string>

struct _TREEITEM;
typedef _TREEITEM* HTREEITEM;

struct Rop;

class CRopCutSlots {
public:
    virtual ~CRopCutSlots() = default;
    // The slot that keeps a removed operation of `ropType` (the Vectors page's for raster to vector, else the
    // Projects page's); null when there is none. Whoever stores into a slot first frees the data and the record
    // of the operation it held; whoever takes one out sets the slot to null.
    virtual Rop** CutOperationSlot(int ropType) = 0;
    // The window cuts the operation of an item dragged out of the tree itself, as its own Cut does: true when it
    // took it (its item is gone then); false leaves it to the slot.
    virtual bool CutDraggedItem(HTREEITEM) { return false; }
    // The question asked before the operation of an item dragged out of the tree is taken out, naming it; empty
    // leaves the tree's own.
    virtual std::wstring DragOutQuestion(HTREEITEM) { return {}; }
    // The window moves the dragged item's operation in the list itself, as the tree would (CRopsTreeCtrlEx::
    // RelinkMoved), while the tree moves the item: true when it did.
    virtual bool MoveDraggedItem(HTREEITEM /*dragged*/, HTREEITEM /*after*/) { return false; }
};
