#pragma once
// Undo records of the object layer. An UndoRedoObject is one step's record:
// the model objects it added, deleted and modified, each list latest first;
// undoing and redoing give every object a new change stamp and the state
// word of the other side (added objects deleted on undo, deleted ones
// normal again, modified ones marked modified both ways). A record does not
// own its objects.
//
// An UndoRedoProcessor is a list of such records with one flag; every
// stateful command carries one as its second base. It does not own its
// records either.

#include "platform/mfc/CObList.h"

class MObject;

// The state word of a model object a record holds as modified (beside 1 selected, 2 normal, 4 deleted).
constexpr int UNDO_STATE_MODIFIED = 8;

// Filing flags, tested in this order: added, deleted, modified.
enum UndoFiling : unsigned int {
    UNDO_FILE_ADDED = 0x1,
    UNDO_FILE_DELETED = 0x2,
    UNDO_FILE_MODIFIED = 0x4,
    UNDO_FILE_DELETED_TOO = 0x10,
    UNDO_FILE_ADDED_TOO = 0x20,
};

class UndoRedoObject : public CObject {
public:
    // Three empty lists; mark and option bytes false.
    UndoRedoObject();
    // Three empty lists with `object` filed as added (1 or 0x20) or deleted (2 or 0x10) only, its stamp and
    // state left alone; the option bytes stored.
    UndoRedoObject(MObject* object, unsigned int flags, bool optionA, bool optionB);
    // The lists only; the objects stay.
    ~UndoRedoObject() override;
    UndoRedoObject(const UndoRedoObject&) = delete;
    UndoRedoObject& operator=(const UndoRedoObject&) = delete;

    // Files the object by the flags at the head of its list with a new stamp and state 2 (added), 4 (deleted)
    // or 8 (modified); flags naming none of them file nothing and change nothing.
    void AddObject(MObject* object, unsigned int flags, int unusedA = 0, int unusedB = 0);
    // Added objects deleted (4), deleted ones normal (2), modified ones 8; each with a new stamp, list by list.
    void Undo();
    // Added objects normal (2), deleted ones deleted (4), modified ones 8; each with a new stamp.
    void Redo();

    CObList* GetDeletedObjects() { return &m_deleted; }
    CObList* GetAddedObjects() { return &m_added; }
    CObList* GetModifiedObjects() { return &m_modified; }
    bool GetOptionA() const { return m_optionA; }
    bool GetOptionB() const { return m_optionB; }

private:
    // Gives every object of the list a new stamp and the state.
    static void Restamp(CObList& objects, int state);

    bool m_markA = false;
    bool m_markB = false;
    CObList m_deleted{10};  // model objects, borrowed
    CObList m_added{10};    // model objects, borrowed
    CObList m_modified{10}; // model objects, borrowed
    bool m_optionA = false;
    bool m_optionB = false;
};

class UndoRedoProcessor {
public:
    // No record; the flag is left for the owner to set.
    UndoRedoProcessor();
    // The list only; the records stay.
    virtual ~UndoRedoProcessor();
    UndoRedoProcessor(const UndoRedoProcessor&) = delete;
    UndoRedoProcessor& operator=(const UndoRedoProcessor&) = delete;

    virtual bool GetFlag() const;
    virtual void SetFlag(bool flag);

    // A new empty record appended; the caller owns it.
    UndoRedoObject* NewRecord();
    void AddRecord(UndoRedoObject* record);
    int GetRecordCount() const;
    // The record at `index`, which must name one.
    UndoRedoObject* GetRecord(int index) const;
    // Null when there is none.
    UndoRedoObject* GetFirstRecord() const;
    UndoRedoObject* GetLastRecord() const;
    // The lists of the record at `index`, which must name one.
    CObList* GetDeletedObjects(int index) const;
    CObList* GetAddedObjects(int index) const;

private:
    CObList m_records{10}; // UndoRedoObject pointers, borrowed
    bool m_flag = false;
};
