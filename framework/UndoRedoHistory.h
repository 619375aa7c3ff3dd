#pragma once
// An undo stack and a redo stack of stateful commands: undoing moves the
// latest command to the redo stack (undo state 16, then its Undo), redoing
// moves it back (32, then its Redo). Pushing a command empties the redo
// stack.
//
// The history owns the commands it holds: those its clears drop (ClearUndo,
// ClearRedo, also within Push), those discarded when they are purged, and
// those left in it when it goes are deleted, each once.

#include "platform/mfc/CObList.h"

class CStatefulCmd;

// States of a history that has work under way.
constexpr int UNDO_HISTORY_IDLE = -1;

class UndoRedoHistory {
public:
    // Three empty lists, then Reset.
    UndoRedoHistory();
    // Deletes every command it still holds, once.
    ~UndoRedoHistory();
    UndoRedoHistory(const UndoRedoHistory&) = delete;
    UndoRedoHistory& operator=(const UndoRedoHistory&) = delete;

    // Undo count 0, both flags false, state -1.
    void Reset();
    // The command on the undo stack; the redo stack cleared, both flags true; the discarded commands purged.
    void Push(CStatefulCmd* command);
    // The latest command undone and moved to the redo stack; false, the undo flag cleared, with none.
    bool Undo();
    // The latest undone command redone and moved to the undo stack; false, the redo flag cleared, with none.
    bool Redo();
    // Deletes the undo stack's commands and empties it; the undo flag true.
    void ClearUndo();
    // Deletes the redo stack's commands and empties it; the redo flag true.
    void ClearRedo();
    // Keeps the command to be deleted at the next push.
    void Discard(CStatefulCmd* command);
    // Deletes every discarded command once (leaving the stacks without it) and empties the list.
    void PurgeDiscarded();

    int GetState() const { return m_state; }
    void SetState(int state) { m_state = state; }
    // True in states 2 to 6.
    bool IsStateBusy() const;
    // Busy, or (the undo count refreshed) commands to undo.
    bool HasPendingWork();

    bool GetUndoFlag() const { return m_undoFlag; }
    bool GetRedoFlag() const { return m_redoFlag; }
    int GetUndoCount() const { return m_undoCount; }
    int GetUndoStackCount() const { return static_cast<int>(m_undoStack.GetCount()); }
    int GetRedoStackCount() const { return static_cast<int>(m_redoStack.GetCount()); }
    int GetDiscardedCount() const { return static_cast<int>(m_discarded.GetCount()); }

private:
    void RefreshUndoCount() { m_undoCount = static_cast<int>(m_undoStack.GetCount()); }
    // Deletes each command of the list once and empties it; those deleted leave the other lists too.
    void DeleteCommands(CObList& commands);

    CObList m_undoStack{10}; // stateful commands, the latest last; owned
    CObList m_redoStack{10}; // stateful commands, the latest last; owned
    bool m_redoFlag = false;
    bool m_undoFlag = false;
    int m_state = UNDO_HISTORY_IDLE;
    int m_undoCount = 0;
    CObList m_discarded{10}; // stateful commands deleted at the next push; owned
};
