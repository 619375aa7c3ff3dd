#pragma once
// CProjectStep: one change the plug-in makes to its projects, kept as one
// step of the host's undo (a record of its own, or a part of the record of
// the host command it happens in), so that Undo and Redo walk the plug-in's
// changes and the host's in one history, in the order they were made: an
// operation made, edited, pasted, renamed, cut or dragged, a project made,
// set up anew or deleted, and the operations a deleted curve leaves without
// their grids.
//
// A step holds the order of the operations manager's list before and after
// the change (which operations are listed, and where), and for each
// operation the change altered in place its other version: its whole content
// (an edit in its sheet), its grid with its computed and stopped marks (its
// project set up anew, a curve it used deleted or changed), or its name (a
// rename). Undo and Redo swap
// each such operation's live version with the one the step holds and put the
// list in order; the projects the step touched are then combined again from
// what their operations hold, nothing being computed again, and the trees
// show the list with the step's operation as caret. A change that is not
// made after all (an Abort, a failed computation) is rolled back the same way
// and leaves nothing behind.
//
// Ownership: an operation the change took out of the list belongs to the step
// while the step is done, one it put in while the step is undone, and the
// step frees what it owns, with the versions it holds, when the host forgets
// it. No operation is put in by two steps (a new or pasted operation is a
// record of its own) nor taken out by two, so whatever stands out of the list
// has exactly one owner. A computed project's grid and display mesh are
// combined again from its operations, so a computed workspace the step keeps
// (out of the list, or as the other version of a project set up anew) keeps
// its values alone and gets them back when it is listed again.
//
// What a step holds counts in the memory ledger as kept for Undo, and so do
// the host's deleted objects, which only an Undo or a Redo can bring back.
// Past the memory share the oldest steps of the host's history go, with the
// objects only they could bring back, and one line says that Undo reaches
// back less far (LetUndoGo).

#include <cstdint>
#include <string>
#include <vector>

#include "platform/rhino/CRhinoUndoEventHandler.h"
#include "project/Rop.h"

class CProjectStep : public CRhinoUndoEventHandler {
public:
    // A change about to be made, named `description` in the host's history: the list's order now.
    explicit CProjectStep(const wchar_t* description);
    // Frees what the step owns: the operations out of the list it took out (done) or put in (undone), and its
    // versions.
    ~CProjectStep() override;

    // ---- What the change alters in place (told before Keep) ----
    // `op` has new content; `other` is the content it had, which the step owns from now on (byte for byte: the
    // caller lets go of it without freeing).
    void TakeContent(Rop* op, const Rop& other);
    // `op`'s grid with its computed and stopped marks go to the step: the operation is left without a grid and not
    // computed.
    void TakeGrid(Rop* op);
    // `op` was named `other` (RopStoredName) before the change renamed it.
    void KeepName(Rop* op, const wchar_t* other);

    // ---- Ending the change ----
    // The change is made: the list's order now is the step's after. A step that changed nothing goes. Otherwise,
    // with `show`, the projects it touched are combined again and the trees show the list with `caret` (null: the
    // step's own operation) as caret; then the step becomes one record of the host's undo, or a part of the
    // record a running command keeps. Without undo (no document, recording off) the step goes at once, freeing
    // what it took out. Then the oldest steps go while Undo holds more than the memory share.
    static void Keep(CProjectStep* step, bool show = true, Rop* caret = nullptr);
    // The change is not made after all: every operation gets its version back, the list its order, the projects
    // are combined again and shown; the step goes with what the change had made.
    static void RollBack(CProjectStep* step);

    // ---- The host's undo ----
    void Undo(CRhinoDoc& doc) override;
    void Redo(CRhinoDoc& doc) override;

    // The bytes the step holds now: the operations it owns and its versions.
    uint64_t HeldBytes() const;

    // ---- The host's history ----
    // True when the next undo (or, with `redo`, redo) of the active document runs a step of the plug-in.
    static bool NextIsPlugInStep(bool redo);
    // Enters what the host document's deleted objects hold in the memory ledger (CROpman::HoldDeletedObjectMemory),
    // then lets the oldest steps go (LetUndoGo) while the projects and what Undo keeps pass the share. Run when a
    // step of the plug-in or of the host ends, is undone or redone.
    static void KeepWithinShare();
    // Forgets steps of the host's history, the redo records farthest ahead first, then the oldest undo records,
    // until what is kept for Undo has shrunk by `wanted` bytes or nothing is left to forget; says in one line on
    // the command line that Undo (or Redo) reaches less far, unless it reaches as far as when that was last said
    // (each new step at the share lets as many go as it adds). What was freed. Asked on a progress run's worker,
    // it has the interface thread do it and waits; on any other thread it does nothing. The memory ledger's
    // reclaimer (KRTSetUndoReclaimer), so that a check on the worker lets Undo go as one on the interface thread.
    static uint64_t LetUndoGo(uint64_t wanted);

private:
    enum class Part { content, grid, name };
    struct Version {
        Rop* op;    // the listed record; not owned
        Part part;  // which of its parts `other` holds
        Rop other;  // the version the operation does not have now: owned as `part` says (a name: `other.name`)
    };

    // Swaps the live version of `version.op` with the one the step holds.
    static void Swap(Version& version);
    // The list in the order of the step's after (`redo`) or before, with every version swapped in, shown.
    void Apply(bool redo);
    // The operations the step owns now.
    std::vector<Rop*> Owned() const;
    // The workspaces whose projects the step touched: a member or the order of its members changed between the
    // two orders, or a version of one of them or of the workspace itself.
    std::vector<Rop*> Touched() const;
    // The operation the trees show as caret once the list is in `to` (from `from`): the first that came in, else
    // the first whose version changed or that moved, else the nearest before the first that went.
    Rop* CaretOf(const std::vector<Rop*>& from, const std::vector<Rop*>& to) const;
    // Combines the touched projects again and shows the list in the trees with `caret`.
    void Show(Rop* caret) const;
    // Lets go of what a workspace it owns can get back (its grid and display mesh), then enters the step in the
    // memory ledger with what it holds.
    void Hold();
    // The step as the last record of the host's undo, or the record a running command keeps; false when the
    // document keeps no undo.
    bool Record();

    std::wstring m_description;
    std::vector<Rop*> m_before; // the list's order before the change
    std::vector<Rop*> m_after;  // and after it (the order before, until the change is kept)
    std::vector<Version> m_versions;
    bool m_done = true; // the change stands (not undone)
};
