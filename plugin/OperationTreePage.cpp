#include "plugin/OperationTreePage.h"

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <string>
#include <vector>

#include "framework/KdrDoc.h"
#include "kernel/foundation/report.h"
#include "kernel/foundation/ring.h"
#include "kernel/foundation/run_state.h"
#include "kernel/foundation/status.h"
#include "kernel/heightgrid/gbuff.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/afx_message_box.h"
#include "platform/mfc/afx_module_state.h"
#include "platform/rhino/CRhinoApp.h"
#include "platform/rhino/CRhinoDoc.h"
#include "plugin/KestrovaCmdHandler.h"
#include "plugin/ProjectPlace.h"
#include "plugin/ProjectStep.h"
#include "project/ROpman.h"
#include "project/Rop.h"
#include "resources/pictures.h"

IMPLEMENT_DYNAMIC(COperationTreePage, CRhinoUiTabCtrlPage)

namespace {

constexpr UINT IDS_OPERATION_RUNNING = 62050;
constexpr UINT IDS_GENERATE = 62052;
constexpr UINT IDS_EDIT = 62221;
constexpr UINT IDS_RENAME = 62222;
constexpr UINT IDS_CUT = 62223;
constexpr UINT IDS_COPY = 62224;
constexpr UINT IDS_PASTE = 62225;
constexpr UINT IDS_PROPERTIES = 62291;
constexpr UINT IDS_EXPORT_ALL = 62623;
// A drag out of the tree: an operation from its project, a project with its run, an operation of none.
constexpr UINT IDS_DRAG_OUT_OPERATION = 62673;
constexpr UINT IDS_DRAG_OUT_PROJECT = 62674;
constexpr UINT IDS_DRAG_OUT_ALONE = 62675;

std::vector<COperationTreePage*>& Pages()
{
    static std::vector<COperationTreePage*> pages;
    return pages;
}

bool Among(const std::vector<Rop*>& ops, const Rop* op) { return std::find(ops.begin(), ops.end(), op) != ops.end(); }

} // namespace

COperationTreePage::COperationTreePage(UINT templateId, const Controls& controls, CWnd* parent)
    : CRhinoUiTabCtrlPage(templateId, parent), busy(0), m_controls(controls)
{
    Pages().push_back(this);
}

COperationTreePage::~COperationTreePage()
{
    std::erase(Pages(), this);
    FreeClipboard();
}

const std::vector<COperationTreePage*>& COperationTreePage::LivePages() { return Pages(); }

void COperationTreePage::DoDataExchange(CDataExchange* exchange)
{
    CRhinoUiTabCtrlPage::DoDataExchange(exchange);
    DDX_Control(exchange, static_cast<int>(m_controls.tree), tree);
}

BOOL COperationTreePage::OnInitDialog()
{
    CRhinoUiTabCtrlPage::OnInitDialog();
    m_Resize.Add(this, m_controls.tree, 15);
    static const UINT cornerAnchors[4] = {5, 6, 9, 10};
    for (int i = 0; i < 4; ++i) m_Resize.Add(this, m_controls.corners[i], cornerAnchors[i]);
    tree.ModifyStyle(0, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_EDITLABELS | TVS_SHOWSELALWAYS);
    {
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        CBitmap pictures;
        if (imageList.GetSafeHandle() == nullptr && pictures.LoadBitmap(IDB_OPERATION_IMAGES) &&
            imageList.Create(16, 16, ILC_COLOR24 | ILC_MASK, 11, 1))
            imageList.Add(&pictures, RGB(255, 255, 255));
    }
    tree.SetImageList(&imageList, TVSIL_NORMAL);
    // The info tips of the template's tree: an operation's display text over its label.
    tree.EnableToolTips(TRUE);
    RebuildTree();
    return TRUE;
}

// ---- The browser's calls ----

int COperationTreePage::OnUpdate(void*, int hint, void* object)
{
    Rop* op = static_cast<Rop*>(object);
    switch (hint) {
    case HINT_REBUILD_TREES: RebuildTree(); return 1;
    case HINT_OPERATION_ADDED:
        if (ContainsOperation(op))
            RefreshItems();
        else
            AddNewOperation(op);
        return 1;
    case HINT_TREES_ACCEPT: return 1;
    case HINT_SELECT_NEXT_ITEM:
        if (HTREEITEM root = FindRootItem()) tree.SelectItem(root);
        return 0;
    case HINT_OPERATION_READ: InsertOperationItem(TRUE, op); return 0;
    case HINT_DOCUMENT_OPENED: RecomputeLoaded(); return 0;
    case HINT_OPERATION_LEAVING:
        if (HTREEITEM item = ItemOf(op)) DropItem(item, op);
        return 0;
    default: return 0;
    }
}

BOOL COperationTreePage::RunCommand(UINT id)
{
    switch (id) {
    case cmdRegenerate: RegenerateSelected(); return TRUE;
    case cmdEdit: EditSelected(); return TRUE;
    case cmdRename: RenameSelected(); return TRUE;
    case cmdCut:
        CutSelected();
        Broadcast(HINT_REDRAW, nullptr);
        return TRUE;
    case cmdCopy: CopySelected(); return TRUE;
    case cmdPaste: PasteOperation(); return TRUE;
    default: return FALSE;
    }
}

// ---- Shared walks and commands ----

void COperationTreePage::EditSelected()
{
    HTREEITEM caret = tree.GetSelectedItem();
    CKestrovaCmdHandler* handler = Handler();
    if (!IsOperationItem(caret) || IsRootItem(caret) || handler == nullptr || RefusedWhileRunning()) return;
    Rop* op = OperationOf(caret);
    handler->EditOperation(&op);
    RefreshItems();
}

bool COperationTreePage::EditOnDoubleClick()
{
    HTREEITEM caret = tree.GetSelectedItem();
    CKestrovaCmdHandler* handler = Handler();
    if (KRTIsOperationRunning() || !IsOperationItem(caret) || IsRootItem(caret) || handler == nullptr) return false;
    Rop* op = OperationOf(caret);
    handler->EditOperation(&op);
    return true;
}

void COperationTreePage::RefreshItems()
{
    CKestrovaCmdHandler* handler = Handler();
    bool switched = false;
    RedrawOff(&switched);
    busy = 1;
    HTREEITEM root = FindRootItem();
    if (root != nullptr) {
        if (handler != nullptr && handler->GetCurrentOperations() != nullptr)
            tree.SetItemState(root, 0, TVIS_SELECTED);
        else
            tree.SelectItem(root);
    }
    for (HTREEITEM item = root != nullptr ? tree.GetNextVisibleItem(root) : nullptr; item != nullptr;
         item = tree.GetNextVisibleItem(item)) {
        if (!IsOperationItem(item)) continue;
        const Rop* op = OperationOf(item);
        // Marked while not computed, as ShowList pictures it: a rename or an edit of an operation as read leaves it so.
        const int image = ImageFor(*op);
        tree.SetItemImage(item, image, image);
        if (tree.GetItemText(item) != CString(op->name)) tree.SetItemText(item, op->name);
        const bool current = handler != nullptr && handler->IsCurrentOperation(op);
        tree.SetItemState(item, current ? TVIS_SELECTED : 0, TVIS_SELECTED);
        // A collapsed branch's operations are not walked above.
        for (HTREEITEM child = tree.GetChildItem(item); child != nullptr; child = tree.GetNextSiblingItem(child))
            if (const Rop* childOp = OperationOf(child))
                tree.SetItemImage(child, ImageFor(*childOp), ImageFor(*childOp));
    }
    RedrawOn(switched);
    busy = 0;
    Invalidate();
}

int COperationTreePage::RecomputeLoaded()
{
    CROpman* manager = Manager();
    // What fails now fails in the document just opened: its messages name it.
    const CRhinoDoc* doc = RhinoApp().ActiveDoc();
    if (manager != nullptr)
        manager->SetOpenedDocument(doc != nullptr && !doc->PathName().empty() ? doc->PathName() : L"the document");
    HTREEITEM item = FindRootItem();
    // Once the user aborts, the operations not computed yet stay as read.
    bool aborted = false;
    while (item != nullptr) {
        Rop* op = OperationOf(item);
        if (op == nullptr) {
            item = tree.GetNextVisibleItem(item);
            continue;
        }
        // Left by an Abort, or a project that could not be computed and what waits on it: marked as read still.
        bool leftAsRead = aborted;
        // One saved as an Abort left it waits for Generate, as it did in the session that saved it.
        if (!aborted && RecomputesHere(*op) && manager != nullptr && op->stopped == 0) {
            Rop* computed = op;
            if (manager->HasComputedProject(op)) aborted = manager->RunWithProgress(&computed) == KRT_ERR_ABORTED;
            if (computed == nullptr) {
                // The manager freed it: the walk goes on with what followed the item and its branch.
                HTREEITEM next = NextAfterBranch(item);
                DropItem(item, op);
                item = next;
                continue;
            }
            // A project its build refused (too large for the machine, say) is not computed, nor is what waits on it.
            leftAsRead = op->type == ROP_WORKSPACE ? op->computed == 0 : !manager->HasComputedProject(op);
            if (!leftAsRead) {
                // Its image first: what the selection makes current shows as computed when it is chosen.
                tree.SetItemImage(item, op->type, op->type);
                tree.SelectItem(item);
            }
        }
        // Marked while not computed: one its computation refused (its curve gone, a value refused) shows it, as the
        // session that saved it showed it.
        const int image = ImageFor(*op);
        tree.SetItemImage(item, image, image);
        item = tree.GetNextVisibleItem(item);
    }
    if (manager != nullptr) manager->SetOpenedDocument(L"");
    return 1;
}

void COperationTreePage::RegenerateSelected()
{
    HTREEITEM caret = tree.GetSelectedItem();
    Rop* op = OperationOf(caret);
    CROpman* manager = Manager();
    if (op == nullptr || manager == nullptr || RefusedWhileRunning()) return;
    Rop* computed = op;
    const int status = manager->RunWithProgress(&computed);
    if (computed == nullptr) {
        DropItem(caret, op);
        return;
    }
    // The run combined the operation into its project once more: the project is combined afresh, each of
    // its operations once. A raster-to-vector operation belongs to no project.
    if (status == KRT_OK && computed->type != ROP_RASTER_TO_VECTOR) manager->RebuildProjectGrid(computed);
    const int image = ImageFor(*computed);
    tree.SetItemImage(caret, image, image);
    if (CKestrovaCmdHandler* handler = Handler()) handler->SetCurrentOperation(computed);
    Broadcast(HINT_REDRAW, nullptr);
}

void COperationTreePage::RenameSelected()
{
    HTREEITEM caret = tree.GetSelectedItem();
    if (!IsOperationItem(caret) || IsRootItem(caret) || RefusedWhileRunning()) return;
    tree.EditLabel(caret);
}

void COperationTreePage::CutSelected()
{
    if (busy != 0 || RefusedWhileRunning()) return;
    HTREEITEM caret = tree.GetSelectedItem();
    const int selected = CountSelectedOperations();
    if (selected == 0) {
        if (IsRootItem(caret)) DeleteAll();
        return;
    }
    std::vector<HTREEITEM> items;
    if (selected == 1) {
        if (IsOperationItem(caret)) items.push_back(caret);
    } else {
        for (HTREEITEM item = tree.GetRootItem(); item != nullptr; item = tree.GetNextVisibleItem(item))
            if ((tree.GetItemState(item, TVIS_SELECTED) & TVIS_SELECTED) != 0 && IsOperationItem(item))
                items.push_back(item);
    }
    CutItems(items);
    Invalidate();
    Broadcast(HINT_TREE_NOTICE_60, this);
}

void COperationTreePage::CutItems(const std::vector<HTREEITEM>& items, bool wholeProjects)
{
    CROpman* manager = Manager();
    if (manager == nullptr) return;
    std::vector<Rop*> going;
    for (HTREEITEM item : items) {
        Rop* op = OperationOf(item);
        if (op == nullptr || IsRootItem(item) || !manager->ContainsOperation(op) || Among(going, op)) continue;
        if (tree.GetChildItem(item) != nullptr && !wholeProjects) {
            KRTBeep();
            continue;
        }
        // A project goes with its whole run, the tracings the other tree shows included: none may stay listed
        // without its project.
        const std::vector<Rop*> run = op->type == ROP_WORKSPACE ? manager->ProjectOperations(op) : std::vector<Rop*>{op};
        for (Rop* member : run)
            if (!Among(going, member)) going.push_back(member);
    }
    if (going.empty()) return;
    // Copies of all that goes, in list order: a project's with its run.
    std::vector<Rop*> kept;
    for (Rop* op : manager->Order())
        if (Among(going, op)) kept.push_back(op);
    KeepCopiesOf(kept);
    auto* step = new CProjectStep(L"Cut");
    for (Rop* op : going) manager->RemoveOperation(op);
    CProjectStep::Keep(step);
}

void COperationTreePage::DeleteAll()
{
    CROpman* manager = Manager();
    if (manager == nullptr || RefusedWhileRunning()) return;
    const std::vector<Rop*> all = manager->Order();
    if (all.empty()) return;
    const auto projects = std::count_if(all.begin(), all.end(), [](const Rop* op) { return op->type == ROP_WORKSPACE; });
    // Every project goes at once: the user is told how many, and Undo brings them back.
    std::wstring question;
    if (projects == 1)
        question = L"Delete the project and every operation in it?";
    else if (projects > 1)
        question = L"Delete all " + std::to_wstring(projects) + L" projects and every operation in them?";
    else
        question = L"Delete all " + std::to_wstring(all.size()) + (all.size() == 1 ? L" operation?" : L" operations?");
    {
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        if (AfxMessageBox(question.c_str(), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) return;
    }
    auto* step = new CProjectStep(L"Delete All");
    manager->SetOrder({});
    CProjectStep::Keep(step);
    Broadcast(HINT_REBUILD_TREES, nullptr);
    Broadcast(HINT_TREE_NOTICE_60, this);
}

// ---- Menus ----

HMENU COperationTreePage::BuildMenu(const std::pair<UINT, UINT>* entries, int count, bool canPaste)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CMenu menu;
    if (!menu.CreatePopupMenu()) return nullptr;
    for (int i = 0; i < count; ++i) {
        CString text;
        text.LoadString(entries[i].first);
        const UINT id = entries[i].second;
        const UINT flags = MF_STRING | (id == cmdPaste && !canPaste ? MF_GRAYED : MF_ENABLED);
        menu.AppendMenu(flags, id, text.GetString());
    }
    return menu.Detach();
}

HMENU COperationTreePage::OperationMenu(bool canPaste)
{
    static const std::pair<UINT, UINT> entries[] = {
        {IDS_GENERATE, cmdRegenerate}, {IDS_EXPORT_ALL, cmdExport}, {IDS_EDIT, cmdEdit},   {IDS_RENAME, cmdRename},
        {IDS_CUT, cmdCut},             {IDS_COPY, cmdCopy},         {IDS_PASTE, cmdPaste}, {IDS_PROPERTIES, cmdProperties}};
    return BuildMenu(entries, static_cast<int>(std::size(entries)), canPaste);
}

CWnd* COperationTreePage::MenuOwnerOf(const CWnd* page)
{
    if (page == nullptr) return nullptr;
    for (CWnd* up = page->GetParent(); up != nullptr; up = up->GetParent())
        if (up->IsKindOf(RUNTIME_CLASS(CDialog))) return up;
    return page->GetParent();
}

HTREEITEM COperationTreePage::CaretAtRightClick(POINT* cursor)
{
    GetCursorPos(cursor);
    // The item under the cursor, in the tree's own coordinates: taken in the page's, a click on the end of a
    // short label landed beside it and left the menu to the item selected before.
    CPoint at(cursor->x, cursor->y);
    tree.ScreenToClient(&at);
    UINT flags = 0;
    tree.SelectForMenu(tree.HitTest(at, &flags), at);
    return tree.GetSelectedItem();
}

void COperationTreePage::TrackMenu(HMENU menu, POINT screen)
{
    if (menu == nullptr) return;
    if (CWnd* owner = MenuOwnerOf(this))
        ::TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON, screen.x, screen.y, 0, owner->GetSafeHwnd(), nullptr);
    ::DestroyMenu(menu);
}

// ---- Clipboard ----

void COperationTreePage::KeepCopiesOf(const std::vector<Rop*>& ops)
{
    std::vector<Rop*> copies;
    for (const Rop* op : ops) {
        Rop* copy = nullptr;
        if (op == nullptr) continue;
        if (op->Clone(&copy) != KRT_OK || copy == nullptr) {
            for (Rop* made : copies) FreeOperation(made);
            return;
        }
        copies.push_back(copy);
    }
    if (copies.empty()) return;
    FreeClipboard();
    clipboard = std::move(copies);
    for (const Rop* copy : clipboard) clipboardCurves.push_back(CROpman::CurveHosts(*copy));
}

void COperationTreePage::PasteAfter(Rop* after)
{
    CROpman* manager = Manager();
    if (manager == nullptr || clipboard.empty()) return;
    auto* step = new CProjectStep(L"Paste");
    std::vector<Rop*> pasted;
    // The pasted copies whose curves the host changed since they were kept: their grids are of curves gone.
    std::vector<Rop*> changed;
    for (std::size_t k = 0; k < clipboard.size(); ++k) {
        const Rop* kept = clipboard[k];
        Rop* copy = nullptr;
        if (kept->Clone(&copy) != KRT_OK || copy == nullptr) break;
        if (k < clipboardCurves.size() && CROpman::CurveHosts(*copy) != clipboardCurves[k]) changed.push_back(copy);
        // A copy is told from its original by a name of its own, stored as it is shown.
        if (CKestrovaCmdHandler* handler = Handler())
            RopSetName(*copy, handler->FreeName(RopStoredName(*copy)).c_str());
        // A workspace starts a project at the end of the list; what follows it in the clipboard joins it.
        const int linked = copy->type == ROP_WORKSPACE || after == nullptr ? manager->AddOperation(copy)
                                                                          : manager->InsertOperationAfter(after, copy);
        if (linked != KRT_OK || !manager->ContainsOperation(copy)) {
            manager->RemoveOperation(copy);
            FreeOperation(copy);
            break;
        }
        pasted.push_back(copy);
        after = copy;
    }
    // Each joins the grid of the project it now stands in: one made in another project, or never computed, is
    // computed there; so is one whose curves were deleted while it waited in the clipboard, with those it has left
    // (without any, or with too few, it stays not computed), or moved or edited, as the document saved then opens.
    for (Rop* op : pasted) {
        if (op->type == ROP_WORKSPACE || op->type == ROP_RASTER_TO_VECTOR) continue;
        const bool lost = CROpman::ForgetDeletedCurves(*op) > 0;
        const bool stale = lost || Among(changed, op);
        if (stale) op->computed = 0;
        Rop* project = manager->FindProject(op);
        if (project == nullptr || project->computed == 0 || project->grid == nullptr) {
            if (stale) GBUFFFree(&op->grid);
            continue;
        }
        if (!stale && op->grid != nullptr && CROpman::LiesOnNodes(*op->grid, *project->grid)) continue;
        GBUFFFree(&op->grid);
        Rop* computed = op;
        if (!lost) {
            manager->RegenerateOperation(&computed);
            continue;
        }
        // Nobody picked curves for it now: what stops it is said naming it and its project, as an opening says it.
        Ring* list = Handler() != nullptr ? Handler()->GetOperationList() : nullptr;
        manager->RegenerateNamingPlace(&computed, ProjectInWords(ProjectPlaceOf(*op, list, *manager)));
    }
    CProjectStep::Keep(step, true, pasted.empty() ? nullptr : pasted.front());
    Broadcast(HINT_TREE_NOTICE_61, this);
}

// ---- Tree queries ----

HTREEITEM COperationTreePage::FindRootItem() const
{
    for (HTREEITEM item = tree.GetRootItem(); item != nullptr; item = tree.GetNextVisibleItem(item))
        if (ImageOf(item) == 0) return item;
    return nullptr;
}

int COperationTreePage::CountSelectedOperations() const
{
    int count = 0;
    for (HTREEITEM item = tree.GetRootItem(); item != nullptr; item = tree.GetNextVisibleItem(item))
        if ((tree.GetItemState(item, TVIS_SELECTED) & TVIS_SELECTED) != 0 && IsOperationItem(item)) ++count;
    return count;
}

BOOL COperationTreePage::ContainsOperation(const Rop* op) const
{
    if (op == nullptr) return FALSE;
    for (HTREEITEM item = tree.GetRootItem(); item != nullptr; item = tree.GetNextVisibleItem(item))
        if (OperationOf(item) == op) return TRUE;
    return FALSE;
}

HTREEITEM COperationTreePage::ItemOf(const Rop* op, HTREEITEM under) const
{
    if (op == nullptr) return nullptr;
    for (HTREEITEM item = under == nullptr ? tree.GetRootItem() : tree.GetChildItem(under); item != nullptr;
         item = tree.GetNextSiblingItem(item)) {
        if (OperationOf(item) == op) return item;
        if (HTREEITEM below = ItemOf(op, item)) return below;
    }
    return nullptr;
}

BOOL COperationTreePage::IsRootItem(HTREEITEM item) const { return item != nullptr && ImageOf(item) == 0; }

Rop* COperationTreePage::OperationOf(HTREEITEM item) const
{
    return item != nullptr ? reinterpret_cast<Rop*>(tree.GetItemData(item)) : nullptr;
}

int COperationTreePage::ImageOf(HTREEITEM item) const
{
    int image = -1, selected = -1;
    if (item == nullptr || !tree.GetItemImage(item, image, selected)) return -1;
    return image;
}

// ---- Notifications ----

void COperationTreePage::OnSelChanging(NMHDR*, LRESULT* result) { *result = 0; }

void COperationTreePage::OnTreeKeyDown(NMHDR* header, LRESULT* result)
{
    *result = 0;
    const WORD key = reinterpret_cast<NMTVKEYDOWN*>(header)->wVKey;
    const bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
    const bool command = key == VK_DELETE || (ctrl && (key == 'X' || key == 'C' || key == 'V'));
    if (!command || RefusedWhileRunning()) return;
    if (key == VK_DELETE || key == 'X')
        CutSelected();
    else if (key == 'C')
        CopySelected();
    else
        PasteOperation();
}

// ---- Steps ----

CKestrovaCmdHandler* COperationTreePage::Handler() { return CKestrovaCmdHandler::GetInstance(); }

CROpman* COperationTreePage::Manager()
{
    CKestrovaCmdHandler* handler = Handler();
    return handler != nullptr ? handler->opman : nullptr;
}

void COperationTreePage::FreeOperation(Rop* op)
{
    if (op == nullptr) return;
    op->FreeData();
    std::free(op);
}

int COperationTreePage::ImageFor(const Rop& op) { return op.type + (op.computed != 0 ? 0 : loadedImageOffset); }

void COperationTreePage::ResetToRoot(UINT labelId, const wchar_t* fallback)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    bool switched = false;
    RedrawOff(&switched);
    const int wasBusy = busy;
    busy = 1;
    tree.DeleteAllItems();
    busy = wasBusy;
    CString label;
    if (!label.LoadString(labelId)) label = fallback;
    HTREEITEM root = tree.InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM, label.GetString(), 0,
                                     0, 0, 0, 0, TVI_ROOT, TVI_LAST);
    if (root != nullptr) {
        tree.EnsureVisible(root);
        tree.SelectItem(root);
        tree.Expand(root, TVE_EXPAND);
    }
    RedrawOn(switched);
    Invalidate();
}

void COperationTreePage::Forget(const Rop* op)
{
    CKestrovaCmdHandler* handler = Handler();
    if (op != nullptr && handler != nullptr && handler->IsCurrentOperation(op)) handler->SetCurrentOperation(nullptr);
    if (op != nullptr && renameOp == op) renameOp = nullptr;
}

HTREEITEM COperationTreePage::NextAfterBranch(HTREEITEM item) const
{
    HTREEITEM next = nullptr;
    for (HTREEITEM up = item; next == nullptr && up != nullptr; up = tree.GetParentItem(up))
        next = tree.GetNextSiblingItem(up);
    return next;
}

void COperationTreePage::DropItem(HTREEITEM item, Rop* freed)
{
    Forget(freed);
    tree.SetItemData(item, 0);
    DeleteItemSafely(item);
}

void COperationTreePage::DeleteItemSafely(HTREEITEM item)
{
    CROpman* manager = Manager();
    for (HTREEITEM child = tree.GetChildItem(item); child != nullptr; child = tree.GetNextSiblingItem(child)) {
        Rop* op = OperationOf(child);
        if (op == nullptr || (manager != nullptr && manager->ContainsOperation(op))) continue;
        Forget(op);
        tree.SetItemData(child, 0);
        FreeOperation(op);
    }
    busy = 1;
    tree.DeleteItem(item);
    busy = 0;
}

void COperationTreePage::FreeClipboard()
{
    std::vector<Rop*> kept;
    kept.swap(clipboard);
    clipboardCurves.clear();
    for (Rop* op : kept) FreeOperation(op);
}

// ---- Showing the list ----

void COperationTreePage::ForgetUnlisted()
{
    CKestrovaCmdHandler* handler = Handler();
    CROpman* manager = Manager();
    Ring* current = handler != nullptr ? handler->GetCurrentOperations() : nullptr;
    if (current == nullptr || manager == nullptr) return;
    std::vector<const Rop*> gone;
    LSTForEachNode(current->head, [&](RNode* node) {
        const Rop* op = RopFromNode(node);
        if (!manager->ContainsOperation(op)) gone.push_back(op);
    });
    for (const Rop* op : gone) Forget(op);
    // Operations selected together stay current together only while all of them are listed.
    if (!gone.empty()) handler->SetCurrentOperation(nullptr);
}

void COperationTreePage::ShowList(Rop* caret)
{
    CROpman* manager = Manager();
    if (manager == nullptr || GetSafeHwnd() == nullptr) return;
    Rop* before = OperationOf(tree.GetSelectedItem());
    ForgetUnlisted();
    bool switched = false;
    RedrawOff(&switched);
    busy = 1;
    RebuildTree();
    busy = 1;
    HTREEITEM root = FindRootItem();
    HTREEITEM project = nullptr;
    std::vector<HTREEITEM> branches{root};
    for (Rop* op : manager->Order()) {
        HTREEITEM parent = op != nullptr && root != nullptr ? ParentItemFor(*op, root, project) : nullptr;
        if (parent == nullptr) continue;
        const int image = ImageFor(*op);
        HTREEITEM item = tree.InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM, RopStoredName(*op),
                                         image, image, 0, 0, reinterpret_cast<LPARAM>(op), parent, TVI_LAST);
        if (item != nullptr && op->type == ROP_WORKSPACE) {
            project = item;
            branches.push_back(item);
        }
    }
    for (HTREEITEM branch : branches)
        if (branch != nullptr) tree.Expand(branch, TVE_EXPAND);
    busy = 0;
    RedrawOn(switched);
    Rop* chosen = caret != nullptr && ShowsOperation(*caret) ? caret : before;
    HTREEITEM item = chosen != nullptr && manager->ContainsOperation(chosen) ? ItemOf(chosen) : nullptr;
    if (item == nullptr) item = root;
    // Selected as a click selects it: the current operation, its project's box and display follow.
    if (item != nullptr) tree.ClickSelect(item, 0, CPoint(0, 0));
    Invalidate();
}

// ---- CRopCutSlots ----

Rop** COperationTreePage::CutOperationSlot(int) { return nullptr; }

bool COperationTreePage::CutDraggedItem(HTREEITEM item)
{
    if (!RefusedWhileRunning()) CutItems({item}, true);
    return true;
}

std::wstring COperationTreePage::DragOutQuestion(HTREEITEM item)
{
    const Rop* op = OperationOf(item);
    CKestrovaCmdHandler* handler = Handler();
    CROpman* manager = Manager();
    if (op == nullptr || handler == nullptr || manager == nullptr) return {};
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    const ProjectPlace named = ProjectPlaceOf(*op, handler->GetOperationList(), *manager);
    if (named.isProject || !named.project.empty()) return PlaceText(named, IDS_DRAG_OUT_OPERATION, IDS_DRAG_OUT_PROJECT);
    const LPCWSTR values[] = {named.operation.c_str()};
    CString text;
    AfxFormatStrings(text, IDS_DRAG_OUT_ALONE, values, 1);
    return text.GetString();
}

bool COperationTreePage::MoveDraggedItem(HTREEITEM dragged, HTREEITEM after)
{
    CROpman* manager = Manager();
    Rop* op = OperationOf(dragged);
    if (manager == nullptr || op == nullptr) return false;
    auto* step = new CProjectStep(L"Move");
    CRopsTreeCtrlEx::RelinkMoved(tree, dragged, after);
    // Where operations overlap their order decides the relief: the project is combined in its new order. The tree
    // moves the item itself.
    manager->CombineAgain(manager->FindProject(op));
    CProjectStep::Keep(step, false);
    return true;
}

void COperationTreePage::RedrawOff(bool* switched)
{
    *switched = IsWindowVisible() != FALSE;
    if (*switched) tree.SetRedraw(FALSE);
}

void COperationTreePage::RedrawOn(bool switched)
{
    if (switched) tree.SetRedraw(TRUE);
}

void COperationTreePage::Broadcast(int hint, void* object) { CKdrDoc::GetInstance()->UpdateAllViews(this, hint, object); }

bool COperationTreePage::RefusedWhileRunning()
{
    if (!KRTIsOperationRunning()) return false;
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    AfxMessageBox(IDS_OPERATION_RUNNING, MB_OK);
    return true;
}
