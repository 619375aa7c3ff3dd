#include "platform/mfc/CObList.h"

#include "platform/mfc/CArchive.h"

IMPLEMENT_SERIAL(CObList, CObject, 0)

CObList::~CObList() = default;

void CObList::Serialize(CArchive& archive)
{
    if (archive.IsStoring()) {
        archive.WriteCount(static_cast<DWORD_PTR>(GetCount()));
        for (POSITION p = GetHeadPosition(); p != nullptr;) archive.WriteObject(GetNext(p));
    } else {
        for (DWORD_PTR count = archive.ReadCount(); count > 0; --count) AddTail(archive.ReadObject(nullptr));
    }
}
