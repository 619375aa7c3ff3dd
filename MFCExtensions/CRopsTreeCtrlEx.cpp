#include "MFCExtensions/CRopsTreeCtrlEx.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "framework/KdrDoc.h"
#include "kernel/foundation/ring.h"
#include "platform/win32/wide_text.h"
#include "plugin/KestrovaCmdHandler.h"
#include "project/ROpman.h"
#include "project/Rop.h"

namespace {

// Characters of a tool tip's text field, terminator included.
constexpr std::size_t tipChars = 80;

Rop* OperationOf(const CTreeCtrl& tree, HTREEITEM item)
{
    return item != nullptr ? reinterpret_cast<Rop*>(tree.GetItemData(item)) : nullptr;
}

// The node of `list` that holds `op`; null when it is not listed.
RNode* NodeOf(Ring* list, const Rop* op)
{
    if (list == nullptr || op == nullptr) return nullptr;
    RNode* node = list->head;
    for (int k = LSTCount(list); k > 0; --k, node = node->next)
        if (RopFromNode(node) == op) return node;
    return nullptr;
}

// The last node of the run that starts at `node`: the node before the next workspace, or the list's last.
RNode* RunEnd(Ring* list, RNode* node)
{
    while (node->next != list->head) {
        const Rop* next = RopFromNode(node->next);
        if (next != nullptr && next->type == ROP_WORKSPACE) break;
        node = node->next;
    }
    return node;
}

// Links the operations, in order, after `node` (at the head of the list when null).
void LinkRun(Ring* list, RNode* node, bool atHead, const std::vector<Rop*>& run)
{
    for (Rop* rop : run) {
        int status = KRT_OK;
        if (node != nullptr) {
            status = LSTInsertAfter(node, list, &rop);
            if (status == KRT_OK) node = node->next;
        } else if (atHead) {
            status = LSTPrepend(list, &rop);
            if (status == KRT_OK) node = list->head;
        } else {
            status = LSTAppend(list, &rop);
            if (status == KRT_OK) node = list->head->prev;
        }
        // Out of memory: the operation still goes into the list, at its end, rather than be lost.
        if (status != KRT_OK && LSTAppend(list, &rop) == KRT_OK) node = list->head->prev;
    }
}

// The operations of the items below `item`, in pre-order.
void CollectOperations(const CTreeCtrl& tree, HTREEITEM item, std::vector<Rop*>* out)
{
    for (HTREEITEM child = tree.GetChildItem(item); child != nullptr; child = tree.GetNextSiblingItem(child)) {
        if (Rop* rop = OperationOf(tree, child)) out->push_back(rop);
        CollectOperations(tree, child, out);
    }
}

void FreeOperation(Rop* rop)
{
    if (rop == nullptr) return;
    rop->FreeData();
    std::free(rop);
}

// `text` into a tip's narrow field: UTF-8 cut at a character boundary so that the bytes and the NUL fit.
void CopyNarrow(const CString& text, char* field)
{
    std::string bytes;
    std::size_t kept = 0;
    for (const wchar_t* c = text; *c != L'\0'; ++c) {
        AppendUtf8(bytes, std::wstring_view(c, 1));
        if (bytes.size() > tipChars - 1) break;
        kept = bytes.size();
    }
    std::memcpy(field, bytes.data(), kept);
    field[kept] = '\0';
}

void CopyWide(const CString& text, wchar_t* field)
{
    const std::size_t length = std::min<std::size_t>(static_cast<std::size_t>(text.GetLength()), tipChars - 1);
    std::wmemcpy(field, static_cast<const wchar_t*>(text), length);
    field[length] = L'\0';
}

} // namespace

IMPLEMENT_DYNAMIC(CRopsTreeCtrlEx, CTreeCtrlDragDrop)

BEGIN_MESSAGE_MAP(CRopsTreeCtrlEx, CTreeCtrlDragDrop)
ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTW, 0, 0xFFFF, OnToolTipText)
ON_NOTIFY_EX_RANGE(TTN_NEEDTEXTA, 0, 0xFFFF, OnToolTipText)
END_MESSAGE_MAP()

CRopsTreeCtrlEx::CRopsTreeCtrlEx() = default;

CRopsTreeCtrlEx::~CRopsTreeCtrlEx() = default;

void CRopsTreeCtrlEx::PreSubclassWindow() { CTreeCtrlDragDrop::PreSubclassWindow(); }

INT_PTR CRopsTreeCtrlEx::OnToolHitTest(CPoint point, TOOLINFO* info) const
{
    UINT hit = 0;
    const HTREEITEM item = HitTest(point, &hit);
    if (item == nullptr || !(hit & TVHT_ONITEMLABEL)) return -1;
    if (info != nullptr) {
        CRect label;
        GetItemRect(item, &label, TRUE);
        info->hwnd = m_hWnd;
        info->uId = reinterpret_cast<UINT_PTR>(item);
        info->rect = label;
        info->lpszText = LPSTR_TEXTCALLBACK;
    }
    return reinterpret_cast<INT_PTR>(item);
}

// ---- Hooks ----

BOOL CRopsTreeCtrlEx::CanDragItem(HTREEITEM item)
{
    return CountSelectedItems() == 1 && item != nullptr && GetItemLevel(item) != 0;
}

BOOL CRopsTreeCtrlEx::CanDropItem(HTREEITEM dragged, HTREEITEM target)
{
    return CTreeCtrlDragDrop::CanDropItem(dragged, target);
}

void CRopsTreeCtrlEx::OnItemMoved(HTREEITEM dragged, HTREEITEM after)
{
    if (auto* slots = dynamic_cast<CRopCutSlots*>(GetParent()); slots != nullptr && slots->MoveDraggedItem(dragged, after))
        return;
    RelinkMoved(*this, dragged, after);
}

void CRopsTreeCtrlEx::RelinkMoved(const CTreeCtrl& tree, HTREEITEM dragged, HTREEITEM after)
{
    const CTreeCtrl& self = tree;
    Rop* rop = OperationOf(self, dragged);
    CKestrovaCmdHandler* handler = CKestrovaCmdHandler::GetInstance();
    if (rop == nullptr || handler == nullptr || handler->opman == nullptr) return;
    CROpman& opman = *handler->opman;
    Ring* list = handler->GetOperationList();
    if (list == nullptr) return;
    if (rop->type == ROP_WORKSPACE) {
        // The tree moved the project's item with every item under it: the whole run moves in the list.
        const std::vector<Rop*> run = opman.ProjectOperations(rop);
        if (run.empty()) return;
        for (Rop* member : run) opman.RemoveOperation(member);
        if (after == nullptr) {
            LinkRun(list, nullptr, true, run);
            return;
        }
        RNode* node = NodeOf(list, OperationOf(self, after));
        LinkRun(list, node != nullptr ? RunEnd(list, node) : nullptr, false, run);
        return;
    }
    // Taken before the move: the project is the last workspace at or before the operation.
    Rop* project = opman.FindProject(rop);
    opman.RemoveOperation(rop);
    const Rop* anchor = after == nullptr ? project : OperationOf(self, after);
    LinkRun(list, NodeOf(list, anchor), false, {rop});
}

void CRopsTreeCtrlEx::OnItemCopied(HTREEITEM, HTREEITEM, HTREEITEM) {}

CString CRopsTreeCtrlEx::DeleteQuestion(HTREEITEM item)
{
    if (auto* slots = dynamic_cast<CRopCutSlots*>(GetParent())) {
        const std::wstring question = slots->DragOutQuestion(item);
        if (!question.empty()) return CString(question.c_str());
    }
    return CTreeCtrlDragDrop::DeleteQuestion(item);
}

BOOL CRopsTreeCtrlEx::OnDeleteItem(HTREEITEM item)
{
    Rop* rop = OperationOf(*this, item);
    if (rop == nullptr) return FALSE;
    auto* slots = dynamic_cast<CRopCutSlots*>(GetParent());
    // A window that cuts it itself has taken it, item and all.
    if (slots != nullptr && slots->CutDraggedItem(item)) return FALSE;
    // Without a slot the operation would be lost: refuse before anything is unlinked.
    Rop** slot = slots != nullptr ? slots->CutOperationSlot(rop->type) : nullptr;
    if (slot == nullptr) return FALSE;
    const HTREEITEM root = GetRootItem();
    // A project's operations leave with it and are freed, as deleting a project frees them: those under its item
    // and the raster-to-vector ones of its run, which the other tree shows.
    std::vector<Rop*> freed;
    if (rop->type == ROP_WORKSPACE) CollectOperations(*this, item, &freed);
    CKestrovaCmdHandler* handler = CKestrovaCmdHandler::GetInstance();
    if (handler != nullptr && rop->type == ROP_WORKSPACE) {
        freed = handler->TakeOutProject(rop, freed);
    } else if (handler != nullptr) {
        const bool wasCurrent = handler->IsCurrentOperation(rop);
        if (handler->opman != nullptr) handler->opman->RemoveOperation(rop);
        // An operation no longer listed must not stay current.
        if (wasCurrent) handler->SetCurrentOperation(nullptr);
    }
    if (*slot != rop) FreeOperation(*slot);
    *slot = rop;
    const bool visible = (GetStyle() & WS_VISIBLE) != 0;
    if (visible) SetRedraw(FALSE);
    HTREEITEM caret = GetPrevSiblingItem(item);
    if (caret == nullptr) caret = GetNextSiblingItem(item);
    if (caret == nullptr) caret = root;
    SelectItem(caret);
    DeleteItem(item);
    // Freed once no item names them any more.
    for (Rop* member : freed) FreeOperation(member);
    if (visible) {
        SetRedraw(TRUE);
        Invalidate();
    }
    if (CKdrDoc* document = CKdrDoc::GetInstance()) document->UpdateAllViews(nullptr, 0, nullptr);
    return FALSE;
}

// ---- Selection ----

void CRopsTreeCtrlEx::SelectForMenu(HTREEITEM item, CPoint point)
{
    if (item == nullptr) return;
    // An item the selection does not hold: the menu is its alone, whatever was selected before.
    if (!tree_selection::IsSelected(*this, item)) {
        ClickSelect(item, 0, point);
        return;
    }
    const HTREEITEM caret = GetSelectedItem();
    if (item == caret) return;
    const TVITEMW oldItem = tree_selection::Describe(*this, caret);
    // The caret's move passes through a moment where the old caret has lost its selected bit: the parent would
    // count one item fewer than the user selected.
    m_bNotifySelection = FALSE;
    MoveCaret(item, TRUE);
    m_bNotifySelection = TRUE;
    tree_selection::Notify(*this, TVN_SELCHANGEDW, 0, oldItem, tree_selection::Describe(*this, item), point);
}

// ---- Tool tips ----

BOOL CRopsTreeCtrlEx::OnToolTipText(UINT, NMHDR* header, LRESULT* result)
{
    if (GetRoutingFrame() != nullptr) return FALSE;
    CPoint cursor;
    ::GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    UINT hit = 0;
    const HTREEITEM item = HitTest(cursor, &hit);
    if (item == nullptr) return FALSE;
    CString text;
    if (hit & TVHT_ONITEMLABEL) {
        if (const Rop* rop = OperationOf(*this, item)) text = rop->GetDisplayText();
    }
    if (header->code == TTN_NEEDTEXTA)
        CopyNarrow(text, reinterpret_cast<NMTTDISPINFOA*>(header)->szText);
    else
        CopyWide(text, reinterpret_cast<NMTTDISPINFOW*>(header)->szText);
    *result = 0;
    ::SetWindowPos(header->hwndFrom, HWND_TOP, 0, 0, 0, 0, SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
    return TRUE;
}
