/*
 * Turns two lists of model objects into one commit, run from the constructor: Init empties the
 * working lists and begins the command, then Setup sorts the objects into curve and mesh lists and
 * commits them.
 */
#include "framework/ObjAddDelete.h"

#include "database/MDBaseMopsInterface.h"
#include "database/MDataBase.h"
#include "framework/KdrDoc.h"

CObjAddDelete::CObjAddDelete(CObList* added, CObList* deleted)
{
    Init();
    Setup(added, deleted);
}

CObjAddDelete::~CObjAddDelete() = default;

void CObjAddDelete::Init()
{
    ClearObjectLists();
    SetFlag(true);
    BeginCommand(0);
}

bool CObjAddDelete::Setup(CObList* added, CObList* deleted)
{
    if (!added && !deleted) return false;
    // A missing list counts as -1, so one test for 0 or less covers both null and empty.
    const INT_PTR addCount = added ? added->GetCount() : -1;
    const INT_PTR deleteCount = deleted ? deleted->GetCount() : -1;
    if (addCount <= 0 && deleteCount <= 0) return false;
    CKdrDoc* document = GetDocument();
    MDataBase* db = (document && document->GetDataBase()) ? document->GetDataBase() : CommandModelDataBase();
    if (!db) return false;

    if (added) {
        CObList others(10);
        MDataBase::SplitObjectsByKind(added, &GetList(STATEFUL_ADD_CURVES), &GetList(STATEFUL_ADD_MESHES), &others);
    }
    if (deleted && deleteCount > 0) {
        // Asked only about curves operations use: 1 is the user's No, which keeps them.
        const MDBaseMopsInterface* guard = db->GetMopsInterface();
        // Only the answer 1 leaves the delete lists unfilled, and the additions are still
        // committed then. Without a guard the answer is 0 and the deletion goes ahead.
        const int confirmed = guard ? guard->ConfirmDeleteUsedObjects(deleted) : 0;
        if (confirmed != 1) {
            CObList others(10);
            MDataBase::SplitObjectsByKind(deleted, &GetList(STATEFUL_DELETE_CURVES), &GetList(STATEFUL_DELETE_MESHES),
                                          &others);
        }
    }
    const bool committed = CommitObjects(true);
    ClearAll();
    return committed;
}
