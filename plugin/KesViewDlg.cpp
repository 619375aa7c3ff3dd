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
#include "platform/rhino/CRhinoUndoEventHandler.h"
#include "plugin/BrowserControlBar.h"
#include "plugin/CommandEventWatcher.h"
#include "plugin/KestrovaCmdHandler.h"
#include "plugin/KestrovaPlugIn.h"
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
    CKestrovaCmdHandler* handler = CKestrovaCmdHandler::GetInstance();
    return handler != nullptr ? handler->GetModelDataBase() : nullptr;
}

// The name kept in an operation's parameter block; null for a workspace or a missing block.
const wchar_t* BlockName(const Rop& op)
{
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
    const RopObjectRefs* refs = nullptr;
    switch (op.type) {
    case ROP_RELIEF: refs = op.relief != nullptr ? op.relief->curves : nullptr; break;
    case ROP_SWEEP: refs = op.sweep != nullptr ? op.sweep->rails : nullptr; break;
    case ROP_PUFF: refs = op.puff != nullptr ? op.puff->borderCurves : nullptr; break;
    default: break;
    }
    return refs != nullptr ? refs->objects : nullptr;
}

// The shortest text of a length or a count as the user typed it: 200, 25.4, 0.5.
std::wstring Number(double value)
{
    wchar_t text[32];
    std::swprintf(text, std::size(text), L"%g", value);
    return text;
}

// Which project goes, in words that tell it from the others (several are called " Project Setup "): its place
// among the projects and their number, its name and its workspace, as Project Setup shows it; for an operation
// (Delete Project with operations selected together takes the one clicked) its name and its project's place.
std::wstring DeleteQuestion(const Rop& op, Ring* list, CROpman& manager)
{
    const Rop* project = op.type == ROP_WORKSPACE ? &op : manager.FindProject(&op);
    int place = 0, projects = 0;
    if (list != nullptr)
        LSTForEachNode(list->head, [&](RNode* node) {
            const Rop* listed = RopFromNode(node);
            if (listed == nullptr || listed->type != ROP_WORKSPACE) return;
            ++projects;
            if (listed == project) place = projects;
        });
    const std::wstring where = std::to_wstring(place), of = std::to_wstring(projects);
    const std::wstring projectName =
        project != nullptr ? std::wstring(project->name, wcsnlen(project->name, ROP_NAME_CHARS)) : L"";
    CString text;
    if (op.type != ROP_WORKSPACE) {
        const std::wstring name(op.name, wcsnlen(op.name, ROP_NAME_CHARS));
        const LPCWSTR values[] = {name.c_str(), where.c_str(), of.c_str(), projectName.c_str()};
        AfxFormatStrings(text, IDS_DELETE_OPERATION_QUESTION, values, 4);
        return text.GetString();
    }
    std::wstring workspace;
    if (const RopWorkspaceParams* w = op.workspace) {
        const bool inches = w->unitIndex == 0;
        workspace = Number(w->length) + L" x " + Number(w->width) + (inches ? L" inches, " : L" mm, ") +
                    std::to_wstring(w->resolution) + (inches ? L" dots/inch" : L" dots/mm");
    }
    const LPCWSTR values[] = {where.c_str(), of.c_str(), projectName.c_str(), workspace.c_str()};
    AfxFormatStrings(text, IDS_DELETE_PROJECT_QUESTION, values, 4);
    return text.GetString();
}

bool Changed(const SelectionChange* change)
{
    return change != nullptr && ((change->left != nullptr && !change->left->IsEmpty()) ||
                                 (change->added != nullptr && !change->added->IsEmpty()));
}

} // namespace

// ---- The undo steps of a deletion and of a cut ----

// What Delete Project or Cut took out, kept for the host's Undo: the operations, owned while they are out, in the
// groups they were taken in (a project with its run, or one operation), each with where it stood. Undo puts the
// groups back, the last taken first, so that each finds the neighbours it was taken from; Redo takes them out
// again in the order they were taken, a Cut keeping a copy of the last in the clipboard again.
class CKesViewDlg::TakenStep : public CRhinoUndoEventHandler {
public:
    struct Group {
        std::vector<Rop*> ops; // in list order; owned while `out`
        Placement where;
        bool out = true;
    };

    // What the operations taken out still hold counts in the memory ledger while Undo may bring them back.
    TakenStep(std::vector<Group> groups, bool cut) : m_groups(std::move(groups)), m_cut(cut) { HoldOut(); }
    ~TakenStep() override
    {
        CCommandEventWatcher::ForgetPlugInRecord(this);
        CROpman::HoldKeptMemory(this, {});
        for (Group& group : m_groups)
            if (group.out)
                for (Rop* op : group.ops) FreeOperation(op);
    }

    // Makes what was taken one step of the host's undo, described by `description`: a step of its own, or part
    // of the one a running command records. Without undo (recording off, no document) the operations are freed
    // at once.
    static void Keep(std::vector<Group> groups, const wchar_t* description, bool cut)
    {
        groups.erase(std::remove_if(groups.begin(), groups.end(), [](const Group& g) { return g.ops.empty(); }),
                     groups.end());
        if (groups.empty()) return;
        CRhinoDoc* doc = RhinoApp().ActiveDoc();
        const unsigned int record = doc != nullptr ? doc->BeginUndoRecord(description) : 0;
        auto* step = new TakenStep(std::move(groups), cut);
        if (doc == nullptr || !doc->AddCustomUndoEvent(step)) {
            delete step;
            step = nullptr;
        }
        if (record == 0) return;
        doc->EndUndoRecord(record);
        // A step of its own, the newest of the list.
        if (step != nullptr) CCommandEventWatcher::NotePlugInRecord(step, doc->UndoRecordCount());
    }

    void Undo(CRhinoDoc&) override
    {
        CBrowserControlBarDlg* browser = Browser();
        if (browser == nullptr) return;
        for (auto group = m_groups.rbegin(); group != m_groups.rend(); ++group)
            if (group->out && browser->projects.PutBack(group->ops, group->where, &browser->vectors))
                group->out = false;
        HoldOut();
    }
    void Redo(CRhinoDoc&) override
    {
        CBrowserControlBarDlg* browser = Browser();
        if (browser == nullptr) return;
        Rop* last = nullptr;
        for (Group& group : m_groups) {
            if (group.out || group.ops.empty()) continue;
            // Only an item still showing the first operation is followed: the operations may have gone since.
            HTREEITEM item = browser->projects.ItemOf(group.ops.front());
            if (item == nullptr) continue;
            group.ops = browser->projects.TakeOut(item, &group.where);
            group.out = true;
            if (!group.ops.empty()) last = group.ops.front();
        }
        if (m_cut && last != nullptr) browser->projects.KeepCopyOf(*last);
        HoldOut();
    }

private:
    static CBrowserControlBarDlg* Browser()
    {
        CKestrovaPlugIn* plugIn = CKestrovaPlugIn::Find();
        return plugIn != nullptr ? plugIn->GetBrowserDlg() : nullptr;
    }
    void HoldOut()
    {
        std::vector<Rop*> out;
        for (const Group& group : m_groups)
            if (group.out) out.insert(out.end(), group.ops.begin(), group.ops.end());
        CROpman::HoldKeptMemory(this, out);
    }

    std::vector<Group> m_groups; // in the order they were taken
    bool m_cut;                  // a Cut: Redo keeps a copy of the last operation in the clipboard
};

CKesViewDlg::CKesViewDlg(CWnd* parent)
    : COperationTreePage(IDD_KES_VIEW,
                         Controls{IDC_KES_VIEW_TREE,
                                  {IDC_KES_VIEW_TOP_LEFT, IDC_KES_VIEW_TOP_RIGHT, IDC_KES_VIEW_BOTTOM_LEFT,
                                   IDC_KES_VIEW_BOTTOM_RIGHT}},
                         parent),
      renameOp(nullptr)
{
}

// ---- Hooks ----

BOOL CKesViewDlg::CanDragItem(HTREEITEM item) { return item != nullptr && !IsRootItem(item); }

void CKesViewDlg::MoveOperation(HTREEITEM dragged, HTREEITEM target)
{
    CROpman* manager = Manager();
    Rop* op = OperationOf(dragged);
    if (manager == nullptr || op == nullptr) return;
    manager->RemoveOperation(op);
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
    tree.SetItemData(copy, reinterpret_cast<DWORD_PTR>(clone));
    if (CKestrovaCmdHandler* handler = Handler()) handler->SetCurrentOperation(clone);
    MoveOperation(copy, target);
}

Rop** CKesViewDlg::CutOperationSlot(int ropType) { return ropType == ROP_RASTER_TO_VECTOR ? nullptr : &clipboardOp; }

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
    bool switched = false;
    RedrawOff(&switched);
    HTREEITEM root = FindRootItem();
    if (root == nullptr) {
        RedrawOn(switched);
        return;
    }
    const int image = op->type + (loaded ? loadedImageOffset : 0);
    const int caretImage = caret != nullptr ? ImageOf(caret) : 0;
    HTREEITEM parent = nullptr;
    bool moveCaret = true;
    int linked = KRT_OK;
    if (op->type == ROP_WORKSPACE) {
        parent = root;
        if (!loaded && manager != nullptr) linked = manager->AddOperation(op);
    } else if (caretImage == 1 || caretImage == 1 + loadedImageOffset) {
        parent = caret;
        if (!loaded && manager != nullptr) linked = manager->InsertOperationAfter(OperationOf(caret), op);
    } else if (caretImage == 0) {
        parent = FindLastProjectItem();
        moveCaret = false;
        if (!loaded && manager != nullptr && parent != nullptr) linked = manager->AddOperation(op);
    } else {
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
    HTREEITEM item = tree.InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM, op->name, image, image,
                                     0, 0, reinterpret_cast<LPARAM>(op), parent, PlaceInParent(parent, op));
    if (item == nullptr) {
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
        if (HTREEITEM root = FindRootItem()) tree.SelectItem(root);
        InsertOperationItem(FALSE, op);
        return;
    }
    if (FindFirstProjectItem() == nullptr) {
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
    if (tree.GetSelectedItem() != item) tree.SelectItem(item);
    bool switched = false;
    RedrawOff(&switched);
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
    if (op == nullptr || !OperationBox(op, false, &box, &project)) {
        RedrawOn(switched);
        return;
    }
    if (project != nullptr && Manager() != nullptr) Manager()->ShowProject(project);
    if (dataBase != nullptr) {
        dataBase->UpdatePhantomBoundingBox(box);
        SelectionChange* change = nullptr;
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

void CKesViewDlg::OnBeginLabelEdit(NMHDR*, LRESULT* result)
{
    HTREEITEM caret = tree.GetSelectedItem();
    if (CountSelectedOperations() != 1 || !IsOperationItem(caret)) {
        *result = 1;
        return;
    }
    if (CEdit* edit = tree.GetEditControl()) edit->LimitText(renameChars);
    renameOp = OperationOf(caret);
    busy = 1;
    *result = 0;
}

void CKesViewDlg::OnEndLabelEdit(NMHDR* header, LRESULT* result)
{
    busy = 0;
    *result = 0;
    Rop* op = renameOp;
    renameOp = nullptr;
    // Escape: the edit is dropped, whatever its text.
    if (reinterpret_cast<NMTVDISPINFOW*>(header)->item.pszText == nullptr || op == nullptr) return;
    const std::wstring typed(reinterpret_cast<NMTVDISPINFOW*>(header)->item.pszText);
    std::wstring name = typed;
    if (const std::size_t end = name.find_first_of(L"\r\n"); end != std::wstring::npos) name.resize(end);
    if (name.size() > static_cast<std::size_t>(renameChars)) name.resize(renameChars);
    // Names stay unique across the list; the edited operation's own name counts too.
    bool taken = !ContainsOperation(op);
    if (CKestrovaCmdHandler* handler = Handler()) {
        Ring* list = handler->GetOperationList();
        if (list != nullptr)
            LSTForEachNode(list->head, [&](RNode* node) {
                const Rop* listed = RopFromNode(node);
                if (listed != nullptr && name == listed->name) taken = true;
            });
    }
    if (taken) {
        KRTBeep();
        return;
    }
    std::wcsncpy(op->name, name.c_str(), ROP_NAME_CHARS - 1);
    op->name[ROP_NAME_CHARS - 1] = L'\0';
    RefreshItems();
    Broadcast(HINT_OBJECTS_MODIFIED, nullptr);
    // Accepted; a text that had to be cut keeps the label RefreshItems gave, the name as stored.
    *result = name == typed ? 1 : 0;
}

void CKesViewDlg::OnClick(NMHDR*, LRESULT* result) { *result = 0; }

void CKesViewDlg::OnLButtonDown(UINT flags, CPoint point)
{
    if (!KRTIsOperationRunning()) CRhinoUiTabCtrlPage::OnLButtonDown(flags, point);
}

void CKesViewDlg::OnRButtonDown(UINT flags, CPoint point)
{
    CRhinoUiTabCtrlPage::OnRButtonDown(flags, point);
    HTREEITEM caret = tree.GetSelectedItem();
    if (KRTIsOperationRunning() || caret == nullptr) return;
    CKestrovaCmdHandler* handler = Handler();
    HMENU menu = nullptr;
    if (!IsRootItem(caret))
        menu = MenuFor(caret);
    else if (CountSelectedOperations() == 1 && handler != nullptr && handler->GetCurrentOperation() != nullptr)
        menu = BuildOperationMenu();
    CPoint screen = point;
    ClientToScreen(&screen);
    TrackMenu(menu, screen);
}

// ---- Steps ----

Rop* CKesViewDlg::SelectedOperationOf(HTREEITEM item) const
{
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
        handler->SetCurrentOperation(nullptr);
        CollectSelection();
    }
}

bool CKesViewDlg::OperationBox(Rop* op, bool fromBase, Box* box, Rop** project) const
{
    *project = nullptr;
    if (op == nullptr) return false;
    if (op->type == ROP_RASTER_TO_VECTOR) {
        if (op->rasVec == nullptr) return false;
        const Point3 a = op->rasVec->corner1, b = op->rasVec->corner2;
        *box = Box{{a.x, a.y, a.z, b.x, b.y, 0.1}};
        return true;
    }
    CROpman* manager = Manager();
    Rop* found = manager != nullptr ? manager->FindProject(op) : nullptr;
    if (found == nullptr || found->workspace == nullptr) return false;
    const RopWorkspaceParams& w = *found->workspace;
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
    if (list == nullptr || list->head == nullptr) return TVI_LAST;
    std::vector<const Rop*> order;
    LSTForEachNode(list->head, [&order](RNode* node) { order.push_back(RopFromNode(node)); });
    const auto at = std::find(order.begin(), order.end(), op);
    if (at == order.end()) return TVI_LAST;
    for (auto before = at; before != order.begin();) {
        --before;
        for (HTREEITEM child = tree.GetChildItem(parent); child != nullptr; child = tree.GetNextSiblingItem(child))
            if (OperationOf(child) == *before) return child;
    }
    return TVI_FIRST;
}

void CKesViewDlg::Forget(const Rop* op)
{
    COperationTreePage::Forget(op);
    if (renameOp == op) renameOp = nullptr;
}

// ---- Commands ----

HMENU CKesViewDlg::BuildProjectMenu()
{
    static const std::pair<UINT, UINT> entries[] = {
        {IDS_GENERATE_PROJECT, cmdRegenerateAll}, {IDS_EXPORT_TO_HOST, cmdExport}, {IDS_EDIT, cmdEdit},
        {IDS_RENAME, cmdRename},                  {IDS_PASTE, cmdPaste},           {IDS_DELETE_PROJECT, cmdDelete}};
    return BuildMenu(entries, static_cast<int>(std::size(entries)), clipboardOp != nullptr);
}

HMENU CKesViewDlg::BuildOperationMenu() { return OperationMenu(clipboardOp != nullptr); }

HMENU CKesViewDlg::MenuFor(HTREEITEM item)
{
    Rop* op = OperationOf(item);
    if (op == nullptr || IsRootItem(item)) return nullptr;
    if (op->type == ROP_WORKSPACE) return BuildProjectMenu();
    // An item the selection does not hold is not what the selection's commands act on: no menu rather than one
    // whose commands would reach other items.
    if ((tree.GetItemState(item, TVIS_SELECTED) & TVIS_SELECTED) == 0) return nullptr;
    const int selected = CountSelectedOperations();
    // Operations selected together: the project menu, whose export and generation take them all.
    if (selected >= 2) return BuildProjectMenu();
    CKestrovaCmdHandler* handler = Handler();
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
    tree.Expand(project, TVE_EXPAND);
    bool projectLeft = false;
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
        Rop* computed = op;
        int status = KRT_OK;
        if (item == project)
            manager->RegenerateOperation(&computed);
        else
            status = manager->RunWithProgress(&computed);
        if (computed == nullptr) {
            HTREEITEM next = item == project ? nullptr : NextAfterBranch(item);
            projectLeft = item == project;
            DropItem(item, op);
            item = next;
            continue;
        }
        const int image = ImageFor(*computed);
        tree.SetItemImage(item, image, image);
        tree.UpdateWindow();
        // A cancel stops the whole project: the user asked for it to end. The project is combined again from
        // what each of its operations holds, the one stopped keeping its last result, so that it shows all of them;
        // one that has none yet (read and never computed) leaves the project marked as not generated, which its
        // export then says.
        if (status != KRT_OK) {
            int missing = 0;
            manager->RebuildProjectGrid(workspace, false, &missing);
            if (missing != 0) {
                workspace->computed = 0;
                tree.SetItemImage(project, ImageFor(*workspace), ImageFor(*workspace));
            }
            break;
        }
        item = tree.GetNextVisibleItem(item);
    }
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
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        const std::wstring question = DeleteQuestion(*op, handler->GetOperationList(), *manager);
        if (AfxMessageBox(question.c_str(), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, 0) != IDYES) return;
    }
    // While the question was open the item may have gone, or become another's caret.
    if (tree.GetSelectedItem() != caret || OperationOf(caret) != op) return;
    TakenStep::Group group;
    group.ops = TakeOut(caret, &group.where);
    std::vector<TakenStep::Group> groups;
    groups.push_back(std::move(group));
    TakenStep::Keep(std::move(groups), L"Delete Project", false);
}

void CKesViewDlg::MoveCaretForCut(HTREEITEM item)
{
    HTREEITEM next = CaretAfterCut(item);
    if (next == nullptr || next == item) return;
    busy = 1;
    tree.SelectItem(next);
    busy = 0;
}

void CKesViewDlg::CutItems(const std::vector<HTREEITEM>& items)
{
    // Each item's operation (a project's with its run) is taken out as Delete takes it; the clipboard keeps a copy
    // of the last, and the whole Cut is one step of the host's undo.
    std::vector<TakenStep::Group> groups;
    for (HTREEITEM item : items) {
        if (OperationOf(item) == nullptr || IsRootItem(item)) continue;
        // The operations under it would be left listed without an item.
        if (tree.GetChildItem(item) != nullptr) {
            KRTBeep();
            continue;
        }
        MoveCaretForCut(item);
        TakenStep::Group group;
        group.ops = TakeOut(item, &group.where);
        if (!group.ops.empty()) groups.push_back(std::move(group));
    }
    if (groups.empty()) return;
    KeepCopyOf(*groups.back().ops.front());
    TakenStep::Keep(std::move(groups), L"Cut", true);
}

std::vector<Rop*> CKesViewDlg::TakeOut(HTREEITEM item, Placement* where)
{
    *where = Placement{};
    Rop* op = OperationOf(item);
    if (op == nullptr || IsRootItem(item)) return {};
    CKestrovaCmdHandler* handler = Handler();
    CROpman* manager = Manager();
    tree.Expand(item, TVE_EXPAND);
    std::vector<HTREEITEM> items{item};
    std::vector<Rop*> underItem;
    if (op->type == ROP_WORKSPACE)
        for (HTREEITEM child = tree.GetChildItem(item); child != nullptr; child = tree.GetNextSiblingItem(child)) {
            items.push_back(child);
            if (Rop* member = OperationOf(child)) underItem.push_back(member);
        }
    // Where it stood, taken before anything moves.
    if (Ring* list = handler != nullptr ? handler->GetOperationList() : nullptr) {
        Rop* previous = nullptr;
        int projects = 0;
        LSTFindNode(list->head, [&](RNode* node) {
            Rop* listed = RopFromNode(node);
            if (listed == op) return true;
            if (listed != nullptr && listed->type == ROP_WORKSPACE) ++projects;
            previous = listed;
            return false;
        });
        where->after = previous;
        if (op->type == ROP_WORKSPACE) where->projectIndex = projects;
        if (op->type != ROP_WORKSPACE && manager != nullptr && manager->ContainsOperation(op))
            where->workspace = manager->FindProject(op);
    }
    // A project takes along every operation of its run, those under its item and the raster-to-vector ones the
    // Vectors tree shows (which drops their items): none may stay listed without its project.
    std::vector<Rop*> taken{op};
    if (op->type == ROP_WORKSPACE) {
        if (manager != nullptr) taken = manager->ProjectOperations(op);
        if (taken.empty()) taken.push_back(op);
        for (Rop* member : underItem)
            if (std::find(taken.begin(), taken.end(), member) == taken.end()) taken.push_back(member);
        if (handler != nullptr)
            handler->TakeOutProject(op, underItem);
        else if (manager != nullptr)
            for (Rop* member : taken) manager->RemoveOperation(member);
    } else if (manager != nullptr) {
        manager->TakeOutOfProject(op);
    }
    for (HTREEITEM each : items) tree.SetItemData(each, 0);
    for (Rop* member : taken) Forget(member);
    // The tree keeps a caret, which decides where a new operation goes: a deleted one would leave none.
    if (HTREEITEM caret = tree.GetSelectedItem(); caret == item || tree.GetParentItem(caret) == item)
        MoveCaretForCut(item);
    busy = 1;
    tree.DeleteItem(item);
    busy = 0;
    tree.UpdateWindow();
    return taken;
}

bool CKesViewDlg::PutBack(const std::vector<Rop*>& ops, const Placement& where, COperationTreePage* otherPage)
{
    CROpman* manager = Manager();
    CKestrovaCmdHandler* handler = Handler();
    Ring* list = handler != nullptr ? handler->GetOperationList() : nullptr;
    HTREEITEM root = FindRootItem();
    if (ops.empty() || manager == nullptr || list == nullptr || root == nullptr) return false;
    // Only pointers still listed are followed: what they stood for may have been freed since.
    Rop* after = nullptr;
    HTREEITEM projectItem = nullptr;
    bool first = false;
    if (ops.front()->type == ROP_WORKSPACE) {
        // Before the project that followed it: the end of the run before it, whatever became of that run.
        int projects = 0;
        bool found = false;
        LSTFindNode(list->head, [&](RNode* node) {
            Rop* listed = RopFromNode(node);
            if (listed != nullptr && listed->type == ROP_WORKSPACE && projects++ == where.projectIndex)
                return found = true;
            after = listed;
            return false;
        });
        first = found && after == nullptr;
    } else {
        after = manager->ContainsOperation(where.after)       ? where.after
                : manager->ContainsOperation(where.workspace) ? where.workspace
                                                              : nullptr;
        // Its project is gone: there is no place for it.
        Rop* project = after != nullptr ? manager->FindProject(after) : nullptr;
        projectItem = project != nullptr ? ItemOf(project) : nullptr;
        if (projectItem == nullptr) return false;
    }
    std::vector<Rop*> linked;
    for (Rop* op : ops) {
        const int status = first              ? manager->PrependOperation(op)
                           : after != nullptr ? manager->InsertOperationAfter(after, op)
                                              : manager->AddOperation(op);
        if (status != KRT_OK || !manager->ContainsOperation(op)) {
            for (Rop* back : linked) manager->RemoveOperation(back);
            return false;
        }
        linked.push_back(op);
        after = op;
        first = false;
    }
    // Back in its project's grid, as taking it out took it from there.
    if (Rop* project = ops.front()->type != ROP_WORKSPACE ? manager->FindProject(ops.front()) : nullptr;
        project != nullptr && project->computed != 0)
        manager->RebuildProjectGrid(project);
    bool switched = false;
    RedrawOff(&switched);
    busy = 1;
    for (Rop* op : ops) {
        if (op->type == ROP_RASTER_TO_VECTOR) continue;
        HTREEITEM parent = op->type == ROP_WORKSPACE ? root : projectItem;
        const int image = ImageFor(*op);
        HTREEITEM item = tree.InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM, op->name, image,
                                         image, 0, 0, reinterpret_cast<LPARAM>(op), parent, PlaceInParent(parent, op));
        if (op->type == ROP_WORKSPACE) projectItem = item;
        if (item != nullptr) tree.Expand(parent, TVE_EXPAND);
    }
    if (projectItem != nullptr) tree.Expand(projectItem, TVE_EXPAND);
    busy = 0;
    RedrawOn(switched);
    if (otherPage != nullptr)
        for (Rop* op : ops)
            if (op->type == ROP_RASTER_TO_VECTOR) otherPage->InsertOperationItem(TRUE, op);
    // What came back is selected, with its project's box and display as a click shows them.
    if (HTREEITEM item = ItemOf(ops.front())) tree.ClickSelect(item, 0, CPoint(0, 0));
    Invalidate();
    return true;
}

void CKesViewDlg::CopySelected()
{
    if (CountSelectedOperations() != 1) return;
    HTREEITEM first = tree.GetFirstSelectedItem();
    Rop* op = IsOperationItem(first) ? OperationOf(first) : nullptr;
    // A project is not copied: its operations would not come with it.
    if (op == nullptr || op->type == ROP_WORKSPACE) return;
    KeepCopyOf(*op);
}

void CKesViewDlg::PasteOperation()
{
    if (clipboardOp == nullptr || CountSelectedOperations() > 1 || RefusedWhileRunning()) return;
    CROpman* manager = Manager();
    CKestrovaCmdHandler* handler = Handler();
    if (manager == nullptr || handler == nullptr) return;
    Rop* op = clipboardOp;
    // The target: the first selected item's operation, the root's none, else its parent's.
    HTREEITEM target = tree.GetFirstSelectedItem();
    if (target == nullptr) target = tree.GetSelectedItem();
    if (target == nullptr) return;
    if (!IsRootItem(target) && !IsOperationItem(target)) {
        target = tree.GetParentItem(target);
        if (!IsOperationItem(target)) return;
    }
    // Where it goes, as a new operation goes: a workspace is the last project; an operation follows a
    // project's workspace or another operation under its project, or ends the last project.
    HTREEITEM parent = nullptr;
    Rop* after = nullptr;
    if (op->type == ROP_WORKSPACE) {
        parent = FindRootItem();
    } else if (IsRootItem(target)) {
        parent = FindLastProjectItem();
        if (parent == nullptr) {
            AFX_MANAGE_STATE(AfxGetStaticModuleState());
            AfxMessageBox(IDS_CREATE_WORKSPACE_FIRST, MB_OK);
            return;
        }
    } else {
        after = OperationOf(target);
        // An operation no list holds could not be followed: the new one would float loose.
        if (!manager->ContainsOperation(after)) return;
        parent = IsProjectItem(target) ? target : tree.GetParentItem(target);
    }
    if (parent == nullptr) return;
    // A name in use gets the first free number.
    if (LinkClipboardAfter(after) == nullptr) return;
    ShowPasted(op, parent, PlaceInParent(parent, op));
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
    if (tree.HitTest(at, &flags) != nullptr && (flags & (TVHT_ONITEM | TVHT_ONITEMINDENT)) != 0) EditOnDoubleClick();
}

void CKesViewDlg::OnTreeRightDoubleClick(NMHDR*, LRESULT* result)
{
    EditOnDoubleClick();
    *result = tree.GetSelectedItem() != nullptr ? 1 : 0;
}
