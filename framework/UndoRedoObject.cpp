/*
 * Records a step by marking objects, not by copying them: each change is a new stamp and a new
 * state word, and no object is created, restored or destroyed here. The filing flags choose a list
 * once; Undo and Redo then walk the same lists with the states of added and deleted objects
 * swapped, so they can alternate freely. The processor only stores records, oldest first, and does
 * not call their Undo or Redo itself.
 */
#include "framework/UndoRedoObject.h"

#include "database/MObject.h"
#include "kernel/foundation/run_state.h"

namespace {

// Either bit is enough. Since this test comes first, 0x3 files an object as added, not deleted.
bool filesAdded(unsigned int flags) { return (flags & (UNDO_FILE_ADDED | UNDO_FILE_ADDED_TOO)) != 0; }
bool filesDeleted(unsigned int flags) { return (flags & (UNDO_FILE_DELETED | UNDO_FILE_DELETED_TOO)) != 0; }
bool filesModified(unsigned int flags) { return (flags & UNDO_FILE_MODIFIED) != 0; }

} // namespace

UndoRedoObject::UndoRedoObject() = default;

UndoRedoObject::UndoRedoObject(MObject* object, unsigned int flags, bool optionA, bool optionB)
    : m_optionA(optionA), m_optionB(optionB)
{
    if (filesAdded(flags))
        m_added.AddHead(object);
    else if (filesDeleted(flags))
        m_deleted.AddHead(object);
}

UndoRedoObject::~UndoRedoObject() = default;

void UndoRedoObject::AddObject(MObject* object, unsigned int flags, int, int)
{
    CObList* list = nullptr;
    int state = 0;
    if (filesAdded(flags)) {
        list = &m_added;
        state = MSTATE_NORMAL;
    } else if (filesDeleted(flags)) {
        list = &m_deleted;
        state = MSTATE_DELETED;
    } else if (filesModified(flags)) {
        list = &m_modified;
        state = UNDO_STATE_MODIFIED;
    }
    // Leaves before the stamp is drawn, so a null object or an unknown flag uses up no id.
    if (!list || !object) return;
    object->SetStamp(KRTNextId());
    object->SetState(state);
    list->AddHead(object);
}

void UndoRedoObject::Restamp(CObList& objects, int state)
{
    for (POSITION at = objects.GetHeadPosition(); at != nullptr;) {
        MObject* object = static_cast<MObject*>(objects.GetNext(at));
        object->SetStamp(KRTNextId());
        object->SetState(state);
    }
}

void UndoRedoObject::Undo()
{
    // An object filed as added holds state 2, gets 4 here, and 2 again from Redo.
    Restamp(m_added, MSTATE_DELETED);
    Restamp(m_deleted, MSTATE_NORMAL);
    Restamp(m_modified, UNDO_STATE_MODIFIED);
}

void UndoRedoObject::Redo()
{
    Restamp(m_added, MSTATE_NORMAL);
    Restamp(m_deleted, MSTATE_DELETED);
    Restamp(m_modified, UNDO_STATE_MODIFIED);
}

UndoRedoProcessor::UndoRedoProcessor() = default;

UndoRedoProcessor::~UndoRedoProcessor() = default;

bool UndoRedoProcessor::GetFlag() const { return m_flag; }

void UndoRedoProcessor::SetFlag(bool flag) { m_flag = flag; }

UndoRedoObject* UndoRedoProcessor::NewRecord()
{
    // Keep the record alive as long as this processor may be asked for it, since no method takes
    // one off the list.
    UndoRedoObject* record = new UndoRedoObject();
    m_records.AddTail(record);
    return record;
}

void UndoRedoProcessor::AddRecord(UndoRedoObject* record) { m_records.AddTail(record); }

int UndoRedoProcessor::GetRecordCount() const { return static_cast<int>(m_records.GetCount()); }

UndoRedoObject* UndoRedoProcessor::GetRecord(int index) const
{
    // FindIndex gives null past the end, and GetAt needs a real position, so compare the index
    // with GetRecordCount first. Index 0 is the oldest record.
    return static_cast<UndoRedoObject*>(m_records.GetAt(m_records.FindIndex(index)));
}

UndoRedoObject* UndoRedoProcessor::GetFirstRecord() const
{
    // GetHead requires a non-empty list, hence the test.
    return m_records.IsEmpty() ? nullptr : static_cast<UndoRedoObject*>(m_records.GetHead());
}

UndoRedoObject* UndoRedoProcessor::GetLastRecord() const
{
    return m_records.IsEmpty() ? nullptr : static_cast<UndoRedoObject*>(m_records.GetTail());
}

// This is the record's own list, not a copy: changing it changes what the record's Undo and Redo
// touch.
CObList* UndoRedoProcessor::GetDeletedObjects(int index) const { return GetRecord(index)->GetDeletedObjects(); }

CObList* UndoRedoProcessor::GetAddedObjects(int index) const { return GetRecord(index)->GetAddedObjects(); }
