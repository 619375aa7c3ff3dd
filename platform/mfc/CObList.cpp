#include "platform/mfc/CObList.h"

#include <vector>

#include "platform/mfc/CArchive.h"

IMPLEMENT_SERIAL(CObList, CObject, 0)

CObList::~CObList() = default;

void CObList::Serialize(CArchive& archive)
{
    if (archive.IsStoring()) {
        archive.WriteCount(static_cast<DWORD_PTR>(GetCount()));
        for (POSITION p = GetHeadPosition(); p != nullptr;) archive.WriteObject(GetNext(p));
    } else {
        // The objects this read makes belong to nobody until the list is complete: a failure deletes them.
        std::vector<CObject*> made;
        try {
            for (DWORD_PTR count = archive.ReadCount(); count > 0; --count) {
                CObject* object = archive.ReadObject(nullptr);
                if (archive.LastReadMadeObject()) made.push_back(object);
                AddTail(object);
            }
        } catch (...) {
            for (auto it = made.rbegin(); it != made.rend(); ++it) {
                for (POSITION p = GetHeadPosition(); p != nullptr;) {
                    POSITION at = p;
                    if (GetNext(p) == *it) RemoveAt(at);
                }
                delete *it;
            }
            throw;
        }
    }
}
