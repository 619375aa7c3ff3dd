#pragma once
// CRopCutSlots: what a window holding an operations tree offers it, the
// places where an operation dropped outside the tree is kept so that it can
// be pasted back. The tree's parent implements it; the tree needs no page
// class of its own to reach them.

struct Rop;

class CRopCutSlots {
public:
    virtual ~CRopCutSlots() = default;
    // The slot that keeps a removed operation of `ropType` (the Vectors page's for raster to vector, else the
    // Projects page's); null when there is none. Whoever stores into a slot first frees the data and the record
    // of the operation it held; whoever takes one out sets the slot to null.
    virtual Rop** CutOperationSlot(int ropType) = 0;
};
