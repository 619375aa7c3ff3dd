#include "plugin/KesRasvecDlg.h"

#include <cstdlib>
#include <cwchar>
#include <vector>

#include "database/MDataBase.h"
#include "framework/KdrDoc.h"
#include "kernel/foundation/report.h"
#include "kernel/foundation/ring.h"
#include "kernel/foundation/run_state.h"
#include "kernel/foundation/status.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/afx_message_box.h"
#include "platform/mfc/afx_module_state.h"
#include "plugin/KesViewDlg.h"
#include "plugin/KestrovaCmdHandler.h"
#include "project/ROpman.h"
#include "project/Rop.h"
#include "resources/dialog_templates.h"
#include "resources/pictures.h"

IMPLEMENT_DYNAMIC(CKesRasvecDlg, CRhinoUiTabCtrlPage)

BEGIN_MESSAGE_MAP(CKesRasvecDlg, CRhinoUiTabCtrlPage)
ON_NOTIFY(TVN_SELCHANGEDW, IDC_KES_RASVEC_TREE, OnSelChanged)
ON_NOTIFY(TVN_SELCHANGINGW, IDC_KES_RASVEC_TREE, OnSelChanging)
ON_NOTIFY(NM_RCLICK, IDC_KES_RASVEC_TREE, OnTreeRightClick)
ON_NOTIFY(TVN_KEYDOWN, IDC_KES_RASVEC_TREE, OnTreeKeyDown)
END_MESSAGE_MAP()

namespace {

constexpr UINT IDS_VECTORS = 62628;
constexpr UINT IDS_OPERATION_RUNNING = 62050;
constexpr int rasVecImage = ROP_RASTER_TO_VECTOR;
constexpr int loadedImage = ROP_RASTER_TO_VECTOR + 5;

CKestrovaCmdHandler* Handler() { return CKestrovaCmdHandler::GetInstance(); }

CROpman* Manager()
{
    CKestrovaCmdHandler* handler = Handler();
    return handler != nullptr ? handler->opman : nullptr;
}

void FreeOperation(Rop* op)
{
    if (op == nullptr) return;
    op->FreeData();
    std::free(op);
}

} // namespace

CKesRasvecDlg::CKesRasvecDlg(CWnd* parent)
    : CRhinoUiTabCtrlPage(IDD_KES_RASVEC, parent), busy(0), clipboardOp(nullptr)
{
}

CKesRasvecDlg::~CKesRasvecDlg()
{
    FreeOperation(clipboardOp);
    clipboardOp = nullptr;
}

void CKesRasvecDlg::DoDataExchange(CDataExchange* exchange)
{
    CRhinoUiTabCtrlPage::DoDataExchange(exchange);
    DDX_Control(exchange, IDC_KES_RASVEC_TREE, tree);
}

BOOL CKesRasvecDlg::OnInitDialog()
{
    CRhinoUiTabCtrlPage::OnInitDialog();
    m_Resize.Add(this, IDC_KES_RASVEC_TREE, 15);
    m_Resize.Add(this, IDC_KES_RASVEC_TOP_LEFT, 5);
    m_Resize.Add(this, IDC_KES_RASVEC_TOP_RIGHT, 6);
    m_Resize.Add(this, IDC_KES_RASVEC_BOTTOM_LEFT, 9);
    m_Resize.Add(this, IDC_KES_RASVEC_BOTTOM_RIGHT, 10);
    tree.ModifyStyle(0, TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_EDITLABELS | TVS_SHOWSELALWAYS);
    {
        AFX_MANAGE_STATE(AfxGetStaticModuleState());
        CBitmap pictures;
        if (imageList.GetSafeHandle() == nullptr && pictures.LoadBitmap(IDB_OPERATION_IMAGES) &&
            imageList.Create(16, 16, ILC_COLOR24 | ILC_MASK, 11, 1))
            imageList.Add(&pictures, RGB(255, 255, 255));
    }
    tree.SetImageList(&imageList, TVSIL_NORMAL);
    tree.EnableToolTips(TRUE);
    RebuildTree();
    return TRUE;
}

Rop** CKesRasvecDlg::CutOperationSlot(int ropType) { return ropType == ROP_RASTER_TO_VECTOR ? &clipboardOp : nullptr; }

// ---- The browser's calls ----

int CKesRasvecDlg::OnUpdate(void*, int hint, void* object)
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
    default: return 0;
    }
}

void CKesRasvecDlg::ApplySelection()
{
    ShowCaret(tree.GetSelectedItem());
    Broadcast(HINT_REDRAW, nullptr);
}

BOOL CKesRasvecDlg::RunCommand(UINT id)
{
    switch (id) {
    case CKesViewDlg::cmdRegenerate: RegenerateSelected(); return TRUE;
    case CKesViewDlg::cmdRegenerateAll: return TRUE; // no workspace is listed here
    case CKesViewDlg::cmdRename: RenameSelected(); return TRUE;
    case CKesViewDlg::cmdCut:
        CutSelected();
        Broadcast(HINT_REDRAW, nullptr);
        return TRUE;
    case CKesViewDlg::cmdCopy: CopySelected(); return TRUE;
    case CKesViewDlg::cmdPaste: PasteOperation(); return TRUE;
    case CKesViewDlg::cmdDelete: CutSelected(); return TRUE;
    default: return FALSE;
    }
}

// ---- Building the tree ----

void CKesRasvecDlg::RebuildTree()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    bool switched = false;
    RedrawOff(&switched);
    const int wasBusy = busy;
    busy = 1; // the emptied tree's selection changes are no one's choice
    tree.DeleteAllItems();
    busy = wasBusy;
    CString label;
    if (!label.LoadString(IDS_VECTORS)) label = L"Vectors";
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

void CKesRasvecDlg::InsertOperationItem(BOOL loaded, Rop* op)
{
    if (op == nullptr || op->type != ROP_RASTER_TO_VECTOR || ContainsOperation(op)) return;
    if (HTREEITEM caret = tree.GetSelectedItem()) tree.Expand(caret, TVE_EXPAND);
    if (op->rasVec != nullptr) {
        std::wcsncpy(op->name, op->rasVec->name, ROP_NAME_CHARS - 1);
        op->name[ROP_NAME_CHARS - 1] = L'\0';
    }
    HTREEITEM root = FindRootItem();
    if (root == nullptr) return;
    CROpman* manager = Manager();
    // A new operation the list did not take would be freed by its commit under a live item.
    if (!loaded && (manager == nullptr || manager->AddOperation(op) != KRT_OK || !manager->ContainsOperation(op)))
        return;
    bool switched = false;
    RedrawOff(&switched);
    const int image = loaded ? loadedImage : rasVecImage;
    HTREEITEM item = tree.InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM, op->name, image, image,
                                     0, 0, reinterpret_cast<LPARAM>(op), root, TVI_LAST);
    tree.Expand(root, TVE_EXPAND);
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

void CKesRasvecDlg::RefreshItems()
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
    for (HTREEITEM item = root != nullptr ? tree.GetChildItem(root) : nullptr; item != nullptr;
         item = tree.GetNextSiblingItem(item)) {
        if (!IsOperationItem(item)) continue;
        const Rop* op = OperationOf(item);
        tree.SetItemImage(item, op->type, op->type);
        if (tree.GetItemText(item) != CString(op->name)) tree.SetItemText(item, op->name);
        const bool current = handler != nullptr && handler->IsCurrentOperation(op);
        tree.SetItemState(item, current ? TVIS_SELECTED : 0, TVIS_SELECTED);
    }
    RedrawOn(switched);
    busy = 0;
    Invalidate();
}

int CKesRasvecDlg::RecomputeLoaded()
{
    CROpman* manager = Manager();
    HTREEITEM item = FindRootItem();
    while (item != nullptr) {
        Rop* op = OperationOf(item);
        if (op == nullptr) {
            item = tree.GetNextVisibleItem(item);
            continue;
        }
        if (op->type == ROP_RASTER_TO_VECTOR && manager != nullptr) {
            Rop* computed = op;
            manager->RegenerateOperation(&computed);
            if (computed == nullptr) {
                HTREEITEM next = tree.GetNextSiblingItem(item);
                DropItem(item, op);
                item = next;
                continue;
            }
            tree.SelectItem(item);
        }
        tree.SetItemImage(item, op->type, op->type);
        item = tree.GetNextVisibleItem(item);
    }
    return 1;
}

// ---- Commands ----

HMENU CKesRasvecDlg::BuildOperationMenu() { return CKesViewDlg::OperationMenu(clipboardOp != nullptr); }

void CKesRasvecDlg::RegenerateSelected()
{
    HTREEITEM caret = tree.GetSelectedItem();
    Rop* op = OperationOf(caret);
    CROpman* manager = Manager();
    if (op == nullptr || IsRootItem(caret) || manager == nullptr || RefusedWhileRunning()) return;
    Rop* computed = op;
    manager->RunWithProgress(&computed);
    if (computed == nullptr) {
        DropItem(caret, op);
        return;
    }
    const int image = computed->computed != 0 ? rasVecImage : loadedImage;
    tree.SetItemImage(caret, image, image);
    if (CKestrovaCmdHandler* handler = Handler()) handler->SetCurrentOperation(computed);
    Broadcast(HINT_REDRAW, nullptr);
}

void CKesRasvecDlg::RenameSelected()
{
    HTREEITEM caret = tree.GetSelectedItem();
    if (!IsOperationItem(caret) || RefusedWhileRunning()) return;
    // The page takes no notice of the edit's end: the item keeps its name.
    tree.EditLabel(caret);
}

void CKesRasvecDlg::CutItem(HTREEITEM item)
{
    Rop* op = OperationOf(item);
    if (op == nullptr || IsRootItem(item)) return;
    if (CROpman* manager = Manager()) manager->RemoveOperation(op);
    FreeClipboard();
    Forget(op);
    clipboardOp = op;
    tree.SetItemData(item, 0);
    bool switched = false;
    RedrawOff(&switched);
    HTREEITEM next = tree.GetPrevSiblingItem(item);
    if (next == nullptr) next = tree.GetNextSiblingItem(item);
    if (next == nullptr) next = tree.GetRootItem();
    busy = 1;
    if (next != nullptr && next != item) tree.SelectItem(next);
    tree.DeleteItem(item);
    busy = 0;
    RedrawOn(switched);
}

void CKesRasvecDlg::CutSelected()
{
    if (busy != 0 || RefusedWhileRunning()) return;
    CKestrovaCmdHandler* handler = Handler();
    HTREEITEM caret = tree.GetSelectedItem();
    const int selected = CountSelectedOperations();
    if (selected == 0) {
        if (!IsRootItem(caret)) return;
        // Delete All: every operation of the list, projects too, and this page's clipboard.
        RebuildTree();
        if (handler != nullptr) {
            handler->SetCurrentOperation(nullptr);
            CROpman::FreeOperationList(handler->GetOperationList());
        }
        FreeClipboard();
        Broadcast(HINT_REBUILD_TREES, nullptr);
        Broadcast(HINT_TREE_NOTICE_60, this);
        return;
    }
    if (selected == 1) {
        if (IsOperationItem(caret)) CutItem(caret);
    } else {
        std::vector<HTREEITEM> items;
        for (HTREEITEM item = tree.GetFirstVisibleItem(); item != nullptr; item = tree.GetNextVisibleItem(item))
            if ((tree.GetItemState(item, TVIS_SELECTED) & TVIS_SELECTED) != 0 && IsOperationItem(item))
                items.push_back(item);
        for (HTREEITEM item : items) CutItem(item);
    }
    HTREEITEM now = tree.GetSelectedItem();
    if (handler != nullptr) handler->SetCurrentOperation(IsOperationItem(now) ? OperationOf(now) : nullptr);
    Invalidate();
    Broadcast(HINT_TREE_NOTICE_60, this);
}

void CKesRasvecDlg::CopySelected()
{
    HTREEITEM caret = tree.GetSelectedItem();
    if (CountSelectedOperations() != 1 || !IsOperationItem(caret)) return;
    Rop* copy = nullptr;
    if (OperationOf(caret)->Clone(&copy) != KRT_OK || copy == nullptr) return;
    FreeClipboard();
    clipboardOp = copy;
}

void CKesRasvecDlg::PasteOperation()
{
    if (clipboardOp == nullptr || CountSelectedOperations() > 1 || RefusedWhileRunning()) return;
    CROpman* manager = Manager();
    CKestrovaCmdHandler* handler = Handler();
    HTREEITEM root = FindRootItem();
    HTREEITEM target = tree.GetSelectedItem();
    if (manager == nullptr || handler == nullptr || root == nullptr || target == nullptr) return;
    if (!IsRootItem(target) && !IsOperationItem(target)) return;
    Rop* after = IsRootItem(target) ? nullptr : OperationOf(target);
    if (after != nullptr && !manager->ContainsOperation(after)) return;
    Rop* op = clipboardOp;
    // A name in use gets the first free number; the base is cut so that the number fits.
    std::vector<std::wstring> names;
    if (Ring* list = handler->GetOperationList())
        LSTForEachNode(list->head, [&names](RNode* node) { names.push_back(RopFromNode(node)->name); });
    auto used = [&names](const std::wstring& name) {
        for (const std::wstring& n : names)
            if (n == name) return true;
        return false;
    };
    std::wstring name = op->name;
    for (long n = 0; used(name); ++n) {
        const std::wstring number = std::to_wstring(n);
        std::wstring base = op->name;
        const std::size_t room = static_cast<std::size_t>(ROP_NAME_CHARS - 1) - number.size();
        if (base.size() > room) base.resize(room);
        name = base + number;
    }
    // The root as target ends the list, as a new operation does; the other tree is not disturbed.
    const int linked = after != nullptr ? manager->InsertOperationAfter(after, op) : manager->AddOperation(op);
    if (linked != KRT_OK || !manager->ContainsOperation(op)) {
        manager->RemoveOperation(op);
        return;
    }
    std::wcsncpy(op->name, name.c_str(), ROP_NAME_CHARS - 1);
    op->name[ROP_NAME_CHARS - 1] = L'\0';
    busy = 1;
    HTREEITEM item = tree.InsertItem(TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM, op->name, op->type,
                                     op->type, 0, 0, reinterpret_cast<LPARAM>(op), root,
                                     after != nullptr ? target : TVI_LAST);
    busy = 0;
    if (item == nullptr) {
        manager->RemoveOperation(op);
        return;
    }
    clipboardOp = nullptr;
    tree.Expand(root, TVE_EXPAND);
    Invalidate();
    Broadcast(HINT_TREE_NOTICE_61, this);
}

// ---- Tree queries ----

HTREEITEM CKesRasvecDlg::FindRootItem() const
{
    for (HTREEITEM item = tree.GetFirstVisibleItem(); item != nullptr; item = tree.GetNextVisibleItem(item))
        if (ImageOf(item) == 0) return item;
    return nullptr;
}

int CKesRasvecDlg::CountSelectedOperations() const
{
    int count = 0;
    for (HTREEITEM item = tree.GetFirstVisibleItem(); item != nullptr; item = tree.GetNextVisibleItem(item))
        if ((tree.GetItemState(item, TVIS_SELECTED) & TVIS_SELECTED) != 0 && IsOperationItem(item)) ++count;
    return count;
}

BOOL CKesRasvecDlg::ContainsOperation(const Rop* op) const
{
    if (op == nullptr) return FALSE;
    // Loaded items count too: a second item for one operation would let a walk free it twice.
    for (HTREEITEM item = tree.GetFirstVisibleItem(); item != nullptr; item = tree.GetNextVisibleItem(item))
        if (OperationOf(item) == op) return TRUE;
    return FALSE;
}

BOOL CKesRasvecDlg::IsOperationItem(HTREEITEM item) const
{
    const int image = ImageOf(item);
    return image >= 1 && image <= 5 && OperationOf(item) != nullptr;
}

BOOL CKesRasvecDlg::IsRootItem(HTREEITEM item) const { return item != nullptr && ImageOf(item) == 0; }

Rop* CKesRasvecDlg::OperationOf(HTREEITEM item) const
{
    return item != nullptr ? reinterpret_cast<Rop*>(tree.GetItemData(item)) : nullptr;
}

int CKesRasvecDlg::ImageOf(HTREEITEM item) const
{
    int image = -1, selected = -1;
    if (item == nullptr || !tree.GetItemImage(item, image, selected)) return -1;
    return image;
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

void CKesRasvecDlg::OnSelChanging(NMHDR*, LRESULT* result) { *result = 0; }

void CKesRasvecDlg::OnTreeRightClick(NMHDR*, LRESULT* result)
{
    *result = 0;
    POINT cursor{};
    GetCursorPos(&cursor);
    CPoint at(cursor.x, cursor.y - 10);
    ScreenToClient(&at);
    UINT flags = 0;
    HTREEITEM hit = tree.HitTest(at, &flags);
    if (hit != nullptr && (flags & TVHT_ONITEM) != 0) tree.SelectItem(hit);
    HTREEITEM caret = tree.GetSelectedItem();
    Rop* op = OperationOf(caret);
    if (caret == nullptr || IsRootItem(caret) || op == nullptr || op->type != ROP_RASTER_TO_VECTOR) return;
    HMENU menu = BuildOperationMenu();
    CWnd* owner = CKesViewDlg::MenuOwnerOf(this);
    if (menu != nullptr && owner != nullptr)
        ::TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_RIGHTBUTTON, cursor.x, cursor.y, 0, owner->GetSafeHwnd(), nullptr);
    if (menu != nullptr) ::DestroyMenu(menu);
    Broadcast(HINT_REDRAW, nullptr);
}

void CKesRasvecDlg::OnTreeKeyDown(NMHDR* header, LRESULT* result)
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
    const Point3 a = op->rasVec->corner1, b = op->rasVec->corner2;
    if (MDataBase* dataBase = handler->GetModelDataBase()) dataBase->UpdatePhantomBoundingBox(Box{{a.x, a.y, a.z, b.x, b.y, 0.1}});
}

bool CKesRasvecDlg::RefusedWhileRunning()
{
    if (!KRTIsOperationRunning()) return false;
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    AfxMessageBox(IDS_OPERATION_RUNNING, MB_OK);
    return true;
}

void CKesRasvecDlg::Forget(const Rop* op)
{
    CKestrovaCmdHandler* handler = Handler();
    if (op != nullptr && handler != nullptr && handler->IsCurrentOperation(op)) handler->SetCurrentOperation(nullptr);
}

void CKesRasvecDlg::FreeClipboard()
{
    Rop* kept = clipboardOp;
    clipboardOp = nullptr;
    Forget(kept);
    FreeOperation(kept);
}

void CKesRasvecDlg::DropItem(HTREEITEM item, Rop* freed)
{
    Forget(freed);
    tree.SetItemData(item, 0);
    busy = 1;
    tree.DeleteItem(item);
    busy = 0;
}

void CKesRasvecDlg::RedrawOff(bool* switched)
{
    *switched = IsWindowVisible() != FALSE;
    if (*switched) tree.SetRedraw(FALSE);
}

void CKesRasvecDlg::RedrawOn(bool switched)
{
    if (switched) tree.SetRedraw(TRUE);
}

void CKesRasvecDlg::Broadcast(int hint, void* object) { CKdrDoc::GetInstance()->UpdateAllViews(this, hint, object); }
