#pragma once
// COperationTreePage: what the browser's two tree pages (Projects and
// Vectors) share. Each page shows part of the operations manager's list as a
// tree under one root item (image 0, no data) and offers the same commands on
// it: regenerate, rename, cut, copy, paste, the keys and a one-operation
// clipboard of its own. A page decides which operations it lists, where an
// item goes, what it copies and where it pastes; the walks and commands
// written once here act through those decisions.
//
// The tree and the list never disagree: an item never outlives its
// operation, and an operation is freed or moved to the clipboard only after
// nothing of the page (current operation, label edit) points at it. While an
// operation runs every command that changes the list is refused with message
// 62050.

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
    // Frees the operation still kept in `clipboardOp`: no list holds it, and nothing else would free it.
    ~COperationTreePage() override;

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
    // An item for the operation where the page lists it; a new one also joins the list.
    virtual void InsertOperationItem(BOOL loaded, Rop* op) = 0;
    // Hint 2011 for an operation not in the tree.
    virtual void AddNewOperation(Rop* op) = 0;
    // An item the page's commands act on.
    virtual BOOL IsOperationItem(HTREEITEM item) const = 0;
    // A copy of the page's one selected operation into the clipboard.
    virtual void CopySelected() = 0;
    // The clipboard's operation linked and shown where the page places it.
    virtual void PasteOperation() = 0;

    // ---- Shared walks and commands ----
    // Edit: the sheet of the caret operation item's kind opens on its operation (the command handler's
    // EditOperation), then RefreshItems; while a sheet is open or an operation runs, message 62050 instead.
    void EditSelected();
    // Edit as a double click asks for it: nothing while a sheet is open or an operation runs (the click
    // says nothing), else as EditSelected without the refresh. True when the caret is an operation item
    // handed to the sheet.
    bool EditOnDoubleClick();
    // Images back to the operations' types, labels to their names, selection to the current operations.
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
    // Unlinks the item's operation and keeps it in the clipboard (the previous one freed); the caret moves
    // to the item's previous sibling, else its next, else the first top-level item; the item goes. An item
    // with items under it is not cut (a beep): their operations would stay listed without items.
    virtual void CutItem(HTREEITEM item);
    // Cuts the selected operation items in visible order (CutItems); with none selected and the root as caret
    // frees every operation of the list, the clipboard too, and rebuilds (hint 6).
    void CutSelected();
    // Cuts the items, in the order given: here each by CutItem (the clipboard keeps the last).
    virtual void CutItems(const std::vector<HTREEITEM>& items);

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

    // ---- Members ----
    CRopsTreeCtrlEx tree;  // the template's tree control
    CImageList imageList;  // the item pictures, bitmap 6031
    int busy;              // 1 while the page rebuilds, refreshes or a label is edited: selection changes and Cut wait
    Rop* clipboardOp;      // the operation kept by Cut or Copy until Paste; owned; null at construction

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
    // Forgets an operation about to be freed or unlinked: no current operation refers to it.
    virtual void Forget(const Rop* op);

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
    // A deep copy of `op` replaces the clipboard's operation.
    void KeepCopyOf(const Rop& op);
    // Links the clipboard's operation after `after` (at the end of the list for null) under a name no listed
    // operation has; the operation, or null with nothing linked when the list does not take it.
    Rop* LinkClipboardAfter(Rop* after);
    // An item for the pasted `op` under `parent` after `insertAfter`; the clipboard lets it go and hint 61
    // follows. Without an item the list gives the operation back to the clipboard.
    void ShowPasted(Rop* op, HTREEITEM parent, HTREEITEM insertAfter);
    // The first name free among the list's: `op`'s own, else it followed by 0, 1, ..., cut to fit.
    static std::wstring FreeName(const Rop& op, CKestrovaCmdHandler* handler);

    // The item after `item` and everything under it, in visible order.
    HTREEITEM NextAfterBranch(HTREEITEM item) const;
    // Where the caret goes when `item` is cut: its previous sibling, else its next, else the first top-level item.
    HTREEITEM CaretAfterCut(HTREEITEM item) const;
    // The item of an operation the manager freed leaves the tree; nothing keeps pointing at it.
    void DropItem(HTREEITEM item, Rop* freed);
    // Deletes `item`, first freeing the operations below it that no list holds.
    void DeleteItemSafely(HTREEITEM item);
    // Frees the clipboard's operation; nothing may point at it afterwards.
    void FreeClipboard();
    void RedrawOff(bool* switched);
    void RedrawOn(bool switched);
    void Broadcast(int hint, void* object);
    // Message 62050 when an operation runs: a command that changes the list must wait.
    bool RefusedWhileRunning();

private:
    Controls m_controls;
};
