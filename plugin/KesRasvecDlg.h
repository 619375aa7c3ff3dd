#pragma once
// CKesRasvecDlg: the browser's "Vectors Tree" page. One flat list of the
// raster-to-vector operations (curves traced from a picture) under a root
// item, in the order of the operations manager's list. It offers the Projects
// page's commands, restricted to these operations, on a clipboard of its
// own: an operation cut here can only be pasted here.
//
// Items: the root (image 0, no data, string 62628); an operation (image 3, or
// 8 while it is as read from a document; data its Rop). An item marked 8 is
// no operation item until it is computed: it cannot be edited, cut, copied or
// renamed from here. The Delete command cuts (the operation stays in the
// clipboard), and a rename keeps the name whatever is typed.

#include "MFCExtensions/CRopsTreeCtrlEx.h"
#include "MFCExtensions/RopCutSlots.h"
#include "platform/mfc/CImageList.h"
#include "platform/rhino/CRhinoUiTabCtrlPage.h"

struct Rop;

class CKesRasvecDlg : public CRhinoUiTabCtrlPage, public CRopCutSlots {
    DECLARE_DYNAMIC(CKesRasvecDlg)
public:
    explicit CKesRasvecDlg(CWnd* parent = nullptr);
    // Frees the operation still kept in `clipboardOp`: no list holds it.
    ~CKesRasvecDlg() override;

    void DoDataExchange(CDataExchange* exchange) override;
    BOOL OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override {}

    // ---- CRopCutSlots ----
    // `clipboardOp` for raster to vector; every other type's slot is the Projects page's.
    Rop** CutOperationSlot(int ropType) override;

    // ---- What the browser calls ----
    // The Projects page's hint codes with its results: 6 rebuilds (1), 2011 refreshes or adds (1), 2012
    // nothing (1), 2013 selects the root (0), 2014 inserts as loaded (0), 2016 recomputes the loaded (0).
    int OnUpdate(void* sender, int hint, void* object);
    // Makes the caret's operation current and shows its box, then hint 0.
    void ApplySelection();
    // A menu command while this page's tab is shown; TRUE when it is one of the page's. Regenerate All does
    // nothing here; Delete cuts.
    BOOL RunCommand(UINT id);

    // ---- Building the tree ----
    void RebuildTree();
    // An item last under the root for a raster-to-vector operation (image 3, or 8 as loaded), made the
    // caret; a new one is also appended to the list. Nothing for any other type, one already shown, or
    // without root.
    void InsertOperationItem(BOOL loaded, Rop* op);
    // The root as caret for a workspace (which is not listed here); any other operation inserted as new.
    void AddNewOperation(Rop* op);
    void RefreshItems();
    // Recomputes every raster-to-vector operation from the root down, each item becoming the caret; an item
    // whose operation the manager dropped leaves the tree. 1.
    int RecomputeLoaded();

    // ---- Commands ----
    HMENU BuildOperationMenu();
    void RegenerateSelected();
    void RenameSelected();
    virtual void CutItem(HTREEITEM item);
    void CutSelected();
    // A copy of the caret's operation.
    void CopySelected();
    // After the caret's operation (at the end of the list for the root), its item after the caret's.
    void PasteOperation();

    // ---- Tree queries ----
    HTREEITEM FindRootItem() const;
    int CountSelectedOperations() const;
    BOOL ContainsOperation(const Rop* op) const;
    // Image 1 to 5 and data not null.
    BOOL IsOperationItem(HTREEITEM item) const;
    BOOL IsRootItem(HTREEITEM item) const;
    Rop* OperationOf(HTREEITEM item) const;
    int ImageOf(HTREEITEM item) const;

    // ---- Notifications ----
    void OnSelChanged(NMHDR* header, LRESULT* result);
    void OnSelChanging(NMHDR* header, LRESULT* result);
    void OnTreeRightClick(NMHDR* header, LRESULT* result);
    void OnTreeKeyDown(NMHDR* header, LRESULT* result);

    // ---- Members ----
    CImageList imageList; // the item pictures, bitmap 6031
    int busy;             // 1 while the page refreshes: selection changes and Cut wait
    Rop* clipboardOp;     // this page's clipboard; owned; null at construction
    CRopsTreeCtrlEx tree; // control 6029

private:
    // Steps 3 to 5 of a selection: the current operation and its box.
    void ShowCaret(HTREEITEM caret);
    bool RefusedWhileRunning();
    void Forget(const Rop* op);
    void FreeClipboard();
    void DropItem(HTREEITEM item, Rop* freed);
    void RedrawOff(bool* switched);
    void RedrawOn(bool switched);
    void Broadcast(int hint, void* object);

    DECLARE_MESSAGE_MAP()
};
