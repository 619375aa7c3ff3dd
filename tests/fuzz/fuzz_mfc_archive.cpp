// Fuzz target: an object archive read back from arbitrary bytes. Reading either gives objects of registered
// serial classes (whose contents are then written and read again, and must give the same bytes) or throws the
// archive exception; it never reads outside the bytes, never leaks what it made before failing.
//
// Input: the bytes of an archive as CArchive::WriteObject writes them, one object after another.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <vector>

#include "platform/mfc/CArchive.h"
#include "platform/mfc/CObList.h"
#include "platform/mfc/CStringArray.h"

namespace {

void Check(bool holds)
{
    if (!holds) std::abort();
}

// Deletes an object read, with what a list read with it holds (each object once: lists share references).
void Free(CObject* object, std::set<CObject*>& freed)
{
    if (object == nullptr || !freed.insert(object).second) return;
    if (auto* list = DYNAMIC_DOWNCAST(CObList, object))
        for (POSITION p = list->GetHeadPosition(); p != nullptr;) Free(list->GetNext(p), freed);
    delete object;
}

std::vector<BYTE> Written(const std::vector<CObject*>& objects)
{
    CMemFile file;
    {
        CArchive archive(&file, CArchive::store);
        for (CObject* object : objects) archive.WriteObject(object);
    }
    return file.Bytes();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16) return 0;
    CMemFile file(data, static_cast<UINT>(size));
    std::vector<CObject*> objects;
    bool complete = true;
    {
        CArchive archive(&file, CArchive::load);
        try {
            while (file.GetPosition() < file.GetLength()) objects.push_back(archive.ReadObject(nullptr));
        } catch (CArchiveException* exception) {
            exception->Delete();
            complete = false;
        }
    }
    for (CObject* object : objects) Check(object == nullptr || object->IsSerializable());
    if (complete) {
        // What was read is written and read again: the same bytes come out.
        const std::vector<BYTE> first = Written(objects);
        CMemFile again(first.data(), static_cast<UINT>(first.size()));
        std::vector<CObject*> reread;
        {
            CArchive archive(&again, CArchive::load);
            for (std::size_t i = 0; i < objects.size(); ++i) reread.push_back(archive.ReadObject(nullptr));
        }
        Check(Written(reread) == first);
        std::set<CObject*> freed;
        for (CObject* object : reread) Free(object, freed);
    }
    std::set<CObject*> freed;
    for (CObject* object : objects) Free(object, freed);
    return 0;
}
