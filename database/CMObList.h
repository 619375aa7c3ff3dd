#pragma once
// A list of model objects tagged with a kind: 1 selection, 2 master list,
// 4 deleted list. It never owns its objects: emptying or destroying it
// leaves them alone. Moving an object into a list sets the object's state
// word to the list's kind (MDataBase::MoveObject).

#include "platform/mfc/CObList.h"

// Kinds of database lists; a master list keeps its objects whatever their state.
enum ModelListKind : int {
    MLIST_SELECTION = 1,
    MLIST_MASTER = 2,
    MLIST_DELETED = 4,
};

class CMObList : public CObList {
public:
    // An empty list of block size 10; the kind is left 0 for the owner to set.
    CMObList();
    // Empties the list; the objects are not deleted.
    ~CMObList() override;

    void SetKind(int kind) { m_kind = kind; }
    int GetKind() const { return m_kind; }
    // Empties the list without deleting objects.
    void RemoveAllObjects();
    // Removes one entry without deleting its object.
    void RemoveObjectAt(POSITION position);

    int m_kind; // ModelListKind, or 0 for a list whose kind is never set
};
