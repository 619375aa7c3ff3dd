#pragma once
// CKesViewDlg: the browser's "Projects Tree" page. One tree lists every
// project (a workspace operation) with the operations that belong to it,
// under one root item; raster-to-vector operations are never listed here.
// The tree is the user's view of the operations manager's list and must
// never disagree with it: a new operation announced by hint 2011 joins the
// tree and the list together, here, and an item never outlives its
// operation.
//
// Items: the root (image 0, no data); a project (image 1, or 6 while it is as
// read from a document; data its workspace Rop); an operation (image its
// RopType, or the type + 5 while as read; data its Rop). Walks run in visible
// order from the tree's first item, however far the tree is scrolled, which
// lists each project followed by its operations, because the page expands
// every item it inserts under.
//
// Selecting an item makes its operation current with the command handler,
// shows its project's phantom box, rebuilds the project's display mesh and
// makes the operation's curves the model selection.
//
// The commands on the tree (its menus, rename, delete, cut, copy, paste and
// the keys) change the list and the tree together. While an operation runs
// every command that changes the list is refused with message 62050. The
// page keeps copies of what was last cut or copied together in `clipboard`;
// they go with the page. Every change of the list (Delete Project, Cut, Paste,
// Rename, a drag) is one step of the host's undo (CProjectStep).

#include <vector>

#include "plugin/OperationTreePage.h"

struct Box;
struct Rop;

class CKesViewDlg : public COperationTreePage {
    DECLARE_DYNAMIC(CKesViewDlg)
public:
    explicit CKesViewDlg(CWnd* parent = nullptr);

    // ---- The page's own hooks; nothing in the system calls them (the tree drags by itself) ----
    virtual BOOL QueryDragTarget() { return FALSE; }
    // Any item but the root.
    virtual BOOL CanDragItem(HTREEITEM item);
    // Unlinks the dragged item's operation and links it directly after the target's operation (at the end
    // when that one is not listed, at the head without a target; a target without operation leaves it out).
    virtual void MoveOperation(HTREEITEM dragged, HTREEITEM target);
    // A deep copy of the dragged item's operation becomes the new item's data and the current operation and
    // is linked as MoveOperation links.
    virtual void CopyOperation(HTREEITEM dragged, HTREEITEM target, HTREEITEM copy);

    // ---- What the browser calls ----
    // Makes the caret's operation current again and shows its project's box (from the workspace's height up).
    void ApplySelection();

    // ---- Commands ----
    // A new pop-up (the caller destroys it): Generate Project, Export to Rhino, Edit, Rename, Paste, Delete
    // Project. Paste is greyed while the clipboard is empty.
    HMENU BuildProjectMenu();
    // Generate, Export All, Edit, Rename, Cut, Copy, Paste, Properties; Paste greyed as above.
    HMENU BuildOperationMenu();
    // The shared commands, and Regenerate All and Delete. Export and Properties are not the page's.
    BOOL RunCommand(UINT id) override;

    // For a project item as caret: its workspace at once, then each of its relief, sweep and puff operations
    // under the progress dialog, in tree order, each item becoming the caret; a cancel ends the walk. Then
    // the project is the caret again and hint 2012 goes out.
    void RegenerateProject();
    // After the user agrees ("Okay to Delete ?", No the default) takes the caret's operation out, a project's
    // with every operation of its run, as one step of the host's undo.
    void DeleteSelected();
    // Copies of the selected operations (not workspaces) into the clipboard, in list order.
    void CopySelected() override;
    // Copies of the clipboard's operations after the caret's operation; at the end of the caret's project, or of
    // the last project with the root as caret (PasteAfter). Without a project, message 62634.
    void PasteOperation() override;

    // ---- Building the tree ----
    // The root item alone, selected and expanded.
    void RebuildTree() override;
    // Every operation but raster-to-vector ones.
    bool ShowsOperation(const Rop& op) const override;
    // A workspace under the root, another operation under its project; none for a raster-to-vector operation.
    HTREEITEM ParentItemFor(const Rop& op, HTREEITEM root, HTREEITEM project) const override;
    // An item for the operation under its project (a workspace under the root), placed where the operation
    // stands in the list. A new one also joins the list: a workspace at the end, an operation after the
    // caret's workspace or operation, or at the end when the root is the caret. Nothing for null, a raster-
    // to-vector operation, one already in the tree, or without root.
    void InsertOperationItem(BOOL loaded, Rop* op) override;
    // A workspace with the root as caret; another operation only when a project exists (else message 62634).
    void AddNewOperation(Rop* op) override;
    // Makes the selected operation items' operations current, in visible order, and announces it (hint 57).
    void CollectSelection();

    // ---- Tree queries ----
    // The workspace of the project InsertOperationItem puts a new operation under: the caret's project (the
    // caret itself when it is a project), the last project with the root as caret; null when there is none.
    Rop* ProjectANewOperationJoins() const;
    // The first and last project items (image 1 or 6) in visible order.
    HTREEITEM FindFirstProjectItem() const;
    HTREEITEM FindLastProjectItem() const;

    // ---- Item tests ----
    // An item with an operation (projects too): image not 0 and data not null.
    BOOL IsOperationItem(HTREEITEM item) const override;
    // Image 1 or 6.
    BOOL IsProjectItem(HTREEITEM item) const;

    // ---- Notifications and messages ----
    void OnSelChanged(NMHDR* header, LRESULT* result);
    void OnClick(NMHDR* header, LRESULT* result);
    void OnLButtonDown(UINT flags, CPoint point);
    // A press on the page beside the tree, while no operation runs: with an item other than the root as
    // caret that item's menu (MenuFor); with the root as caret the operation menu when one operation item is
    // selected and an operation is current; else none. Tracked at the press point, owned as the tree's menus
    // are, so the chosen command comes back the same way.
    void OnRButtonDown(UINT flags, CPoint point);
    // The item under the cursor becomes the caret, alone selected unless the selection holds it
    // (CaretAtRightClick), and its menu (MenuFor) is tracked. Its owner is the browser's dialog, which hands
    // the chosen command back (RunCommand).
    void OnTreeRightClick(NMHDR* header, LRESULT* result);
    // The menu of an item the user points at, never another item's: a project's menu for a project and for an
    // operation selected with others (its export and generation take the selection); the operation menu for an
    // operation selected alone and current; null otherwise (the root, an item the selection does not hold).
    HMENU MenuFor(HTREEITEM item);
    // A double click on an item's image, label or indent edits the caret's operation (EditOnDoubleClick);
    // 0.
    void OnTreeDoubleClick(NMHDR* header, LRESULT* result);
    // A right double click edits the caret's operation wherever it lands; 1 whenever the tree has a caret
    // (the tree does nothing more), else 0.
    void OnTreeRightDoubleClick(NMHDR* header, LRESULT* result);

protected:
    // Workspaces and the relief, sweep and puff operations.
    bool RecomputesHere(const Rop& op) const override;

private:
    // The operation an item stands for when selected: its own, else its parent's, else null.
    Rop* SelectedOperationOf(HTREEITEM item) const;
    // Step 4 of a selection: the current operation, or the collected list when several items are selected.
    void MakeCurrent(HTREEITEM item);
    // The project box of `op` (a raster-to-vector operation's own); false without a project. `fromBase`: z
    // from the workspace's height, else from -top.
    bool OperationBox(Rop* op, bool fromBase, Box* box, Rop** project) const;
    // Where an item for `op` goes among `parent`'s children: after the item of the nearest operation before
    // it in the list that is a child of `parent`, first when none is, last when `op` is not listed.
    HTREEITEM PlaceInParent(HTREEITEM parent, const Rop* op) const;

    DECLARE_MESSAGE_MAP()
};
