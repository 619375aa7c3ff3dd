#pragma once
// CObList: a doubly linked list of CObject pointers (see CList). The list
// never owns the objects it holds: removing an entry leaves the object
// alone. Its Serialize writes every object with CArchive::WriteObject and
// reads them back; a read that fails deletes the objects it made, which no
// one else can have seen.

#include <unordered_set>

#include "platform/mfc/CList.h"

class CObList : public CList<CObject*, CObject*> {
    DECLARE_SERIAL(CObList)
public:
    explicit CObList(INT_PTR blockSize = 10) : CList(blockSize) {}
    ~CObList() override;
    void Serialize(CArchive& archive) override;

private:
    // Empties the list and deletes the objects `archive` made while `reader` was reading it (each once, those of
    // lists among them too); `gone` holds what is deleted already.
    void DeleteMade(CArchive& archive, const CObject* reader, std::unordered_set<const CObject*>& gone);
};
