#pragma once
// CPtrArray: a growable array of plain pointers (see CArray); it never owns what they point to.

#include "platform/mfc/CArray.h"

class CPtrArray : public CArray<void*, void*> {
    DECLARE_DYNAMIC(CPtrArray)
public:
    CPtrArray() = default;
    ~CPtrArray() override;
};
