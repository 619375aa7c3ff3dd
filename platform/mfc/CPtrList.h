#pragma once
// CPtrList: a doubly linked list of plain pointers (see CList); it never owns what they point to.

#include "platform/mfc/CList.h"

class CPtrList : public CList<void*, void*> {
    DECLARE_DYNAMIC(CPtrList)
public:
    explicit CPtrList(INT_PTR blockSize = 10) : CList(blockSize) {}
    ~CPtrList() override;
};
