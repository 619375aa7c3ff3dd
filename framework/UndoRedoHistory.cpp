/*
 * Moves command pointers between three lists and deletes them in one place. Push, the clears, the
 * purge and the destructor all go through DeleteCommands, which takes a pointer out of all three
 * lists before deleting it. The two flags are stored beside the stacks, not derived from them: a
 * clear leaves its flag true over an empty stack, and the next Undo or Redo that finds nothing
 * sets it false.
 */
#include "framework/UndoRedoHistory.h"

#include <vector>

#include "framework/StatefulCmd.h"

namespace {

// Removes every entry of the list that is `object`.
void removeAll(CObList& list, const CObject* object)
{
    for (POSITION at = list.GetHeadPosition(); at != nullptr;) {
        // GetNext moves on before the entry is removed, so the walk never steps from a freed
        // position.
        const POSITION here = at;
        if (list.GetNext(at) == object) list.RemoveAt(here);
    }
}

} // namespace

UndoRedoHistory::UndoRedoHistory() { Reset(); }

UndoRedoHistory::~UndoRedoHistory()
{
    DeleteCommands(m_undoStack);
    DeleteCommands(m_redoStack);
    DeleteCommands(m_discarded);
}

void UndoRedoHistory::Reset()
{
    m_undoCount = 0;
    m_undoFlag = false;
    m_redoFlag = false;
    m_state = UNDO_HISTORY_IDLE;
}

void UndoRedoHistory::DeleteCommands(CObList& commands)
{
    // Deletion waits until the lists are clean, so no list holds a dead pointer while a destructor
    // runs. A command twice in one list and once in another is collected once, its other entries
    // removed.
    std::vector<CObject*> going;
    while (!commands.IsEmpty()) {
        CObject* command = commands.RemoveHead();
        // A command listed twice, or also in another list, is deleted once and leaves every list.
        removeAll(commands, command);
        for (CObList* other : {&m_undoStack, &m_redoStack, &m_discarded})
            if (other != &commands) removeAll(*other, command);
        going.push_back(command);
    }
    for (CObject* command : going) delete command;
}

// The command must not also be on the redo stack or among the discarded ones: both are emptied by
// deletion here, and it would go with them.
void UndoRedoHistory::Push(CStatefulCmd* command)
{
    m_undoStack.AddTail(command);
    ClearRedo();
    m_redoFlag = true;
    m_undoFlag = true;
    RefreshUndoCount();
    PurgeDiscarded();
}

bool UndoRedoHistory::Undo()
{
    if (m_undoStack.IsEmpty()) {
        m_undoFlag = false;
        return false;
    }
    CStatefulCmd* command = static_cast<CStatefulCmd*>(m_undoStack.RemoveTail());
    if (m_undoStack.IsEmpty()) m_undoFlag = false;
    // Set before the call so that the command's own Undo can read it.
    command->SetUndoState(STATEFUL_UNDO_UNDONE);
    command->Undo();
    m_redoStack.AddTail(command);
    m_redoFlag = true;
    RefreshUndoCount();
    return true;
}

bool UndoRedoHistory::Redo()
{
    if (m_redoStack.IsEmpty()) {
        m_redoFlag = false;
        return false;
    }
    CStatefulCmd* command = static_cast<CStatefulCmd*>(m_redoStack.RemoveTail());
    if (m_redoStack.IsEmpty()) m_redoFlag = false;
    command->SetUndoState(STATEFUL_UNDO_REDONE);
    command->Redo();
    m_undoStack.AddTail(command);
    m_undoFlag = true;
    RefreshUndoCount();
    return true;
}

void UndoRedoHistory::ClearUndo()
{
    DeleteCommands(m_undoStack);
    m_undoFlag = true;
}

void UndoRedoHistory::ClearRedo()
{
    DeleteCommands(m_redoStack);
    m_redoFlag = true;
}

void UndoRedoHistory::Discard(CStatefulCmd* command) { m_discarded.AddTail(command); }

void UndoRedoHistory::PurgeDiscarded() { DeleteCommands(m_discarded); }

bool UndoRedoHistory::IsStateBusy() const { return m_state >= 2 && m_state <= 6; }

bool UndoRedoHistory::HasPendingWork()
{
    if (IsStateBusy()) return true;
    // ClearUndo and a purge can shorten the stack without updating the stored count, so it is
    // taken afresh.
    RefreshUndoCount();
    return m_undoCount > 0;
}
