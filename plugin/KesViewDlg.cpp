/*
 * Shows the operation list as a tree of projects with their operations beneath, and carries edits
 * of the tree back to the list. In the list a project's operations follow its workspace, so the
 * place of a new, moved or pasted operation decides which project it belongs to. A new operation
 * is linked first and its item is then placed from the list order. A selection change sets the
 * current operation, the phantom box and the selected curves, and then broadcasts to the other
 * views. Regenerating, deleting and pasting are refused while an operation runs, and busy keeps
 * selections made by the code from being handled as the user's.
 */
#include "plugin/KesViewDlg.h"

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <iterator>
#include <string>
#include <vector>

#include "database/MDataBase.h"
#include "framework/KdrDoc.h"
#include "kernel/foundation/report.h"
#include "kernel/foundation/ring.h"
#include "kernel/foundation/run_state.h"
#include "kernel/foundation/status.h"
#include "kernel/foundation/types.h"
#include "platform/mfc/afx_message_box.h"
#include "platform/mfc/afx_module_state.h"
#include "platform/rhino/CRhinoApp.h"
#include "platform/rhino/CRhinoDoc.h"
#include "plugin/BrowserControlBar.h"
#include "plugin/KestrovaCmdHandler.h"
#include "plugin/KestrovaPlugIn.h"
#include "plugin/ProjectPlace.h"
#include "plugin/ProjectStep.h"
#include "project/ROpman.h"
#include "project/Rop.h"
#include "resources/dialog_templates.h"

IMPLEMENT_DYNAMIC(CKesViewDlg, COperationTreePage)

BEGIN_MESSAGE_MAP(CKesViewDlg, COperationTreePage)
ON_NOTIFY(TVN_SELCHANGEDW, IDC_KES_VIEW_TREE, OnSelChanged)
ON_NOTIFY(TVN_SELCHANGINGW, IDC_KES_VIEW_TREE, OnSelChanging)
ON_NOTIFY(TVN_BEGINLABELEDITW, IDC_KES_VIEW_TREE, OnBeginLabelEdit)
ON_NOTIFY(TVN_ENDLABELEDITW, IDC_KES_VIEW_TREE, OnEndLabelEdit)
ON_NOTIFY(NM_CLICK, IDC_KES_VIEW_TREE, OnClick)
ON_NOTIFY(TVN_KEYDOWN, IDC_KES_VIEW_TREE, OnTreeKeyDown)
ON_NOTIFY(NM_RCLICK, IDC_KES_VIEW_TREE, OnTreeRightClick)
ON_NOTIFY(NM_DBLCLK, IDC_KES_VIEW_TREE, OnTreeDoubleClick)
ON_NOTIFY(NM_RDBLCLK, IDC_KES_VIEW_TREE, OnTreeRightDoubleClick)
ON_COMMAND(CKesViewDlg::cmdEdit, EditSelected)
ON_WM_LBUTTONDOWN()
ON_WM_RBUTTONDOWN()
END_MESSAGE_MAP()

namespace {

constexpr UINT IDS_PROJECTS = 1;
constexpr UINT IDS_CREATE_WORKSPACE_FIRST = 62634;
constexpr UINT IDS_GENERATE_PROJECT = 62053;
constexpr UINT IDS_EDIT = 62221;
constexpr UINT IDS_RENAME = 62222;
constexpr UINT IDS_PASTE = 62225;
constexpr UINT IDS_EXPORT_TO_HOST = 62622;
constexpr UINT IDS_DELETE_PROJECT = 102;
// Delete Project's questions: which project goes, or which operation of which project.
constexpr UINT IDS_DELETE_PROJECT_QUESTION = 62670;
constexpr UINT IDS_DELETE_OPERATION_QUESTION = 62671;

MDataBase* DataBase()
{
    // The handler is asked afresh at each call and may be missing, so callers have to test the
    // result for null before they touch the box or the curves.
    CKestrovaCmdHandler* handler = CKestrovaCmdHandler::GetInstance();
    return handler != nullptr ? handler->GetModelDataBase() : nullptr;
}

// The name kept in an operation's parameter block; null for a workspace or a missing block.
const wchar_t* BlockName(const Rop& op)
{
    // On null, InsertOperationItem leaves the operation's own name as it stands.
    switch (op.type) {
    case ROP_RELIEF: return op.relief != nullptr ? op.relief->name : nullptr;
    case ROP_SWEEP: return op.sweep != nullptr ? op.sweep->name : nullptr;
    case ROP_PUFF: return op.puff != nullptr ? op.puff->name : nullptr;
    default: return nullptr;
    }
}

// The curves an operation uses: a relief's containment, a sweep's rails, a puff's borders.
Ring* UsedCurves(const Rop& op)
{
    // A missing parameter block and a missing reference set both end as null. The ring handed back
    // is the operation's own, not a copy, so it must not be freed or changed by the caller.
    const RopObjectRefs* refs = nullptr;
    switch (op.type) {
    case ROP_RELIEF: refs = op.relief != nullptr ? op.relief->curves : nullptr; break;
    case ROP_SWEEP: refs = op.sweep != nullptr ? op.sweep->rails : nullptr; break;
    case ROP_PUFF: refs = op.puff != nullptr ? op.puff->borderCurves : nullptr; break;
    default: break;
    }
    return refs != nullptr ? refs->objects : nullptr;
}

// Which project goes, in words that tell it from the others (ProjectPlace.h); for an operation (Delete Project with
// operations selected together takes the one clicked) its name and its project's place.
std::wstring DeleteQuestion(const Rop& op, Ring* list, CROpman& manager)
{
    return PlaceText(ProjectPlaceOf(op, list, manager), IDS_DELETE_OPERATION_QUESTION, IDS_DELETE_PROJECT_QUESTION);
}

bool Changed(const SelectionChange* change)
{
    // A null change, null lists and empty lists all count as no change, which spares the views a
    // broadcast when the same curves stay selected.
    return change != nullptr && ((change->left != nullptr && !change->left->IsEmpty()) ||
                                 (change->added != nullptr && !change->added->IsEmpty()));
}

} // namespace

CKesViewDlg::CKesViewDlg(CWnd* parent)
    : COperationTreePage(IDD_KES_VIEW,
                         Controls{IDC_KES_VIEW_TREE,
                                  {IDC_KES_VIEW_TOP_LEFT, IDC_KES_VIEW_TOP_RIGHT, IDC_KES_VIEW_BOTTOM_LEFT,
                                   IDC_KES_VIEW_BOTTOM_RIGHT}},
                         parent)
{
}

// ---- Hooks ----

BOOL CKesViewDlg::CanDragItem(HTREEITEM item) { return item != nullptr && !IsRootItem(item); }

void CKesViewDlg::MoveOperation(HTREEITEM dragged, HTREEITEM target)
{
    CROpman* manager = Manager();
    Rop* op = OperationOf(dragged);
    if (manager == nullptr || op == nullptr) return;
    // The operation leaves its old place before it is linked again, so it is never in the list
    // twice. With the list A, B, C and C dropped on A, the list becomes A, B and then A, C, B.
    manager->RemoveOperation(op);
    // No target means the front of the list, ahead of every other operation.
    if (target == nullptr) {
        manager->PrependOperation(op);
        return;
    }
    Rop* after = OperationOf(target);
    if (after == nullptr) return; // a target without operation leaves it unlinked
    if (manager->ContainsOperation(after))
        manager->InsertOperationAfter(after, op);
    else
        manager->AddOperation(op);
}

void CKesViewDlg::CopyOperation(HTREEITEM dragged, HTREEITEM target, HTREEITEM copy)
{
    Rop* op = OperationOf(dragged);
    Rop* made = nullptr;
    if (op == nullptr || copy == nullptr || op->Clone(&made) != KRT_OK || made == nullptr) return;
    Rop* const clone = made;
    // The copy's data must be the clone before MoveOperation runs, because that method takes the
    // operation to move from the item's data. With the original still there, the original would be
    // moved instead.
    tree.SetItemData(copy, reinterpret_cast<DWORD_PTR>(clone));
    if (CKestrovaCmdHandler* handler = Handler()) handler->SetCurrentOperation(clone);
    MoveOperation(copy, target);
}

bool CKesViewDlg::ShowsOperation(const Rop& op) const { return op.type != ROP_RASTER_TO_VECTOR; }

HTREEITEM CKesViewDlg::ParentItemFor(const Rop& op, HTREEITEM root, HTREEITEM project) const
{
    if (op.type == ROP_RASTER_TO_VECTOR) return nullptr;
    return op.type == ROP_WORKSPACE ? root : project;
}

// ---- The browser's calls ----

void CKesViewDlg::ApplySelection()
{
    CKestrovaCmdHandler* handler = Handler();
    if (handler == nullptr) return;
    HTREEITEM caret = tree.GetSelectedItem();
    if (caret == nullptr || tree.GetItemData(caret) == 0) {
        handler->SetCurrentOperation(nullptr);
    } else {
        MakeCurrent(caret);
        Box box{};
        Rop* project = nullptr;
        // The box starts at the height of the workspace's corner here, while OnSelChanged asks for
        // one that starts below it. When there is no box the method ends, with the current
        // operation already set.
        if (!OperationBox(SelectedOperationOf(caret), true, &box, &project)) return;
        if (MDataBase* dataBase = DataBase()) dataBase->UpdatePhantomBoundingBox(box);
    }
    Broadcast(HINT_REDRAW, nullptr);
}

// ---- Building the tree ----

void CKesViewDlg::RebuildTree()
{
    // Selecting the new root is no one's choice here: the current operation stays as it is.
    busy = 1;
    ResetToRoot(IDS_PROJECTS, L"Projects");
    busy = 0;
}

void CKesViewDlg::InsertOperationItem(BOOL loaded, Rop* op)
{
    if (op == nullptr || op->type == ROP_RASTER_TO_VECTOR) return;
    // A second item for one operation would let a walk compute or free it twice.
    if (ContainsOperation(op)) return;
    CROpman* manager = Manager();
    HTREEITEM caret = tree.GetSelectedItem();
    if (caret != nullptr) tree.Expand(caret, TVE_EXPAND);
    if (const wchar_t* name = BlockName(*op)) {
        std::wcsncpy(op->name, name, ROP_NAME_CHARS - 1);
        op->name[ROP_NAME_CHARS - 1] = L'\0';
    }
    // From here on each way out has to hand switched to RedrawOn, or the tree would be left with
    // its drawing off.
    bool switched = false;
    RedrawOff(&switched);
    HTREEITEM root = FindRootItem();
    if (root == nullptr) {
        RedrawOn(switched);
        return;
    }
    // The image carries the state as well as the type: the plain type number for an operation made
    // in this session, the offset added for one read from a document.
    const int image = op->type + (loaded ? loadedImageOffset : 0);
    // A missing caret counts as image 0, the root's, so both take the branch that adds to the last
    // project.
    const int caretImage = caret != nullptr ? ImageOf(caret) : 0;
    HTREEITEM parent = nullptr;
    bool moveCaret = true;
    int linked = KRT_OK;
    // A project goes under the root and to the end of the list whatever the caret is. Linked
    // anywhere else, it would take over the operations that follow it.
    if (op->type == ROP_WORKSPACE) {
        parent = root;
        if (!loaded && manager != nullptr) linked = manager->AddOperation(op);
    } else if (caretImage == 1 || caretImage == 1 + loadedImageOffset) {
        // With the caret on a project the new operation becomes the first of that project: the
        // list W, A, B with the caret on W turns into W, N, A, B.
        parent = caret;
        if (!loaded && manager != nullptr) linked = manager->InsertOperationAfter(OperationOf(caret), op);
    } else if (caretImage == 0) {
        // The caret stays on the root, so that several operations added in a row all go to the end
        // of the last project. Without a project parent is null and the test below refuses the
        // operation.
        parent = FindLastProjectItem();
        moveCaret = false;
        if (!loaded && manager != nullptr && parent != nullptr) linked = manager->AddOperation(op);
    } else {
        // With the caret on an operation the new one follows it in the same project: W, A, B with
        // the caret on A turns into W, A, N, B.
        parent = tree.GetParentItem(caret);
        if (!loaded && manager != nullptr) linked = manager->InsertOperationAfter(OperationOf(caret), op);
    }
    // A new operation the list did not take would be freed by its commit under a live item.
    if (parent == nullptr || linked != KRT_OK ||
        (!loaded && (manager == nullptr || !manager->ContainsOperation(op)))) {
        if (!loaded && manager != nullptr) manager->RemoveOperation(op);
        RedrawOn(switched);
        return;
    }
    // PlaceInParent reads the operation's position in the list, so this call has to come after the
    // linking above.
    HTREEITEM item = tree.InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM, op->name, image, image,
                                     0, 0, reinterpret_cast<LPARAM>(op), parent, PlaceInParent(parent, op));
    if (item == nullptr) {
        // The list must not keep a new operation that has no item. A loaded one was not linked
        // here and is left alone.
        if (!loaded && manager != nullptr) manager->RemoveOperation(op);
    } else {
        tree.Expand(parent, TVE_EXPAND);
        if (moveCaret) tree.SelectItem(item);
    }
    tree.Expand(root, TVE_EXPAND);
    RedrawOn(switched);
    busy = 0;
    Invalidate();
}

void CKesViewDlg::AddNewOperation(Rop* op)
{
    if (op == nullptr || op->type == ROP_RASTER_TO_VECTOR) return;
    if (HTREEITEM caret = tree.GetSelectedItem()) tree.Expand(caret, TVE_EXPAND);
    if (op->type == ROP_WORKSPACE) {
        // The root is made the caret first; once the project's item is in, InsertOperationItem
        // moves the caret on to it.
        if (HTREEITEM root = FindRootItem()) tree.SelectItem(root);
        InsertOperationItem(FALSE, op);
        return;
    }
    if (FindFirstProjectItem() == nullptr) {
        // The message text is a string resource of the plug-in. Without the module state MFC would
        // look the number up in the host's resources.
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        AfxMessageBox(IDS_CREATE_WORKSPACE_FIRST, MB_OK);
        return;
    }
    InsertOperationItem(FALSE, op);
}

void CKesViewDlg::CollectSelection()
{
    CKestrovaCmdHandler* handler = Handler();
    if (handler == nullptr || handler->GetOperationList() == nullptr || handler->currentOps == nullptr) return;
    // The list is emptied and filled afresh on each call, so operations no longer selected drop
    // out. Projects are collected too, since IsOperationItem holds for them as well.
    LSTClear(handler->currentOps);
    for (HTREEITEM item = tree.GetRootItem(); item != nullptr; item = tree.GetNextVisibleItem(item))
        if ((tree.GetItemState(item, TVIS_SELECTED) & TVIS_SELECTED) != 0 && IsOperationItem(item)) {
            Rop* op = OperationOf(item);
            LSTAppend(handler->currentOps, &op);
        }
    Broadcast(HINT_PROJECTS_CHANGED, nullptr);
}

// ---- Tree queries ----

Rop* CKesViewDlg::ProjectANewOperationJoins() const
{
    // As InsertOperationItem chooses the new item's parent.
    HTREEITEM caret = tree.GetSelectedItem();
    if (caret == nullptr) return nullptr;
    HTREEITEM project = IsRootItem(caret)      ? FindLastProjectItem()
                        : IsProjectItem(caret) ? caret
                                               : tree.GetParentItem(caret);
    // The image tells how the item is shown, the type what its data is; both have to say project
    // before the workspace is handed out.
    Rop* workspace = IsProjectItem(project) ? OperationOf(project) : nullptr;
    return workspace != nullptr && workspace->type == ROP_WORKSPACE ? workspace : nullptr;
}

HTREEITEM CKesViewDlg::FindFirstProjectItem() const
{
    for (HTREEITEM item = tree.GetRootItem(); item != nullptr; item = tree.GetNextVisibleItem(item))
        if (IsProjectItem(item)) return item;
    return nullptr;
}

HTREEITEM CKesViewDlg::FindLastProjectItem() const
{
    HTREEITEM last = nullptr;
    // The walk runs from top to bottom, so the last hit is the lowest project. It sees visible
    // items only and therefore needs the root expanded, which InsertOperationItem does at its end.
    for (HTREEITEM item = tree.GetRootItem(); item != nullptr; item = tree.GetNextVisibleItem(item))
        if (IsProjectItem(item)) last = item;
    return last;
}

// ---- Item tests ----

BOOL CKesViewDlg::IsOperationItem(HTREEITEM item) const
{
    return item != nullptr && ImageOf(item) != 0 && OperationOf(item) != nullptr;
}

BOOL CKesViewDlg::IsProjectItem(HTREEITEM item) const
{
    const int image = ImageOf(item);
    // InsertOperationItem tests the caret's image against the same two values; a change of the
    // image numbers has to be made in both places.
    return image == 1 || image == 1 + loadedImageOffset;
}

// ---- Notifications ----

void CKesViewDlg::OnSelChanged(NMHDR* header, LRESULT* result)
{
    *result = 0;
    const HTREEITEM item = reinterpret_cast<NMTREEVIEWW*>(header)->itemNew.hItem;
    if (busy != 0 || KRTIsOperationRunning() || item == nullptr) return;
    CKestrovaCmdHandler* handler = Handler();
    MDataBase* dataBase = DataBase();
    if (handler == nullptr) return;
    // Selecting the item sends this notification again. The nested call finds the selection equal
    // to its item, so it goes no deeper.
    if (tree.GetSelectedItem() != item) tree.SelectItem(item);
    bool switched = false;
    RedrawOff(&switched);
    // No data means the root: nothing is current and the phantom box is taken away, whereas
    // ApplySelection leaves the box standing.
    if (tree.GetItemData(item) == 0) {
        handler->SetCurrentOperation(nullptr);
        if (dataBase != nullptr) dataBase->DeletePhantomBoundingBox();
        Broadcast(HINT_REDRAW, nullptr);
        RedrawOn(switched);
        Invalidate();
        return;
    }
    MakeCurrent(item);
    Rop* op = SelectedOperationOf(item);
    Box box{};
    Rop* project = nullptr;
    // An operation without a project or a parameter block has no box. It has been made current by
    // then, but the curves and the views are left as they are.
    if (op == nullptr || !OperationBox(op, false, &box, &project)) {
        RedrawOn(switched);
        return;
    }
    if (project != nullptr && Manager() != nullptr) Manager()->ShowProject(project);
    if (dataBase != nullptr) {
        dataBase->UpdatePhantomBoundingBox(box);
        SelectionChange* change = nullptr;
        // These three types carry curve lists of their own. One of them without a list leaves the
        // curve selection untouched, while any other type passes a null list and reports a change
        // under a different hint.
        const bool usesCurves = op->type == ROP_RELIEF || op->type == ROP_SWEEP || op->type == ROP_PUFF;
        if (usesCurves) {
            if (Ring* curves = UsedCurves(*op)) {
                dataBase->SelectCurvesFromNodeList(curves, &change);
                if (Changed(change)) Broadcast(HINT_SELECTION_CHANGED_ALT, change);
            }
        } else {
            dataBase->SelectCurvesFromNodeList(nullptr, &change);
            if (Changed(change)) Broadcast(HINT_SURFACE_SELECTION, change);
        }
    }
    Broadcast(HINT_REDRAW, nullptr);
    RedrawOn(switched);
    Invalidate();
}

void CKesViewDlg::OnClick(NMHDR*, LRESULT* result) { *result = 0; }

void CKesViewDlg::OnLButtonDown(UINT flags, CPoint point)
{
    if (!KRTIsOperationRunning()) CRhinoUiTabCtrlPage::OnLButtonDown(flags, point);
}

void CKesViewDlg::OnRButtonDown(UINT flags, CPoint point)
{
    // The base class gets the right button even while an operation runs; only the menu is held
    // back.
    CRhinoUiTabCtrlPage::OnRButtonDown(flags, point);
    HTREEITEM caret = tree.GetSelectedItem();
    if (KRTIsOperationRunning() || caret == nullptr) return;
    CKestrovaCmdHandler* handler = Handler();
    HMENU menu = nullptr;
    if (!IsRootItem(caret))
        menu = MenuFor(caret);
    else if (CountSelectedOperations() == 1 && handler != nullptr && handler->GetCurrentOperation() != nullptr)
        menu = BuildOperationMenu();
    // The point arrives in the page's client coordinates, but a popup menu is placed in screen
    // coordinates.
    CPoint screen = point;
    ClientToScreen(&screen);
    TrackMenu(menu, screen);
}

// ---- Steps ----

Rop* CKesViewDlg::SelectedOperationOf(HTREEITEM item) const
{
    // An item beneath an operation stands for that operation. The search goes up one level only,
    // and the root gives null.
    if (IsOperationItem(item)) return OperationOf(item);
    HTREEITEM parent = item != nullptr ? tree.GetParentItem(item) : nullptr;
    return IsOperationItem(parent) ? OperationOf(parent) : nullptr;
}

void CKesViewDlg::MakeCurrent(HTREEITEM item)
{
    CKestrovaCmdHandler* handler = Handler();
    if (handler == nullptr) return;
    if (CountSelectedOperations() < 2) {
        handler->SetCurrentOperation(SelectedOperationOf(item));
    } else {
        // The single current operation is cleared before CollectSelection broadcasts, so a view
        // that reacts to the hint finds the selected operations in currentOps and no single one
        // beside them.
        handler->SetCurrentOperation(nullptr);
        CollectSelection();
    }
}

bool CKesViewDlg::OperationBox(Rop* op, bool fromBase, Box* box, Rop** project) const
{
    *project = nullptr;
    if (op == nullptr) return false;
    if (op->type == ROP_RASTER_TO_VECTOR) {
        // A tracing gets its box from its own corners and leaves project null, so callers have to
        // test project even when the result is true.
        if (op->rasVec == nullptr) return false;
        const Point3 a = op->rasVec->corner1, b = op->rasVec->corner2;
        *box = Box{{a.x, a.y, a.z, b.x, b.y, 0.1}};
        return true;
    }
    CROpman* manager = Manager();
    Rop* found = manager != nullptr ? manager->FindProject(op) : nullptr;
    if (found == nullptr || found->workspace == nullptr) return false;
    const RopWorkspaceParams& w = *found->workspace;
    // The box is a square in plan, sized by the longer side. Length 100, width 60 and corner (0,
    // 0, 5) give side 100 and top 105: x and y run from 0 to 100, and z from 5 with fromBase or
    // from -105 without.
    const double side = std::max(w.length, w.width);
    const Point3 o = w.corner1;
    // The largest of the three sums: with a negative origin the smaller sums would put the top below the base.
    const double top = std::max({o.x + side, o.y + side, o.z + side});
    *box = Box{{o.x, o.y, fromBase ? o.z : -top, o.x + side, o.y + side, top}};
    *project = found;
    return true;
}

HTREEITEM CKesViewDlg::PlaceInParent(HTREEITEM parent, const Rop* op) const
{
    CKestrovaCmdHandler* handler = Handler();
    Ring* list = handler != nullptr ? handler->GetOperationList() : nullptr;
    // Without a list there is no order to follow, so the item goes last; the same holds for an
    // operation the list does not contain.
    if (list == nullptr || list->head == nullptr) return TVI_LAST;
    std::vector<const Rop*> order;
    LSTForEachNode(list->head, [&order](RNode* node) { order.push_back(RopFromNode(node)); });
    const auto at = std::find(order.begin(), order.end(), op);
    if (at == order.end()) return TVI_LAST;
    // Goes back from the operation to the nearest earlier one that already has an item in this
    // parent. For the list W, A, R, N, where R is a tracing not shown here, N is placed after A.
    // When only W comes before it, no child matches and the item goes first.
    for (auto before = at; before != order.begin();) {
        --before;
        for (HTREEITEM child = tree.GetChildItem(parent); child != nullptr; child = tree.GetNextSiblingItem(child))
            if (OperationOf(child) == *before) return child;
    }
    return TVI_FIRST;
}

// ---- Commands ----

HMENU CKesViewDlg::BuildProjectMenu()
{
    // Each entry pairs a text with the command it sends. The regenerate command is the shared one,
    // which RunCommand turns into the caret's project alone.
    static const std::pair<UINT, UINT> entries[] = {
        {IDS_GENERATE_PROJECT, cmdRegenerateAll}, {IDS_EXPORT_TO_HOST, cmdExport}, {IDS_EDIT, cmdEdit},
        {IDS_RENAME, cmdRename},                  {IDS_PASTE, cmdPaste},           {IDS_DELETE_PROJECT, cmdDelete}};
    return BuildMenu(entries, static_cast<int>(std::size(entries)), !clipboard.empty());
}

HMENU CKesViewDlg::BuildOperationMenu() { return OperationMenu(!clipboard.empty()); }

HMENU CKesViewDlg::MenuFor(HTREEITEM item)
{
    Rop* op = OperationOf(item);
    if (op == nullptr || IsRootItem(item)) return nullptr;
    // A project gets its menu before the selection is tested, because generating and deleting work
    // from the caret.
    if (op->type == ROP_WORKSPACE) return BuildProjectMenu();
    // An item the selection does not hold is not what the selection's commands act on: no menu rather than one
    // whose commands would reach other items.
    if ((tree.GetItemState(item, TVIS_SELECTED) & TVIS_SELECTED) == 0) return nullptr;
    const int selected = CountSelectedOperations();
    // Operations selected together: the project menu, whose export and generation take them all.
    if (selected >= 2) return BuildProjectMenu();
    CKestrovaCmdHandler* handler = Handler();
    // The one selected operation must also be the handler's current one; otherwise the menu's
    // commands and the clicked item could be about different operations.
    return selected == 1 && handler != nullptr && handler->GetCurrentOperation() == op ? BuildOperationMenu() : nullptr;
}

BOOL CKesViewDlg::RunCommand(UINT id)
{
    switch (id) {
    case cmdRegenerateAll: RegenerateProject(); return TRUE;
    case cmdDelete: DeleteSelected(); return TRUE;
    default: return COperationTreePage::RunCommand(id);
    }
}

bool CKesViewDlg::RecomputesHere(const Rop& op) const
{
    return op.type == ROP_WORKSPACE || op.type == ROP_RELIEF || op.type == ROP_SWEEP || op.type == ROP_PUFF;
}

void CKesViewDlg::RegenerateProject()
{
    HTREEITEM project = tree.GetSelectedItem();
    Rop* workspace = OperationOf(project);
    CROpman* manager = Manager();
    if (workspace == nullptr || workspace->type != ROP_WORKSPACE || manager == nullptr || RefusedWhileRunning())
        return;
    // The walk below uses visible items, so a collapsed project would have none of its operations
    // computed.
    tree.Expand(project, TVE_EXPAND);
    bool projectLeft = false;
    // Its operations left without curves are named in one message once the project is done.
    const CROpman::GatheredCurveMessages gathered(*manager);
    for (HTREEITEM item = project; item != nullptr;) {
        Rop* op = OperationOf(item);
        if (op == nullptr) {
            item = tree.GetNextVisibleItem(item);
            continue;
        }
        // The next project ends the walk.
        if (op->type == ROP_WORKSPACE && item != project) break;
        const bool combined = op->type == ROP_RELIEF || op->type == ROP_SWEEP || op->type == ROP_PUFF;
        if (item != project && !combined) {
            item = tree.GetNextVisibleItem(item);
            continue;
        }
        tree.SelectItem(item);
        // The manager gets the address of this copy and may set it to null when the operation is
        // gone. op keeps the old pointer, which DropItem still needs.
        Rop* computed = op;
        int status = KRT_OK;
        // The project's own step leaves status at KRT_OK, so only an operation run with progress
        // can end the walk early.
        if (item == project)
            manager->RegenerateOperation(&computed);
        else
            status = manager->RunWithProgress(&computed);
        if (computed == nullptr) {
            // The next item is found before DropItem removes this one, since a removed item can no
            // longer be asked for its neighbour. When the project itself is gone, null ends the
            // walk.
            HTREEITEM next = item == project ? nullptr : NextAfterBranch(item);
            projectLeft = item == project;
            DropItem(item, op);
            item = next;
            continue;
        }
        const int image = ImageFor(*computed);
        tree.SetItemImage(item, image, image);
        // The loop does not return to the message queue between operations, so the new image is
        // painted at once to show the progress.
        tree.UpdateWindow();
        // A cancel stops the whole project: the user asked for it to end. The project is combined again from
        // what each of its operations holds, the one stopped keeping its last result, so that it shows all of them;
        // one that has none yet (read and never computed) leaves the project marked as not generated, which its
        // export then says.
        if (status != KRT_OK) {
            int missing = 0;
            manager->RebuildProjectGrid(workspace, false, &missing);
            if (missing != 0) {
                // The mark is cleared before ImageFor is asked, because the image is chosen from
                // the workspace's state.
                workspace->computed = 0;
                tree.SetItemImage(project, ImageFor(*workspace), ImageFor(*workspace));
            }
            break;
        }
        item = tree.GetNextVisibleItem(item);
    }
    // A project item that was dropped must not be selected or expanded: its handle is no longer
    // valid.
    if (!projectLeft) {
        tree.SelectItem(project);
        tree.Expand(project, TVE_EXPAND);
    }
    tree.UpdateWindow();
    Broadcast(HINT_TREES_ACCEPT, nullptr);
}

void CKesViewDlg::DeleteSelected()
{
    HTREEITEM caret = tree.GetSelectedItem();
    Rop* op = OperationOf(caret);
    CKestrovaCmdHandler* handler = Handler();
    CROpman* manager = Manager();
    if (op == nullptr || handler == nullptr || manager == nullptr || RefusedWhileRunning()) return;
    {
        // The inner block limits the module state to the question; the host's state is back before
        // the list is changed.
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        const std::wstring question = DeleteQuestion(*op, handler->GetOperationList(), *manager);
        // No is the default button, so pressing Enter by habit deletes nothing.
        if (AfxMessageBox(question.c_str(), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, 0) != IDYES) return;
    }
    // While the question was open the item may have gone, or become another's caret.
    if (tree.GetSelectedItem() != caret || OperationOf(caret) != op || !manager->ContainsOperation(op)) return;
    // A project goes with every operation of its run, the tracings the Vectors tree shows included.
    const std::vector<Rop*> going = op->type == ROP_WORKSPACE ? manager->ProjectOperations(op) : std::vector<Rop*>{op};
    // The step is made before the first removal and kept after the last, so a project and its
    // operations go as one step. going is a list of its own, which the removals do not disturb.
    auto* step = new CProjectStep(L"Delete Project");
    for (Rop* each : going) manager->RemoveOperation(each);
    CProjectStep::Keep(step);
}

void CKesViewDlg::CopySelected()
{
    std::vector<Rop*> ops;
    // A project is not copied: its operations would not come with it.
    for (HTREEITEM item = tree.GetRootItem(); item != nullptr; item = tree.GetNextVisibleItem(item))
        if ((tree.GetItemState(item, TVIS_SELECTED) & TVIS_SELECTED) != 0 && IsOperationItem(item) &&
            OperationOf(item)->type != ROP_WORKSPACE)
            ops.push_back(OperationOf(item));
    KeepCopiesOf(ops);
}

void CKesViewDlg::PasteOperation()
{
    CROpman* manager = Manager();
    if (clipboard.empty() || manager == nullptr || RefusedWhileRunning()) return;
    // One place whichever way the paste is given: after the caret's operation; at the end of the caret's project
    // for a project, of the last project for the root.
    HTREEITEM caret = tree.GetSelectedItem();
    // On the root OperationOf gets the last project's item. With the caret on an operation project
    // stays null and that operation itself is the place.
    Rop* project = IsProjectItem(caret) ? OperationOf(caret) : IsRootItem(caret) ? OperationOf(FindLastProjectItem()) : nullptr;
    Rop* after = project != nullptr ? nullptr : OperationOf(caret);
    if (project != nullptr) {
        // The last operation of the run is the place to follow. With the list W1, A, B, W2 and the
        // caret on W1 that is B, so the paste lands ahead of W2 and stays in the first project.
        const std::vector<Rop*> run = manager->ProjectOperations(project);
        if (!run.empty()) after = run.back();
    }
    // Without a project the clipboard's operations would have none to join; a clipboard that starts with a
    // project makes its own.
    if (after == nullptr && clipboard.front()->type != ROP_WORKSPACE) {
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        AfxMessageBox(IDS_CREATE_WORKSPACE_FIRST, MB_OK);
        return;
    }
    // An operation no list holds could not be followed: the new one would float loose.
    if (after != nullptr && !manager->ContainsOperation(after)) return;
    PasteAfter(after);
}

void CKesViewDlg::OnTreeRightClick(NMHDR*, LRESULT* result)
{
    *result = 0;
    POINT cursor{};
    HTREEITEM caret = CaretAtRightClick(&cursor);
    if (caret == nullptr || IsRootItem(caret)) return;
    TrackMenu(MenuFor(caret), cursor);
    Broadcast(HINT_REDRAW, nullptr);
}

void CKesViewDlg::OnTreeDoubleClick(NMHDR*, LRESULT* result)
{
    *result = 0;
    POINT cursor{};
    GetCursorPos(&cursor);
    CPoint at(cursor.x, cursor.y);
    tree.ScreenToClient(&at);
    UINT flags = 0;
    // The flags leave out the expand button and the empty space beside or below the items, so a
    // double click there does not open the caret's operation.
    if (tree.HitTest(at, &flags) != nullptr && (flags & (TVHT_ONITEM | TVHT_ONITEMINDENT)) != 0) EditOnDoubleClick();
}

void CKesViewDlg::OnTreeRightDoubleClick(NMHDR*, LRESULT* result)
{
    // The place of the click is not tested here, and the result tells only whether there is a
    // caret, not whether anything was edited.
    EditOnDoubleClick();
    *result = tree.GetSelectedItem() != nullptr ? 1 : 0;
}
