/*
 * Stores a list as a count followed by its objects, and reads it back in the same order. If
 * reading throws, the objects made so far are deleted and the exception goes on to the caller.
 */
#include "platform/mfc/CObList.h"

#include <unordered_set>
#include <vector>

#include "platform/mfc/CArchive.h"

IMPLEMENT_SERIAL(CObList, CObject, 0)

CObList::~CObList() = default;

void CObList::DeleteMade(CArchive& archive, const CObject* reader, std::unordered_set<const CObject*>& gone)
{
    std::vector<CObject*> made;
    for (POSITION p = GetHeadPosition(); p != nullptr;) {
        CObject* object = GetNext(p);
        // An object held twice enters `made` once. It is marked before any deletion, so a nested
        // list holding it skips it too.
        if (object != nullptr && archive.MadeWithin(object, reader) && gone.insert(object).second)
            made.push_back(object);
    }
    RemoveAll();
    // Last made entries go first; a nested list empties itself before it is deleted.
    for (auto it = made.rbegin(); it != made.rend(); ++it) {
        if (auto* list = DYNAMIC_DOWNCAST(CObList, *it)) list->DeleteMade(archive, list, gone);
        archive.ForgetObject(*it);
        delete *it;
    }
}

void CObList::Serialize(CArchive& archive)
{
    if (archive.IsStoring()) {
        archive.WriteCount(static_cast<DWORD_PTR>(GetCount()));
        for (POSITION p = GetHeadPosition(); p != nullptr;) archive.WriteObject(GetNext(p));
    } else {
        // The objects this read makes belong to nobody until the list is complete: a failure deletes them, and
        // what lists among them made in turn.
        const CObject* self = archive.CurrentlyReading();
        try {
            for (DWORD_PTR count = archive.ReadCount(); count > 0; --count) AddTail(archive.ReadObject(nullptr));
        } catch (...) {
            std::unordered_set<const CObject*> gone;
            DeleteMade(archive, self, gone);
            throw;
        }
    }
}
