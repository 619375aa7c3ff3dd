/*
 * Keeps a tree of raster-to-vector operations in step with the operations manager's list. Each
 * operation item's data is the pointer to its Rop, so a new operation is linked into the list
 * before its item is made and unlinked again when the item cannot be made. A selection change goes
 * through ShowCaret, which sets the handler's current operation and the phantom box, and is
 * followed by a redraw broadcast. While busy is not 0, selection changes are ignored.
 */
#include "plugin/KesRasvecDlg.h"

#include <cwchar>
#include <vector>

#include "database/MDataBase.h"
#include "framework/KdrDoc.h"
#include "kernel/foundation/run_state.h"
#include "kernel/foundation/status.h"
#include "plugin/KestrovaCmdHandler.h"
#include "project/ROpman.h"
#include "project/Rop.h"
#include "resources/dialog_templates.h"

IMPLEMENT_DYNAMIC(CKesRasvecDlg, COperationTreePage)

BEGIN_MESSAGE_MAP(CKesRasvecDlg, COperationTreePage)
ON_NOTIFY(TVN_SELCHANGEDW, IDC_KES_RASVEC_TREE, OnSelChanged)
ON_NOTIFY(TVN_SELCHANGINGW, IDC_KES_RASVEC_TREE, OnSelChanging)
ON_NOTIFY(NM_RCLICK, IDC_KES_RASVEC_TREE, OnTreeRightClick)
ON_NOTIFY(NM_DBLCLK, IDC_KES_RASVEC_TREE, OnTreeDoubleClick)
ON_NOTIFY(NM_RDBLCLK, IDC_KES_RASVEC_TREE, OnTreeRightDoubleClick)
ON_NOTIFY(TVN_KEYDOWN, IDC_KES_RASVEC_TREE, OnTreeKeyDown)
ON_NOTIFY(TVN_BEGINLABELEDITW, IDC_KES_RASVEC_TREE, OnBeginLabelEdit)
ON_NOTIFY(TVN_ENDLABELEDITW, IDC_KES_RASVEC_TREE, OnEndLabelEdit)
END_MESSAGE_MAP()

namespace {

constexpr UINT IDS_VECTORS = 62628;
// An item's image is its operation's type number, so the list needs no table from types to images.
constexpr int rasVecImage = ROP_RASTER_TO_VECTOR;

} // namespace

CKesRasvecDlg::CKesRasvecDlg(CWnd* parent)
    : COperationTreePage(IDD_KES_RASVEC,
                         Controls{IDC_KES_RASVEC_TREE,
                                  {IDC_KES_RASVEC_TOP_LEFT, IDC_KES_RASVEC_TOP_RIGHT, IDC_KES_RASVEC_BOTTOM_LEFT,
                                   IDC_KES_RASVEC_BOTTOM_RIGHT}},
                         parent)
{
}

bool CKesRasvecDlg::ShowsOperation(const Rop& op) const { return op.type == ROP_RASTER_TO_VECTOR; }

HTREEITEM CKesRasvecDlg::ParentItemFor(const Rop& op, HTREEITEM root, HTREEITEM) const
{
    return op.type == ROP_RASTER_TO_VECTOR ? root : nullptr;
}

// ---- The browser's calls ----

void CKesRasvecDlg::ApplySelection()
{
    ShowCaret(tree.GetSelectedItem());
    Broadcast(HINT_REDRAW, nullptr);
}

BOOL CKesRasvecDlg::RunCommand(UINT id)
{
    // Both cases must be caught before the base class sees them; TRUE reports the command as
    // handled even where nothing is done.
    switch (id) {
    case cmdRegenerateAll: return TRUE; // no workspace is listed here
    case cmdDelete: CutSelected(); return TRUE;
    default: return COperationTreePage::RunCommand(id);
    }
}

// ---- Building the tree ----

void CKesRasvecDlg::RebuildTree() { ResetToRoot(IDS_VECTORS, L"Vectors"); }

void CKesRasvecDlg::InsertOperationItem(BOOL loaded, Rop* op)
{
    // All refusals that need no tree or list change come first, so a refused operation keeps its
    // name and its links.
    if (op == nullptr || op->type != ROP_RASTER_TO_VECTOR || ContainsOperation(op)) return;
    if (HTREEITEM caret = tree.GetSelectedItem()) tree.Expand(caret, TVE_EXPAND);
    if (op->rasVec != nullptr) {
        // The parameter block's name wins over the operation's own. wcsncpy writes no terminator
        // when the source fills the count, so the last character is set by hand.
        std::wcsncpy(op->name, op->rasVec->name, ROP_NAME_CHARS - 1);
        op->name[ROP_NAME_CHARS - 1] = L'\0';
    }
    // The root is looked up before the list is touched: without it no item could be made, and the
    // operation would be listed but not shown.
    HTREEITEM root = FindRootItem();
    if (root == nullptr) return;
    CROpman* manager = Manager();
    // A new operation the list did not take would be freed by its commit under a live item.
    if (!loaded && (manager == nullptr || manager->AddOperation(op) != KRT_OK || !manager->ContainsOperation(op)))
        return;
    bool switched = false;
    RedrawOff(&switched);
    // As read, marked until computed: a tracing a deletion's undo brings back was computed.
    const int image = loaded ? ImageFor(*op) : rasVecImage;
    HTREEITEM item = tree.InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM, op->name, image, image,
                                     0, 0, reinterpret_cast<LPARAM>(op), root, TVI_LAST);
    tree.Expand(root, TVE_EXPAND);
    // A failed insertion takes back the AddOperation above. The manager cannot be null there,
    // since a new operation without one has already returned; a loaded operation stays in the
    // list.
    if (item != nullptr)
        tree.SelectItem(item);
    else if (!loaded)
        manager->RemoveOperation(op);
    RedrawOn(switched);
    busy = 0;
    Invalidate();
}

void CKesRasvecDlg::AddNewOperation(Rop* op)
{
    if (op == nullptr) return;
    if (HTREEITEM caret = tree.GetSelectedItem()) tree.Expand(caret, TVE_EXPAND);
    if (op->type == ROP_WORKSPACE) {
        if (HTREEITEM root = FindRootItem()) tree.SelectItem(root);
        return;
    }
    InsertOperationItem(FALSE, op);
}

bool CKesRasvecDlg::RecomputesHere(const Rop& op) const { return op.type == ROP_RASTER_TO_VECTOR; }

// ---- Commands ----

HMENU CKesRasvecDlg::BuildOperationMenu() { return OperationMenu(!clipboard.empty()); }

void CKesRasvecDlg::CopySelected()
{
    std::vector<Rop*> ops;
    // The walk follows visible items from top to bottom, so the copies come in tree order and a
    // selected item in a collapsed branch is not reached.
    for (HTREEITEM item = tree.GetRootItem(); item != nullptr; item = tree.GetNextVisibleItem(item))
        if ((tree.GetItemState(item, TVIS_SELECTED) & TVIS_SELECTED) != 0 && IsOperationItem(item))
            ops.push_back(OperationOf(item));
    KeepCopiesOf(ops);
}

void CKesRasvecDlg::PasteOperation()
{
    if (clipboard.empty() || RefusedWhileRunning()) return;
    CROpman* manager = Manager();
    HTREEITEM target = tree.GetSelectedItem();
    if (manager == nullptr || Handler() == nullptr || target == nullptr) return;
    if (!IsRootItem(target) && !IsOperationItem(target)) return;
    Rop* after = IsRootItem(target) ? nullptr : OperationOf(target);
    if (after != nullptr && !manager->ContainsOperation(after)) return;
    // The root as target ends the list, as a new operation does.
    PasteAfter(after);
}

// ---- Item tests ----

BOOL CKesRasvecDlg::IsOperationItem(HTREEITEM item) const
{
    // Computed or as read alike: a tracing of a document opened without regeneration is renamed, cut, copied and
    // edited as one made in this session.
    return item != nullptr && ImageOf(item) != 0 && OperationOf(item) != nullptr;
}

// ---- Notifications ----

void CKesRasvecDlg::OnSelChanged(NMHDR* header, LRESULT* result)
{
    *result = 0;
    if (busy != 0 || KRTIsOperationRunning() || reinterpret_cast<NMTREEVIEWW*>(header)->itemNew.hItem == nullptr)
        return;
    bool switched = false;
    RedrawOff(&switched);
    ShowCaret(tree.GetSelectedItem());
    Broadcast(HINT_REDRAW, nullptr);
    RedrawOn(switched);
    Invalidate();
}

void CKesRasvecDlg::OnTreeRightClick(NMHDR*, LRESULT* result)
{
    *result = 0;
    POINT cursor{};
    HTREEITEM caret = CaretAtRightClick(&cursor);
    Rop* op = OperationOf(caret);
    if (caret == nullptr || IsRootItem(caret) || op == nullptr || op->type != ROP_RASTER_TO_VECTOR) return;
    TrackMenu(BuildOperationMenu(), cursor);
    Broadcast(HINT_REDRAW, nullptr);
}

void CKesRasvecDlg::OnTreeDoubleClick(NMHDR*, LRESULT* result)
{
    EditOnDoubleClick();
    *result = 0;
}

void CKesRasvecDlg::OnTreeRightDoubleClick(NMHDR*, LRESULT* result) { *result = EditOnDoubleClick() ? 1 : 0; }

// ---- Steps ----

void CKesRasvecDlg::ShowCaret(HTREEITEM caret)
{
    CKestrovaCmdHandler* handler = Handler();
    if (handler == nullptr || caret == nullptr) return;
    if (tree.GetItemData(caret) == 0) {
        // The root: no operation is current; the box stays as it was.
        handler->SetCurrentOperation(nullptr);
        return;
    }
    Rop* op = nullptr;
    // With two or more operations selected none is current, and op stays null, so the box is left
    // as it was. A caret that is no operation item stands for its parent, if that is one.
    if (CountSelectedOperations() < 2) {
        if (IsOperationItem(caret))
            op = OperationOf(caret);
        else if (HTREEITEM parent = tree.GetParentItem(caret); IsOperationItem(parent))
            op = OperationOf(parent);
        handler->SetCurrentOperation(op);
    } else {
        handler->SetCurrentOperation(nullptr);
    }
    if (op == nullptr || op->rasVec == nullptr) return;
    // The first corner gives the low end and the second only its x and y. Corners (0, 0, 0) and
    // (40, 30, 0) give a box from (0, 0, 0) to (40, 30, 0.1).
    const Point3 a = op->rasVec->corner1, b = op->rasVec->corner2;
    if (MDataBase* dataBase = handler->GetModelDataBase()) dataBase->UpdatePhantomBoundingBox(Box{{a.x, a.y, a.z, b.x, b.y, 0.1}});
}
