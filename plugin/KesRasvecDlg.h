#pragma once
// CKesRasvecDlg: the browser's "Vectors Tree" page. One flat list of the
// raster-to-vector operations (curves traced from a picture) under a root
// item, in the order of the operations manager's list. It offers the Projects
// page's commands, restricted to these operations, on a clipboard of its
// own: an operation cut here can only be pasted here. Its changes of the list
// are steps of the host's undo, as the Projects page's are.
//
// Items: the root (image 0, no data, string 62628); an operation (image 3, or
// 8 while it is as read from a document and not computed since; data its
// Rop). Marked or not, an item is an operation item: it is edited, cut,
// copied, pasted and renamed as on the Projects page, and what that does is
// one step of the host's undo and saved with the document. The Delete
// command cuts (the operation stays in the clipboard). A rename names the
// operation as the Projects page's does (COperationTreePage::OnEndLabelEdit).

#include "plugin/OperationTreePage.h"

struct Rop;

class CKesRasvecDlg : public COperationTreePage {
    DECLARE_DYNAMIC(CKesRasvecDlg)
public:
    explicit CKesRasvecDlg(CWnd* parent = nullptr);

    // ---- What the browser calls ----
    // Makes the caret's operation current and shows its box, then hint 0.
    void ApplySelection();
    // The shared commands; Regenerate All does nothing here (no workspace is listed); Delete cuts.
    BOOL RunCommand(UINT id) override;

    // ---- Building the tree ----
    void RebuildTree() override;
    // Raster-to-vector operations alone.
    bool ShowsOperation(const Rop& op) const override;
    // The root for a raster-to-vector operation; none for another.
    HTREEITEM ParentItemFor(const Rop& op, HTREEITEM root, HTREEITEM project) const override;
    // An item last under the root for a raster-to-vector operation (image 3, or 8 as loaded), made the
    // caret; a new one is also appended to the list. Nothing for any other type, one already shown, or
    // without root.
    void InsertOperationItem(BOOL loaded, Rop* op) override;
    // The root as caret for a workspace (which is not listed here); any other operation inserted as new.
    void AddNewOperation(Rop* op) override;

    // ---- Commands ----
    HMENU BuildOperationMenu();
    // Copies of the selected operations, in list order.
    void CopySelected() override;
    // Copies of the clipboard's operations after the caret's operation, at the end of the list for the root
    // (PasteAfter).
    void PasteOperation() override;

    // ---- Item tests ----
    // Image not 0 and data not null: an item as read (image 8) too.
    BOOL IsOperationItem(HTREEITEM item) const override;

    // ---- Notifications ----
    void OnSelChanged(NMHDR* header, LRESULT* result);
    void OnTreeRightClick(NMHDR* header, LRESULT* result);
    // A double click anywhere on the tree edits the caret's operation (EditOnDoubleClick); 0.
    void OnTreeDoubleClick(NMHDR* header, LRESULT* result);
    // The same; 1 when the caret's operation was handed to its sheet, else 0.
    void OnTreeRightDoubleClick(NMHDR* header, LRESULT* result);

protected:
    // Raster-to-vector operations.
    bool RecomputesHere(const Rop& op) const override;

private:
    // Steps 3 to 5 of a selection: the current operation and its box.
    void ShowCaret(HTREEITEM caret);

    DECLARE_MESSAGE_MAP()
};
