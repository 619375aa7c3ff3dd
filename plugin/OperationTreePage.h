#pragma once
// COperationTreePage: what the browser's two tree pages (Projects and
// Vectors) share. Each page shows part of the operations manager's list as a
// tree under one root item (image 0, no data) and offers the same commands on
// it: regenerate, rename, cut, copy, paste, the keys and a clipboard of its
// own, which keeps copies of what was last cut or copied together. A page
// decides which operations it lists, where an item goes, what it copies and
// where it pastes; the walks and commands written once here act through
// those decisions.
//
// Every command that changes the list (cut, paste, rename, a drag, Delete
// All) is one step of the host's undo (CProjectStep): the step's Undo and
// Redo put the list as it was and show it in every page (ShowList).
//
// The tree and the list never disagree: an item never outlives its
// operation, and an operation leaves the list only after nothing of the page
// (current operation, label edit) points at it. While an operation runs every
// command that changes the list is refused with message 62050.

#include <string>
#include <utility>
#include <vector>

#include "MFCExtensions/CRopsTreeCtrlEx.h"
#include "MFCExtensions/RopCutSlots.h"
#include "platform/mfc/CImageList.h"
#include "platform/mfc/CMenu.h"
#include "platform/rhino/CRhinoUiTabCtrlPage.h"

class CKestrovaCmdHandler;
class CROpman;
struct Rop;

class COperationTreePage : public CRhinoUiTabCtrlPage, public CRopCutSlots {
    DECLARE_DYNAMIC(COperationTreePage)
public:
    // The ids of the controls a page's template holds: its tree and the four hidden corner markers (top
    // left, top right, bottom left, bottom right) the tree's anchors are measured against.
    struct Controls {
        UINT tree;
        UINT corners[4];
    };

    // ---- Commands (the ids of the plug-in's menus) ----
    static constexpr UINT cmdRegenerate = 62169;
    static constexpr UINT cmdRegenerateAll = 62170;
    static constexpr UINT cmdExport = 33002;
    static constexpr UINT cmdEdit = 32972;
    static constexpr UINT cmdRename = 62292;
    static constexpr UINT cmdCut = 62621;
    static constexpr UINT cmdCopy = 32975;
    static constexpr UINT cmdPaste = 32976;
    static constexpr UINT cmdDelete = 32973;
    static constexpr UINT cmdProperties = 62171;

    COperationTreePage(UINT templateId, const Controls& controls, CWnd* parent);
    // Frees the copies still kept in `clipboard`: no list holds them, and nothing else would free them.
    ~COperationTreePage() override;

    // The pages whose windows stand, in the order they were made: where a change of the list is shown.
    static const std::vector<COperationTreePage*>& LivePages();

    void DoDataExchange(CDataExchange* exchange) override;
    // Anchors the tree to grow with the page, gives it its styles, the item pictures (bitmap 6031) and its
    // tips, then RebuildTree.
    BOOL OnInitDialog() override;
    // Enter and Escape never close a page.
    void OnOK() override {}
    void OnCancel() override {}

    // ---- What the browser calls ----
    // Reacts to a view hint: 6 rebuilds (1), 2011 refreshes or adds its operation (1), 2012 nothing (1),
    // 2013 selects the root (0), 2014 inserts its operation as loaded (0), 2016 recomputes the loaded
    // operations (0), 2017 drops the item of its operation (0), any other nothing (0).
    int OnUpdate(void* sender, int hint, void* object);
    // Runs a menu command the browser hands on while the page's tab is shown; TRUE when it is the page's.
    // Here: Regenerate, Edit, Rename, Cut (then hint 0), Copy and Paste.
    virtual BOOL RunCommand(UINT id);

    // ---- What each page decides ----
    // The root alone, selected and expanded.
    virtual void RebuildTree() = 0;
    // Whether the page lists `op`.
    virtual bool ShowsOperation(const Rop& op) const = 0;
    // The parent item of a listed operation's item as ShowList makes them, given the root and the item made for
    // the last workspace before it (null before the first); null when the page does not show the operation.
    virtual HTREEITEM ParentItemFor(const Rop& op, HTREEITEM root, HTREEITEM project) const = 0;
    // The page's items made again from the list as it stands (ParentItemFor), each labelled with its operation's
    // stored name and pictured as computed or not, every branch expanded; then `caret`'s item is selected as a
    // click selects it when the page shows it, else the item whose operation was the caret before, when it is
    // still listed, else the root. Nothing of the page points at an operation the list no longer holds.
    void ShowList(Rop* caret);
    // An item for the operation where the page lists it; a new one also joins the list.
    virtual void InsertOperationItem(BOOL loaded, Rop* op) = 0;
    // Hint 2011 for an operation not in the tree.
    virtual void AddNewOperation(Rop* op) = 0;
    // An item the page's commands act on.
    virtual BOOL IsOperationItem(HTREEITEM item) const = 0;
    // Copies of the page's selected operations, in list order, into the clipboard.
    virtual void CopySelected() = 0;
    // Copies of the clipboard's operations linked where the page places them, as one step of the host's undo.
    virtual void PasteOperation() = 0;

    // ---- Shared walks and commands ----
    // Edit: the sheet of the caret operation item's kind opens on its operation (the command handler's
    // EditOperation), then RefreshItems; while a sheet is open or an operation runs, message 62050 instead.
    void EditSelected();
    // Edit as a double click asks for it: nothing while a sheet is open or an operation runs (the click
    // says nothing), else as EditSelected without the refresh. True when the caret is an operation item
    // handed to the sheet.
    bool EditOnDoubleClick();
    // Images back to the operations' types (marked while not computed, ImageFor), labels to their names, selection to
    // the current operations.
    void RefreshItems();
    // Recomputes every operation the page lists (RecomputesHere) from the root down in visible order, each under
    // the progress dialog and its item becoming the caret and showing its kind; an item whose operation the
    // manager dropped leaves the tree and the walk goes on after its branch. A project that could not be
    // computed (too large for the machine, say) stays marked as read, the operations of such a project are passed
    // over, and after an Abort every operation not computed yet is too: their items stay marked as read. 1.
    int RecomputeLoaded();
    // Recomputes the caret's operation under the progress dialog; a relief, sweep or puff recombines its
    // project. An operation the manager drops loses its item; one cancelled stays marked as not computed.
    void RegenerateSelected();
    // The tree edits the caret operation item's label.
    void RenameSelected();
    // Cuts the selected operation items (CutItems); with none selected and the root as caret, Delete All.
    void CutSelected();
    // Takes the items' operations out of the list together, a project's with every operation of its run, as one
    // step of the host's undo, and keeps copies of all of them in the clipboard, in list order; the caret goes to
    // the nearest item before them. An item with items under it is not cut (a beep) unless
    // `wholeProjects`: a project whose operations are shown goes with them only when the user asked for the whole
    // project (Delete Project, a drag out of the tree).
    void CutItems(const std::vector<HTREEITEM>& items, bool wholeProjects = false);
    // After the user agrees (naming how many projects go; No the default), takes every operation out of the list
    // as one step of the host's undo. Nothing when the list is empty.
    void DeleteAll();

    // ---- Menus ----
    // Generate, Export All, Edit, Rename, Cut, Copy, Paste, Properties; Paste greyed unless `canPaste`.
    static HMENU OperationMenu(bool canPaste);
    // The dialog a page sits in (the browser's client dialog): the owner of its menus.
    static CWnd* MenuOwnerOf(const CWnd* page);

    // ---- Tree queries ----
    HTREEITEM FindRootItem() const;
    int CountSelectedOperations() const;
    // True when an item carries `op` (items as read count too: a second item for one operation would let a
    // walk compute or free it twice).
    BOOL ContainsOperation(const Rop* op) const;
    // The item that carries `op` among the items below `under` (the whole tree for null), collapsed ones
    // included; null when none does.
    HTREEITEM ItemOf(const Rop* op, HTREEITEM under = nullptr) const;
    BOOL IsRootItem(HTREEITEM item) const;
    Rop* OperationOf(HTREEITEM item) const;
    int ImageOf(HTREEITEM item) const;

    // ---- Notifications ----
    void OnSelChanging(NMHDR* header, LRESULT* result);
    // Delete cuts; Ctrl+X cuts, Ctrl+C copies, Ctrl+V pastes.
    void OnTreeKeyDown(NMHDR* header, LRESULT* result);
    // The caret's label may be edited when it is the one operation item selected: the edit takes renameChars
    // characters and the page is busy until the edit ends.
    void OnBeginLabelEdit(NMHDR* header, LRESULT* result);
    // The text typed (up to a line break, cut to renameChars) names the operation where it is shown and where it is
    // saved (RopSetName), as one step of the host's undo; then the items are refreshed and hint 59 goes out.
    // Escape, the name it has, or an operation no longer listed change nothing; an empty name (blanks alone) or
    // one another listed operation has is refused with a message saying why, the label staying as it was.
    void OnEndLabelEdit(NMHDR* header, LRESULT* result);

    // Characters a label edit takes.
    static constexpr int renameChars = 128;

    // ---- Members ----
    CRopsTreeCtrlEx tree;         // the template's tree control
    CImageList imageList;         // the item pictures, bitmap 6031
    int busy;                     // 1 while the page rebuilds, refreshes or a label is edited: selection changes and Cut wait
    std::vector<Rop*> clipboard;  // copies of what was last cut or copied together, in list order; owned; no list holds them
    // For each copy of the clipboard, the host objects behind its curves when it was kept (CROpman::CurveHosts): a
    // copy whose curves the host has moved or edited since holds a grid they no longer give.
    std::vector<std::vector<int>> clipboardCurves;
    Rop* renameOp = nullptr;      // the operation whose label is edited; null otherwise

    // ---- CRopCutSlots ----
    // None: an operation dragged out of the tree is cut as Cut cuts it.
    Rop** CutOperationSlot(int ropType) override;
    // CutItems of the item, a project with its operations; true.
    bool CutDraggedItem(HTREEITEM item) override;
    // Whether to cut the item's operation, naming it and its project (a project by its place and workspace) and
    // saying that Paste brings it back; empty for an item without an operation.
    std::wstring DragOutQuestion(HTREEITEM item) override;
    // The dragged operation (a project with its run) moved in the list as the tree moves its item
    // (CRopsTreeCtrlEx::RelinkMoved), its project combined again, as one step of the host's undo; true.
    bool MoveDraggedItem(HTREEITEM dragged, HTREEITEM after) override;

protected:
    // Images 6 to 10 are 1 to 5 marked as read from a document and not computed since.
    static constexpr int loadedImageOffset = 5;

    static CKestrovaCmdHandler* Handler();
    static CROpman* Manager();
    static void FreeOperation(Rop* op);
    // An operation's image: its type, marked + 5 until it is computed.
    static int ImageFor(const Rop& op);
    // Builds a pop-up of (string, command) entries; Paste greyed unless `canPaste`.
    static HMENU BuildMenu(const std::pair<UINT, UINT>* entries, int count, bool canPaste);

    // The operations RecomputeLoaded recomputes on this page.
    virtual bool RecomputesHere(const Rop& op) const = 0;
    // Forgets an operation about to be freed or unlinked: no current operation or rename refers to it.
    virtual void Forget(const Rop* op);
    // Forgets every operation the list no longer holds (Forget), before the items are made again.
    void ForgetUnlisted();

    // Empties the tree and gives it its root, labelled by string `labelId` (`fallback` without it), made the
    // caret; the emptying's selection changes are no one's choice.
    void ResetToRoot(UINT labelId, const wchar_t* fallback);
    // The item under the cursor, anywhere on its row, becomes the caret with the selection its menu acts on
    // (CRopsTreeCtrlEx::SelectForMenu); the caret afterwards. `cursor`: where the cursor is, in screen
    // coordinates.
    HTREEITEM CaretAtRightClick(POINT* cursor);
    // Tracks `menu` at `screen`, right-button tracking, owned by the browser's dialog, which hands the
    // chosen command back (RunCommand); then destroys it.
    void TrackMenu(HMENU menu, POINT screen);
    // Deep copies of `ops` (in their order) replace the clipboard's; the clipboard stays as it was when one
    // cannot be made.
    void KeepCopiesOf(const std::vector<Rop*>& ops);
    // Copies of the clipboard's operations linked in its order after `after` (at the end of the list for null), a
    // workspace at the end of the list with the operations after it following it; each named with the first
    // name no listed operation has (CKestrovaCmdHandler::FreeName), that name stored as it is shown; the pasted
    // operations are combined into their projects (computed there when made in another project, or when their
    // curves were deleted or changed since they were kept) and the whole paste is one step of the host's undo, the
    // first pasted the caret. Nothing without a clipboard.
    void PasteAfter(Rop* after);

    // The item after `item` and everything under it, in visible order.
    HTREEITEM NextAfterBranch(HTREEITEM item) const;
    // The item of an operation the manager freed leaves the tree; nothing keeps pointing at it.
    void DropItem(HTREEITEM item, Rop* freed);
    // Deletes `item`, first freeing the operations below it that no list holds.
    void DeleteItemSafely(HTREEITEM item);
    // Frees the clipboard's copies.
    void FreeClipboard();
    void RedrawOff(bool* switched);
    void RedrawOn(bool switched);
    void Broadcast(int hint, void* object);
    // Message 62050 when an operation runs: a command that changes the list must wait.
    bool RefusedWhileRunning();

private:
    Controls m_controls;
};
